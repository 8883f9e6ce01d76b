/*
 * Declares a CEGUI window that holds a set of notes, a trail, a cursor and running hit effects,
 * and turns them into a draw list of its own. Data comes in through the setters and a few public
 * fields, while CEGUI drives the window through updateSelf and populateGeometryBuffer.
 * buildDrawList returns a reference to the member list, which the accessor beside it hands out
 * again without rebuilding. The factory lets CEGUI create and destroy the window by its type name.
 */
#pragma once
// The pitch wave window "GuiWndWave": reference notes as bars, the singer's trail, hit
// sparkles; in score mode stretched bars, a now-marker, sentence lines and a cursor.
#include <vector>

#include <CEGUI/CEGUI.h>

#include "gui/GuiRecords.h"
#include "vela_forms/VelaFormsApi.h"
#include "vela_forms/core/GuiDrawList.h"
#include "vela_forms/core/GuiFadeAnim.h"

namespace Gui {

class VELA_FORMS_API CGuiWndWave : public CEGUI::Window {
 public:
  static const CEGUI::String WidgetTypeName;
  enum { PIECE_COUNT = 13 };

  struct TrailPoint {
    int x = 0;
    int y = 0;
    bool hit = false;
    int rank = 0;
  };
  struct HitEffect {
    int note = 0;
    _tGuiFadeAnim anim;
  };
  struct Cursor {
    int x = 0;
    int y = -1;
    bool hit = false;
    int rank = 3;
  };

  CGuiWndWave(const CEGUI::String& type, const CEGUI::String& name);
  ~CGuiWndWave() override;

  virtual void startHighlight(int);
  virtual void addHitEffect(int note, int);

  void setWaveInfo(const std::vector<_tGuiWaveInfo>& notes, bool redraw);
  void setCursorRect(const _tGuiLyricCursorInfo& cursor);
  void clearTrail();
  void reset();

  // Computes what the window draws now.
  const GuiDrawList& buildDrawList();
  const GuiDrawList& drawList() const { return m_draw; }

  const std::vector<_tGuiWaveInfo>& notes() const { return m_notes; }
  const std::vector<TrailPoint>& trail() const { return m_trail; }
  const std::vector<HitEffect>& hitEffects() const { return m_effects; }
  // Lets callers change running effects in place. References into the vector become invalid when
  // it grows, so don't keep one across addHitEffect.
  std::vector<HitEffect>& hitEffects() { return m_effects; }
  const Cursor& cursor() const { return m_cursor; }
  bool highlightOn() const { return m_highlightOn; }
  _tGuiFadeAnim& highlightPulse() { return m_pulse; }
  bool headShown() const { return m_headShown; }

  // Written by the stage window.
  bool m_barMode = true;
  // A plain field, so writing it does not invalidate the window by itself.
  float m_curTime = 0;
  std::vector<int> m_sentenceLines;

 protected:
  void updateSelf(float elapsed) override;
  // CEGUI calls this when the window needs its geometry rebuilt, not on every frame, so changed
  // state needs an invalidate() to reach the screen.
  void populateGeometryBuffer() override;

 private:
  void drawScore(float width);
  void drawBars(float width);
  void drawBarSet(int set, int x0, int x1, int y, const CEGUI::ColourRect& colours);
  void drawTrail();
  const CEGUI::Image* cached(const CEGUI::Image*& slot, bool& looked, const CEGUI::String& name);

  std::vector<_tGuiWaveInfo> m_notes;
  std::vector<TrailPoint> m_trail;
  Cursor m_cursor;
  const CEGUI::Image* m_pieces[PIECE_COUNT] = {};
  bool m_highlightOn = false;
  _tGuiFadeAnim m_pulse;
  bool m_headShown = false;
  int m_headX = 0;
  int m_headY = 0;
  std::vector<HitEffect> m_effects;
  // Images fetched on first use.
  const CEGUI::Image* m_head = nullptr;
  // The flag is separate from the pointer because null alone cannot tell an image not yet looked
  // up from one that was looked up and not found.
  bool m_headLooked = false;
  const CEGUI::Image* m_sparkles[13] = {};
  bool m_sparklesLooked[13] = {};
  const CEGUI::Image* m_sentence = nullptr;
  bool m_sentenceLooked = false;
  GuiDrawList m_draw;
};

class VELA_FORMS_API CGuiWndWaveFactory : public CEGUI::WindowFactory {
 public:
  CGuiWndWaveFactory();
  CEGUI::Window* createWindow(const CEGUI::String& name) override;
  void destroyWindow(CEGUI::Window* window) override;
};

}  // namespace Gui
