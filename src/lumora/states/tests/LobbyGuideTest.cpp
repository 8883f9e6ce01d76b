// The newbie guide in the lobby: scripted server answers on the recording network, the
// recording windows and the real lobby state underneath; each step checked on the windows
// shown, the glows and the requests sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "LobbyRoomsFixture.h"

namespace roomtest {

// The machine keeps a requested transition's initializer to itself until it runs it; the
// tests read it (and its arguments) through explicit instantiations, which may name
// private members.
template <class Tag, typename Tag::type Member>
struct GuidePeek {
  // The body returns the member pointer given as template argument. Defined as a friend, the
  // function lives in the enclosing namespace and can be called without access to the class it
  // looks into.
  friend typename Tag::type peek(Tag) { return Member; }
};
struct PendingInitTag {
  // The type must match the declaration of the member exactly, otherwise the instantiation below
  // does not compile.
  typedef StateMachine::_Initializer* StateMachine::_MachineBase::*type;
  // This declaration makes peek findable through its tag argument. The definition comes with the
  // matching instantiation of GuidePeek.
  friend type peek(PendingInitTag);
};
template struct GuidePeek<PendingInitTag, &StateMachine::_MachineBase::m_pendingInit>;

// The order of the argument types is fixed: room, player, rewards left and step. The reads by
// index further down depend on it.
template <class S>
using RoomGuideInit = StateMachine::_Initializer4<S, Net::_tNetRoomInfo, Net::_tNetPlayerInfo, bool, int>;
// The argument tuple of each room guide's initializer.
template <class S>
struct RoomGuideArgsTag;
// A specialisation for each room guide is needed because the member's type contains the guide's
// own initializer class.
template <>
struct RoomGuideArgsTag<CStateRoomGreenGreenHandMission> {
  typedef std::tuple<Net::_tNetRoomInfo, Net::_tNetPlayerInfo, bool, int>
      RoomGuideInit<CStateRoomGreenGreenHandMission>::*type;
  friend type peek(RoomGuideArgsTag);
};
template <>
struct RoomGuideArgsTag<CStateRoomHundredGreenHandMission> {
  typedef std::tuple<Net::_tNetRoomInfo, Net::_tNetPlayerInfo, bool, int>
      RoomGuideInit<CStateRoomHundredGreenHandMission>::*type;
  friend type peek(RoomGuideArgsTag);
};
// Creates the definition of peek for this tag. Without the line the call in loginRoomInto would
// compile but not link.
template struct GuidePeek<RoomGuideArgsTag<CStateRoomGreenGreenHandMission>,
                          &RoomGuideInit<CStateRoomGreenGreenHandMission>::m_args>;
template struct GuidePeek<RoomGuideArgsTag<CStateRoomHundredGreenHandMission>,
                          &RoomGuideInit<CStateRoomHundredGreenHandMission>::m_args>;

namespace {

// The line breaks inside the sentence are part of the expected text, as the windows get it already
// wrapped.
const char kGuideRoomKinds[] =
    "Vivra的游戏房间分为多人欢唱房和练歌房，请根据提\n示创建一个练歌房，在练歌房里，你可以熟悉上麦流\n程.";
const char kGuideRewards[] = "完成剩下的任务还可以获得2000金币~";

// What a room login handed to a room guide: room id, player id, rewards left, step.
struct Handed {
  int roomId = 0;
  int playerId = 0;
  bool rewardsLeft = false;
  int step = 0;
  // Lets a whole hand-over be compared in one EXPECT_EQ instead of four.
  bool operator==(const Handed& o) const {
    return roomId == o.roomId && playerId == o.playerId && rewardsLeft == o.rewardsLeft && step == o.step;
  }
};

class LobbyGuideTest : public LobbyRoomsFixture {
 protected:
  CStateLobbyGreenHandMission& guide() {
    // Call this only while the lobby guide is the current state. In another state the cast gives
    // null, and there is nothing to refer to.
    return *dynamic_cast<CStateLobbyGreenHandMission*>(machine->current()->stateObject());
  }
  // The lobby's guide button, then the log emptied.
  void pressGuideButton() {
    ClientMachine::dispatch(&CStateGameNew::eventGuiLobbyCtrlOnClickedBtnGreenHandMission);
    // A failed ASSERT leaves this helper but not the calling test. The lock calls and the mission
    // request stay in the log, so tests that look at later steps call take() first.
    ASSERT_TRUE(machine->isCurrent<CStateLobbyGreenHandMission>());
  }
  // The guide's return init from the practice-room guide.
  void returnFromRoom(bool rewardsLeft, int step) {
    // The values are captured by copy because the action runs later, when the machine handles the
    // next event.
    kit::TopLevelState::action = [=](StateMachine::_StateBase& s) {
      s.setState<CStateLobbyGreenHandMission>(rewardsLeft, step);
    };
    machine->start(StateMachine::makeAlias<kit::TopLevelState>());
    // The machine starts in a plain top-level state, and this frame update makes it run the action
    // that moves on into the guide.
    ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 0.0f);
    // The action is static and would otherwise run again when a later test starts the same state.
    kit::TopLevelState::action = nullptr;
    ASSERT_TRUE(machine->isCurrent<CStateLobbyGreenHandMission>());
  }
  void stepStart(int step) { ClientMachine::dispatch(&CStateGameNew::eventNetOnMissionStepStart, step); }
  // The message is "ok" even for the failing cases. The texts expected in the windows therefore
  // come from the guide itself.
  void stepComplete(int step, int error, int gold, int silver) {
    ClientMachine::dispatch(&CStateGameNew::eventNetOnMissionStepComplete, step, error, std::string("ok"), gold,
                            silver);
  }
  // Step and code must repeat the pair with which the guide window was shown: show(2, 3) is
  // answered by confirm(2, 3).
  void confirm(int step, int code) {
    ClientMachine::dispatch(&CStateGameNew::eventGuiMissionGuideOnConfirm, step, code);
  }
  void start() { ClientMachine::dispatch(&CStateGameNew::eventGuiMissionStartOnStart); }

