// One client walks the screens a person sees against the world: the login, the lobby list,
// the lobby with its room, practice-room and ranking tabs, the create-room dialog, the room
// and the question when leaving it. On each screen the program's list of what it shows
// (VELA_SHOWN_WINDOWS) holds exactly that screen's top-level windows, inside the main
// window and apart but for the pairs allowed, no window empty whose layout gives it a
// caption and no text that is a result code's name; the logs hold no missing picture,
// material or window.
#include <gtest/gtest.h>
#include <tinyxml.h>
#include <unistd.h>

#include <dirent.h>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "LayoutPlace.h"
#include "WorldRun.h"
#include "XScreen.h"
#include "support/TempDir.h"

// A namespace of its own: the test programs are unity builds.
namespace screenwalk {

using namespace worldrun;

constexpr float kWidth = 1024, kHeight = 768;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

Rect place(const char* layout, const char* path) {
  return layoutRect(std::string(WORLDRUN_LAYOUTS) + "/" + layout + ".layout", path, kWidth, kHeight);
}

// What the program wrote it shows: the top-level windows with their rectangles, the texts
// of the windows below them.
struct Shown {
  std::map<std::string, Rect> windows;
  std::vector<std::pair<std::string, std::string>> texts;  // window, text
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& w : windows) out.insert(w.first);
    return out;
  }
};

Shown readShown(const std::string& file) {
  Shown shown;
  std::istringstream in(readFile(file));
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, 2, "W ") == 0) {
      std::istringstream fields(line.substr(2));
      std::string name;
      Rect r;
      if (fields >> name >> r.left >> r.top >> r.right >> r.bottom) shown.windows[name] = r;
    } else if (line.compare(0, 2, "T ") == 0) {
      const size_t tab = line.find('\t');
      if (tab != std::string::npos) shown.texts.emplace_back(line.substr(2, tab - 2), line.substr(tab + 1));
    }
  }
  return shown;
}

// The windows whose layout gives a caption, by their names ("Panel/Child/..."), over every
// layout of the tree.
std::set<std::string> captionedWindows() {
  std::set<std::string> out;
  DIR* dir = opendir(WORLDRUN_LAYOUTS);
  if (!dir) return out;
  std::vector<std::string> files;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() > 7 && name.compare(name.size() - 7, 7, ".layout") == 0) files.push_back(name);
  }
  closedir(dir);
  for (const std::string& file : files) {
    TiXmlDocument doc;
    if (!doc.LoadFile((std::string(WORLDRUN_LAYOUTS) + "/" + file).c_str())) continue;
    std::vector<std::pair<const TiXmlElement*, std::string>> open;
    for (const TiXmlElement* w = doc.RootElement()->FirstChildElement("Window"); w; w = w->NextSiblingElement("Window"))
      open.emplace_back(w, w->Attribute("name") ? w->Attribute("name") : "");
    while (!open.empty()) {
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
  std::istringstream in(readFile(std::string(LUMORA_STAGE) + "/media/Sonara/config/err_msg.ini"));
  bool inMsg = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') inMsg = line == "[MSG]";
    const size_t eq = line.find('=');
    if (inMsg && eq != std::string::npos && line.find('_', 0) < eq) names.push_back(line.substr(0, eq));
  }
  return names;
}

// A screen: the top-level windows it shows; the pairs that may overlap ("*": any window).
struct ScreenCase {
  const char* name;
  std::set<std::string> windows;
  std::vector<std::pair<std::string, std::string>> overlaps;
};

const std::set<std::string> kLobby = {"FormSystemMenuPanel", "FormLobbyControlPanel", "FormLobbyAvatarPanel",
                                      "FormLobbyMessagePanel", "AvatarRenderTarget"};
const std::set<std::string> kRoom = {"FormSystemMenuPanel", "FormMasterVideoPanel", "FormRoomControlPanel",
                                     "FormStagePanel",      "StageRenderTarget",    "FormMessagePanel",
                                     "FormGiftsPanel",      "FormSpeakerPanel",     "FormFriendMenuPanel"};
std::set<std::string> with(std::set<std::string> set, std::initializer_list<const char*> more) {
  for (const char* name : more) set.insert(name);
  return set;
}

