#pragma once
// Keeps the frame loop going past a CEGUI exception thrown while the windows render or
// take input: each kind is logged once, with the window it came from, and the frame
// goes on (what was not drawn is drawn on the next one).
#include <cstddef>
#include <functional>
#include <set>
#include <string>

#include <CEGUI/Event.h>

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

class GuiFaultGuard {
 public:
  GuiFaultGuard() = default;
  ~GuiFaultGuard();
  GuiFaultGuard(const GuiFaultGuard&) = delete;
  GuiFaultGuard& operator=(const GuiFaultGuard&) = delete;

  // Runs `step`; a CEGUI exception it throws is logged and stopped here. `what` names the
  // step in the log ("rendering", "input"). False when one was stopped.
  bool run(const char* what, const std::function<void()>& step);

  // Exceptions stopped so far, and the kinds logged (at most kMaxKinds).
  size_t faults() const { return m_faults; }
  size_t kindsLogged() const { return m_kinds.size(); }
  static const size_t kMaxKinds = 64;
  static const size_t kMessageBytes = 200;

 private:
  // Follows the windows' rendering through CEGUI's global events once CEGUI is there.
  void watchRendering();
  bool onRenderingStarted(const CEGUI::EventArgs& args);
  bool onRenderingEnded(const CEGUI::EventArgs& args);
  // The window that was rendering, else the one under the mouse; "" when none.
  std::string culprit() const;

  CEGUI::Event::Connection m_started;
  CEGUI::Event::Connection m_ended;
  const CEGUI::Window* m_rendering = nullptr;
  std::set<std::string> m_kinds;
  size_t m_faults = 0;
};