  // The lines of the guide's windows, the tip and the mission requests since the last take;
  // the log is emptied.
  std::vector<std::string> take(std::vector<std::string> ifaces = {}) {
    // Without a list the three guide windows are taken. The whole log is emptied either way,
    // including lines of windows not asked for, so has() and missionRequests() must be called
    // before take().
    if (ifaces.empty()) ifaces = {"IGuiMissionGuide", "IGuiMissionStart", "IGuiTip"};
    std::vector<std::string> out = log.lines(ifaces);
    log.clear();
    return out;
  }
  bool has(const std::string& line) const {
    const std::vector<std::string> all = log.lines();
    // Compares complete lines, arguments included, and does not empty the log.
    return std::find(all.begin(), all.end(), line) != all.end();
  }
  std::vector<std::string> missionRequests() const {
    std::vector<std::string> out;
    for (const std::string& line : log.lines({"INet"}))
      if (line.find("NewUserTask") != std::string::npos || line.find("TaskStep") != std::string::npos ||
          line.find("createRoom") != std::string::npos || line.find("logoutLobby") != std::string::npos)
        out.push_back(line);
    return out;
  }
  // The lines of a window's lock or unlock: lobby control buttons 1 to 6, system-menu
  // buttons 1 to 5, both room lists, the create dialog's cancel.
  static std::vector<std::string> lockLines(bool enabled) {
    // Gives 14 lines: six lobby buttons, five menu buttons, two room lists and the cancel button.
    // The lists have separate calls for each direction, where the others take the flag.
    const std::string flag = enabled ? "true" : "false";
    std::vector<std::string> out;
    for (int n = 1; n <= 6; ++n)
      out.push_back("IGuiLobbyCtrl.setButtonEnabled(" + std::to_string(n) + ", " + flag + ")");
    for (int n = 1; n <= 5; ++n)
      out.push_back("IGuiSystemMenu.setButtonEnabled(" + std::to_string(n) + ", " + flag + ")");
    out.push_back(enabled ? "IGuiRoomList.enableAll()" : "IGuiRoomList.disableAll()");
    out.push_back(enabled ? "IGuiGreenRoomList.enableAll()" : "IGuiGreenRoomList.disableAll()");
    out.push_back("IGuiCreateGreenRoom.setCancelEnabled(" + flag + ")");
    return out;
  }
  void expectLines(const std::vector<std::string>& lines) const {
    // The order does not matter and further lines are allowed. For an exact sequence the tests
    // compare the result of take().
    for (const std::string& line : lines) EXPECT_TRUE(has(line)) << line;
  }
  // Runs a room login on the guide directly, reads what the requested room guide is to
  // get, then lets the machine go on.
  template <class RoomGuide>
  Handed loginRoomInto(int result, int reason, const Net::_tNetRoomInfo& room) {
    Net::_tNetPlayerInfo player;
    player.idx = 71;
    // Called on the guide directly because a dispatch would also run the transition, and its
    // initializer could then no longer be read.
    guide().eventNetOnLoginRoom(result, reason, std::string(), room, player);
    Handed handed;
    // Checks the target before its arguments are looked at: the requested state must be the guide
    // named by the template argument.
    EXPECT_EQ(machine->pending(), &RoomGuide::getInstance(*machine));
    StateMachine::_Initializer* pending = (*machine).*peek(PendingInitTag());
    // The cast gives null when the transition leads to another state. The test is then marked as
    // failed and the hand-over keeps its zero values.
    if (auto* init = dynamic_cast<RoomGuideInit<RoomGuide>*>(pending)) {
      const auto& args = init->*peek(RoomGuideArgsTag<RoomGuide>());
      // The values are copied out now, since args refers into the initializer that the machine
      // uses up when it moves on.
      handed = Handed{std::get<0>(args).roomId, std::get<1>(args).idx, std::get<2>(args), std::get<3>(args)};
    } else {
      ADD_FAILURE() << "no room guide initializer";
    }
    machine->rattleOn();
    EXPECT_TRUE(machine->isCurrent<RoomGuide>());
    return handed;
  }
};

TEST_F(LobbyGuideTest, ANewUserIsLedFromTheGuideButtonIntoAPracticeRoom) {
  // 1. The guide button locks the lobby and asks for the current mission.
  pressGuideButton();
  // The lobby is already on screen, so its frame is kept and not switched again. Coming back from
  // a room does switch it, as a later test shows.
  EXPECT_TRUE(CStateLobbyNew::s_lobbyKeepFrame);
  expectLines(lockLines(false));
  EXPECT_EQ(missionRequests(), (std::vector<std::string>{"INet.getNewUserTask()"}));
  EXPECT_FALSE(has("IGuiMgr.switchFrame(FrameLobby)"));
  take();

  // 2. Mission 1 is reported done at once; its confirmation pays and thanks.
  stepStart(1);
  // Before the start window appears, mission 1 needs nothing from the user and is submitted
  // without a page. The page follows when the server confirms it.
  EXPECT_EQ(missionRequests(), (std::vector<std::string>{"INet.submitTaskStep(1)"}));
  EXPECT_EQ(take(), std::vector<std::string>{});
  stepComplete(1, 0, 500, 0);
  // Has to be checked before take(), which empties the log.
  EXPECT_TRUE(has("IGuiMyInfo.setMoney(500, 0)"));
  EXPECT_EQ(take(), (std::vector<std::string>{"IGuiMissionGuide.setTexts(引导一, 感谢登录)",
                                              "IGuiMissionGuide.setTip(感谢您登录Vivra，您获得了500金币的奖励！)",
                                              "IGuiMissionGuide.show(1, 1)"}));
  confirm(1, 1);
  // Confirming the first page leads to the start window. One mission of five is done, hence 0.2
  // and 1/5.
  EXPECT_EQ(take(), (std::vector<std::string>{"IGuiMissionGuide.hide()",
                                              std::string("IGuiMissionStart.setTip(") + kGuideRewards + ")",
                                              "IGuiMissionStart.setProgress(0.2, 1/5)", "IGuiMissionStart.show()"}));

  // 3. Start asks again; mission 2 explains the room kinds and leads to the create dialog.
  start();
  EXPECT_EQ(missionRequests(), (std::vector<std::string>{"INet.getNewUserTask()"}));
  take();
  // Start was pressed before, so the mission opens its page directly. Without that it would bring
  // up the start window, as the progress table shows.
  stepStart(2);
  EXPECT_EQ(take(), (std::vector<std::string>{"IGuiMissionGuide.setTexts(引导二, 登录练歌房)",
                                              std::string("IGuiMissionGuide.setTip(") + kGuideRoomKinds + ")",
                                              "IGuiMissionGuide.show(2, 3)"}));
  confirm(2, 3);
  // Only button 2 is unlocked and made to glow. The rest of the lobby stays locked, so the user
  // can follow just this path.
  EXPECT_EQ(take({"IGuiMissionGuide", "IGuiTip", "IGuiLobbyCtrl"}),
            (std::vector<std::string>{"IGuiMissionGuide.hide()", "IGuiTip.hide()", "IGuiTip.show(点击后进入练歌区)",
                                      "IGuiLobbyCtrl.setButtonEnabled(2, true)", "IGuiLobbyCtrl.setBusy(true)"}));
  ClientMachine::dispatch(&CStateGameNew::eventGuiLobbyCtrlOnClickedBtnCreateRoom);
  // Each step first stops the glow and locks the control just used, then opens the next one. The
  // order keeps two controls from being open together.
  EXPECT_EQ(
      take({"IGuiTip", "IGuiLobbyCtrl", "IGuiGreenRoomList"}),
      (std::vector<std::string>{"IGuiLobbyCtrl.setBusy(false)", "IGuiLobbyCtrl.setButtonEnabled(2, false)",
                                "IGuiTip.hide()", "IGuiTip.show(点击后开始创建房间)",
                                "IGuiGreenRoomList.setButtonEnabled(5, true)", "IGuiGreenRoomList.setBusy(true)"}));
  ClientMachine::dispatch(&CStateGameNew::eventGuiGreenRoomListOnClickedBtnCreateRoom);
  // The ordinary dialog opens first, exactly as outside the guide, and after that the glow moves
  // from the room list to the dialog.
  EXPECT_EQ(take({"IGuiTip", "IGuiCreateGreenRoom", "IGuiGreenRoomList"}),
            (std::vector<std::string>{"IGuiCreateGreenRoom.setRoomName(Nick)", "IGuiCreateGreenRoom.show()",
                                      "IGuiCreateGreenRoom.setModeEnabled(false)", "IGuiGreenRoomList.setBusy(false)",
                                      "IGuiGreenRoomList.setButtonEnabled(5, false)", "IGuiTip.hide()",
                                      "IGuiTip.show(请点击)", "IGuiCreateGreenRoom.setBusy(true)"}));

  // 4. The creation's room login of kind 2 hands over to the practice-room guide.
  IGuiCreateGreenRoom::_tCreateInfo info;
  info.roomName = "Nick";
  info.mode = 2;
  ClientMachine::dispatch(&CStateGameNew::eventGuiCreateGreenRoomOnCreateRoom, info);
  const Net::_tNetRoomInfo room = roomRecord(31, 2);
  ClientMachine::dispatch(&CStateGameNew::eventNetOnFeedbackCreateRoom, room, 0, std::string());
  // Checked before the next take() empties the log. A successful creation logs in without any
  // further click.
  EXPECT_EQ(log.count("INet", "loginRoom"), 1u);
  EXPECT_EQ(take({"IGuiMissionGuide"}), std::vector<std::string>{});
  // Room 31 comes from the record and player 71 from the helper. The rewards are still open
  // because mission 2 was under way, and the step handed on is 2.
  EXPECT_EQ((loginRoomInto<CStateRoomGreenGreenHandMission>(0, 0, room)), (Handed{31, 71, true, 2}));
  EXPECT_TRUE(CStateLobbyNew::s_inPracticeRoom);
  // Leaving the lobby guide unlocks the lobby and stops every glow.
  expectLines(lockLines(true));
  expectLines({"IGuiLobbyCtrl.setBusy(false)", "IGuiGreenRoomList.setBusy(false)", "IGuiRoomList.setBusy(false)",
               "IGuiCreateGreenRoom.setBusy(false)", "IGuiSystemMenu.setBlinking(false)", "IGuiStage.setBusy(false)",
               "IGuiSongSelect.setBusy(false)", "IGuiSong.setBusy(false)", "IGuiMasterVideo.setBusy(false)",
               "IGuiRoomControl.setUserBusy(false)", "IGuiRoomControl.setBusy(false)", "IGuiGifts.setBusy(false)"});
}

// The mission's answer carries the balances the plug-in holds; the coin notice that follows
// the reward gives the card and the money windows the new ones.
TEST_F(LobbyGuideTest, TheCoinNoticeAfterAMissionRewardUpdatesTheCard) {
  pressGuideButton();
  stepStart(1);
  // 990 is the balance from before the reward. The notice below brings 1490, so a window that kept
  // the first value would be caught.
  stepComplete(1, 0, 990, 0);
  ClientMachine::dispatch(&CStateGameNew::eventNetChangeCoin, 1490, 0);
  for (const char* window : {"IGuiMyInfo", "IGuiPack", "IGuiShop", "IGuiGifts"}) {
    SCOPED_TRACE(window);
    const std::vector<kit::Call> money = log.of(window, "setMoney");
    // The mission's answer may have set the money already, so the last call is the one that
    // counts, and there must be at least one.
    ASSERT_FALSE(money.empty());
    EXPECT_EQ(money.back().arg<int>(0), 1490);
    EXPECT_EQ(money.back().arg<int>(1), 0);
  }
}

TEST_F(LobbyGuideTest, TheStartWindowShowsTheProgressBeforeStart) {
  struct Case {
    // Mission n means that n - 1 are done: mission 4 gives 0.6 and 3/5. From 6 on the value stays
    // at 5/5, so 9 looks the same as 6.
    int mission;
    std::string progress;
    std::string tip;
  } const cases[] = {
      {2, "0.2, 1/5", kGuideRewards},
      {3, "0.4, 2/5", kGuideRewards},
      {4, "0.6, 3/5", kGuideRewards},
      {5, "0.8, 4/5", kGuideRewards},
      {6, "1, 5/5", "您已经完成了所有的任务，无法再获得奖励"},
      {9, "1, 5/5", "您已经完成了所有的任务，无法再获得奖励"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mission);
    // Each case returns to the lobby first, since the case before ended inside the guide with its
    // start window open.
    enterLobby();
    pressGuideButton();
    take();
    stepStart(c.mission);
    EXPECT_EQ(take(), (std::vector<std::string>{"IGuiMissionStart.setTip(" + c.tip + ")",
                                                "IGuiMissionStart.setProgress(" + c.progress + ")",
                                                "IGuiMissionStart.show()"}));
    // Mission 5 still has its reward to come, so the flag turns false from 6 on.
    EXPECT_EQ(guide().rewardsLeft(), c.mission <= 5);
    EXPECT_EQ(missionRequests(), std::vector<std::string>{});
  }
}

TEST_F(LobbyGuideTest, WithEveryMissionDoneStartGoesStraightToTheRoomKinds) {
  pressGuideButton();
  stepStart(6);
  take();
  start();
  // With every mission done, start does not ask the server again. It closes its own window and
  // opens the page of step 2 at once.
  EXPECT_EQ(take(),
            (std::vector<std::string>{"IGuiMissionStart.hide()", "IGuiMissionGuide.setTexts(引导二, 登录练歌房)",
                                      std::string("IGuiMissionGuide.setTip(") + kGuideRoomKinds + ")",
                                      "IGuiMissionGuide.show(2, 3)"}));
  confirm(2, 3);
  // Into the practice room with no rewards left: nothing is reported as done.
  EXPECT_EQ((loginRoomInto<CStateRoomGreenGreenHandMission>(0, 0, roomRecord(32, 2))), (Handed{32, 71, false, 2}));
  EXPECT_EQ(missionRequests(), std::vector<std::string>{});
}

TEST_F(LobbyGuideTest, MissionThreeFoundInTheLobbyCreatesThePracticeRoomWithoutADialog) {
  pressGuideButton();
  // Pressed before the mission arrives. Otherwise mission 3 would show the start window and create
  // nothing.
  start();
  log.clear();
  stepStart(3);
  const std::vector<kit::Call> creations = log.of("INet", "createRoom");
  ASSERT_EQ(creations.size(), 1u);
  EXPECT_EQ(creations[0].arg<int>(0), 7);
  const auto& request = creations[0].arg<Net::_tNetCreateRoomInfo>(1);
  // With no dialog the guide fills in the request itself: the own nickname, no password, both
  // flags off and the value 2.
  EXPECT_EQ(request.name, "Nick");
  EXPECT_EQ(request.password, "");
  EXPECT_EQ(request.flagA, 0);
  EXPECT_EQ(request.flagB, 0);
  EXPECT_EQ(request.value, 2);
  EXPECT_EQ(log.count("IGuiCreateGreenRoom", "show"), 0u);
  EXPECT_EQ(take(), std::vector<std::string>{});
  // The guide has moved on to code 6 without showing a page, so the code is the only visible sign
  // of this step.
  EXPECT_EQ(guide().guideCode(), 6);
}

TEST_F(LobbyGuideTest, BackFromThePracticeRoomTheFirstMultiUserRoomGlows) {
  returnFromRoom(false, 4);
  EXPECT_TRUE(has("IGuiMgr.switchFrame(FrameLobby)"));
  EXPECT_TRUE(has("IGuiLobbyCtrl.reset(0)"));
  expectLines(lockLines(false));
  // With no rewards left the server is not asked. The step 4 given with the return decides alone
  // what comes next.
  EXPECT_EQ(missionRequests(), std::vector<std::string>{});
  EXPECT_EQ(take({"IGuiTip", "IGuiRoomList"}),
            (std::vector<std::string>{"IGuiRoomList.setBusy(false)", "IGuiRoomList.disableAll()", "IGuiTip.hide()",
                                      "IGuiTip.show(双击进入该房间)", "IGuiRoomList.setItemEnabled(1, true)",
                                      "IGuiRoomList.setBusy(true)"}));
  EXPECT_EQ(guide().guideCode(), 10);
  EXPECT_TRUE(guide().started());
  // A room of kind 0 leads to the multi-user guide, and the step handed on is the 4 that came from
  // the practice room.
  EXPECT_EQ((loginRoomInto<CStateRoomHundredGreenHandMission>(0, 0, roomRecord(5, 0))), (Handed{5, 71, false, 4}));
  EXPECT_FALSE(CStateLobbyNew::s_inPracticeRoom);
  // Leaving the guide takes back the single item that was enabled for this step.
  expectLines({"IGuiRoomList.setItemEnabled(1, false)"});
}

TEST_F(LobbyGuideTest, BackFromThePracticeRoomWithRewardsLeftAsksTheServer) {
  // Unlike the test before, rewards are left, so the server decides on the next mission and the
  // step 3 is not continued locally.
  returnFromRoom(true, 3);
  EXPECT_EQ(missionRequests(), (std::vector<std::string>{"INet.getNewUserTask()"}));
  take();
  // The next mission comes without the start window.
  stepStart(4);
  EXPECT_EQ(take(), (std::vector<std::string>{"IGuiTip.hide()", "IGuiTip.show(双击进入该房间)"}));
  EXPECT_EQ((loginRoomInto<CStateRoomHundredGreenHandMission>(0, 0, roomRecord(6, 0))), (Handed{6, 71, true, 4}));
}

TEST_F(LobbyGuideTest, MissionFiveEndsTheGuideInTheLobby) {
  pressGuideButton();
  // As with mission 3, start must come first for the mission to open its page instead of the start
  // window.
  start();
  take();
  stepStart(5);
  EXPECT_EQ(take(), (std::vector<std::string>{"IGuiMissionGuide.setTexts(引导五, 完成引导)",
                                              "IGuiMissionGuide.setTip(您已经完成了所有的引导，获得奖励VIP卡。)",
                                              "IGuiMissionGuide.show(5, 13)"}));
  confirm(5, 13);
  // Confirming the last page submits the mission. The guide ends when the server accepts it, not
  // with the click itself.
  EXPECT_EQ(missionRequests(), (std::vector<std::string>{"INet.submitTaskStep(5)"}));
  stepComplete(5, 0, 0, 0);
  EXPECT_TRUE(machine->isCurrent<CStateLobbyNew>());
  expectLines(lockLines(true));
}

TEST_F(LobbyGuideTest, MissionErrorsShowTheirWindowAndLogOutOfTheLobby) {
  struct Case {
    const char* name;
    // A step of -1 reports a failure by itself, with error 0. The third case has a valid step 1
    // and is refused through its error value.
    int step, error;
    bool start;
    std::string heading, tip;
  } const cases[] = {
      {"start failed", -1, 0, true, "请求任务开始失败", "请求任务开始失败，请退出后重新开始执行新手引导\n！"},
      {"complete failed", -1, 0, false, "请求任务完成失败", "请求任务完成失败，请退出后重新开始执行新手引导\n！"},
      {"refused", 1, 1, false, "非法的任务完成请求", "非法的任务完成请求，请退出后重新开始执行新手引\n导！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enterLobby();
    pressGuideButton();
    take();
    if (c.start)
      stepStart(c.step);
    else
      stepComplete(c.step, c.error, 500, 0);
    // The answers carry 500 gold, which must not be booked when the step failed. The check has to
    // come before take().
    EXPECT_FALSE(has("IGuiMyInfo.setMoney(500, 0)"));
    EXPECT_EQ(take(),
              (std::vector<std::string>{"IGuiMissionGuide.setTexts(错误提示, " + c.heading + ")",
                                        "IGuiMissionGuide.setTip(" + c.tip + ")", "IGuiMissionGuide.show(-1, -1)"}));
    // The code -1 makes the confirmation leave the lobby and log out, instead of going on with a
    // step.
    EXPECT_EQ(guide().guideCode(), -1);
    confirm(-1, -1);
    EXPECT_EQ(missionRequests(), (std::vector<std::string>{"INet.logoutLobby()"}));
  }
}

TEST_F(LobbyGuideTest, AFailedCreationOrRoomLoginReturnsToAnUnlockedLobby) {
  struct Case {
    const char* name;
    // The page keeps the number of the failed step and takes -1 as its code. A failed creation in
    // step 3, for example, is shown as show(3, -1).
    int step;
    std::string heading, tip;
  } const cases[] = {
      {"creation", 3, "创建练歌房失败", "创建练歌房失败，即将退出新手引导，请稍后再试！"},
      {"room login", 4, "进入房间失败", "进入房间失败，即将退出新手引导，请稍后再试！"},
      {"practice-room login", 2, "进入房间失败", "进入房间失败，即将退出新手引导，请稍后再试！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enterLobby();
    pressGuideButton();
    start();
    // Step 4 is reached by returning from the practice room, which starts the machine again
    // directly in the guide. The other steps arrive as missions from the server.
    if (c.step == 4) {
      returnFromRoom(false, 4);
    } else {
      stepStart(c.step);
    }
    take();
    if (c.step == 3)
      ClientMachine::dispatch(&CStateGameNew::eventNetOnFeedbackCreateRoom, roomRecord(9, 2), 5, std::string("full"));
    else
      ClientMachine::dispatch(&CStateGameNew::eventNetOnLoginRoom, 3, 2, std::string("busy"), roomRecord(9, 2),
                              Net::_tNetPlayerInfo());
    // The server's texts "full" and "busy" do not appear. The login fails with reason 2 here,
    // because reason 1 takes another way, tested next.
    EXPECT_EQ(take({"IGuiMissionGuide"}),
              (std::vector<std::string>{"IGuiMissionGuide.setTexts(错误提示, " + c.heading + ")",
                                        "IGuiMissionGuide.setTip(" + c.tip + ")",
                                        "IGuiMissionGuide.show(" + std::to_string(c.step) + ", -1)"}));
    confirm(c.step, -1);
    // The confirmation goes back to the plain lobby without a logout state in between, and the
    // lobby must be usable again.
    EXPECT_TRUE(machine->isCurrent<CStateLobbyNew>());
    expectLines(lockLines(true));
    expectLines({"IGuiLobbyCtrl.setBusy(false)", "IGuiRoomList.setBusy(false)", "IGuiTip.hide()"});
  }
}

TEST_F(LobbyGuideTest, ARoomLoginRefusedForReasonOneLeadsToTheLogin) {
  pressGuideButton();
  take();
  ClientMachine::dispatch(&CStateGameNew::eventNetOnLoginRoom, 1, 1, std::string("gone"), roomRecord(9, 2),
                          Net::_tNetPlayerInfo());
  // Reason 1 leaves the guide at once, without an error page, and the room data is cleared as it
  // is in the plain lobby.
  EXPECT_TRUE(machine->isCurrent<CStateLoginNew>());
  EXPECT_EQ(log.count("INet", "clearRoomData"), 1u);
}

TEST_F(LobbyGuideTest, WhatTheGuideIgnores) {
  pressGuideButton();
  take();
  // A current mission of 0 or below -1 before start: no window, no request, still locked.
  for (int mission : {0, -2}) {
    // The value -1 is left out of the list because it reports a failed start and has its own error
    // page.
    stepStart(mission);
    EXPECT_EQ(take({"IGuiMissionGuide", "IGuiMissionStart", "IGuiTip", "IGuiRoomList", "IGuiGreenRoomList", "INet"}),
              std::vector<std::string>{});
  }
  // Puts the guide on step 1, the value that the loop at the end expects to find unchanged.
  stepStart(1);
  take();
  // Gold 0 leaves the coins untouched.
  stepComplete(1, 0, 0, 0);
  EXPECT_EQ(log.count("IGuiMyInfo", "setMoney"), 0u);
  take();
  // A negative silver leaves them too.
  stepComplete(1, 0, 500, -1);
  EXPECT_EQ(log.count("IGuiMyInfo", "setMoney"), 0u);
  take();
  // The guide button inside the guide.
  ClientMachine::dispatch(&CStateGameNew::eventGuiLobbyCtrlOnClickedBtnGreenHandMission);
  // A second press must neither restart the guide nor ask for the mission again.
  EXPECT_TRUE(machine->isCurrent<CStateLobbyGreenHandMission>());
  EXPECT_EQ(missionRequests(), std::vector<std::string>{});
  // Pairs outside the confirm table: no window, request or transition, and the step stays.
  for (const auto& pair : {std::pair<int, int>{1, 3}, {2, 1}, {5, 3}, {4, 13}, {3, 10}, {6, -1}}) {
    confirm(pair.first, pair.second);
    // The guide page is not in this list, so calls on that window are not judged here.
    EXPECT_EQ(take({"IGuiMissionStart", "IGuiTip", "IGuiLobbyCtrl", "INet"}), std::vector<std::string>{});
    EXPECT_TRUE(machine->isCurrent<CStateLobbyGreenHandMission>());
    EXPECT_EQ(guide().step(), 1);
  }
}

TEST_F(LobbyGuideTest, CancelOfTheStartWindowEndsTheGuide) {
  pressGuideButton();
  // Mission 3 brings up the start window because start was not pressed, which is the situation
  // that cancel belongs to.
  stepStart(3);
  take();
  ClientMachine::dispatch(&CStateGameNew::eventGuiMissionStartOnCancel);
  EXPECT_TRUE(machine->isCurrent<CStateLobbyNew>());
  EXPECT_TRUE(has("IGuiMissionStart.hide()"));
  // Cancelling must undo the lock from the guide button, or the user would be left in a lobby that
  // does not react.
  expectLines(lockLines(true));
}

}  // namespace
}  // namespace roomtest