const ScreenCase kLogin = {"Login", {"FormSystemMenuPanel", "FormLoginPanel"}, {}};
const ScreenCase kLobbyList = {"LobbyList", {"FormSystemMenuPanel", "FormLobbylistPanel"}, {}};
const ScreenCase kLobbyRooms = {"LobbyRooms", with(kLobby, {"FormRoomlistPanel"}), {}};
const ScreenCase kLobbyPractice = {"LobbyPractice", with(kLobby, {"FormGreenRoomlistPanel"}), {}};
const ScreenCase kLobbyRanking = {"LobbyRanking", with(kLobby, {"FormRankinglistPanel"}), {}};
const ScreenCase kCreateRoom = {"CreateRoom",
                                with(kLobby, {"FormGreenRoomlistPanel", "FormCreateGreenRoomPanel"}),
                                {{"FormCreateGreenRoomPanel", "*"}}};
const ScreenCase kRoomIdle = {"Room", kRoom, {{"FormStagePanel", "StageRenderTarget"}}};
const ScreenCase kLeaveRoom = {"LeaveRoom",
                               with(kRoom, {"MsgBoxGetBack_FormMsgTipsPanel"}),
                               {{"FormStagePanel", "StageRenderTarget"}, {"MsgBoxGetBack_FormMsgTipsPanel", "*"}}};

class ScreenWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(WORLDRUN_XVFB).empty() || access(WORLDRUN_XVFB, X_OK) != 0) GTEST_SKIP() << "no Xvfb";
    ASSERT_TRUE(m_dir.ok());
    ASSERT_TRUE(m_world.start(VELAWORLD_PROGRAM, m_dir.file("world"))) << m_world.log();
    ASSERT_TRUE(makeStage(LUMORA_STAGE, m_dir.file("stage"), m_world));
    ASSERT_TRUE(copyUserData(LUMORA_STAGE, m_dir.file("user")));
    ASSERT_TRUE(m_server.start(WORLDRUN_XVFB, m_dir.file("xvfb.txt")));
    m_shownFile = m_dir.file("shown.txt");
    ASSERT_TRUE(m_program.start({m_dir.file("stage/bin/release/lumora"), "-console"},
                                {"DISPLAY=" + m_server.display(), "VELA_NULL_AUDIO=1",
                                 "LUMORA_USER_DATA=" + m_dir.file("user"), "VELA_SHOWN_WINDOWS=" + m_shownFile,
                                 "ASAN_OPTIONS=detect_leaks=0:alloc_dealloc_mismatch=0:strict_string_checks=1"},
                                m_dir.file("program.txt")));
    m_screen = std::make_unique<XScreen>(m_server.display());
    ASSERT_TRUE(m_screen->isOpen());
    m_captioned = captionedWindows();
    ASSERT_GT(m_captioned.size(), 100u);
    m_codes = resultCodeNames();
    ASSERT_GT(m_codes.size(), 200u);
  }
  void TearDown() override {
    if (m_program.running()) m_program.end(20);
    m_world.child().end();
  }

  bool printed(const std::string& text, int seconds) {
    return waitUntil([&] { return contains(m_program.output(), text) || !m_program.running(); }, seconds) &&
           contains(m_program.output(), text);
  }
  void click(const char* layout, const char* path) {
    const Rect r = place(layout, path);
    ASSERT_FALSE(r.empty()) << layout << " " << path;
    m_screen->click(r.centreX(), r.centreY());
  }
  double lit(const Rect& r) {
    Picture p;
    m_screen->grab(p);
    return p.litShare(int(r.left), int(r.top), int(r.right), int(r.bottom));
  }

  // Waits until the program shows the screen's windows, then checks them.
  void expectScreen(const ScreenCase& c) {
    SCOPED_TRACE(c.name);
    Shown shown;
    const bool reached = waitUntil(
        [&] {
          shown = readShown(m_shownFile);
          return shown.names() == c.windows;
        },
        30);
    std::string names;
    for (const std::string& n : shown.names()) names += " " + n;
    ASSERT_TRUE(reached) << "shown:" << names;
    auto allowed = [&c](const std::string& a, const std::string& b) {
      for (const auto& [p, q] : c.overlaps)
        if ((p == a && (q == b || q == "*")) || (p == b && (q == a || q == "*"))) return true;
      return false;
    };
    for (auto a = shown.windows.begin(); a != shown.windows.end(); ++a) {
      const Rect& r = a->second;
      EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= kWidth && r.bottom <= kHeight && !r.empty())
          << a->first << " " << r.left << "," << r.top << " " << r.right << "," << r.bottom;
      for (auto b = std::next(a); b != shown.windows.end(); ++b) {
        const Rect& q = b->second;
        const bool overlap = r.left < q.right && q.left < r.right && r.top < q.bottom && q.top < r.bottom;
        EXPECT_TRUE(!overlap || allowed(a->first, b->first)) << a->first << " over " << b->first;
      }
    }
    for (const auto& [window, text] : shown.texts) {
      EXPECT_FALSE(text.empty() && m_captioned.count(window)) << window << " lost its caption";
      for (const std::string& code : m_codes) EXPECT_EQ(text.find(code), std::string::npos) << window << ": " << text;
    }
  }

  testsupport::TempDir m_dir{"worldrun_screens"};
  World m_world;
  XServer m_server;
  Child m_program;
  std::unique_ptr<XScreen> m_screen;
  std::string m_shownFile;
  std::set<std::string> m_captioned;
  std::vector<std::string> m_codes;
};

