// The login state: the account login and its request, the two answers, the inits and the
// exit, the cancel and the two web pages.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "LoginFixture.h"
#include "lumora/states/WebPages.h"
#include "net/INet.h"

namespace {

typedef std::vector<std::string> Lines;
using logintest::LoginFixture;
using logintest::now;
namespace fs = std::filesystem;

// Digest expected for an empty password: the login digests an empty password like another one and
// does not send an empty string in its place.
const char kEmptyDigest[] = "d41d8cd98f00b204e9800998ecf8427e";

// Puts the machine into the login state and then drives it as the program does: a test dispatches
// a GUI or network event, and the recorded calls, the start times in info and the current state
// show what the handler did. The events reach the current state, so a test that leaves the login
// state has to enter it again before its next login event.
class LoginStateTest : public LoginFixture {
 protected:
  // The base set-up comes first because enter() needs the machine and the services record. The
  // clear at the end drops what the login state's own init recorded, so a test starts with an
  // empty call log.
  void SetUp() override {
    LoginFixture::SetUp();
    enter<CStateLoginNew>();
    calls.clear();
  }
  // The network configuration, as the frame reads it at start-up.
  void netConfig(const std::string& net) {
    // The folder and name match the DirConfig and FileCfgNetConfig entries of the fixture's media
    // table. The frame takes the file in when _loadNetConfig runs, so a rewritten file has no
    // effect on a login until that call.
    dir.write("media/Sonara/config/netconfig.xml", "<?xml version=\"1.0\"?><Config><Net>" + net + "</Net></Config>");
    frame->_loadNetConfig();
  }
  void login(const std::string& account, const std::string& password, int line) {
    ClientMachine::dispatch(&CStateGameNew::eventGuiLoginOnClickBtnLogin, account, password, line);
  }
  // The one request sent since the last clear.
  Net::_tNetLoginInfo request() const {
    // The recorded line prints the record as "{}", so the fields have to be taken from the
    // recorded argument. A wrong number of requests fails the test here and gives a default record
    // back, which keeps sent[0] from being read out of an empty list.
    const std::vector<kit::Call> sent = calls.of("INet", "loginGame");
    EXPECT_EQ(sent.size(), 1u);
    return sent.size() == 1 ? sent[0].arg<Net::_tNetLoginInfo>(0) : Net::_tNetLoginInfo();
  }
};

// The account loses the blanks at its ends before it is sent: "  alice " goes out as "alice", and
// "   " goes out as an empty account with the request still made. Inner bytes that merely resemble
// blanks stay, since cutting one would split a two-byte character.
TEST_F(LoginStateTest, TheLoginSendsTheTrimmedAccountAndTheDigestOfThePasswordAsTyped) {
  netConfig("<Auth Ip=\"10.1.0.1\"/><Lobbylist Ip=\"10.1.0.2\"/>");
  struct Case {
    std::string account;
    std::string password;
    std::string sent;
    std::string digest;
  };
  // "\xb0\xa0" and "\x85\x20" are GBK characters whose bytes a locale could take for blanks.
  const std::vector<Case> cases = {
      {"  alice ", " p w ", "alice", "f6d6b3a2790b7e6e7400f25df8d2d3ea"},
      {"bob", "", "bob", kEmptyDigest},
      {"\t\r\n\v\f carol", "x", "carol", "9dd4e461268c8034f5c8564e155c67a6"},
      {" \xb0\xa0", "\xd3\xc3 pw", "\xb0\xa0", "92248df993a171597526c9e2cc81d72a"},
      {"\xa0\xb0\xa0\x85 ", "", "\xa0\xb0\xa0\x85", kEmptyDigest},
      {"   ", "", "", kEmptyDigest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account);
    calls.clear();
    // Moves the clock from 1000 to 1100 for the first case, 1200 for the second and so on, so a
    // start time left by the case before cannot pass for a new one.
    now() += 100;
    login(c.account, c.password, 2);
    const Net::_tNetLoginInfo sent = request();
    EXPECT_EQ(sent.account, c.sent);
    EXPECT_EQ(sent.password, c.digest);
    EXPECT_EQ(sent.authAddress, "10.1.0.1");
    EXPECT_EQ(sent.channelAddress, "10.1.0.2");
    EXPECT_EQ(sent.line, 2);
    EXPECT_EQ(info.mLoginStartTime[0], now());
    // The checking tip first; the shop gets the digest, then the account, before any answer.
    EXPECT_EQ(lines({"IGuiTip", "CShop", "INet"}),
              (Lines{"IGuiTip.show(正在验证用户名密码...)", "INet.loginGame({})", "CShop.setPassword(" + c.digest + ")",
                     "CShop.setAccount(" + c.sent + ")"}));
    // Sending the request does not change the state; the login state stays current to receive the
    // answer.
    EXPECT_TRUE(machine->isCurrent<CStateLoginNew>());
  }
}

TEST_F(LoginStateTest, TheServersComeFromTheNetworkConfigurationAndTheVersionFromTheVersionFile) {
  // The low half of the 8-byte number at offset 8.
  dir.write("bin/release/version.dat",
            std::string("VERSION\0", 8) + std::string("\x01\x00\x03\x00\x07\x00\x00\x00", 8));
  // The version is read from the program folder once, ahead of the loop, and the same value must
  // then go out with both configurations.
  frame->_readLauncherFiles();
  struct Case {
    std::string net;
    std::string authAddress;
    uint16_t authPort;
    std::string listAddress;
    uint16_t listPort;
  };
  // The first row leaves out both Port attributes and expects 6102 and 30000, the ports used when
  // the file names none. The second row shows that a given Port replaces them.
  const std::vector<Case> cases = {
      {"<Auth Ip=\"10.0.0.5\"/><Lobbylist Ip=\"10.0.0.6\"/>", "10.0.0.5", 6102, "10.0.0.6", 30000},
      {"<Auth Ip=\"10.0.0.7\" Port=\"7000\"/><Lobbylist Ip=\"10.0.0.8\" Port=\"7001\"/>", "10.0.0.7", 7000, "10.0.0.8",
       7001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.net);
    calls.clear();
    netConfig(c.net);
    login("a", "b", 0);
    const Net::_tNetLoginInfo sent = request();
    EXPECT_EQ(sent.authAddress, c.authAddress);
    EXPECT_EQ(sent.authPort, c.authPort);
    EXPECT_EQ(sent.channelAddress, c.listAddress);
    EXPECT_EQ(sent.channelPort, c.listPort);
    // The bytes 01 00 03 00, lowest first, make 0x00030001. The 7 that follows lies in the upper
    // half of the number and must not show up in the request.
    EXPECT_EQ(sent.channelSelector, 0x00030001);
  }
}

// With no plug-in the request and its start time are skipped together, so index 0 keeps its 0,
// while the shop still gets the digest and the trimmed account. The empty interface list passed to
// lines() selects the calls of all interfaces, so a stray call elsewhere would fail the
// comparison.
TEST_F(LoginStateTest, WithoutThePlugInTheLoginShowsTheTipAndTellsTheShopOnly) {
  services->mNet = nullptr;
  login(" dave ", "pw", 1);
  EXPECT_EQ(lines({}), (Lines{"IGuiTip.show(正在验证用户名密码...)",
                              "CShop.setPassword(8fe4c11451281c094a6578e6ddbf5eed)", "CShop.setAccount(dave)"}));
  EXPECT_EQ(info.mLoginStartTime[0], 0u);
}

// ---- The account-login answer ----------------------------------------------------------

TEST_F(LoginStateTest, TheAccountLoginAnswerByResultAndAutoLobby) {
  struct Case {
    const char* what;
    int result;
    bool autoLobby;
    Lines window;
    bool toList;
  };
  // Result 0 is success and the 3 stands for a failure, where the AutoLobby setting makes no
  // difference. On success the setting decides the way on: without it the lobby list becomes
  // current, with it the login state stays and shows the lobby tip. The reported 250 is the
  // answer's time less the login's, 1250 - 1000.
  const std::vector<Case> cases = {
      {"failure", 3, false, {"IGuiTip.show(密码错误)", "IGuiLogin.reset(0)"}, false},
      {"failure with AutoLobby", 3, true, {"IGuiTip.show(密码错误)", "IGuiLogin.reset(0)"}, false},
      {"success", 0, false, {"IGuiTip.hide()"}, true},
      {"success with AutoLobby",
       0,
       true,
       {"IGuiTip.hide()", "IGuiTip.show(正在登录大厅...)", "INet.reportUiLoginTime(0, 250)"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Entered anew for each row, because a success without AutoLobby leaves the machine in the
    // lobby list.
    enter<CStateLoginNew>();
    frame->config().bAutoLobby = c.autoLobby;
    now() = 1000;
    login("erin", "pw", 0);
    now() = 1250;
    // Cleared after the login, so that the tip and the request it recorded do not mix with the
    // calls of the answer.
    calls.clear();
    // The failure text goes along with the success rows too, which shows that the handler chooses
    // by the result and not by whether a message came.
    ClientMachine::dispatch(&CStateGameNew::eventNetOnLogin, c.result, std::string("密码错误"));
    Lines expected = c.window;
    // The background music stops after the window calls in all four rows, failures included.
    expected.push_back("IAv.stopSoundBG()");
    if (c.toList) {
      // The lobby list's init follows the music.
      const Lines all = lines({"IGuiTip", "IGuiLogin", "INet", "IAv"});
      // Has to stop the test when too few lines came: the range below would otherwise run past the
      // end of the list.
      ASSERT_GE(all.size(), expected.size());
      EXPECT_EQ(Lines(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
      EXPECT_TRUE(machine->isCurrent<CStateLobbyListNew>());
    } else {
      EXPECT_EQ(lines({"IGuiTip", "IGuiLogin", "INet", "IAv"}), expected);
      EXPECT_TRUE(machine->isCurrent<CStateLoginNew>());
    }
  }
}

TEST_F(LoginStateTest, WithAutoLobbyTheUpdateOfLobbyOneStartsTheLobbyLogin) {
  frame->config().bAutoLobby = true;
  Net::_tNetLobbyInfo lobby = logintest::lobbyRecord(2, "二号大厅");
  // Replaces the level that lobbyRecord derived from the id, 2 % 3 = 2, so the 3 expected in the
  // window's row must come from this record.
  lobby.loadLevel = 3;
  ClientMachine::dispatch(&CStateGameNew::eventNetUpdateLobbyListItem, lobby);
  EXPECT_EQ(lines({"IGuiLobbyList", "INet"}), (Lines{"IGuiLobbyList.updateLobby({})"}));
  const Gui::_tGuiLobbyInfo row = calls.of("IGuiLobbyList", "updateLobby").at(0).arg<Gui::_tGuiLobbyInfo>(0);
  EXPECT_EQ(row.lobbyId, 2);
  EXPECT_EQ(row.lobbyName, "二号大厅");
  EXPECT_EQ(row.lobbyLoad, 3);
  // Every update of lobby 1 starts the login again, stamped anew.
  lobby.lobbyId = 1;
  // The second update comes with no answer to the first login in between. It must neither be held
  // back nor keep the old start time, so index 1 goes from 2000 to 2600.
  for (uint32_t at : {2000u, 2600u}) {
    calls.clear();
    now() = at;
    ClientMachine::dispatch(&CStateGameNew::eventNetUpdateLobbyListItem, lobby);
    EXPECT_EQ(lines({"IGuiLobbyList", "INet"}), (Lines{"IGuiLobbyList.updateLobby({})", "INet.loginLobby(0, 0, 1)"}));
    EXPECT_EQ(info.mLoginStartTime[1], at);
  }
  // Starting the lobby login leaves the state alone; the change comes with the answer to it.
  EXPECT_TRUE(machine->isCurrent<CStateLoginNew>());
}

// Leaves bAutoLobby at the value the frame starts with and relies on that being off.
TEST_F(LoginStateTest, WithoutAutoLobbyNoUpdateStartsALobbyLogin) {
  // The plug-in reports the lobbies before the login's answer: the choice waits for the list.
  Net::_tNetLobbyInfo lobby;
  // Uses id 1 on purpose, the id whose update starts a lobby login when AutoLobby is on.
  lobby.lobbyId = 1;
  ClientMachine::dispatch(&CStateGameNew::eventNetUpdateLobbyListItem, lobby);
  ClientMachine::dispatch(&CStateGameNew::eventNetAddLobbyListItem, lobby);
  ClientMachine::dispatch(&CStateGameNew::eventNetDeleteLobbyListItem, 1);
  EXPECT_EQ(lines({"IGuiLobbyList", "INet"}),
            (Lines{"IGuiLobbyList.updateLobby({})", "IGuiLobbyList.addLobby({})", "IGuiLobbyList.removeLobby(1)"}));
  // A start time at index 1 would mean that a lobby login had begun, even if no call was recorded
  // for it.
  EXPECT_EQ(info.mLoginStartTime[1], 0u);
}

// ---- The lobby-login answer -------------------------------------------------------------

TEST_F(LoginStateTest, AFailedLobbyLoginShowsTheMessageAndResetsTheWindow) {
  // Any result but 0 would do for a failure here. The shop and the item store are in the filter
  // below to show that a refused login tells them nothing.
  ClientMachine::dispatch(&CStateGameNew::eventNetOnLoginLobby, 7, std::string("大厅已满"), Net::_tNetLobbyInfo(),
                          Net::_tNetPlayerInfo());
  EXPECT_EQ(lines({"IGuiTip", "IGuiLogin", "CShop", "CStorageDb"}),
            (Lines{"IGuiTip.show(大厅已满)", "IGuiLogin.reset(0)"}));
  EXPECT_TRUE(machine->isCurrent<CStateLoginNew>());
}

TEST_F(LoginStateTest, ASuccessfulLobbyLoginTellsTheShopAndTheItemStoreAndEntersTheLobby) {
  // As the network bridge does: records freed as soon as the event returns.
  auto lobby = std::make_unique<Net::_tNetLobbyInfo>();
  lobby->lobbyId = 1;
  // Strings this long are kept on the heap and not inside the string object, so a state that held
  // on to a reference into the records would read freed memory after the resets below.
  lobby->broadcast = std::string(200, 'n');
  auto self = std::make_unique<Net::_tNetPlayerInfo>();
  self->idx = 77;
  self->nick = std::string(150, 'p');
  // With an avatar, so that the lobby keeps the player.
  self->avatarModel = "yadang";
  self->avatarParts.resize(1);
  ClientMachine::dispatch(&CStateGameNew::eventNetOnLoginLobby, 0, std::string(), *lobby, *self);
  lobby.reset();
  self.reset();
  EXPECT_EQ(lines({"CShop"}), (Lines{"CShop.setUserId(77)"}));
  // The item store gets the player's index in its bag table, the same 77 that the shop receives as
  // user id.
  EXPECT_EQ(store->getBagTable()->getUserIndex(), 77);
  EXPECT_TRUE(machine->isCurrent<CStateLobbyNew>());
}

// ---- Inits, exit and cancel -------------------------------------------------------------

TEST_F(LoginStateTest, EveryInitLogsOutOfTheLobbyWhenThePlugInIsThere) {
  for (bool plugIn : {true, false}) {
    SCOPED_TRACE(plugIn);
    services->mNet = plugIn ? &net : nullptr;
    // Leaves the login state first, so that its init runs again with the plug-in pointer just set.
    // The clear after it removes the calls of the exit.
    enter<kit::TopLevelState>();
    calls.clear();
    enter<CStateLoginNew>();
    Lines expected = {"IGuiMgr.switchFrame(FrameLogin)", "IGuiLogin.reset(0)", "IGuiSystemMenu.setMode(0)"};
    if (plugIn) expected.push_back("INet.logoutLobby()");
    EXPECT_EQ(lines({"IGuiMgr", "IGuiLogin", "IGuiSystemMenu", "INet"}), expected);
    // Not the first init of the run: the tip stays as it is.
    EXPECT_EQ(calls.count("IGuiTip"), 0u);
    EXPECT_EQ(calls.count("IAv", "playSoundBG"), 1u);
    EXPECT_TRUE(log.contains(0, "game  ：CStateLogin - init()"));
  }
}

TEST_F(LoginStateTest, TheMessageInitClosesTheModalFormsAndThenShowsTheMessage) {
  enter<kit::TopLevelState>();
  // The action runs inside the frame update dispatched below, so the change of state happens from
  // within a handler, as in the program. The string given to setState selects the init that takes
  // a message.
  kit::TopLevelState::action = [](StateMachine::_StateBase& state) {
    state.setState<CStateLoginNew>(std::string("连接已断开"));
  };
  calls.clear();
  ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 0.0f);
  ASSERT_TRUE(machine->isCurrent<CStateLoginNew>());
  const Lines all = lines({"IGuiMgr", "IGuiLogin", "IGuiMsgBox", "IAv"});
  const Lines tail = {"IGuiMgr.closeModalForms(true)", "IGuiMsgBox.showWithTitle(0, 系统提示, 连接已断开, 0)"};
  // Strictly greater, as the plain init must have recorded at least one line ahead of these two;
  // it also keeps the subtraction from end() within the list.
  ASSERT_GT(all.size(), tail.size());
  EXPECT_EQ(Lines(all.end() - static_cast<std::ptrdiff_t>(tail.size()), all.end()), tail);
  // The plain init ran first.
  EXPECT_EQ(all.front(), "IGuiMgr.switchFrame(FrameLogin)");
  // A count of one shows that the message init runs the plain init once and does not start the
  // music a second time.
  EXPECT_EQ(calls.count("IAv", "playSoundBG"), 1u);
}

TEST_F(LoginStateTest, TheExitHidesTheLogoutTipsAndTheMessageBox) {
  enter<kit::TopLevelState>();
  EXPECT_EQ(lines({"IGuiMsgTips", "IGuiMsgBox"}), (Lines{"IGuiMsgTips.hide()", "IGuiMsgBox.hide()"}));
  // The recorded line does not name the window, so the object of the call is checked as well.
  EXPECT_EQ(calls.of("IGuiMsgTips", "hide").at(0).object, "MsgBoxLogout");
  EXPECT_TRUE(log.contains(0, "game  ：CStateLogin - exit()"));
}

TEST_F(LoginStateTest, CancelAsksTheFrameToCloseWithTheExitQuestion) {
  // Set to true beforehand, so that the false expected afterwards can come only from the cancel
  // handler. With the flag left on, the frame would close without its question.
  frame->setCloseDirectly(true);
  ClientMachine::dispatch(&CStateGameNew::eventGuiLoginOnCancel);
  EXPECT_FALSE(frame->isCloseDirectly());
  // The request is a posted close message, so the login state is still current when the handler
  // returns.
  EXPECT_EQ(frame->closeRequests(), 1u);
  EXPECT_TRUE(machine->isCurrent<CStateLoginNew>());
}

// ---- Web pages ----------------------------------------------------------------------------

class LoginPagesTest : public LoginStateTest {
 protected:
  // Puts a copy of the probe program in the place of the web page opener. The probe writes its
  // arguments to a file named after its own path with ".out" added, so the copy in the temporary
  // tree keeps each test's report apart.
  void SetUp() override {
    LoginStateTest::SetUp();
    opener = dir.file("bin/release/opener");
    fs::copy_file(UPLOAD_PROBE, opener);
    fs::permissions(opener, fs::perms::owner_all);
    WebPages::setOpener(opener);
  }
  void TearDown() override {
    // The opener is a process-wide setting and must not go on naming a file in a folder that is
    // removed with the fixture.
    WebPages::setOpener("");
    LoginStateTest::TearDown();
  }
  // The opener's arguments once it has run.
  Lines opened() const {
    // The opener is a process of its own and may still be starting when the event returns, so the
    // report is awaited for up to ten seconds. If none comes, the stream fails to open and the
    // result is an empty list, which fails the caller's comparison.
    const std::string report = opener + ".out";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(report) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::ifstream in(report);
    Lines args;
    for (std::string line; std::getline(in, line);)
      if (line.compare(0, 4, "arg ") == 0) args.push_back(line.substr(4));
    // Removed so that a later call waits for a new report and does not read this one again.
    fs::remove(report);
    return args;
  }
  std::string opener;
};

TEST_F(LoginPagesTest, TheRegistrationPageCarriesTheIntroducerUnescaped) {
  dir.write("bin/release/Introducer.ini", "[Introducer]\nName=chen&li\nSubName=sub 2\nMacAddr=00-1A-2B\n");
  // The introducer's values are read here and not at the click, so the file has to be written
  // before this call.
  frame->_readLauncherFiles();
  frame->config().strRegister = "http://reg.example/new.aspx";
  ClientMachine::dispatch(&CStateGameNew::eventGuiLoginOnClickBtnRegister);
  // Name, SubName and MacAddr become introducer, subintro and mac. The "&" and the blank go in as
  // they stand, and the address still reaches the opener as one argument, not split at the blank.
  EXPECT_EQ(opened(), (Lines{"http://reg.example/new.aspx?introducer=chen&li&subintro=sub 2&mac=00-1A-2B"}));
}

TEST_F(LoginPagesTest, ThePasswordPageOpensAsConfigured) {
  // The scheme in capitals checks that it is compared without regard to case and that the address
  // is passed on unchanged.
  frame->config().strPasswdReSet = "HTTPS://pw.example/reset?a=1";
  ClientMachine::dispatch(&CStateGameNew::eventGuiLoginOnClickBtnResetPassword);
  EXPECT_EQ(opened(), (Lines{"HTTPS://pw.example/reset?a=1"}));
}

TEST_F(LoginPagesTest, AnAddressThatIsNotAWebPageIsNotOpened) {
  // Covers a file address, a plain path, a script address and an empty setting, each through both
  // buttons.
  for (const char* address : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", ""}) {
    SCOPED_TRACE(address);
    frame->config().strPasswdReSet = address;
    frame->config().strRegister = address;
    ClientMachine::dispatch(&CStateGameNew::eventGuiLoginOnClickBtnResetPassword);
    ClientMachine::dispatch(&CStateGameNew::eventGuiLoginOnClickBtnRegister);
    EXPECT_TRUE(log.contains(1, std::string("The page ") + address + " is not opened"));
  }
  // The opener works: a web page after them is the only one it ever got.
  frame->config().strPasswdReSet = "http://ok.example/";
  ClientMachine::dispatch(&CStateGameNew::eventGuiLoginOnClickBtnResetPassword);
  EXPECT_EQ(opened(), (Lines{"http://ok.example/"}));
}

}  // namespace

// ---- The first init of the run (a process of its own) -----------------------------------

namespace {

// Derives from LoginFixture and not from LoginStateTest, whose set-up would already use up the
// first init of the login state.
class LoginFirstInit : public logintest::LoginFixture {};

TEST_F(LoginFirstInit, OnlyTheFirstInitOfTheRunHidesTheTip) {
  enter<CStateLoginNew>();
  EXPECT_EQ(lines({"IGuiTip"}), (Lines{"IGuiTip.hide()"}));
  enter<kit::TopLevelState>();
  calls.clear();
  enter<CStateLoginNew>();
  EXPECT_EQ(lines({"IGuiTip"}), Lines{});
  // The second init still logs out of the lobby, so the tip is what sets the first init apart and
  // the rest of the init is not skipped.
  EXPECT_EQ(calls.count("INet", "logoutLobby"), 1u);
}

}  // namespace
