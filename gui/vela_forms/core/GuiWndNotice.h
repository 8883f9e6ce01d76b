#pragma once
// The client's notice box "GuiWndNotice" (slides in, rests at the centre, slides out) and
// the stage's notice ticker "GuiWndStageNotic" (scrolls from right to left).
#include <deque>
#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>

#include "gui/IGuiShellWindows.h"
#include "vela_forms/VelaFormsApi.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/GuiDrawList.h"

namespace Gui {

// One line of a notice box text: bytes [start, start + length).
struct NoticeLine {
  size_t start;
  size_t length;
};
// Cuts a GBK text into lines of at most `first` bytes, then `others` bytes, never
// splitting a two-byte character; a lone lead byte at the end is dropped.
VELA_FORMS_API std::vector<NoticeLine> noticeLines(const std::string& text, int first, int others);

class VELA_FORMS_API CGuiWndNotice : public CEGUI::Window, public IGuiWndNotice, public IGuiBase {
 public:
  static const CEGUI::String WidgetTypeName;

  CGuiWndNotice(const CEGUI::String& type, const CEGUI::String& name);
  ~CGuiWndNotice() override;

  // The periodic step. Not CEGUI's update(float), which runs on every frame's time pulse.
  virtual void updateNotice(float dt);

  void reserved(const std::string& text, int value1, int value2) override;
  void addNotice(const std::string& text, int seconds) override;
  void hide() override;
  void show() override;
  void clear() override;
  void reset() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void*) override {}

  const GuiDrawList& buildDrawList();

  const std::string& currentText() const { return m_current; }
  const std::string& repeatingText() const { return m_repeat; }
  float repeatInterval() const { return m_repeatInterval; }
  const std::deque<std::string>& queue() const { return m_queue; }
  bool showing() const { return m_showing; }
  bool suppressed() const { return m_suppressed; }
  float passTime() const { return m_passTime; }
  float restTime() const { return m_restTime; }
  float idle() const { return m_idle; }
  float sinceRepeat() const { return m_sinceRepeat; }
  const CEGUI::URect& area() const { return m_area; }

  static const char* prefix();

 protected:
  void populateGeometryBuffer() override;

 private:
  void startPass(const std::string& text);
  void endPass();

  IGuiMgr* m_mgr = nullptr;
  CEGUI::URect m_area;
  std::string m_current;
  std::string m_repeat;
  float m_repeatInterval = 0;
  std::deque<std::string> m_queue;
  float m_sinceRepeat = 0;
  float m_idleThreshold = 5.0f;
  float m_idle = 0;
  bool m_showing = false;
  bool m_suppressed = false;
  int m_boxWidth = 200;
  int m_boxHeight = 110;
  float m_speed = 45.0f;
  float m_passTime = 0;
  float m_restTime = 0;
  float m_maxRest = 10.0f;
  // Texts of the last drawing, which the draw list points into.
  CEGUI::String m_prefixText;
  std::vector<CEGUI::String> m_lineTexts;
  GuiDrawList m_draw;
};

class VELA_FORMS_API CGuiWndStageNotice : public CEGUI::Window {
 public:
  static const CEGUI::String WidgetTypeName;

  CGuiWndStageNotice(const CEGUI::String& type, const CEGUI::String& name);
  ~CGuiWndStageNotice() override;

  // The periodic step, as for the notice box.
  virtual void updateNotice(float dt);

  void showNotice(const std::string& text, int seconds);
  void clear();

  const GuiDrawList& buildDrawList();

  const CEGUI::String& currentText() const { return m_current; }
  const CEGUI::String& repeatingText() const { return m_repeat; }
  const std::deque<CEGUI::String>& queue() const { return m_queue; }
  float repeatInterval() const { return m_repeatInterval; }
  bool showing() const { return m_showing; }
  int position() const { return m_position; }
  int passLength() const { return m_passLength; }
  float idle() const { return m_idle; }
  float sinceRepeat() const { return m_sinceRepeat; }
  const CEGUI::String& prefix() const { return m_prefix; }

 protected:
  void populateGeometryBuffer() override;

 private:
  void startPass(const CEGUI::String& text);
  void endPass();

  CEGUI::String m_prefix;
  CEGUI::String m_current;
  CEGUI::String m_repeat;
  std::deque<CEGUI::String> m_queue;
  float m_repeatInterval = 60.0f;
  float m_sinceRepeat = 0;
  float m_idleThreshold = 5.0f;
  float m_idle = 0;
  float m_speed = 90.0f;
  bool m_showing = false;
  int m_position = 0;
  int m_passLength = 0;
  GuiDrawList m_draw;
};

class VELA_FORMS_API CGuiWndNoticeFactory : public CEGUI::WindowFactory {
 public:
  CGuiWndNoticeFactory();
  CEGUI::Window* createWindow(const CEGUI::String& name) override;
  void destroyWindow(CEGUI::Window* window) override;
};

class VELA_FORMS_API CGuiWndStageNoticeFactory : public CEGUI::WindowFactory {
 public:
  CGuiWndStageNoticeFactory();
  CEGUI::Window* createWindow(const CEGUI::String& name) override;
  void destroyWindow(CEGUI::Window* window) override;
};

}  // namespace Gui
