// One client walks the screens a person sees against the world: the login, the lobby list,
// the lobby with its room, practice-room and ranking tabs, the create-room dialog, the room
// and the question when leaving it. On each screen the program's list of what it shows
// holds exactly that screen's top-level windows, inside the main window and apart but for
// the pairs allowed, no window empty whose layout gives it a caption and no text that is
// a result code's name; the logs hold no missing picture, material or window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "Client.h"
#include "ScreenCheck.h"
#include "WorldRun.h"
#include "support/TempDir.h"

// A namespace of its own: the test programs are unity builds.
namespace screenwalk {

using namespace worldrun;

const ScreenCase kLogin = {"Login", {"FormSystemMenuPanel", "FormLoginPanel"}, {}};
const ScreenCase kLobbyList = {"LobbyList", {"FormSystemMenuPanel", "FormLobbylistPanel"}, {}};
const ScreenCase kLobbyRooms = {"LobbyRooms", with(kLobbyWindows, {"FormRoomlistPanel"}), {}};
const ScreenCase kLobbyPractice = {"LobbyPractice", with(kLobbyWindows, {"FormGreenRoomlistPanel"}), {}};
const ScreenCase kLobbyRanking = {"LobbyRanking", with(kLobbyWindows, {"FormRankinglistPanel"}), {}};
const ScreenCase kCreateRoom = {"CreateRoom",
                                with(kLobbyWindows, {"FormGreenRoomlistPanel", "FormCreateGreenRoomPanel"}),
                                {{"FormCreateGreenRoomPanel", "*"}}};
const ScreenCase kRoomIdle = {"Room", kRoomWindows, {{"FormStagePanel", "StageRenderTarget"}}};
const ScreenCase kLeaveRoom = {"LeaveRoom",
                               with(kRoomWindows, {"MsgBoxGetBack_FormMsgTipsPanel"}),
                               {{"FormStagePanel", "StageRenderTarget"}, {"MsgBoxGetBack_FormMsgTipsPanel", "*"}}};

class ScreenWalk : public WorldFixture {
 protected:
  ScreenWalk() : WorldFixture("worldrun_screens", {&m_client}) {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(WorldFixture::SetUp());
    if (IsSkipped()) return;
    ASSERT_TRUE(copyUserData(LUMORA_STAGE, m_dir.file("user")));
    m_shownFile = m_dir.file("shown.txt");
    ASSERT_NO_FATAL_FAILURE(
        start(m_client, "program", {"LUMORA_USER_DATA=" + m_dir.file("user"), "VELA_SHOWN_WINDOWS=" + m_shownFile}));
    ASSERT_GT(m_check.captionCount(), 100u);
    ASSERT_GT(m_check.codeCount(), 200u);
  }
  void expectScreen(const ScreenCase& c) { m_check.expectScreen(m_shownFile, c); }

  Client m_client;
  std::string m_shownFile;
  ScreenCheck m_check;
};

TEST_F(ScreenWalk, EachScreenShowsItsOwnWindowsApartAndCaptioned) {
  Client& c = m_client;
  ASSERT_NO_FATAL_FAILURE(logIn(c, m_world, "singer1", m_passwords.at("singer1"), "1001", [&](WayIn at) {
    switch (at) {
      case WayIn::Login: expectScreen(kLogin); break;
      case WayIn::LobbyList: expectScreen(kLobbyList); break;
      case WayIn::Lobby: expectScreen(kLobbyRooms); break;
    }
  }));
  ASSERT_NO_FATAL_FAILURE(expectScreen(kLobbyPractice));
  ASSERT_NO_FATAL_FAILURE(c.click("FormLobbyControlPanel", "FormLobbyControlPanel/Button3"));
  ASSERT_NO_FATAL_FAILURE(expectScreen(kLobbyRanking));
  ASSERT_NO_FATAL_FAILURE(c.click("FormLobbyControlPanel", "FormLobbyControlPanel/Button2"));
  ASSERT_NO_FATAL_FAILURE(expectScreen(kLobbyPractice));

  ASSERT_NO_FATAL_FAILURE(c.click("FormGreenRoomlistPanel", "FormGreenRoomlistPanel/GreenRoomlistCtrl/Button5"));
  ASSERT_NO_FATAL_FAILURE(expectScreen(kCreateRoom));
  ASSERT_NO_FATAL_FAILURE(c.click("FormCreateGreenRoomPanel", "FormCreateGreenRoomPanel/ButtonOK"));
  ASSERT_TRUE(c.waitOut("CStateStageIdle - entry()", 60)) << c.out();
  ASSERT_NO_FATAL_FAILURE(expectScreen(kRoomIdle));

  ASSERT_NO_FATAL_FAILURE(c.click("FormSystemMenuPanel", "FormSystemMenuPanel/Button5"));
  ASSERT_NO_FATAL_FAILURE(expectScreen(kLeaveRoom));

  // The logs of the walk: the program's output and its log folder.
  std::string logs = c.out();
  for (const char* file : {"info.log", "error.log", "cegui.log", "ogre.log"})
    logs += testsupport::readFile(m_dir.file(std::string("user/log/") + file));
  for (const char* missing : {"Image not defined", "Cannot locate resource", "Can't assign material", "no GUI window",
                              "Error loading texture"})
    EXPECT_FALSE(contains(logs, missing)) << missing;
  EXPECT_TRUE(c.program.running()) << c.out();
}

}  // namespace screenwalk
