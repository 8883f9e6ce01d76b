/*
 * Judges a client's screen by the text lists of what it shows. The ScreenCheck constructor gathers
 * once the paths of captioned windows and the result codes' names. expectScreen then rereads the
 * list until its top-level windows are those of the case, and runs the checks of place, overlap
 * and text on that last reading. The stage's list has a reader of its own, readShownStage, which
 * expectScreen does not use.
 */
#include "ScreenCheck.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <dirent.h>
#include <sstream>

#include "Client.h"
#include "WorldRun.h"
#include "support/TempDir.h"

namespace worldrun {

namespace {

// The windows whose layout gives a caption, by their names ("Panel/Child/..."), over every
// layout of the tree.
std::set<std::string> captionedWindows() {
  std::set<std::string> out;
  // If the folder cannot be opened the set stays empty and no lost caption can be found;
  // captionCount lets a test rule that out.
  DIR* dir = opendir(WORLDRUN_LAYOUTS);
  if (!dir) return out;
  std::vector<std::string> files;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    // The suffix has 7 characters; asking for more keeps the subtraction from wrapping on short
    // names and leaves out a file called just ".layout".
    if (name.size() > 7 && name.compare(name.size() - 7, 7, ".layout") == 0) files.push_back(name);
  }
  closedir(dir);
  for (const std::string& file : files) {
    TiXmlDocument doc;
    if (!doc.LoadFile((std::string(WORLDRUN_LAYOUTS) + "/" + file).c_str())) continue;
    // Windows still to visit, each with its path from the top window down. They are taken from the
    // back, and the order does not matter because the paths end in a set.
    std::vector<std::pair<const TiXmlElement*, std::string>> open;
    for (const TiXmlElement* w = doc.RootElement()->FirstChildElement("Window"); w; w = w->NextSiblingElement("Window"))
      open.emplace_back(w, w->Attribute("name") ? w->Attribute("name") : "");
    while (!open.empty()) {
      // This binds to a copy of the pair, which is why it outlives the pop_back below.
      const auto [window, path] = open.back();
      open.pop_back();
      const char* type = window->Attribute("type");
      for (const TiXmlElement* p = window->FirstChildElement("Property"); p; p = p->NextSiblingElement("Property")) {
        // A default window's text names what it stands for; it is never drawn.
        if (std::string(p->Attribute("name") ? p->Attribute("name") : "") == "Text" && p->Attribute("value") &&
            *p->Attribute("value") && type && std::string(type) != "DefaultWindow")
          out.insert(path);
      }
      for (const TiXmlElement* c = window->FirstChildElement("Window"); c; c = c->NextSiblingElement("Window"))
        open.emplace_back(c, path + "/" + (c->Attribute("name") ? c->Attribute("name") : ""));
    }
  }
  return out;
}

// The names of the result codes: the keys of the shipped texts' [MSG] section.
std::vector<std::string> resultCodeNames() {
  std::vector<std::string> names;
  std::istringstream in(testsupport::readFile(std::string(LUMORA_STAGE) + "/media/Sonara/config/err_msg.ini"));
  bool inMsg = false;
  for (std::string line; std::getline(in, line);) {
    // With the carriage return left on, a heading would never equal "[MSG]".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Any other heading switches the flag off again, so keys count only up to the next section.
    if (!line.empty() && line[0] == '[') inMsg = line == "[MSG]";
    const size_t eq = line.find('=');
    // A key must have an underscore before its equals sign: "A_B=text" gives "A_B", while
    // "AB=some_text" is passed over. Plain words thus never become codes to look for in the texts.
    if (inMsg && eq != std::string::npos && line.find('_', 0) < eq) names.push_back(line.substr(0, eq));
  }
  return names;
}

bool readRect(std::istringstream& fields, Rect& r) { return bool(fields >> r.left >> r.top >> r.right >> r.bottom); }

}  // namespace

std::set<std::string> Shown::names() const {
  std::set<std::string> out;
  for (const auto& w : windows) out.insert(w.first);
  return out;
}

// Reads lines "W name left top right bottom" and "T name", a tab, then the text. The tab lets a
// text hold spaces or be empty. A window listed twice keeps its last rectangle, a line that does
// not parse is skipped, and a file with no such lines gives an empty Shown.
Shown readShown(const std::string& file) {
  Shown shown;
  std::istringstream in(testsupport::readFile(file));
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, 2, "W ") == 0) {
      std::istringstream fields(line.substr(2));
      std::string name;
      Rect r;
      if (fields >> name && readRect(fields, r)) shown.windows[name] = r;
    } else if (line.compare(0, 2, "T ") == 0) {
      const size_t tab = line.find('\t');
      if (tab != std::string::npos) shown.texts.emplace_back(line.substr(2, tab - 2), line.substr(tab + 1));
    }
  }
  return shown;
}

