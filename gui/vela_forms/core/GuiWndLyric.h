#pragma once
// The stage's lyric window "GuiWndLyric", the count-down digits "SongBegin" and the
// particle window "GuiWaveEffect", which is created stopped and draws nothing.
#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>

#include "gui/GuiRecords.h"
#include "vela_forms/VelaFormsApi.h"
#include "vela_forms/core/GuiDrawList.h"

namespace Gui {

class VELA_FORMS_API CGuiWndLyric : public CEGUI::Window {
 public:
  static const CEGUI::String WidgetTypeName;

  CGuiWndLyric(const CEGUI::String& type, const CEGUI::String& name);
  ~CGuiWndLyric() override;

  virtual void setLeadIn(float leadIn);
  virtual void setCursorTime(float time);
  virtual void setCursorLine(bool first);

  // Lays the words out (their widths and x offsets are written back) and keeps them;
  // returns the width of the line's text without the gaps, 0 without the font.
  float setFirstLine(std::vector<_tGuiLyricInfo>& words, bool redraw);
  float setSecondLine(std::vector<_tGuiLyricInfo>& words, bool redraw);
  void clear();

  const GuiDrawList& buildDrawList();
  const GuiDrawList& drawList() const { return m_draw; }

  const std::vector<_tGuiLyricInfo>& firstLine() const { return m_lines[0]; }
  const std::vector<_tGuiLyricInfo>& secondLine() const { return m_lines[1]; }
  float lineX(int line) const { return m_lineX[line]; }
  float lineWidth(int line) const { return m_lineWidth[line]; }
  float leadIn() const { return m_leadIn; }
  float cursorTime() const { return m_cursorTime; }
  bool cursorOnFirstLine() const { return m_cursorFirst; }

  // Written by the stage window.
  bool m_ktvLayout = true;
  float m_firstProgress = 0;
  float m_secondProgress = 0;

 protected:
  void populateGeometryBuffer() override;

 private:
  float setLine(int line, std::vector<_tGuiLyricInfo>& words, bool redraw);
  void drawKtvLine(int line, float y, const CEGUI::Font* font);

  std::vector<_tGuiLyricInfo> m_lines[2];
  float m_lineX[2] = {0, 0};
  float m_lineWidth[2] = {0, 0};
  float m_leadIn = 0;
  float m_cursorTime = 0;
  bool m_cursorFirst = true;
  // Fetched on first use.
  const CEGUI::Font* m_ktvFont = nullptr;
  const CEGUI::Font* m_scoreFont = nullptr;
  const CEGUI::Image* m_cursorImage = nullptr;
  GuiDrawList m_draw;
};

class VELA_FORMS_API CSongBegin : public CEGUI::Window {
 public:
  static const CEGUI::String WidgetTypeName;

  CSongBegin(const CEGUI::String& type, const CEGUI::String& name);
  ~CSongBegin() override;

  void setNumber(int value);
  // The count-down tick with the stage's time. Not CEGUI's update(float), which runs
  // on every frame's time pulse with the frame's seconds.
  void updateCountDown(float now);
  void clear();

  const GuiDrawList& buildDrawList();
  const std::vector<std::string>& digits() const { return m_digits; }

  // Written by the stage window.
  float m_duration = 0;
  float m_lastStep = 0;
  int m_stepsLeft = 3;

 protected:
  void populateGeometryBuffer() override;

 private:
  std::vector<std::string> m_digits;
  GuiDrawList m_draw;
};

class VELA_FORMS_API CGuiWaveEffect : public CEGUI::Window {
 public:
  static const CEGUI::String WidgetTypeName;
  enum { PARTICLE_COUNT = 50 };
  struct Particle {
    float x = 0;
    float y = 0;
    CEGUI::Colour colour;
    CEGUI::String image;
  };

  CGuiWaveEffect(const CEGUI::String& type, const CEGUI::String& name);
  ~CGuiWaveEffect() override;

  bool stopped() const { return m_stopped; }
  int activeCount() const { return m_active; }

 protected:
  void populateGeometryBuffer() override;

 private:
  Particle m_particles[PARTICLE_COUNT];
  int m_active = 0;
  bool m_stopped = true;
  bool m_initialised = false;
};

class VELA_FORMS_API CGuiWndLyricFactory : public CEGUI::WindowFactory {
 public:
  CGuiWndLyricFactory();
  CEGUI::Window* createWindow(const CEGUI::String& name) override;
  void destroyWindow(CEGUI::Window* window) override;
};

class VELA_FORMS_API CSongBeginFactory : public CEGUI::WindowFactory {
 public:
  CSongBeginFactory();
  CEGUI::Window* createWindow(const CEGUI::String& name) override;
  void destroyWindow(CEGUI::Window* window) override;
};

class VELA_FORMS_API CGuiWaveEffectFactory : public CEGUI::WindowFactory {
 public:
  CGuiWaveEffectFactory();
  CEGUI::Window* createWindow(const CEGUI::String& name) override;
  void destroyWindow(CEGUI::Window* window) override;
};

}  // namespace Gui
