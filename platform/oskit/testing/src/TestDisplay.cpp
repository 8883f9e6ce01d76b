/*
 * Drives an X display for tests over a connection of its own: windows, input through the XTest
 * extension, screen pictures and clipboard requests. Xlib buffers requests, so a caller that
 * depends on the effect of a resize, a focus change or fake input should call sync() afterwards.
 * Without an open display the methods do nothing or return 0 or false. The event loops in
 * createWindow and requestClipboardText drop the events they are not waiting for.
 */
#include "oskit/testing/TestDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <thread>

namespace Os {
namespace Testing {

void initThreads() { XInitThreads(); }

CTestDisplay::CTestDisplay() {
  // Ten tries with waits of 20, 40 and so on up to 200 ms, about 1.1 seconds of waiting when none
  // succeeds.
  for (int attempt = 0; attempt < 10 && !m_display; ++attempt) {
    m_display = XOpenDisplay(nullptr);
    if (!m_display) std::this_thread::sleep_for(std::chrono::milliseconds(20 * (attempt + 1)));
  }
}

CTestDisplay::~CTestDisplay() {
  if (m_display) XCloseDisplay(m_display);
}

unsigned long CTestDisplay::createWindow(int x, int y, int width, int height) {
  if (!m_display) return 0;
  const int screen = DefaultScreen(m_display);
  const Window window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), x, y,
                                            static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                            BlackPixel(m_display, screen), BlackPixel(m_display, screen));
  // Selected before mapping, or the MapNotify that the loop below waits for would not reach this
  // connection.
  XSelectInput(m_display, window, StructureNotifyMask);
  XMapWindow(m_display, window);
  for (XEvent event;;) {
    XNextEvent(m_display, &event);
    if (event.type == MapNotify && event.xmap.window == window) break;
  }
  // A window manager may have placed the window elsewhere while mapping it.
  XMoveWindow(m_display, window, x, y);
  XSync(m_display, False);
  return window;
}

void CTestDisplay::destroyWindow(unsigned long window) {
  if (m_display && window) XDestroyWindow(m_display, static_cast<Window>(window));
}

void CTestDisplay::resizeWindow(unsigned long window, int width, int height) {
  if (m_display)
    XResizeWindow(m_display, static_cast<Window>(window), static_cast<unsigned>(width), static_cast<unsigned>(height));
}

void CTestDisplay::focusWindow(unsigned long window) {
  if (m_display) XSetInputFocus(m_display, static_cast<Window>(window), RevertToParent, CurrentTime);
}

void CTestDisplay::warpPointer(int x, int y) {
  if (m_display) XWarpPointer(m_display, 0, DefaultRootWindow(m_display), 0, 0, 0, 0, x, y);
}

void CTestDisplay::fakeMotion(int x, int y) {
  // The -1 stands for the screen the pointer is on.
  if (m_display) XTestFakeMotionEvent(m_display, -1, x, y, 0);
}

void CTestDisplay::fakeButton(unsigned button, bool down) {
  if (m_display) XTestFakeButtonEvent(m_display, button, down ? True : False, 0);
}

void CTestDisplay::fakeKey(unsigned long keysym, bool down) {
  if (!m_display) return;
  // A key code names the key and not the character: 'a' and 'A' usually press the same key, and
  // Shift needs a call of its own.
  const KeyCode code = XKeysymToKeycode(m_display, static_cast<KeySym>(keysym));
  XTestFakeKeyEvent(m_display, code, down ? True : False, 0);
}

void CTestDisplay::sync() {
  if (m_display) XSync(m_display, False);
}

bool CTestDisplay::grabRoot(int& width, int& height, std::vector<uint32_t>& pixels) {
  if (!m_display) return false;
  const Window root = DefaultRootWindow(m_display);
  XWindowAttributes attributes;
  XGetWindowAttributes(m_display, root, &attributes);
  XImage* shot = XGetImage(m_display, root, 0, 0, static_cast<unsigned>(attributes.width),
                           static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!shot) return false;
  width = attributes.width;
  height = attributes.height;
  pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  // XGetPixel takes care of the image's byte order and row padding; the mask drops what lies above
  // the 24 colour bits.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          static_cast<uint32_t>(XGetPixel(shot, x, y)) & 0xffffffu;
  XDestroyImage(shot);
  return true;
}

bool CTestDisplay::requestClipboardText(std::string& text, const std::function<void()>& pump, int rounds) {
  if (!m_display) return false;
  // Not mapped; it exists so that the selection's owner has a window to put the answer on.
  const Window requester = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(m_display, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
  const Atom property = XInternAtom(m_display, "VELA_TEST_CLIP", False);
  XConvertSelection(m_display, clipboard, utf8, property, requester, CurrentTime);
  // Sent before the first pump, so that an owner in this process can find the request there.
  XFlush(m_display);
  bool answered = false;
  for (int i = 0; i < rounds && !answered; ++i) {
    if (pump) pump();
    while (XPending(m_display) && !answered) {
      XEvent ev;
      XNextEvent(m_display, &ev);
      if (ev.type != SelectionNotify || ev.xselection.requestor != requester) continue;
      answered = true;
      // None means that there is no owner or that it cannot give UTF-8. It ends the wait as an
      // answer, and text keeps what it held.
      if (ev.xselection.property == None) break;
      Atom type;
      int format;
      unsigned long count, after;
      unsigned char* data = nullptr;
      // The length counts 32-bit units, so up to 4 MiB are read; True deletes the property once it
      // has been read whole.
      XGetWindowProperty(m_display, requester, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                         &after, &data);
      if (data) {
        text.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
      }
    }
  }
  XDestroyWindow(m_display, requester);
  return answered;
}

}  // namespace Testing
}  // namespace Os
