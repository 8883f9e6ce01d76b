/*
 * Acts on the test display from outside the program under test: grabs and measures its picture,
 * sends it input and saves grabs as PNG files. An Image filled by grabRoot can be measured with
 * litShare or written by savePng. pressKey and closeWindow each open their own X connection and
 * close it before returning. They connect with a null name, which Xlib resolves through DISPLAY,
 * so useTestDisplay belongs before them.
 */
#include "Screen.h"

#include <SDL.h>
#include <SDL_image.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "oskit/testing/TestDisplay.h"
#include "support/Display.h"

namespace Shot {

bool useTestDisplay() { return testsupport::useTestDisplay(); }

double Image::litShare() const {
  // An empty image counts as dark; dividing zero by zero would give NaN.
  if (pixels.empty()) return 0.0;
  size_t lit = 0;
  // One channel above 8 is enough: 0x080808 is dark, 0x090000 is lit.
  for (uint32_t p : pixels)
    if (red(p) > 8 || green(p) > 8 || blue(p) > 8) ++lit;
  return static_cast<double>(lit) / static_cast<double>(pixels.size());
}

bool grabRoot(Image& image) {
  Os::Testing::CTestDisplay display;
  return display.grabRoot(image.width, image.height, image.pixels);
}

// True means that the keysym maps to a key of this keyboard, not that a window took the key.
bool pressKey(int x, int y, unsigned long keysym) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const KeyCode code = XKeysymToKeycode(display, keysym);
  XTestFakeMotionEvent(display, -1, x, y, 0);
  XSync(display, False);
  // XSync waits for the server only; the pauses leave the receiving program time to react to the
  // pointer and to see the key held.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  XTestFakeKeyEvent(display, code, True, 0);
  XSync(display, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  XTestFakeKeyEvent(display, code, False, 0);
  XSync(display, False);
  XCloseDisplay(display);
  return code != 0;
}

// Looks at direct children of the root window only, and the first with this exact title gets the
// message. True means the request was sent, not that the window has closed.
bool closeWindow(const std::string& title) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned count = 0;
  bool sent = false;
  if (XQueryTree(display, root, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !sent; ++i) {
      char* name = nullptr;
      if (!XFetchName(display, children[i], &name) || !name) continue;
      if (title == name) {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = children[i];
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        sent = XSendEvent(display, children[i], False, NoEventMask, &event) != 0;
      }
      XFree(name);
    }
    if (children) XFree(children);
  }
  XSync(display, False);
  XCloseDisplay(display);
  return sent;
}

bool savePng(const Image& image, const std::string& path) {
  std::vector<uint32_t> copy(image.pixels);
  // The surface uses the buffer of `copy` in place, so `copy` must outlive it. A row is width * 4
  // bytes, 2560 for 640 pixels; the zero alpha mask makes the unused top byte irrelevant.
  SDL_Surface* surface = SDL_CreateRGBSurfaceFrom(copy.data(), image.width, image.height, 32, image.width * 4,
                                                  0x00ff0000, 0x0000ff00, 0x000000ff, 0);
  if (!surface) return false;
  const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace Shot
