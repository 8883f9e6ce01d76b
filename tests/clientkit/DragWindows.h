#pragma once
// A main window for drag tests: the test sets the cursor, the window's rectangle and the
// full-screen flag; moves and minimisations are kept in order.
#include <vector>

#include "lumora/stores/DragWindow.h"

namespace kit {

class RecDragWindow : public IDragWindow {
 public:
  bool fullScreen = false;
  int cursorX = 0, cursorY = 0;
  Rect rect;
  std::vector<Rect> moves;
  int minimized = 0;

  bool isFullScreen() override { return fullScreen; }
  bool cursorPosition(int& x, int& y) override {
    x = cursorX;
    y = cursorY;
    return true;
  }
  bool windowRect(Rect& r) override {
    r = rect;
    return true;
  }
  void moveWindow(const Rect& r) override {
    moves.push_back(r);
    rect = r;
  }
  void minimizeWindow() override { ++minimized; }
};

}  // namespace kit
