#include "oskit/KeyReader.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "oskit/MainWindow.h"

namespace Os {

namespace {
constexpr unsigned kPauseKeycode = 8 + 119;  // the Linux input code of Pause, as an X keycode
}

CKeyReader::CKeyReader() : m_down(256, false) {}

CKeyReader::~CKeyReader() { close(); }

bool CKeyReader::open(uintptr_t window) {
  close();
  m_display = XOpenDisplay(nullptr);
  if (!m_display) return false;
  m_window = static_cast<unsigned long>(window);
  Bool supported = False;
  XkbSetDetectableAutoRepeat(m_display, True, &supported);
  XSelectInput(m_display, static_cast<::Window>(m_window), KeyPressMask | KeyReleaseMask | FocusChangeMask);
  XFlush(m_display);
  m_down.assign(256, false);
  return true;
}

void CKeyReader::close() {
  if (!m_display) return;
  XCloseDisplay(m_display);
  m_display = nullptr;
  m_window = 0;
}

std::vector<CKeyReader::Key> CKeyReader::read() {
  std::vector<Key> keys;
  if (!m_display) return keys;
  while (XPending(m_display) > 0) {
    XEvent ev;
    XNextEvent(m_display, &ev);
    if (ev.type == FocusOut && ev.xfocus.detail != NotifyPointer && ev.xfocus.detail != NotifyInferior) {
      // Keys let go elsewhere never come back as releases.
      for (size_t code = 0; code < m_down.size(); ++code) {
        if (!m_down[code]) continue;
        m_down[code] = false;
        Key key;
        key.scanCode = scanCodeFromKeycode(static_cast<unsigned>(code), key.extended);
        if (code == kPauseKeycode) key.extended = true;
        if (key.scanCode) keys.push_back(key);
      }
      continue;
    }
    if (ev.type != KeyPress && ev.type != KeyRelease) continue;  // other focus changes
    const unsigned code = ev.xkey.keycode;
    if (code >= m_down.size()) continue;
    const bool press = ev.type == KeyPress;
    if (press == m_down[code]) continue;  // a repeat of a held key, or a release never pressed here
    m_down[code] = press;
    Key key;
    key.press = press;
    key.scanCode = scanCodeFromKeycode(code, key.extended);
    if (code == kPauseKeycode) key.extended = true;
    if (press) {
      char buffer[8] = {0};
      KeySym keysym = NoSymbol;
      // Latin-1 bytes: one byte is its own code point.
      if (XLookupString(&ev.xkey, buffer, sizeof buffer, &keysym, nullptr) == 1)
        key.text = static_cast<unsigned char>(buffer[0]);
    }
    if (key.scanCode) keys.push_back(key);
  }
  return keys;
}

}  // namespace Os
