// The lobby-list state: its init, the lobby table across visits, entering a lobby, the
// login's answer and the way back.
#include "LoginFixture.h"

namespace {

// Drives the lobby-list state with dispatched events and compares the recorded window, net and
// shop calls, the state's lobby table and the machine's current state with what is expected. The
// fixture enters the state and then empties the call record, so a test sees only what its own
// events cause. Tests empty the record again between steps and set the clock through now(), which
// makes login stamps exact numbers.
typedef std::vector<std::string> Lines;
using logintest::lobbyRecord;
using logintest::LoginFixture;
using logintest::now;

// Watches the shop's web login: the state that is current when it is queued.
class ShopWatch : public kit::RecCShop {
 public:
  using kit::RecCShop::RecCShop;
  // Takes the current state's name before handing on to the base, since the call record alone
  // cannot show whether the transition had already happened. Without a machine the name is empty.
  int postLoginShop() override {
    ClientMachine::Machine* machine = ClientMachine::get();
    stateAtLogin = machine ? machine->currentName() : std::string();
    return kit::RecCShop::postLoginShop();
  }
  std::string stateAtLogin;
};

class LobbyListStateTest : public LoginFixture {
 protected:
  void SetUp() override {
    LoginFixture::SetUp();
    // The watch has to be in place before the state is entered, and watch() relies on it for its
    // unchecked cast.
    useShop(std::make_unique<ShopWatch>(&calls));
    enter<CStateLobbyListNew>();
    calls.clear();
  }
  CStateLobbyListNew& state() {
    return *static_cast<CStateLobbyListNew*>(CStateLobbyListNew::getInstance(*machine).stateObject());
  }
  void add(const Net::_tNetLobbyInfo& lobby) {
    ClientMachine::dispatch(&CStateGameNew::eventNetAddLobbyListItem, lobby);
  }
  // Always answers for lobby 3, whichever lobby was asked for; result 0 means success and the
  // tests use 2 for a failure.
  void loginAnswer(int result, const std::string& message, const Net::_tNetPlayerInfo& self) {
    ClientMachine::dispatch(&CStateGameNew::eventNetOnLoginLobby, result, message, lobbyRecord(3, "三"), self);
  }
  ShopWatch& watch() { return static_cast<ShopWatch&>(*shop); }
};

TEST_F(LobbyListStateTest, TheInitShowsTheEmptiedListEnabledAndReportsTheLoginTime) {
  // Leaves the list that SetUp entered, so that the start mark and the clock step come before the
  // init under test. The 420 added to the clock after the mark is the 420 reported for slot 0.
  enter<kit::TopLevelState>();
  info.markLoginStart(0);
  now() += 420;
  calls.clear();
  enter<CStateLobbyListNew>();
  EXPECT_EQ(lines({"IGuiMgr", "IGuiLobbyList", "IGuiSystemMenu", "INet"}),
            (Lines{"IGuiMgr.switchFrame(FrameLobbySelect)", "IGuiLobbyList.clearLobbies()",
                   "IGuiLobbyList.setButtonsEnabled(true)", "IGuiLobbyList.setEnabled(true)",
                   "IGuiSystemMenu.setMode(1)", "INet.reportUiLoginTime(0, 420)"}));
  EXPECT_TRUE(log.contains(0, "game  ：CStateLobbyList - entry()"));
  EXPECT_TRUE(log.contains(0, "game  ：CStateLobbyList - init()"));
}

TEST_F(LobbyListStateTest, LeavingForTheLoginAndComingBackKeepsTheTableWhileTheWindowIsEmptied) {
  add(lobbyRecord(1, "一"));
  add(lobbyRecord(2, "二"));
  ClientMachine::dispatch(&CStateGameNew::eventGuiLobbyListOnCancel);
  ASSERT_TRUE(machine->isCurrent<CStateLoginNew>());
  calls.clear();
  // The account login again: its success comes back here.
  ClientMachine::dispatch(&CStateGameNew::eventNetOnLogin, 0, std::string());
  ASSERT_TRUE(machine->isCurrent<CStateLobbyListNew>());
  // One clear and no addLobby: the init does not refill the window from the table, so lobbies 1
  // and 2 are still known to the state while the window has no rows.
  EXPECT_EQ(calls.count("IGuiLobbyList", "clearLobbies"), 1u);
  EXPECT_EQ(calls.count("IGuiLobbyList", "addLobby"), 0u);
  ASSERT_EQ(state().lobbies().size(), 2u);
  EXPECT_EQ(state().lobbies().at(2).name, "二");
  EXPECT_EQ(state().lobbies().at(1).address, "10.0.1.1");
}

TEST_F(LobbyListStateTest, TwoAddsOfOneIdKeepTheLaterRecordAndReachTheWindowTwice) {
  add(lobbyRecord(4, "first"));
  add(lobbyRecord(4, "later"));
  EXPECT_EQ(lines({"IGuiLobbyList"}), (Lines{"IGuiLobbyList.addLobby({})", "IGuiLobbyList.addLobby({})"}));
  // The record prints a struct argument as {}, so the two lines above look alike; the row itself
  // has to be read from the second call's argument.
  const Gui::_tGuiLobbyInfo row = calls.of("IGuiLobbyList", "addLobby").at(1).arg<Gui::_tGuiLobbyInfo>(0);
  EXPECT_EQ(row.lobbyId, 4);
  EXPECT_EQ(row.lobbyName, "later");
  EXPECT_EQ(row.lobbyLoad, 1);
  ASSERT_EQ(state().lobbies().size(), 1u);
  EXPECT_EQ(state().lobbies().at(4).name, "later");
  EXPECT_EQ(state().lobbies().at(4).broadcast, "notice later");
  // An update replaces the record too; a delete takes it out, an unknown id nothing.
  ClientMachine::dispatch(&CStateGameNew::eventNetUpdateLobbyListItem, lobbyRecord(4, "updated"));
  EXPECT_EQ(state().lobbies().at(4).name, "updated");
  add(lobbyRecord(5, "five"));
  calls.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetDeleteLobbyListItem, 4);
  ClientMachine::dispatch(&CStateGameNew::eventNetDeleteLobbyListItem, 99);
  // The window is told of the unknown 99 as well, while the table loses only 4 and keeps 5.
  EXPECT_EQ(lines({"IGuiLobbyList"}), (Lines{"IGuiLobbyList.removeLobby(4)", "IGuiLobbyList.removeLobby(99)"}));
  ASSERT_EQ(state().lobbies().size(), 1u);
  EXPECT_EQ(state().lobbies().count(5), 1u);
  // No update of any lobby logs in here.
  EXPECT_EQ(calls.count("INet", "loginLobby"), 0u);
}

