#pragma once
// The system menu, the client's own title bar: buttons by mode, the signal image, the
// blinking images on "/Button5", drag reports and a one-line notice that scrolls
// through the window "Facebook".
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "gui/IGuiShellWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/core/GuiDrawList.h"

class VELA_FORMS_API CGuiFormSystemMenu : public Gui::Core::Form, public IGuiSystemMenu, public IGuiBase {
 public:
  // One laid-out piece of the notice line.
  struct NoticeItem {
    enum Kind { Text = 0, Image = 1 };
    Kind kind = Text;
    CEGUI::String text;
    const CEGUI::Font* font = nullptr;
    const CEGUI::Image* image = nullptr;
    CEGUI::Vector2f position;
    CEGUI::Sizef size;
    CEGUI::Rectf rect;
    CEGUI::Colour colour;
  };

  CGuiFormSystemMenu();
  ~CGuiFormSystemMenu() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override { m_listener = static_cast<IGuiSystemMenu::IListener*>(listener); }
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiSystemMenu::IListener* listener() const { return m_listener; }

  // The blink toggle, on every update of the window manager.
  virtual void onTimer(float elapsed);

  void scrollMarquee() override;
  void setMode(const int& mode) override;
  void setMarkupLine(const std::string& text) override;
  void setDragDisabled(bool disabled) override;
  void cancelDrag() override;
  void setBlinking(bool on) override;
  void setBlinkImagesVisible(bool visible) override;
  void setButtonEnabled(int number, bool enabled) override;
  void setMouseStateTarget(int* target) override;
  void setSignal(int level, const std::string& tooltip) override;

  void onZOrderRefreshed() override;
  void onMouseLeaves() override;
  void onMouseMove(const CEGUI::Vector2f& position, const CEGUI::Vector2f& delta, unsigned sysKeys) override;
  void onMouseButtonDown(CEGUI::MouseButton button) override;
  void onMouseButtonUp(CEGUI::MouseButton button) override;
  void onButton(int index) override;

  // Lays a notice text out into items (what a pass does with the front notice).
  void layOutNotice(const std::string& text);

  const std::deque<std::string>& noticeQueue() const { return m_notices; }
  const std::vector<NoticeItem>& noticeItems() const { return m_items; }
  // The last drawing of the line and the scroll state.
  const Gui::GuiDrawList& drawList() const { return m_draw; }
  float scrollOffset() const { return m_offset; }
  int passes() const { return m_passes; }

  static const char* const NoticeWindow;

 private:
  void writeMouseState(int state);
  CEGUI::Window* child(const CEGUI::String& suffix) const;

  IGuiMgr* m_mgr = nullptr;
  std::vector<NoticeItem> m_items;
  IGuiSystemMenu::IListener* m_listener = nullptr;
  std::deque<std::string> m_notices;
  bool m_dragDisabled = false;
  bool m_blinking = false;
  float m_blinkTimer = 0;
  bool m_blinkPhase = false;
  int* m_mouseState = nullptr;
  // Scroll state of the notice line.
  bool m_scrollStarted = false;
  bool m_passDue = false;
  float m_offset = 0;
  uint32_t m_passStart = 0;
  int m_passes = 0;
  Gui::GuiDrawList m_draw;
};
