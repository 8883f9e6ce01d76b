// The newbie guides in the rooms: entered from the lobby's guide by a room login, scripted
// server answers on the recording network and song-library events, the real room and lobby
// states underneath; each step checked on the guide windows, glows, locks, tips, mission
// requests and the state that follows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LobbyRoomsFixture.h"
#include "lumora/features/CGiftEffect.h"

namespace roomtest {
namespace {

typedef std::vector<std::string> Lines;

const char kTrySinging[] = "下面，来试试如何上麦演唱吧，请按照提示点击屏幕\n发光处。";
const char kSinging[] = "您已经成功上麦，可以开始演唱。如果想要提前结束\n演唱，您可以点击表演麦旁的下麦按钮。";
const char kGifts[] =
    "送礼物是Vivra互动的重要部分，通过赠送他人礼物，\n可以增进友谊，拉进互动的距离，请按照提示，完成\n一次赠送礼物。";
const char kNoMoney[] = "由于金币不足，您无法赠送礼物，您可以通过充值获得金币。";

// The guide window's three lines.
Lines window(const std::string& heading, const std::string& name, const std::string& tip, int step, int code) {
  return {"IGuiMissionGuide.setTexts(" + heading + ", " + name + ")", "IGuiMissionGuide.setTip(" + tip + ")",
          "IGuiMissionGuide.show(" + std::to_string(step) + ", " + std::to_string(code) + ")"};
}
Lines tip(const std::string& text) { return {"IGuiTip.hide()", "IGuiTip.show(" + text + ")"}; }
Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The room's locks (false) or unlocks (true), in the guides' order.
Lines lockLines(bool enabled) {
  const std::string flag = enabled ? "true" : "false";
  const std::string all = enabled ? "enableAll()" : "disableAll()";
  Lines out;
  for (int n = 1; n <= 5; ++n)
    out.push_back("IGuiSystemMenu.setButtonEnabled(" + std::to_string(n) + ", " + flag + ")");
  for (int n = 1; n <= 7; ++n)
    out.push_back("IGuiMasterVideo.setButtonEnabled(" + std::to_string(n) + ", " + flag + ")");
  out.push_back("IGuiRoomControl." + all);
  out.push_back("IGuiSpeaker.setEnabled(" + flag + ")");
  for (int n = 1; n <= 7; ++n) out.push_back("IGuiStage.setButtonEnabled(" + std::to_string(n) + ", " + flag + ")");
  out.push_back("IGuiChat.setEnabled(" + flag + ")");
  out.push_back("IGuiSongSelect.setCloseEnabled(" + flag + ")");
  out.push_back("IGuiSong." + all);
  out.push_back("IGuiGifts." + all);
  return out;
}

// Every glow stopped, in the guides' order.
Lines glowsOff() {
  return {"IGuiSystemMenu.setBlinking(false)",  "IGuiLobbyCtrl.setBusy(false)",   "IGuiGreenRoomList.setBusy(false)",
          "IGuiCreateGreenRoom.setBusy(false)", "IGuiRoomList.setBusy(false)",    "IGuiStage.setBusy(false)",
          "IGuiSongSelect.setBusy(false)",      "IGuiSong.setBusy(false)",        "IGuiMasterVideo.setBusy(false)",
          "IGuiRoomControl.setUserBusy(false)", "IGuiRoomControl.setBusy(false)", "IGuiGifts.setBusy(false)"};
}

// The windows the guides lead through, for the lines the tests read.
const Lines kGuideWindows = {"IGuiMissionGuide", "IGuiTip",        "IGuiStage",       "IGuiSongSelect", "IGuiSong",
                             "IGuiMasterVideo",  "IGuiSystemMenu", "IGuiRoomControl", "IGuiGifts"};
// With the other windows the guides lock or stop.
const Lines kLockedWindows =
    kGuideWindows +
    Lines{"IGuiSpeaker", "IGuiChat", "IGuiLobbyCtrl", "IGuiGreenRoomList", "IGuiCreateGreenRoom", "IGuiRoomList"};

class RoomGuideTest : public LobbyRoomsFixture {
 protected:
  void SetUp() override {
    LobbyRoomsFixture::SetUp();
    services->mGiftEffect = &giftEffect;
    CStateLobbyNew::s_lobbyKeepFrame = true;
    CStateRoomGreenNew::exitAfterRoomLogout = false;
    CStateRoomHundredNew::exitAfterRoomLogout = false;
    CStateRoomGreenNew::logoutAfterGiveupMic = false;
    CStateRoomHundredNew::logoutAfterGiveupMic = false;
    CStateLobbyNew::s_lobbyExitAfterLogout = false;
    CStateLobbyNew::s_lobbyBackToLogin = false;
  }
  void TearDown() override {
    LobbyRoomsFixture::TearDown();
    CStateRoomGreenNew::exitAfterRoomLogout = false;
    CStateLobbyNew::s_lobbyExitAfterLogout = false;
    CStateLobbyNew::s_lobbyKeepFrame = false;
  }

