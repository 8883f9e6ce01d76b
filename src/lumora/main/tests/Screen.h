#pragma once
// The test display's screen: the display from VELA_TEST_DISPLAY, root-window grabs and PNGs.
#include <cstdint>
#include <string>
#include <vector>

namespace Shot {

// Makes VELA_TEST_DISPLAY the display of this process; false when there is none.
bool useTestDisplay();

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // Share of pixels that are not near black.
  double litShare() const;
};

bool grabRoot(Image& image);
// Moves the pointer to (x, y) of the root window and presses and releases the key of
// `keysym` (XTest).
bool pressKey(int x, int y, unsigned long keysym);
// Asks the top window titled `title` to close, as a window manager does (WM_DELETE_WINDOW).
bool closeWindow(const std::string& title);
bool savePng(const Image& image, const std::string& path);

inline int red(uint32_t p) { return (p >> 16) & 0xff; }
inline int green(uint32_t p) { return (p >> 8) & 0xff; }
inline int blue(uint32_t p) { return p & 0xff; }

}  // namespace Shot
