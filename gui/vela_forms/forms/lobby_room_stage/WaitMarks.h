#pragma once
// The waiting marks of a form that waits for the client: eight images "<parent>/Image1"
// .. "/Image8" blink, one state per timed update of more than 0.2 seconds, while busy.
#include <CEGUI/CEGUI.h>

#include "vela_forms/core/Window.h"

namespace Gui {

class CWaitMarks {
 public:
  static const int ImageCount = 8;

  // Restarts the count; the caller hides the images at once when `on` is false.
  void setBusy(bool on) {
    m_elapsed = 0;
    m_busy = on;
  }
  // Adds the seconds; true, with the state to show in `visible`, when the images turn.
  bool tick(float elapsed, bool& visible) {
    m_elapsed += elapsed;
    if (!m_busy || !(m_elapsed > 0.2f)) return false;
    m_elapsed = 0;
    visible = m_phase;
    m_phase = !m_phase;
    return true;
  }
  bool isBusy() const { return m_busy; }

  // The property "Visible" of the eight images under `parent` (a full window name).
  static void show(const CEGUI::String& parent, bool visible) {
    for (int n = 1; n <= ImageCount; ++n) {
      CEGUI::Window* image = Core::Window::findCeguiWindow(parent + "/Image" + CEGUI::PropertyHelper<int>::toString(n));
      if (image) image->setProperty("Visible", visible ? "True" : "False");
    }
  }

 private:
  bool m_busy = false;
  float m_elapsed = 0;
  bool m_phase = false;
};

}  // namespace Gui