  // The lobby's guide as it is when the room login arrives, then the login.
  template <class RoomGuide>
  void enterGuide(bool rewardsLeft, int step, const Net::_tNetRoomInfo& room) {
    kit::TopLevelState::action = [=](StateMachine::_StateBase& s) {
      s.setState<CStateLobbyGreenHandMission>(rewardsLeft, step);
    };
    machine->start(StateMachine::makeAlias<kit::TopLevelState>());
    ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 0.0f);
    kit::TopLevelState::action = nullptr;
    ASSERT_TRUE(machine->isCurrent<CStateLobbyGreenHandMission>());
    log.clear();
    Net::_tNetPlayerInfo host;
    ClientMachine::dispatch(&CStateGameNew::eventNetOnLoginRoom, 0, 0, std::string(), room, host);
    ASSERT_TRUE(machine->isCurrent<RoomGuide>());
  }
  void enterPractice(bool rewardsLeft, int step, int flags = 0) {
    enterGuide<CStateRoomGreenGreenHandMission>(rewardsLeft, step, roomRecord(31, 2, "", flags));
  }
  void enterHundred(bool rewardsLeft) {
    enterGuide<CStateRoomHundredGreenHandMission>(rewardsLeft, 4, roomRecord(5, 0));
  }
  CStateRoomGreenGreenHandMission& practice() {
    return *dynamic_cast<CStateRoomGreenGreenHandMission*>(machine->current()->stateObject());
  }
  CStateRoomHundredGreenHandMission& hundred() {
    return *dynamic_cast<CStateRoomHundredGreenHandMission*>(machine->current()->stateObject());
  }
  CStateLobbyGreenHandMission& lobbyGuide() {
    return *dynamic_cast<CStateLobbyGreenHandMission*>(machine->current()->stateObject());
  }

  void stepStart(int step) { ClientMachine::dispatch(&CStateGameNew::eventNetOnMissionStepStart, step); }
  void stepComplete(int step, int error = 0, int gold = 500, int silver = 0) {
    ClientMachine::dispatch(&CStateGameNew::eventNetOnMissionStepComplete, step, error, std::string("ok"), gold,
                            silver);
  }
  void confirm(int step, int code) {
    ClientMachine::dispatch(&CStateGameNew::eventGuiMissionGuideOnConfirm, step, code);
  }
  void logoutAnswer(int result, const std::string& message = std::string()) {
    ClientMachine::dispatch(&CStateGameNew::eventNetOnLogoutRoom, result, message);
  }
  void giveUp(int playerId) {
    ClientMachine::dispatch(&CStateGameNew::eventNetGiveupMic, playerId, 10, 20, Net::_tNetSingScore());
  }
  void useGift(int result) {
    ClientMachine::dispatch(&CStateGameNew::eventNetOnUseGift, result, std::string("gift"), 1, 2, 3,
                            std::string("Rose"), 4, 5);
  }

