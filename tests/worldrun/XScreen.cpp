/*
 * Drives an X display through XTest with pointer and key events, and copies the root window into a
 * Picture that can be measured, compared or saved. Input and grabbing share one connection, opened
 * in the constructor and closed in the destructor. The public calls do nothing when it is null,
 * while the private helpers use it unchecked. Events are pushed out with XSync and followed by a
 * pause, so that other clients get time to react before the next step.
 */
#include "XScreen.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace worldrun {

namespace {

// One channel above 8 is enough: 0x080808 is dark, 0x090000 is lit.
bool lit(uint32_t p) { return ((p >> 16) & 0xff) > 8 || ((p >> 8) & 0xff) > 8 || (p & 0xff) > 8; }

}  // namespace

double Picture::litShare(int left, int top, int right, int bottom) const {
  if (right < 0) right = width;
  if (bottom < 0) bottom = height;
  // A part reaching past the top or left edge counts from the edge.
  left = std::max(left, 0);
  top = std::max(top, 0);
  size_t all = 0, count = 0;
  for (int y = top; y < bottom && y < height; ++y)
    for (int x = left; x < right && x < width; ++x, ++all)
      if (lit(pixels[size_t(y) * size_t(width) + size_t(x)])) ++count;
  // An empty rectangle gives 0.0 instead of a division by zero.
  return all ? double(count) / double(all) : 0.0;
}

double Picture::changedShare(const Picture& other, int left, int top, int right, int bottom) const {
  // Pictures of unequal size count as wholly changed. The check also keeps the index below valid
  // for both pixel vectors.
  if (other.width != width || other.height != height) return 1.0;
  left = std::max(left, 0);
  top = std::max(top, 0);
  size_t all = 0, count = 0;
  // A negative right or bottom is not widened to the full picture as in litShare; the loops do not
  // run and the share is 0.0.
  for (int y = top; y < bottom && y < height; ++y)
    for (int x = left; x < right && x < width; ++x, ++all) {
      const size_t i = size_t(y) * size_t(width) + size_t(x);
      if (pixels[i] != other.pixels[i]) ++count;
    }
  return all ? double(count) / double(all) : 0.0;
}

bool Picture::save(const std::string& path) const {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", width, height);
  for (uint32_t p : pixels) {
    // Each cast keeps the low eight bits of the shifted value, so 0x123456 is written as the bytes
    // 12, 34, 56.
    const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                  static_cast<unsigned char>(p)};
    std::fwrite(rgb, 1, 3, f);
  }
  return std::fclose(f) == 0;
}

XScreen::XScreen(const std::string& display) {
  // A busy server may turn a connection away for a moment.
  for (int i = 0; i < 50 && !m_display; ++i) {
    // Up to 50 tries with 100 ms after each failure, so about five seconds; after that m_display
    // stays null and isOpen() is false.
    m_display = XOpenDisplay(display.c_str());
    if (!m_display) pause(100);
  }
}

XScreen::~XScreen() {
  if (m_display) XCloseDisplay(m_display);
}

void XScreen::pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void XScreen::moveTo(int x, int y) {
  // Screen -1 means the screen the pointer is on now.
  XTestFakeMotionEvent(m_display, -1, x, y, 0);
  XSync(m_display, False);
  pause(150);
}

void XScreen::pressButton(int holdMs, int afterMs) {
  XTestFakeButtonEvent(m_display, 1, True, 0);
  XSync(m_display, False);
  pause(holdMs);
  XTestFakeButtonEvent(m_display, 1, False, 0);
  XSync(m_display, False);
  pause(afterMs);
}

void XScreen::click(int x, int y) {
  if (!m_display) return;
  moveTo(x, y);
  pressButton(80, 150);
}

void XScreen::doubleClick(int x, int y) {
  if (!m_display) return;
  moveTo(x, y);
  // No move between the clicks: the second press comes about 100 ms after the first, 40 held and
  // 60 released.
  pressButton(40, 60);
  pressButton(40, 60);
  pause(150);
}

void XScreen::pressKey(unsigned long keysym, bool shift) {
  const KeyCode code = XKeysymToKeycode(m_display, keysym);
  // Code 0 means that no key carries this symbol. Nothing is sent, so type() passes over such a
  // character.
  if (code == 0) return;
  const KeyCode shiftCode = XKeysymToKeycode(m_display, XK_Shift_L);
  if (shift) XTestFakeKeyEvent(m_display, shiftCode, True, 0);
  XTestFakeKeyEvent(m_display, code, True, 0);
  XSync(m_display, False);
  pause(30);
  XTestFakeKeyEvent(m_display, code, False, 0);
  if (shift) XTestFakeKeyEvent(m_display, shiftCode, False, 0);
  XSync(m_display, False);
  pause(30);
}

void XScreen::key(unsigned long keysym) {
  if (m_display) pressKey(keysym, false);
}

void XScreen::type(const std::string& text) {
  if (!m_display) return;
  for (char c : text) {
    // Latin-1 key symbols equal their character codes, so 'A' is 0x41. The unsigned cast keeps
    // bytes above 0x7f from turning negative.
    const KeySym sym = c == ' ' ? XK_space : KeySym(static_cast<unsigned char>(c));
    // The first key symbol of the key is the unshifted one; a differing one needs shift.
    const KeyCode code = XKeysymToKeycode(m_display, sym);
    // For 'A' the key's first symbol is 'a', which differs, so shift is held; for 'a' they are
    // equal.
    const bool shift = code != 0 && XkbKeycodeToKeysym(m_display, code, 0, 0) != sym;
    pressKey(sym, shift);
  }
}

bool XScreen::grab(Picture& picture) {
  if (!m_display) return false;
  const Window root = DefaultRootWindow(m_display);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(m_display, root, &attributes)) return false;
  XImage* image =
      XGetImage(m_display, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
  if (!image) return false;
  picture.width = attributes.width;
  picture.height = attributes.height;
  picture.pixels.resize(size_t(picture.width) * size_t(picture.height));
  // XGetPixel deals with the image's byte order and pixel size. The mask drops the bits above the
  // low 24, which would otherwise count as differences in changedShare.
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)] = uint32_t(XGetPixel(image, x, y) & 0xffffff);
  XDestroyImage(image);
  return true;
}

}  // namespace worldrun
