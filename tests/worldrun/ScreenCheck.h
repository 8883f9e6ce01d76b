#pragma once
// What a client shows, as the program lists it (VELA_SHOWN_WINDOWS: its visible top-level
// windows with their rectangles and the texts below them; VELA_SHOWN_SCENE: the stage's
// viewport and the singer on it), and the checks a walk makes on each screen.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "LayoutPlace.h"

namespace worldrun {

struct Shown {
  std::map<std::string, Rect> windows;
  std::vector<std::pair<std::string, std::string>> texts;  // window, text
  std::set<std::string> names() const;
};
Shown readShown(const std::string& file);

struct ShownStage {
  Rect view;
  bool singer = false;
  Rect singerBox;
  int giftEffects = 0;
};
ShownStage readShownStage(const std::string& file);

// A screen: the top-level windows it shows; the pairs that may overlap ("*": any window).
struct ScreenCase {
  const char* name;
  std::set<std::string> windows;
  std::vector<std::pair<std::string, std::string>> overlaps;
};
std::set<std::string> with(std::set<std::string> set, std::initializer_list<const char*> more);
std::set<std::string> without(std::set<std::string> set, const char* name);

// The lobby's and the room's windows, which their screens share.
extern const std::set<std::string> kLobbyWindows, kRoomWindows;

class ScreenCheck {
 public:
  // Reads the layouts' captions and the shipped result codes' names.
  ScreenCheck();
  size_t captionCount() const { return m_captioned.size(); }
  size_t codeCount() const { return m_codes.size(); }
  // Waits until `shownFile` lists the screen's windows, then checks that each lies inside
  // the main window, apart from the others but for the allowed pairs, that no window lost
  // the caption its layout gives and that no text is a result code's name.
  void expectScreen(const std::string& shownFile, const ScreenCase& c) const;

 private:
  std::set<std::string> m_captioned;
  std::vector<std::string> m_codes;
};

}  // namespace worldrun