  // The lines of the windows named (the guide's windows when none is named) since the last
  // take; the log is emptied.
  Lines take(const Lines& ifaces = kGuideWindows) {
    Lines out = log.lines(ifaces);
    log.clear();
    return out;
  }
  // The mission requests, the held song-queue request and the room logout.
  Lines requests() const {
    Lines out;
    for (const std::string& line : log.lines({"INet"}))
      for (const char* op : {"NewUserTask", "TaskStep", "waitMic", "logoutRoom", "logoutLobby", "clearRoomData"})
        if (line.find(op) != std::string::npos) out.push_back(line);
    return out;
  }
  // The guide's lines come after what the room's handler does.
  static void expectEndsWith(const Lines& actual, const Lines& expected) {
    const bool ends = actual.size() >= expected.size() &&
                      std::equal(expected.begin(), expected.end(), actual.end() - expected.size());
    EXPECT_TRUE(ends) << testing::PrintToString(actual);
  }
  // The position of the first log line that ends in the text after the log's own prefix;
  // past the end when none does.
  size_t logged(const std::string& text) {
    const std::vector<testlog::Line>& all = lines.lines();
    for (size_t i = 0; i < all.size(); ++i) {
      std::string line = all[i].text;
      while (!line.empty() && line.back() == '\n') line.pop_back();
      if (line.size() <= text.size()) continue;
      const size_t at = line.size() - text.size();
      if (line.compare(at, text.size(), text) == 0 && line[at - 1] != ' ') return i;
    }
    return all.size() + 1;
  }
  bool has(const std::string& line) const {
    const Lines all = log.lines();
    return std::find(all.begin(), all.end(), line) != all.end();
  }
  // The guide's exit ends with the room unlocked, every glow off and the tip hidden, in one
  // run: nothing of the guide comes after it.
  void expectGuideLeft() const {
    const Lines all = log.lines(kLockedWindows);
    const Lines run = lockLines(true) + glowsOff() + Lines{"IGuiTip.hide()"};
    EXPECT_NE(std::search(all.begin(), all.end(), run.begin(), run.end()), all.end())
        << "no unlock, glow stop and tip hide in one run";
  }
  // The logout tip window was last given a tip, never hidden after it.
  bool logoutTipUp() const {
    bool up = false;
    for (const kit::Call& call : log.calls)
      if (call.object == "MsgBoxLogout") up = call.op == "addTipStatus" ? true : call.op == "hide" ? false : up;
    return up;
  }

