#pragma once
// Where a window of a CEGUI layout lies on the main window: its area ("{{sx,ox},{sy,oy},
// {sx,ox},{sy,oy}}") resolved through its parents, the layout's top window in the main
// window's size.
#include <string>

namespace worldrun {

struct Rect {
  float left = 0, top = 0, right = 0, bottom = 0;
  int centreX() const { return int(left + (right - left) / 2); }
  int centreY() const { return int(top + (bottom - top) / 2); }
  bool empty() const { return right <= left || bottom <= top; }
};

// The rectangle of `path` ("FormLoginPanel/Edit1": window names from the layout's top
// window down) in `layoutFile`; an empty one when the file or a name is missing.
Rect layoutRect(const std::string& layoutFile, const std::string& path, float width, float height);

}  // namespace worldrun