// The first letter picks the field: V the viewport, S the singer's box, G the count of gift
// effects. The singer counts as present only if all four numbers of the last S line can be read.
ShownStage readShownStage(const std::string& file) {
  ShownStage shown;
  std::istringstream in(testsupport::readFile(file));
  for (std::string line; std::getline(in, line);) {
    // substr(2) would throw on a line shorter than two characters, so short lines get an empty
    // stream.
    std::istringstream fields(line.size() > 2 ? line.substr(2) : std::string());
    if (line.compare(0, 2, "V ") == 0) readRect(fields, shown.view);
    if (line.compare(0, 2, "S ") == 0) shown.singer = readRect(fields, shown.singerBox);
    if (line.compare(0, 2, "G ") == 0) fields >> shown.giftEffects;
  }
  return shown;
}

// The set comes by value, so adding to it leaves shared sets such as kLobbyWindows as they are.
std::set<std::string> with(std::set<std::string> set, std::initializer_list<const char*> more) {
  for (const char* name : more) set.insert(name);
  return set;
}

std::set<std::string> without(std::set<std::string> set, const char* name) {
  set.erase(name);
  return set;
}

// The panel of the open tab is not listed here; each lobby case adds its own through with().
const std::set<std::string> kLobbyWindows = {"FormSystemMenuPanel", "FormLobbyControlPanel", "FormLobbyAvatarPanel",
                                             "FormLobbyMessagePanel", "AvatarRenderTarget"};
const std::set<std::string> kRoomWindows = {"FormSystemMenuPanel", "FormMasterVideoPanel", "FormRoomControlPanel",
                                            "FormStagePanel",      "StageRenderTarget",    "FormMessagePanel",
                                            "FormGiftsPanel",      "FormSpeakerPanel",     "FormFriendMenuPanel"};

ScreenCheck::ScreenCheck() : m_captioned(captionedWindows()), m_codes(resultCodeNames()) {}

// A screen that never comes up ends the function at the fatal assertion, before any geometry is
// judged. The checks after it are not fatal, so one run reports every window at fault.
void ScreenCheck::expectScreen(const std::string& shownFile, const ScreenCase& c) const {
  SCOPED_TRACE(c.name);
  Shown shown;
  // The sets must be equal, so one window too many keeps the wait going just as a missing one
  // does. The list is kept outside the lambda because the checks below use the reading that
  // matched.
  const bool reached = waitUntil(
      [&] {
        shown = readShown(shownFile);
        return shown.names() == c.windows;
      },
      30);
  std::string names;
  for (const std::string& n : shown.names()) names += " " + n;
  ASSERT_TRUE(reached) << "shown:" << names;
  // A pair holds in either order, but "*" stands for any window only as the second of the pair:
  // {"FormCreateGreenRoomPanel", "*"} lets that panel overlap everything.
  auto allowed = [&c](const std::string& a, const std::string& b) {
    for (const auto& [p, q] : c.overlaps)
      if ((p == a && (q == b || q == "*")) || (p == b && (q == a || q == "*"))) return true;
    return false;
  };
  for (auto a = shown.windows.begin(); a != shown.windows.end(); ++a) {
    const Rect& r = a->second;
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= kScreenWidth && r.bottom <= kScreenHeight && !r.empty())
        << a->first << " " << r.left << "," << r.top << " " << r.right << "," << r.bottom;
    // Starting after a compares each pair once and no window with itself.
    for (auto b = std::next(a); b != shown.windows.end(); ++b) {
      const Rect& q = b->second;
      // Strict comparisons let windows share an edge: one from 0 to 100 and one from 100 to 200 do
      // not overlap.
      const bool overlap = r.left < q.right && q.left < r.right && r.top < q.bottom && q.top < r.bottom;
      EXPECT_TRUE(!overlap || allowed(a->first, b->first)) << a->first << " over " << b->first;
    }
  }
  for (const auto& [window, text] : shown.texts) {
    // Texts carry the same kind of path as captionedWindows builds. An empty text is a fault only
    // for a window whose layout has a caption.
    EXPECT_FALSE(text.empty() && m_captioned.count(window)) << window << " lost its caption";
    for (const std::string& code : m_codes) EXPECT_EQ(text.find(code), std::string::npos) << window << ": " << text;
  }
}

}  // namespace worldrun