TEST_F(ScreenWalk, EachScreenShowsItsOwnWindowsApartAndCaptioned) {
  const std::map<std::string, std::string> passwords = m_world.seededPasswords();
  ASSERT_TRUE(printed("CStateLogin - entry()", 240)) << m_program.output();
  ASSERT_NO_FATAL_FAILURE(expectScreen(kLogin));
  m_screen->click(100, 700);  // brings the pointer in
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_NO_FATAL_FAILURE(click("FormLoginPanel", "FormLoginPanel/Edit1"));
  m_screen->type("singer1");
  ASSERT_NO_FATAL_FAILURE(click("FormLoginPanel", "FormLoginPanel/Edit2"));
  m_screen->type(passwords.at("singer1"));
  ASSERT_NO_FATAL_FAILURE(click("FormLoginPanel", "FormLoginPanel/ButtonOK"));
  ASSERT_TRUE(printed("CStateLobbyList - entry()", 60)) << m_program.output();
  ASSERT_NO_FATAL_FAILURE(expectScreen(kLobbyList));

  ASSERT_TRUE(waitUntil(
      [&] {
        click("FormLobbylistPanel", "FormLobbylistPanel/ListCtrl/Item1");
        click("FormLobbylistPanel", "FormLobbylistPanel/ButtonOK");
        return printed("CStateLobby - entry()", 5);
      },
      90))
      << m_program.output();
  ASSERT_NO_FATAL_FAILURE(expectScreen(kLobbyRooms));
  ASSERT_NO_FATAL_FAILURE(click("FormLobbyControlPanel", "FormLobbyControlPanel/Button3"));
  ASSERT_NO_FATAL_FAILURE(expectScreen(kLobbyRanking));
  const Rect create = place("FormGreenRoomlistPanel", "FormGreenRoomlistPanel/GreenRoomlistCtrl/Button5");
  ASSERT_TRUE(waitUntil(
      [&] {
        click("FormLobbyControlPanel", "FormLobbyControlPanel/Button2");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return lit(create) > 0.1;
      },
      60));
  ASSERT_NO_FATAL_FAILURE(expectScreen(kLobbyPractice));

  ASSERT_NO_FATAL_FAILURE(click("FormGreenRoomlistPanel", "FormGreenRoomlistPanel/GreenRoomlistCtrl/Button5"));
  ASSERT_NO_FATAL_FAILURE(expectScreen(kCreateRoom));
  ASSERT_NO_FATAL_FAILURE(click("FormCreateGreenRoomPanel", "FormCreateGreenRoomPanel/ButtonOK"));
  ASSERT_TRUE(printed("CStateStageIdle - entry()", 60)) << m_program.output();
  ASSERT_NO_FATAL_FAILURE(expectScreen(kRoomIdle));

  ASSERT_NO_FATAL_FAILURE(click("FormSystemMenuPanel", "FormSystemMenuPanel/Button5"));
  ASSERT_NO_FATAL_FAILURE(expectScreen(kLeaveRoom));

  // The logs of the walk: the program's output and its log folder.
  std::string logs = m_program.output();
  for (const char* file : {"info.log", "error.log", "cegui.log", "ogre.log"})
    logs += readFile(m_dir.file(std::string("user/log/") + file));
  for (const char* missing : {"Image not defined", "Cannot locate resource", "Can't assign material", "no GUI window",
                              "Error loading texture"})
    EXPECT_FALSE(contains(logs, missing)) << missing;
  EXPECT_TRUE(m_program.running()) << m_program.output();
}

}  // namespace screenwalk