TEST_F(LobbyListStateTest, EnteringALobbyDisablesTheListStampsAndLogsInByTheId) {
  add(lobbyRecord(2, "二"));
  calls.clear();
  now() = 5000;
  ClientMachine::dispatch(&CStateGameNew::eventGuiLobbyListOnEnterLobby, 2);
  EXPECT_EQ(lines({"IGuiLobbyList", "INet"}), (Lines{"IGuiLobbyList.setButtonsEnabled(false)",
                                                     "IGuiLobbyList.setEnabled(false)", "INet.loginLobby(0, 0, 2)"}));
  // Entering a lobby stamps slot 1 with the clock, apart from slot 0 that the init reports.
  EXPECT_EQ(info.mLoginStartTime[1], 5000u);
  // An id never added: a login with an empty record, which stays in the table.
  calls.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiLobbyListOnEnterLobby, 9);
  EXPECT_EQ(lines({"INet"}), (Lines{"INet.loginLobby(0, 0, 9)"}));
  ASSERT_EQ(state().lobbies().count(9), 1u);
  const Net::_tNetLobbyInfo& empty = state().lobbies().at(9);
  // The record under key 9 has id 0, so the 9 sent to the net comes from the event and not from
  // the record.
  EXPECT_EQ(empty.lobbyId, 0u);
  EXPECT_EQ(empty.address, "");
  EXPECT_EQ(empty.port, 0u);
  EXPECT_EQ(state().lobbies().at(2).name, "二");
}

TEST_F(LobbyListStateTest, AFailedLoginEnablesTheListAgainAndShowsTheMessage) {
  now() = 100;
  ClientMachine::dispatch(&CStateGameNew::eventGuiLobbyListOnEnterLobby, 3);
  calls.clear();
  loginAnswer(2, "大厅维护中", Net::_tNetPlayerInfo());
  // CShop and CStorageDb are in the filter though no line of theirs is expected: a failed login
  // must reach neither.
  EXPECT_EQ(
      lines({"IGuiLobbyList", "IGuiTip", "CShop", "CStorageDb"}),
      (Lines{"IGuiLobbyList.setButtonsEnabled(true)", "IGuiLobbyList.setEnabled(true)", "IGuiTip.show(大厅维护中)"}));
  EXPECT_TRUE(machine->isCurrent<CStateLobbyListNew>());
  // A second pick sends a new login with a new stamp.
  now() = 900;
  calls.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiLobbyListOnEnterLobby, 3);
  EXPECT_EQ(lines({"INet"}), (Lines{"INet.loginLobby(0, 0, 3)"}));
  EXPECT_EQ(info.mLoginStartTime[1], 900u);
}

TEST_F(LobbyListStateTest, ASuccessfulLoginQueuesTheShopsLoginBeforeTheTransition) {
  Net::_tNetPlayerInfo self;
  self.idx = 1234567;
  // With an avatar, so that the lobby keeps the player.
  self.avatarModel = "yadang";
  self.avatarParts.resize(1);
  loginAnswer(0, std::string(), self);
  EXPECT_EQ(lines({"CShop"}), (Lines{"CShop.setUserId(1234567)", "CShop.postLoginShop()"}));
  // Had the transition run first, the name would be that of CStateLobbyNew, which is current by
  // the end.
  EXPECT_EQ(watch().stateAtLogin, "CStateLobbyListNew");
  EXPECT_EQ(store->getBagTable()->getUserIndex(), 1234567);
  EXPECT_TRUE(machine->isCurrent<CStateLobbyNew>());
}

TEST_F(LobbyListStateTest, CancelAndTheSystemMenusBackButtonReturnToTheLogin) {
  for (auto event : {&CStateGameNew::eventGuiLobbyListOnCancel, &CStateGameNew::eventGuiSystemMenuOnClickBtnBack}) {
    // Entered anew in each round, because the event of the round before has left for the login
    // state.
    enter<CStateLobbyListNew>();
    ClientMachine::dispatch(event);
    EXPECT_TRUE(machine->isCurrent<CStateLoginNew>());
  }
  EXPECT_TRUE(log.contains(0, "game  ：CStateLobbyList - exit()"));
}

}  // namespace