  kit::RecCGiftEffect giftEffect{&log, &net, &gui, &scene, &gameInfo, &chat};
};

// ---- The practice room -----------------------------------------------------------------------

TEST_F(RoomGuideTest, ThePracticeRoomGuideWithRewardsLeftIsOneCourse) {
  // Init: the room locked, mission 2 reported without a click.
  enterPractice(true, 2);
  EXPECT_EQ(requests(), (Lines{"INet.submitTaskStep(2)"}));
  const Lines init = log.lines(kLockedWindows);
  const Lines locked = glowsOff() + lockLines(false);
  EXPECT_NE(std::search(init.begin(), init.end(), locked.begin(), locked.end()), init.end());
  EXPECT_EQ(practice().ownPlayerId(), 7);
  EXPECT_EQ(practice().guideSongId(), -1);
  // The login tip is hidden by the lobby's guide (its room login and its exit), not here;
  // no login time is reported.
  EXPECT_EQ(windowCalls("MsgBoxLogin", "hide").size(), 2u);
  EXPECT_EQ(log.count("INet", "reportUiLoginTime"), 0u);
  EXPECT_LT(logged("CStateRoomGreenGreenHandMission - entry()"), logged("CStateRoomGreenGreenHandMission - init()"));
  EXPECT_LT(logged("CStateRoomGreenGreenHandMission - init()"), lines.lines().size());
  take();

  // The server's confirmation pays and shows window 4; its confirmation asks the mission.
  stepComplete(2, 0, 500, 3);
  EXPECT_TRUE(has("IGuiMyInfo.setMoney(500, 3)"));
  EXPECT_TRUE(has("IGuiGifts.setMoney(500, 3)"));
  EXPECT_EQ(take({"IGuiMissionGuide"}), window("引导二", "登录练歌房", "您成功的加入了练歌房，共获得500金币", 2, 4));
  confirm(2, 4);
  EXPECT_EQ(requests(), (Lines{"INet.getNewUserTask()"}));
  EXPECT_EQ(take(), (Lines{"IGuiMissionGuide.hide()"}));

  // Mission 3: window 6; its confirmation lights the stage's first button.
  stepStart(3);
  EXPECT_EQ(take(), window("引导三", "点歌上麦", kTrySinging, 3, 6));
  confirm(3, 6);
  EXPECT_EQ(take(), (Lines{"IGuiMissionGuide.hide()"} + tip("请点击上麦") +
                     Lines{"IGuiStage.setButtonEnabled(1, true)", "IGuiStage.setBusy(true)"}));

  // The button: the stage stops glowing, the song selection glows.
  ClientMachine::dispatch(&CStateGameNew::eventGuiStageOnClickBtnGetMic);
  expectEndsWith(take({"IGuiTip", "IGuiStage", "IGuiSongSelect"}),
                 Lines{"IGuiStage.setBusy(false)", "IGuiStage.setButtonEnabled(1, false)"} + tip("请点击") +
                     Lines{"IGuiSongSelect.setBusy(true)"});

  // A song to download: the song window, modal, glows.
  ClientMachine::dispatch(&CStateGameNew::eventGuiSongSelectOnDownloadSong, 2, 1);
  expectEndsWith(take({"IGuiTip", "IGuiSongSelect", "IGuiSong"}),
                 Lines{"IGuiSong.showModal(1)", "IGuiSongSelect.setBusy(false)"} + tip("点击后下载该歌曲") +
                     Lines{"IGuiSong.setBusy(true)"});

  // The library names the song; only that song's readiness lights the song window again.
  ClientMachine::dispatch(&CStateGameNew::eventSongStorageAction7, 33);
  EXPECT_EQ(practice().guideSongId(), 33);
  EXPECT_EQ(take(), (Lines{"IGuiSong.setBusy(false)"}));
  ClientMachine::dispatch(&CStateGameNew::eventSongStorageOnGetMicGuide, 34);
  EXPECT_EQ(take(), Lines{});
  ClientMachine::dispatch(&CStateGameNew::eventSongStorageOnGetMicGuide, 33);
  EXPECT_EQ(take(), tip("点击后上麦开始演唱") + Lines{"IGuiSong.setBusy(true)"});

  // The song-queue request is held behind window 7; a later one replaces it.
  ClientMachine::dispatch(&CStateGameNew::eventSongStorageOnMicPrecondition, 0, 0, 33, 2, 1);
  EXPECT_EQ(take(), window("引导三", "点歌上麦", kSinging, 3, 7));
  ClientMachine::dispatch(&CStateGameNew::eventSongStorageOnMicPrecondition, 1, 6, 35, 4, 2);
  EXPECT_EQ(requests(), Lines{});
  EXPECT_EQ(practice().guideCode(), 7);
  take();
  // Other windows' confirmations leave it held.
  confirm(3, 6);
  confirm(2, 7);
  EXPECT_EQ(requests(), Lines{});
  confirm(3, 7);
  EXPECT_EQ(requests(), (Lines{"INet.waitMic(1, 6, 35, 4, 2)"}));
  take();

  // The microphone: the give-up button glows; giving up reports mission 3 whoever it was.
  ClientMachine::dispatch(&CStateGameNew::eventNetOnGetMic, 0, std::string());
  expectEndsWith(take({"IGuiTip", "IGuiMasterVideo"}),
                 tip("点击这里可以提前结束演唱") +
                     Lines{"IGuiMasterVideo.setButtonEnabled(2, true)", "IGuiMasterVideo.setBusy(true)"});
  giveUp(99);
  EXPECT_EQ(requests(), (Lines{"INet.submitTaskStep(3)"}));
  EXPECT_TRUE(has("IGuiMasterVideo.setBusy(false)"));
  EXPECT_EQ(log.count("IGuiMissionGuide"), 0u);
  take();

  // Window 8, then mission 4 and window 10, whose confirmation lights the way out.
  stepComplete(3);
  EXPECT_EQ(take({"IGuiMissionGuide"}),
            window("引导三", "点歌上麦", "恭喜，您已经完成了点歌上麦操作，获得500金币。", 3, 8));
  confirm(3, 8);
  EXPECT_EQ(requests(), (Lines{"INet.getNewUserTask()"}));
  take();
  stepStart(4);
  EXPECT_EQ(take(), window("引导四", "送礼物", kGifts, 4, 10));
  confirm(4, 10);
  EXPECT_EQ(take(), (Lines{"IGuiMissionGuide.hide()", "IGuiSystemMenu.setButtonEnabled(5, true)",
                           "IGuiSystemMenu.setBlinking(true)"}));

  // The room logout: back in the lobby's guide with the rewards flag and mission 4.
  logoutAnswer(0);
  ASSERT_TRUE(machine->isCurrent<CStateLobbyGreenHandMission>());
  EXPECT_TRUE(lobbyGuide().rewardsLeft());
  EXPECT_EQ(lobbyGuide().step(), 4);
  EXPECT_EQ(requests(), (Lines{"INet.clearRoomData()", "INet.getNewUserTask()"}));
  expectGuideLeft();
  EXPECT_TRUE(has("IAv.leaveRoom()"));
  EXPECT_LT(logged("enter CStateRoomGreenGreenHandMission - exit()"),
            logged("CStateRoomGreenGreenHandMission - exit()"));
  EXPECT_LT(logged("CStateRoomGreenGreenHandMission - exit()"), lines.lines().size());
  // The guide keeps the queued gift effects.
  EXPECT_TRUE(giftEffect.roomChat());
}

TEST_F(RoomGuideTest, ThePracticeRoomGuideWithoutRewardsGoesByItsOwnWindows) {
  enterPractice(false, 2);
  EXPECT_EQ(requests(), Lines{});
  EXPECT_EQ(log.lines({"IGuiMissionGuide"}), window("引导二", "登录练歌房", "您成功的加入了练歌房", 2, 5));
  take();
  confirm(2, 5);
  EXPECT_EQ(take(), Lines{"IGuiMissionGuide.hide()"} + window("引导三", "点歌上麦", kTrySinging, 3, 6));
  EXPECT_EQ(practice().step(), 3);

  // Another singer's give-up shows nothing; the own one shows window 9.
  giveUp(99);
  EXPECT_EQ(take({"IGuiMissionGuide"}), Lines{});
  giveUp(7);
  EXPECT_EQ(take({"IGuiMissionGuide"}), window("引导三", "点歌上麦", "恭喜，您已经完成了点歌上麦操作", 3, 9));
  confirm(3, 9);
  EXPECT_EQ(take({"IGuiMissionGuide"}), Lines{"IGuiMissionGuide.hide()"} + window("引导四", "送礼物", kGifts, 4, 10));
  EXPECT_EQ(requests(), Lines{});

  logoutAnswer(0);
  ASSERT_TRUE(machine->isCurrent<CStateLobbyGreenHandMission>());
  EXPECT_FALSE(lobbyGuide().rewardsLeft());
  EXPECT_EQ(lobbyGuide().step(), 4);
  expectGuideLeft();
}

TEST_F(RoomGuideTest, MissionThreeAtEntryIsAskedAtOnce) {
  enterPractice(true, 3);
  EXPECT_EQ(requests(), (Lines{"INet.getNewUserTask()"}));
  take();
  stepStart(3);
  EXPECT_EQ(take({"IGuiMissionGuide"}), window("引导三", "点歌上麦", kTrySinging, 3, 6));
  // Another step at entry asks nothing.
  enterPractice(true, 4);
  EXPECT_EQ(requests(), Lines{});
}

TEST_F(RoomGuideTest, TheGuideFollowsOnlyItsOwnPlayersClicks) {
  enterPractice(true, 3);
  Net::_tNetPlayerInfo other = self;
  other.idx = 8;
  gameInfo.setSelfInfo(other);
  take();
  ClientMachine::dispatch(&CStateGameNew::eventGuiStageOnClickBtnGetMic);
  ClientMachine::dispatch(&CStateGameNew::eventGuiSongSelectOnDownloadSong, 2, 1);
  // No glow moves and no tip shows (the room's own handling may still show its windows).
  for (const std::string& line : take({"IGuiTip", "IGuiStage", "IGuiSongSelect", "IGuiSong", "IGuiMissionGuide"}))
    EXPECT_TRUE(line.find("Busy") == std::string::npos && line.rfind("IGuiTip", 0) != 0 &&
                line.find("showModal") == std::string::npos)
        << line;
}

TEST_F(RoomGuideTest, PracticeMissionErrorsLeaveTheRoomForTheLobbyGuideWithStepMinusOne) {
  struct Case {
    const char* name;
    bool start;
    int step, error;
    std::string heading, tip;
  } const cases[] = {
      {"start failed", true, -1, 0, "请求任务开始失败", "请求任务开始失败，请退出后重新开始执行新手引导\n！"},
      {"complete failed", false, -1, 0, "请求任务完成失败", "请求任务完成失败，请退出后重新开始执行新手引导\n！"},
      {"refused", false, 2, 1, "非法的任务完成请求", "非法的任务完成请求，请退出后重新开始执行新手引\n导！"},
      {"refused step -1", false, -1, 1, "非法的任务完成请求", "非法的任务完成请求，请退出后重新开始执行新手引\n导！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    enterPractice(true, 2);
    take();
    if (c.start)
      stepStart(c.step);
    else
      stepComplete(c.step, c.error);
    EXPECT_FALSE(has("IGuiMyInfo.setMoney(500, 0)"));
    EXPECT_EQ(take({"IGuiMissionGuide"}), window("错误提示", c.heading, c.tip, -1, -1));
    EXPECT_EQ(practice().guideCode(), -1);
    EXPECT_EQ(practice().step(), 2);
    confirm(-1, -1);
    EXPECT_EQ(requests(), (Lines{"INet.logoutRoom()"}));
    logoutAnswer(0);
    ASSERT_TRUE(machine->isCurrent<CStateLobbyGreenHandMission>());
    EXPECT_EQ(lobbyGuide().step(), -1);
    expectGuideLeft();
  }
}

TEST_F(RoomGuideTest, ARoomClosedByAnAdministratorBringsTheUserBackWithTheTipUp) {
  struct Case {
    int role;
    bool tip;
  } const cases[] = {{1002, true},  {1003, true},  {1004, true}, {1005, true},
                     {1000, false}, {1001, false}, {1006, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role);
    Net::_tNetPlayerInfo member = self;
    member.roleCode = static_cast<uint32_t>(c.role);
    member.memberRoomId = 31;
    gameInfo.setSelfInfo(member);
    enterPractice(true, 3, kClosed);
    take();
    logoutAnswer(1, "closed");
    ASSERT_TRUE(machine->isCurrent<CStateLobbyGreenHandMission>());
    EXPECT_EQ(lobbyGuide().step(), 3);
    EXPECT_EQ(logoutTipUp(), c.tip);
    if (c.tip) {
      const std::vector<kit::Call> tips = windowCalls("MsgBoxLogout", "addTipStatus");
      ASSERT_EQ(tips.size(), 1u);
      const auto& shown = tips[0].arg<Gui::_tGuiMsgTipsStatus>(0);
      EXPECT_EQ(shown.text, "管理员关闭房间!");
      EXPECT_EQ(shown.caption, "系统提示");
      EXPECT_EQ(shown.anchor, "FrameRoom");
      EXPECT_EQ(shown.flags, 385);
      EXPECT_EQ(shown.seconds, 0);
    }
    EXPECT_EQ(log.count("INet", "clearRoomData"), c.tip ? 0u : 1u);
    EXPECT_EQ(rows("IGuiChat", 2).size(), c.tip ? 0u : 1u);
    expectGuideLeft();
  }
}

TEST_F(RoomGuideTest, QuittingOrBeingKickedOutLeavesTheRoomUnlocked) {
  // The exit confirmation: the room logout answer logs out of the lobby too.
  enterPractice(true, 3);
  ClientMachine::dispatch(&CStateGameNew::eventGuiMsgBoxConfirmOnClickBtnOK);
  take();
  logoutAnswer(0);
  EXPECT_EQ(requests(), (Lines{"INet.logoutLobby()", "INet.clearRoomData()", "INet.getNewUserTask()"}));
  EXPECT_TRUE(machine->isCurrent<CStateLobbyGreenHandMission>());
  expectGuideLeft();
  CStateRoomGreenNew::exitAfterRoomLogout = false;

  // Kicked out of the lobby from either guide.
  enterPractice(true, 3);
  ClientMachine::dispatch(&CStateGameNew::eventNetKickoutLobby, std::string("bye"));
  EXPECT_TRUE(machine->isCurrent<CStateLobbyListNew>());
  expectGuideLeft();
  enterHundred(true);
  ClientMachine::dispatch(&CStateGameNew::eventNetKickoutLobby, std::string("bye"));
  EXPECT_TRUE(machine->isCurrent<CStateLobbyListNew>());
  expectGuideLeft();
}

TEST_F(RoomGuideTest, ThePracticeGuideIgnoresOtherPairs) {
  enterPractice(true, 3);
  stepStart(3);
  take();
  for (const auto& pair : {std::pair<int, int>{2, 6}, {3, 4}, {3, 10}, {4, 9}, {5, 13}, {2, 8}}) {
    confirm(pair.first, pair.second);
    EXPECT_EQ(take(), (Lines{"IGuiMissionGuide.hide()"}));
    EXPECT_EQ(requests(), Lines{});
    EXPECT_EQ(practice().step(), 3);
    EXPECT_EQ(practice().guideCode(), 6);
  }
  // Gold 0 or a negative silver leaves the coins.
  stepComplete(5, 0, 0, 0);
  stepComplete(5, 0, 500, -1);
  EXPECT_EQ(log.count("IGuiMyInfo", "setMoney"), 0u);
}

// ---- The multi-user room ---------------------------------------------------------------------

TEST_F(RoomGuideTest, TheMultiUserGuideWithRewardsLeftEndsInTheLobby) {
  enterHundred(true);
  EXPECT_EQ(requests(), Lines{});
  EXPECT_EQ(log.count("INet", "reportUiLoginTime"), 0u);
  EXPECT_EQ(windowCalls("MsgBoxLogin", "hide").size(), 2u);
  EXPECT_LT(logged("CStateRoomHundredGreenHandMission - entry()"),
            logged("CStateRoomHundredGreenHandMission - init()"));
  EXPECT_LT(logged("CStateRoomHundredGreenHandMission - init()"), lines.lines().size());
  const Lines init = log.lines(kLockedWindows);
  const Lines locked = glowsOff() + lockLines(false) + tip("点击查看房间内用户") +
                       Lines{"IGuiRoomControl.setUserSheetEnabled(true)", "IGuiRoomControl.setUserBusy(true)"};
  EXPECT_NE(std::search(init.begin(), init.end(), locked.begin(), locked.end()), init.end());
  take();

  // The user list uncovers the mask and the room control glows.
  ClientMachine::dispatch(&CStateGameNew::eventGuiRoomControlOnClickedUserList);
  EXPECT_EQ(take(), (Lines{"IGuiRoomControl.setUserBusy(false)", "IGuiRoomControl.setUserSheetEnabled(false)"} +
                     tip("点击选中该用户") +
                     Lines{"IGuiRoomControl.setMaskVisible(1, true)", "IGuiRoomControl.setBusy(true)"}));
  // A user: the mask covers again and the flower glows.
  ClientMachine::dispatch(&CStateGameNew::eventGuiRoomControlOnSelectPlayer, 9);
  const Lines selected = Lines{"IGuiRoomControl.setBusy(false)", "IGuiRoomControl.setMaskVisible(1, false)"} +
                         tip("点击即可发送鲜花礼物") +
                         Lines{"IGuiGifts.setItemEnabled(1, true)", "IGuiGifts.setBusy(true)"};
  expectEndsWith(take(), selected);

  // A failed gift still reports mission 4; window 11 tells about the money.
  useGift(3);
  EXPECT_EQ(hundred().giftResult(), 3);
  EXPECT_EQ(requests(), (Lines{"INet.submitTaskStep(4)"}));
  EXPECT_TRUE(has("IGuiGifts.setBusy(false)"));
  EXPECT_TRUE(has("IGuiGifts.setItemEnabled(1, false)"));
  take();
  stepComplete(4, 0, 500, 0);
  EXPECT_TRUE(has("IGuiMyInfo.setMoney(500, 0)"));
  EXPECT_EQ(take({"IGuiMissionGuide"}), window("引导四", "送礼物", kNoMoney, 4, 11));
  confirm(4, 11);
  EXPECT_EQ(requests(), (Lines{"INet.getNewUserTask()"}));
  take();

  // Mission 5: window 13, its confirmation submits 5, the server's confirmation leaves.
  stepStart(5);
  EXPECT_EQ(take({"IGuiMissionGuide"}), window("引导五", "完成引导", "您已经完成了所有的引导，获得奖励VIP卡。", 5, 13));
  confirm(5, 13);
  EXPECT_EQ(requests(), (Lines{"INet.submitTaskStep(5)"}));
  EXPECT_TRUE(CStateLobbyNew::s_lobbyKeepFrame);
  take();
  stepComplete(5, 0, 0, 0);
  EXPECT_EQ(requests(), (Lines{"INet.logoutRoom()"}));
  EXPECT_EQ(hundred().guideCode(), 14);
  EXPECT_FALSE(CStateLobbyNew::s_lobbyKeepFrame);
  logoutAnswer(0);
  EXPECT_TRUE(machine->isCurrent<CStateLobbyNew>());
  expectGuideLeft();
  EXPECT_LT(logged("enter CStateRoomHundredGreenHandMission - exit()"),
            logged("CStateRoomHundredGreenHandMission - exit()"));
  EXPECT_TRUE(giftEffect.roomChat());
}

TEST_F(RoomGuideTest, TheMultiUserGuideWithoutRewardsGoesByItsOwnWindows) {
  struct Case {
    int gift;
    std::string tip;
  } const cases[] = {{0, "您已经成功的赠送了礼物"}, {2, kNoMoney}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gift);
    CStateLobbyNew::s_lobbyKeepFrame = true;
    enterHundred(false);
    take();
    useGift(c.gift);
    EXPECT_EQ(take({"IGuiMissionGuide"}), window("引导四", "送礼物", c.tip, 4, 12));
    confirm(4, 12);
    EXPECT_EQ(take({"IGuiMissionGuide"}),
              Lines{"IGuiMissionGuide.hide()"} + window("引导五", "完成引导", "您已经完成了所有的引导", 5, 15));
    EXPECT_EQ(hundred().step(), 5);
    EXPECT_EQ(requests(), Lines{});
    confirm(5, 15);
    EXPECT_EQ(requests(), (Lines{"INet.logoutRoom()"}));
    EXPECT_FALSE(CStateLobbyNew::s_lobbyKeepFrame);
    logoutAnswer(0);
    EXPECT_TRUE(machine->isCurrent<CStateLobbyNew>());
    expectGuideLeft();
  }
}

TEST_F(RoomGuideTest, MultiUserMissionErrorsLeaveTheRoomForTheLobby) {
  struct Case {
    const char* name;
    bool start;
    int step, error;
    std::string heading;
  } const cases[] = {
      {"start failed", true, -1, 0, "请求任务开始失败"},
      {"complete failed", false, -1, 0, "请求任务完成失败"},
      {"refused", false, 4, 2, "非法的任务完成请求"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CStateLobbyNew::s_lobbyKeepFrame = true;
    enterHundred(true);
    take();
    if (c.start)
      stepStart(c.step);
    else
      stepComplete(c.step, c.error);
    const Lines shown = take({"IGuiMissionGuide"});
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], "IGuiMissionGuide.setTexts(错误提示, " + c.heading + ")");
    EXPECT_EQ(shown[2], "IGuiMissionGuide.show(-1, -1)");
    EXPECT_EQ(hundred().guideCode(), -1);
    confirm(-1, -1);
    EXPECT_EQ(requests(), (Lines{"INet.logoutRoom()"}));
    EXPECT_FALSE(CStateLobbyNew::s_lobbyKeepFrame);
    logoutAnswer(0);
    EXPECT_TRUE(machine->isCurrent<CStateLobbyNew>());
    expectGuideLeft();
  }
}

TEST_F(RoomGuideTest, TheMultiUserGuideIgnoresOtherPairsAndKeepsItsStep) {
  enterHundred(true);
  take();
  for (const auto& pair : {std::pair<int, int>{4, 13}, {5, 11}, {3, 6}, {4, 10}, {5, 12}}) {
    confirm(pair.first, pair.second);
    EXPECT_EQ(take(), (Lines{"IGuiMissionGuide.hide()"}));
    EXPECT_EQ(requests(), Lines{});
    EXPECT_EQ(hundred().step(), 4);
  }
  // A step start other than 5 or -1 only moves the step.
  stepStart(3);
  EXPECT_EQ(take(), Lines{});
  EXPECT_EQ(hundred().step(), 3);
  EXPECT_TRUE(machine->isCurrent<CStateRoomHundredGreenHandMission>());
}

}  // namespace
}  // namespace roomtest
