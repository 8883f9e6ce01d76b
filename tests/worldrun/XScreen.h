#pragma once
// A person at an X display: pointer clicks and keys through XTest, and pictures of the
// screen. One connection of its own to the named display.
#include <cstdint>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace worldrun {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB
  // Share of the pixels of the rectangle (all of them by default) that are not near black.
  double litShare(int left = 0, int top = 0, int right = -1, int bottom = -1) const;
  // Share of the pixels of the rectangle that differ from `other`'s.
  double changedShare(const Picture& other, int left, int top, int right, int bottom) const;
  // Binary PPM.
  bool save(const std::string& path) const;
};

class XScreen {
 public:
  explicit XScreen(const std::string& display);
  ~XScreen();
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;
  bool isOpen() const { return m_display != nullptr; }

  // A left click at x, y of the screen: move, press, release.
  void click(int x, int y);
  // Two left clicks in quick succession.
  void doubleClick(int x, int y);
  // Types ASCII text as key presses (shift for capitals and shifted signs).
  void type(const std::string& text);
  // Presses and releases one key by its X key symbol.
  void key(unsigned long keysym);
  bool grab(Picture& picture);

 private:
  void pressKey(unsigned long keysym, bool shift);
  // The pointer to x, y; the left button held `holdMs`, then a pause of `afterMs`.
  void moveTo(int x, int y);
  void pressButton(int holdMs, int afterMs);
  void pause(int ms);

  Display* m_display = nullptr;
};

}  // namespace worldrun
