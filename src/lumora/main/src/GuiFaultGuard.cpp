/*
 * Runs a GUI step and turns a CEGUI exception into a false result, a count and a log entry;
 * exceptions of other types pass through. Two global event subscriptions remember which window is
 * being rendered, so that a fault can be tied to a window. They are made on demand by run(), as
 * the event set may not exist earlier.
 */
#include "lumora/main/GuiFaultGuard.h"

#include <CEGUI/Exceptions.h>
#include <CEGUI/GUIContext.h>
#include <CEGUI/GlobalEventSet.h>
#include <CEGUI/System.h>
#include <CEGUI/Window.h>

#include "lumora/frame/ChannelLog.h"
#include "stagecore/CUtility.h"

GuiFaultGuard::~GuiFaultGuard() {
  // A connection whose event set is gone is no longer connected; disconnecting it is safe.
  if (m_started.isValid()) m_started->disconnect();
  if (m_ended.isValid()) m_ended->disconnect();
}

void GuiFaultGuard::watchRendering() {
  CEGUI::GlobalEventSet* events = CEGUI::GlobalEventSet::getSingletonPtr();
  // Repeated on each run(), this subscribes once the event set exists and again if the earlier
  // connection was lost.
  if (!events || (m_started.isValid() && m_started->connected())) return;
  const CEGUI::String prefix = CEGUI::Window::EventNamespace + "/";
  m_started = events->subscribeEvent(prefix + CEGUI::Window::EventRenderingStarted,
                                     CEGUI::Event::Subscriber(&GuiFaultGuard::onRenderingStarted, this));
  m_ended = events->subscribeEvent(prefix + CEGUI::Window::EventRenderingEnded,
                                   CEGUI::Event::Subscriber(&GuiFaultGuard::onRenderingEnded, this));
}

bool GuiFaultGuard::onRenderingStarted(const CEGUI::EventArgs& args) {
  m_rendering = static_cast<const CEGUI::WindowEventArgs&>(args).window;
  // False reports the event as not handled, since this handler only observes.
  return false;
}

bool GuiFaultGuard::onRenderingEnded(const CEGUI::EventArgs&) {
  m_rendering = nullptr;
  return false;
}

std::string GuiFaultGuard::culprit() const {
  const CEGUI::Window* window = m_rendering;
  // With no window being rendered, the one under the mouse is named instead; if there is none
  // either, the result is an empty string.
  if (!window && CEGUI::System::getSingletonPtr())
    window = CEGUI::System::getSingleton().getDefaultGUIContext().getWindowContainingMouse();
  return window ? Ci::CUtility::CeguiString2mbc(window->getNamePath()) : std::string();
}

bool GuiFaultGuard::run(const char* what, const std::function<void()>& step) {
  watchRendering();
  try {
    step();
    return true;
  } catch (const CEGUI::Exception& e) {
    ++m_faults;
    const std::string window = culprit();
    // The exception may have skipped the ended event; a pointer left set would blame this window
    // for a later fault. It is cleared only after culprit() has read it.
    m_rendering = nullptr;
    const std::string name = Ci::CUtility::CeguiString2mbc(e.getName());
    const std::string kind = std::string(what) + "|" + name + "|" + window;
    // The size test comes first, so the set stops growing at kMaxKinds. From then on new kinds are
    // still counted in m_faults but not logged.
    if (m_kinds.size() < kMaxKinds && m_kinds.insert(kind).second) {
      // The message may quote a text from outside: only its start is kept.
      std::string message = Ci::CUtility::CeguiString2mbc(e.getMessage());
      if (message.size() > kMessageBytes) message = message.substr(0, kMessageBytes) + "...";
      Frame::gameLog().error(std::string("GUI fault while ") + what + " in window \"" +
                             (window.empty() ? std::string("(none)") : window) + "\": " + name + ": " + message +
                             " (logged once; the frame goes on)");
    }
    return false;
  }
}
