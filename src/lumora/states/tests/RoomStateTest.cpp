// The room states on the real framework, driven directly through their inits: what both
// kinds share, shown on the practice room, and the practice room's own handlers.
#include "RoomFixture.h"

namespace roomtest {

// ---- Init, entry and exit ------------------------------------------------------------------

TEST_F(RoomStateTest, ThePracticeRoomsInitRunsItsStepsInOrder) {
  // The two passes pair opposite conditions: an owner found among the players with an uncertified
  // self, then an unknown owner with a certified one. With the owner known, the welcome prefix
  // carries the name Boss; without, the name is left out. The %s of the salutatory is expected
  // back unchanged in both.
  struct Case {
    int ownerKnown;
    uint8_t certified;
    const char* welcome;
  } const cases[] = {{1, 0, "室主 Boss 悄悄地对您说：欢迎%s光临"}, {0, 1, "室主悄悄地对您说：欢迎%s光临"}};
  for (const Case& c : cases) {
    Net::_tNetPlayerInfo own = self;
    own.userFlag = c.certified;
    gameInfo.setSelfInfo(own);
    Net::_tNetPlayerInfo owner;
    owner.idx = kOwner;
    owner.nick = "Boss";
    players.updatePlayer(owner);
    // An owner the client has not met.
    room.listValue = c.ownerKnown ? kOwner : kOwner + 1;
    // Stale data is planted before entry: player 99 among the room players and the queue flag set.
    // Without it, the checks that init clears both would hold even if init did nothing.
    Net::_tNetPlayerInfo earlier;
    earlier.idx = 99;
    gameInfo.setRoomPlayer(earlier);
    gameInfo.setSelfInMicQueue(true);
    room.salutatory = "欢迎%s光临";
    room.notice = "每周五 8 点";
    // Clearing both logs last means that every position compared below belongs to this pass of
    // enter() and not to the setup or the pass before.
    log.clear();
    lines.lines().clear();
    enter();
    ASSERT_TRUE(machine->isCurrent<CStateRoomGreenNew>());
    EXPECT_TRUE(lines.contains(0, "game  ：CStateRoomGreenNew - init()"));

    // The records: the room kept, the queue flag and the room players cleared.
    EXPECT_EQ(gameInfo.getRoomInfo()->roomId, kRoom);
    EXPECT_EQ(gameInfo.getRoomInfo()->name, "Garden");
    EXPECT_FALSE(gameInfo.isSelfInMicQueue());
    EXPECT_EQ(gameInfo.findRoomPlayer(99), nullptr);

    // The frame, then the title with the first user count and the capacity.
    const size_t frame = firstCall("IGuiMgr", "switchFrame");
    ASSERT_LT(frame, log.calls.size());
    EXPECT_EQ(log.calls[frame].arg<std::string>(0), "FrameRoom");
    const size_t title = firstCall("IGuiStage", "setRoomInfo");
    ASSERT_LT(title, log.calls.size());
    EXPECT_EQ(log.calls[title].text(), "setRoomInfo(4, 20, 300, Garden)");
    EXPECT_LT(frame, title);

    // The camera read back from the setup window goes with the room's address.
    const size_t camera = firstCall("IGuiSetup", "getVideoSet");
    const size_t entered = firstCall("IAv", "enterRoomWithAvIpAndPort");
    EXPECT_LT(title, camera);
    EXPECT_LT(camera, entered);
    EXPECT_EQ(av.entered.address, "10.0.0.5");
    EXPECT_EQ(av.entered.port, 7000);
    EXPECT_EQ(av.entered.user, kSelf);
    EXPECT_EQ(av.entered.camera, 2);
    EXPECT_EQ(av.entered.room, kRoom);

    // Both machines run with the room's services: the host microphone machine cleared the
    // host video, the stage machine asked for the singer's microphone.
    ASSERT_NE(green().vjMachine(), nullptr);
    ASSERT_NE(green().stageMachine(), nullptr);
    const size_t vj = firstCall("IGuiMasterVideo", "clearImage");
    const size_t stage = firstCall("INet", "checkMicUserInfo");
    EXPECT_LT(entered, vj);
    EXPECT_LT(vj, stage);
    EXPECT_EQ(gameInfo.getVjInfo()->idx, 0);

    // The prompt for an uncertified player, the owner's welcome, the room notice.
    const size_t prompt = firstText("您还没有进行防沉迷认证，请登录http://pi.example/a 进行认证");
    // This checks both directions: the prompt has to be there for the uncertified pass and has to
    // be missing for the certified one.
    EXPECT_EQ(prompt < log.calls.size(), c.certified == 0);
    const size_t welcome = firstText(c.welcome);
    const size_t notice = firstText("每周五 8 点");
    ASSERT_LT(welcome, log.calls.size());
    ASSERT_LT(notice, log.calls.size());
    // Only the uncertified pass has a prompt position to compare. In the other pass nothing was
    // found, and the position would not lie before the welcome.
    if (!c.certified) {
      EXPECT_LT(prompt, welcome);
    }
    EXPECT_LT(stage, welcome);
    EXPECT_LT(welcome, notice);
    // The welcome goes to each of the channels 0, 1 and 2, exactly once per channel.
    for (int channel = 0; channel < 3; ++channel) EXPECT_EQ(shown(c.welcome, channel), 1u) << channel;

    // The updater's permission and gift items, then the login time, reported last.
    EXPECT_EQ(intArgs("CUpdate", "addItem"), (std::vector<int>{1, 5}));
    EXPECT_LT(notice, firstCall("CUpdate", "addItem"));
    // back() on an empty vector is undefined, so the log is asserted to be non-empty first. Any
    // call that init makes after reporting the login time breaks the next check.
    ASSERT_FALSE(log.calls.empty());
    EXPECT_EQ(log.calls.back().op, "reportUiLoginTime");
    EXPECT_EQ(intArgs("INet", "reportUiLoginTime"), (std::vector<int>{2}));
  }
}

// Both texts are typed by the room's owner and hold printf conversions. Used as a format string,
// %s would read an argument that was never passed and %n would write through one; they have to
// reach the chat as plain data. Here the player owns the room and is registered in players, so the
// welcome prefix carries the name Nick.
TEST_F(RoomStateTest, TheOwnersNoticeAndWelcomeAreShownAsTheyStand) {
  room.notice = "50%s%n";
  room.salutatory = "%n%s%d";
  players.updatePlayer(self);
  room.listValue = kSelf;
  enter();
  ASSERT_TRUE(machine->isCurrent<CStateRoomGreenNew>());
  EXPECT_EQ(shown("50%s%n"), 1u);
  EXPECT_EQ(shown("室主 Nick 悄悄地对您说：%n%s%d"), 1u);
}

// The expected vectors hold a single false, which demands exactly one call per button: a second
// call, even one that disables the button again, fails the test.
TEST_F(RoomStateTest, ThePracticeRoomHidesTheHostAndMemberControlsAndItsSingingButtonsWait) {
  enter();
  EXPECT_EQ(log.count("IGuiPlayerVideo", "hide"), 1u);
  EXPECT_EQ(log.count("IGuiStage", "hideMemberButton"), 1u);
  EXPECT_EQ(log.count("IGuiRoomControl", "hideMemberSheet"), 1u);
  EXPECT_EQ(log.count("IGuiMasterVideo", "hideButton1"), 1u);
  for (const char* button : {"setButton2Enabled", "setButton6Enabled", "setButton7Enabled", "setButton3Enabled"})
    EXPECT_EQ(boolArgs("IGuiMasterVideo", button), (std::vector<bool>{false})) << button;
  EXPECT_EQ(boolArgs("IGuiStage", "setRoomSetInfoVisible"), (std::vector<bool>{false}));
}

// Exit is checked through two records: the trace lines give the order in which the machines go
// down, the call log gives the effects on the AV room and the stage window. The room is left
// through the OK of the logout box, so the exit runs as part of a real state change to the lobby.
TEST_F(RoomStateTest, ExitDeletesTheHostMachineThenReleasesTheStageAndLeavesTheAvRoom) {
  enter();
  ASSERT_TRUE(machine->isCurrent<CStateRoomGreenNew>());
  EXPECT_TRUE(gifts.roomChat());
  // A queued gift and a set queue flag give exit something to clear; the assertion on the count
  // makes sure the gift was really waiting beforehand.
  Net::_tNetGiftInfo flower;
  flower.giftIdx = 100001;
  flower.leftCount = 3;
  gifts.queueGiftsKind1({flower}, true);
  ASSERT_EQ(gifts.queuedCount(), 1u);
  gameInfo.setSelfInMicQueue(true);
  log.clear();
  lines.lines().clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiMsgBoxLogoutOnClickBtnOK);
  ASSERT_TRUE(machine->isCurrent<CStateLobbyNew>());
  const size_t vjGone = lineAt("CStateVj - exit()");
  // The stage is put into its idle state while its machine still exists. That init line therefore
  // has to fall after the host machine's exit and before the stage machine's own exit.
  const size_t released = lineAt("CStateStageIdle - init()");
  const size_t stageGone = lineAt("CStateStage - exit()");
  // The closing trace line is spelled without a space after the dash, unlike the opening one. This
  // difference lets the search tell the two apart, so the spelling in the state and the one here
  // must change together.
  const size_t end = lineAt("CStateRoomGreenNew -exit()");
  EXPECT_LT(lineAt("enter CStateRoomGreenNew - exit()"), vjGone);
  EXPECT_LT(vjGone, released);
  EXPECT_LT(released, stageGone);
  EXPECT_LT(stageGone, end);
  // This bounds the chain: since each position is smaller than the next and the last one lies
  // inside the log, all five lines were found.
  EXPECT_LT(end, lines.lines().size());
  EXPECT_EQ(log.count("IAv", "leaveRoom"), 1u);
  EXPECT_LT(firstCall("IGuiStage", "showIdlePanel"), firstCall("IAv", "leaveRoom"));
  EXPECT_FALSE(gameInfo.isSelfInMicQueue());
  EXPECT_EQ(gifts.queuedCount(), 0u);
  EXPECT_FALSE(gifts.roomChat());
}

// ---- The frame, the keys ---------------------------------------------------------------------

TEST_F(RoomStateTest, TheFrameRunsTheLobbysFrameTheRoomTickTheGiftsThenTheStage) {
  enter();
  // 20 seconds are not enough for the room tick. They stay counted, and the next frame builds on
  // them.
  ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 20.0f);
  EXPECT_EQ(log.count("INet", "reserved8"), 0u);
  // A result on show ends after four seconds: the stage goes back to its idle panel.
  Net::_tNetSingerMicInfo mic;
  // Player 20 is the singer of the result, someone other than the player at this client. The stage
  // machine is started directly on the result state, without playing a whole song.
  mic.player.idx = 20;
  mic.order.idx = 20;
  green().stageMachine()->start(StateMachine::makeAlias<CStateStageIdle>(mic, 1, 2, Net::_tNetSingScore(), false));
  // Clearing after the start drops whatever the result state called on its way in, so the idle
  // panel found below comes from the frame update.
  log.clear();
  // 6 seconds do two jobs: they outlast the four seconds of the result, and they bring the room's
  // count from 20 to 26, which sets off the tick. All four parts of the frame thus leave a call in
  // one update, and their order can be compared.
  ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 6.0f);
  const size_t lobby = firstCall("IGuiMgr", "update");
  const size_t tick = firstCall("INet", "reserved8");
  const size_t gift = firstCall("CGiftEffect", "update");
  const size_t stage = firstCall("IGuiStage", "showIdlePanel");
  EXPECT_LT(lobby, tick);
  EXPECT_LT(tick, gift);
  EXPECT_LT(gift, stage);
  EXPECT_LT(stage, log.calls.size());
  EXPECT_EQ(log.of("CGiftEffect", "update")[0].arg<float>(0), 6.0f);
  // The tick starts counting again.
  log.clear();
  // Had the earlier 26 seconds been kept, 24 more would make 50 and tick at once. The tick stays
  // out here and comes with the next 2 seconds, at 26 again.
  ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 24.0f);
  EXPECT_EQ(log.count("INet", "reserved8"), 0u);
  ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 2.0f);
  EXPECT_EQ(log.count("INet", "reserved8"), 1u);
}

// The number of modal forms is a canned answer of the window fake. Any count above zero blocks the
// chat input, which is why both 1 and 3 are tried with the same key.
TEST_F(RoomStateTest, EnterActivatesTheChatInputOnlyWithoutAModalFormAndOtherKeysDoNothing) {
  enter();
  struct Case {
    uint16_t key;
    int modal;
    size_t activated;
  } const cases[] = {{28, 0, 1}, {28, 1, 0}, {28, 3, 0}, {59, 0, 0}, {60, 0, 0}, {1, 0, 0}};
  for (const Case& c : cases) {
    windows.answer("getModalCount", c.modal);
    log.clear();
    ClientMachine::dispatch(&CStateGameNew::eventKeyInput, c.key);
    EXPECT_EQ(log.count("IGuiChat", "setEditAction"), c.activated) << c.key << "/" << c.modal;
    // The top state's keys (the frame statistics, the frame limit, the scene's debug keys).
    EXPECT_EQ(log.count("IGuiFPS"), 0u) << c.key;
    EXPECT_EQ(log.count("ISceneBase", "onDebugKey"), 0u) << c.key;
  }
}

// ---- The ways out ------------------------------------------------------------------------------

TEST_F(RoomStateTest, BackWhileSingingEndsTheTurnFirstAndBackOtherwiseLogsOutAtOnce) {
  enter();
  ClientMachine::dispatch(&CStateGameNew::eventGuiSystemMenuOnClickBtnBack);
  const std::vector<kit::Call> tips = log.of("IGuiMsgTips", "addTipStatus");
  ASSERT_EQ(tips.size(), 1u);
  EXPECT_EQ(tips[0].object, "MsgBoxGetBack");
  const auto& tip = tips[0].arg<Gui::_tGuiMsgTipsStatus>(0);
  EXPECT_EQ(tip.text, "是否要离开当前房间？");
  EXPECT_EQ(tip.anchor, "FrameRoom");
  EXPECT_EQ(tip.caption, "系统提示");
  EXPECT_EQ(tip.flags, 290);

  // Singing: the empty score, the logout waits for the given-up microphone.
  Net::_tNetMicOrderItem turn;
  // The singer's record naming the player's own id is what counts as singing.
  turn.idx = kSelf;
  gameInfo.setSingerMicInfo(turn);
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiMsgBoxGetBackOnClickBtnOK);
  // Exactly one score is sent, with every value zero, and no logout yet. The wish to leave is kept
  // in logoutAfterGiveupMic, a static of the practice room's class; the other room kind has its
  // own, which must stay false.
  ASSERT_EQ(network.scores.size(), 1u);
  for (int value : network.scores[0].values) EXPECT_EQ(value, 0);
  EXPECT_EQ(log.count("INet", "logoutRoom"), 0u);
  EXPECT_TRUE(CStateRoomGreenNew::logoutAfterGiveupMic);
  EXPECT_FALSE(CStateRoomHundredNew::logoutAfterGiveupMic);
  EXPECT_TRUE(machine->isCurrent<CStateRoomGreenNew>());

  // Another singer: the logout at once, the pending one dropped.
  turn.idx = 20;
  gameInfo.setSingerMicInfo(turn);
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiMsgBoxGetBackOnClickBtnOK);
  EXPECT_EQ(log.count("INet", "logoutRoom"), 1u);
  EXPECT_EQ(network.scores.size(), 1u);
  EXPECT_FALSE(CStateRoomGreenNew::logoutAfterGiveupMic);
}

// Quitting takes two answers from the server. The OK logs out of the room and sets the flags; the
// room's answer triggers the lobby logout and the change to the lobby state; the lobby's answer
// closes the program. The intent has to outlive the room state, so it is kept in static flags.
TEST_F(RoomStateTest, QuittingLogsOutOfTheRoomThenTheLobbyWhileTheRoomReturnsToTheLobby) {
  enter();
  ClientMachine::dispatch(&CStateGameNew::eventGuiMsgBoxConfirmOnClickBtnCancel);
  EXPECT_FALSE(CStateRoomGreenNew::exitAfterRoomLogout);
  // Set on purpose beforehand: quitting and returning to the login exclude each other, and the OK
  // has to withdraw the older wish.
  CStateLobbyNew::s_lobbyBackToLogin = true;
  ClientMachine::dispatch(&CStateGameNew::eventGuiMsgBoxConfirmOnClickBtnOK);
  EXPECT_EQ(log.count("INet", "logoutRoom"), 1u);
  EXPECT_TRUE(CStateRoomGreenNew::exitAfterRoomLogout);
  EXPECT_FALSE(CStateRoomHundredNew::exitAfterRoomLogout);
  EXPECT_TRUE(CStateLobbyNew::s_lobbyExitAfterLogout);
  EXPECT_FALSE(CStateLobbyNew::s_lobbyBackToLogin);
  // The window must stay open here, because neither logout has been answered yet.
  EXPECT_EQ(host.closes, 0);

  // The room's answer: the lobby logout, and back to the practice-room page.
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetOnLogoutRoom, 0, std::string());
  EXPECT_EQ(log.count("INet", "logoutLobby"), 1u);
  EXPECT_EQ(log.count("INet", "clearRoomData"), 1u);
  EXPECT_TRUE(machine->isCurrent<CStateLobbyNew>());
  EXPECT_EQ(intArgs("IGuiLobbyCtrl", "reset"), (std::vector<int>{1}));
  // The lobby's answer ends the program.
  ClientMachine::dispatch(&CStateGameNew::eventNetOnLogoutLobby, 0, std::string());
  EXPECT_EQ(host.closes, 1);
  EXPECT_TRUE(host.closeDirectly);
}

// A kick from the lobby goes to the lobby list, not to the lobby page as a room logout does. The
// room's exit still runs, which shows in the single leaveRoom.
TEST_F(RoomStateTest, AKickOutOfTheLobbyLeadsToTheLobbyList) {
  enter();
  ClientMachine::dispatch(&CStateGameNew::eventNetKickoutLobby, std::string("gone"));
  EXPECT_TRUE(machine->isCurrent<CStateLobbyListNew>());
  EXPECT_EQ(log.count("IAv", "leaveRoom"), 1u);
}

TEST_F(RoomStateTest, AClosedRoomKeepsHostsToMembersUntilTheTipAndSendsTheOthersBackAtOnce) {
  room.panelFlag1 = 1;
  // Roles 1002 to 1005 are held in the room by a tip; 1000, 1001 and 1006 go back at once. Each
  // role gets a fresh entry, since every pass ends in the lobby.
  struct Case {
    int role;
    bool tip;
  } const cases[] = {{1000, false}, {1001, false}, {1002, true}, {1003, true},
                     {1004, true},  {1005, true},  {1006, false}};
  for (const Case& c : cases) {
    Net::_tNetPlayerInfo own = self;
    own.roleCode = static_cast<uint32_t>(c.role);
    // Role 1005 is given no member room, and still gets the tip: for this role the decision does
    // not hang on membership of the current room.
    own.memberRoomId = c.role == 1005 ? 0 : kRoom;
    gameInfo.setSelfInfo(own);
    enter();
    ASSERT_TRUE(machine->isCurrent<CStateRoomGreenNew>()) << c.role;
    log.clear();
    // A non-zero result on the logout event stands for a closed room here, in contrast to the 0
    // that answers the player's own logout.
    ClientMachine::dispatch(&CStateGameNew::eventNetOnLogoutRoom, 5, std::string("房间已被关闭"));
    EXPECT_EQ(log.of("IGuiTip", "show").size(), 1u) << c.role;
    const std::vector<kit::Call> tips = log.of("IGuiMsgTips", "addTipStatus");
    if (c.tip) {
      ASSERT_EQ(tips.size(), 1u) << c.role;
      EXPECT_EQ(tips[0].object, "MsgBoxLogout");
      const auto& tip = tips[0].arg<Gui::_tGuiMsgTipsStatus>(0);
      EXPECT_EQ(tip.text, "管理员关闭房间!");
      EXPECT_EQ(tip.caption, "系统提示");
      EXPECT_EQ(tip.flags, 385);
      EXPECT_EQ(tip.seconds, 0);
      EXPECT_TRUE(machine->isCurrent<CStateRoomGreenNew>()) << c.role;
      // While the tip is up the player is still in the room, so its data must not be cleared yet;
      // that happens on the OK.
      EXPECT_EQ(log.count("INet", "clearRoomData"), 0u);
      // Its OK leaves for the practice-room page.
      ClientMachine::dispatch(&CStateGameNew::eventGuiMsgBoxLogoutOnClickBtnOK);
    } else {
      EXPECT_TRUE(tips.empty()) << c.role;
      EXPECT_EQ(shown("房间已被关闭"), 1u) << c.role;
    }
    // Both branches meet here. The log has not been cleared in between, so the count of one also
    // rules out clearing the room data twice on the way through the tip.
    EXPECT_TRUE(machine->isCurrent<CStateLobbyNew>()) << c.role;
    EXPECT_EQ(log.count("INet", "clearRoomData"), 1u) << c.role;
    EXPECT_EQ(intArgs("IGuiLobbyCtrl", "reset"), (std::vector<int>{1})) << c.role;
  }
}

// ---- Anti-addiction notices after singing ------------------------------------------------------

TEST_F(RoomStateTest, AntiAddictionNoticesAfterSingingByTheOnlineTime) {
  // An address with conversions of its own: it reaches the chat as it stands.
  host.settings.frameConfig.strPreventIndulge = "http://pi.example/a%20b?x=%s%n";
  const std::string address = host.settings.frameConfig.strPreventIndulge;
  const std::string certify = "请登录" + address + " 进行防沉迷认证！";
  const std::string remaining = "您的正常游戏时间剩余";
  const std::string halving = "，届时您的经验和银币将被减半，";
  const std::string halved = "您已经进入疲劳游戏时间，您的游戏经验将和银币降为正常值的50%，请登录" + address +
                             " 进行防沉迷认证，获得正常的游戏经验！";
  const std::string none =
      "您已经进入疲劳游戏时间，您已经无法获得经验和银币，请登录" + address + " 进行防沉迷认证，获得正常的游戏经验！";
  Net::_tNetPlayerInfo own = self;
  // The player enters certified and loses the flag afterwards. The notices below can appear only
  // if the flag is read when the notice is shown, not remembered from init.
  own.userFlag = 1;
  gameInfo.setSelfInfo(own);
  enter();
  own.userFlag = 0;
  gameInfo.setSelfInfo(own);
  // The remaining time is 180 minutes less the time online: 80 minutes leave 100, written as 1
  // hour 40. Nothing is said below 60; from 180 the halved text applies and from 360 the one for
  // no gain at all. The rows sit on both sides of each limit: 59 and 60, 359 and 360.
  struct Case {
    int minutes;
    std::string text;  // empty: nothing
  } const cases[] = {{0, ""},
                     {59, ""},
                     {60, remaining + "2小时0分" + halving + certify},
                     {80, remaining + "1小时40分" + halving + certify},
                     {120, remaining + "1小时0分" + halving + certify},
                     {150, remaining + "0小时30分" + halving + certify},
                     {180, halved},
                     {359, halved},
                     {360, none},
                     {1440, none}};
  for (const Case& c : cases) {
    services->mOnlineMinutes = c.minutes;
    log.clear();
    green().showAntiAddictionNotice();
    const Lines shownRows = rows("IGuiChat", 2);
    // Searching for an empty text would succeed in any row, so the cases without a notice are
    // checked for having no row at all.
    if (c.text.empty()) {
      EXPECT_TRUE(shownRows.empty()) << c.minutes;
      continue;
    }
    ASSERT_EQ(shownRows.size(), 1u) << c.minutes;
    EXPECT_NE(shownRows[0].find(c.text), std::string::npos) << c.minutes << ": " << shownRows[0];
  }
  // A certified player never sees them.
  own.userFlag = 1;
  gameInfo.setSelfInfo(own);
  // One time from each of the three bands that would otherwise give a notice.
  for (int minutes : {120, 200, 400}) {
    services->mOnlineMinutes = minutes;
    log.clear();
    green().showAntiAddictionNotice();
    EXPECT_TRUE(rows("IGuiChat", 2).empty()) << minutes;
  }
}

// ---- The practice room's own handlers ----------------------------------------------------------

TEST_F(RoomStateTest, ARoomListUpdateChangesOnlyTheCurrentRoomsTitleWithItsOwnUserCount) {
  enter();
  Net::_tNetRoomInfo other = room;
  other.roomId = kRoom + 1;
  other.name = "Other";
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetUpdateRoomListItem, other);
  EXPECT_EQ(log.count("IGuiStage"), 0u);
  EXPECT_EQ(gameInfo.getRoomInfo()->roomId, kRoom);
  EXPECT_EQ(gameInfo.getRoomInfo()->name, "Garden");

  Gui::_tGuiRoomUserInfo user;
  // Two rows in the user list against the 88 that the update will carry: the title has to show the
  // 2 from the list.
  for (int id : {kSelf, 20}) {
    user.userId = id;
    roomUsers.addRow(id, user);
  }
  Net::_tNetRoomInfo current = room;
  current.name = "Garden 2";
  current.connValue1 = 88;
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetUpdateRoomListItem, current);
  ASSERT_EQ(log.count("IGuiStage", "updateRoomInfo"), 1u);
  EXPECT_EQ(log.of("IGuiStage", "updateRoomInfo")[0].text(), "updateRoomInfo(2, 20, 300, Garden 2)");
  EXPECT_EQ(gameInfo.getRoomInfo()->name, "Garden 2");
  // The stored record takes the new name from the update but not its count: 88 is replaced by the
  // 2 listed users, and the other two counts are set to 0.
  EXPECT_EQ(gameInfo.getRoomInfo()->connValue1, 2u);
  EXPECT_EQ(gameInfo.getRoomInfo()->connValue2, 0u);
  EXPECT_EQ(gameInfo.getRoomInfo()->connValue3, 0u);
}

// ---- The machines' events and the buttons both rooms share --------------------------------------

TEST_F(RoomStateTest, HostMicrophoneResultsArePromptedBeforeTheMachineHearsThem) {
  enter();
  // Within this test the name host means a player record and hides the fixture's own host. Storing
  // it as a room player is what lets the later prompts find a name for id 5.
  Net::_tNetPlayerInfo host;
  host.idx = 5;
  host.nick = "Host";
  gameInfo.setRoomPlayer(host);
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetOnGetVjMic, 0, std::string(), 5, std::string("Host"));
  const size_t started = firstText("用户Host(5) 现在开始主持");
  ASSERT_LT(started, log.calls.size());
  EXPECT_LT(started, firstCall("IAv", "openVj"));
  EXPECT_EQ(gameInfo.getVjInfo()->idx, 5);
  log.clear();
  // A non-zero result shows only the server's text. No start prompt may appear, although id and
  // name come along as before.
  ClientMachine::dispatch(&CStateGameNew::eventNetOnGetVjMic, 3, std::string("麦上有人"), 5, std::string("Host"));
  EXPECT_EQ(shown("现在开始主持"), 0u);
  EXPECT_EQ(shown("麦上有人"), 1u);

  // Id 6 is not among the room players, so its prompts have empty space where the name would stand
  // and show the id alone. Giving up and being removed differ in the text only; both close the
  // host's video and reset the host record to 0.
  struct Case {
    bool kick;
    int playerId;
    const char* text;
  } const cases[] = {{false, 5, "用户Host(5) 现在停止主持"},
                     {false, 6, "用户(6) 现在停止主持"},
                     {true, 5, "用户Host(5) 被管理员请下主持麦"},
                     {true, 6, "用户(6) 被管理员请下主持麦"}};
  for (const Case& c : cases) {
    log.clear();
    if (c.kick)
      ClientMachine::dispatch(&CStateGameNew::eventNetOnKickVjMic, 0, std::string(), c.playerId);
    else
      ClientMachine::dispatch(&CStateGameNew::eventNetOnGiveupVjMic, 0, std::string(), c.playerId);
    const size_t text = firstText(c.text);
    ASSERT_LT(text, log.calls.size()) << c.text;
    EXPECT_LT(text, firstCall("IAv", "closeVj")) << c.text;
    EXPECT_EQ(gameInfo.getVjInfo()->idx, 0) << c.text;
  }

  // The answer to the own invitation.
  struct Answer {
    int result, second;
    const char* text;  // null: nothing
  } const answers[] = {{1, 0, "用户Guest(8)拒绝了您的邀请"},
                       {2, 1, "用户Guest(8)拒绝了您的邀请"},
                       {0, 0, "用户Guest(8)接受了您的邀请"},
                       {0, 1, nullptr}};
  for (const Answer& a : answers) {
    log.clear();
    ClientMachine::dispatch(&CStateGameNew::eventNetOnFeedbackInviteToVJMic, a.result, std::string("x"), 8,
                            std::string("Guest"), a.second);
    EXPECT_EQ(rows("IGuiChat", 2).size(), a.text ? 1u : 0u) << a.result << "/" << a.second;
    if (a.text) {
      EXPECT_EQ(shown(a.text), 1u);
    }
  }
}

// Each row holds its event as a callable, because the events take different arguments. All of them
// are expected to end in exactly one call on the interface named in the row.
TEST_F(RoomStateTest, StageWindowAndVideoEventsReachTheStageMachine) {
  enter();
  struct Case {
    const char* event;
    std::function<void()> raise;
    const char* iface;
    const char* op;
  } const cases[] = {
      {"player video photo", [] { ClientMachine::dispatch(&CStateGameNew::eventGuiVideoPlayerOnClickBtnTakePic); },
       "IAv", "clickBtnSingerTakePic"},
      // The practice room's host video window shows the singer: its mute button photographs.
      {"host video photo", [] { ClientMachine::dispatch(&CStateGameNew::eventGuiVideoVjOnClickedBtnMute); }, "IAv",
       "clickBtnSingerTakePic"},
      {"scene animation",
       [] {
         // The bytes live on the stack of this lambda, so the pointer is valid only until the
         // dispatch returns.
         const char bytes[4] = {1, 2, 3, 4};
         ClientMachine::dispatch(&CStateGameNew::eventSceneOnSendAnim, static_cast<const char*>(bytes), 4);
       },
       "IAv", "sendUserData"},
      {"prepare", [] { ClientMachine::dispatch(&CStateGameNew::eventNetPrepareGetMic); }, "INet", "checkMicUserInfo"},
  };
  for (const Case& c : cases) {
    // Needed for the prepare row in particular: entering the room already makes one
    // checkMicUserInfo call, which would raise the count to two.
    log.clear();
    c.raise();
    EXPECT_EQ(log.count(c.iface, c.op), 1u) << c.event;
  }
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiSetupOnApplySingSetting);
  EXPECT_EQ(shown("设置已成功,本设置从下首歌曲开始生效"), 1u);
}

TEST_F(RoomStateTest, TheSetupButtonLocksTheMicTestOnAMicrophoneAndTheDevicesInTheAvRoom) {
  enter();
  Net::_tNetMicOrderItem turn;
  Net::_tNetPlayerInfo vj;
  // Two independent locks: the microphone test is closed to the singer and to the host, the device
  // lists to anyone inside the AV room. The middle row separates them, with the player hosting but
  // not in the AV room, so only the test is locked.
  struct Case {
    int singer, host;
    bool inRoom;
    bool micTest, devices;
  } const cases[] = {{kSelf, 0, true, false, false}, {20, kSelf, false, false, true}, {20, 0, false, true, true}};
  for (const Case& c : cases) {
    turn.idx = c.singer;
    gameInfo.setSingerMicInfo(turn);
    vj.idx = c.host;
    gameInfo.setVjInfo(vj);
    av.answer("isInRoom", c.inRoom);
    log.clear();
    ClientMachine::dispatch(&CStateGameNew::eventGuiStageOnClickBtnSetup);
    EXPECT_EQ(boolArgs("IGuiSetup", "enableMicTest"), (std::vector<bool>{c.micTest})) << c.singer << "/" << c.host;
    EXPECT_EQ(boolArgs("IGuiSetup", "enableDeviceLists"), (std::vector<bool>{c.devices})) << c.inRoom;
    EXPECT_EQ(intArgs("IGuiSetup", "show"), (std::vector<int>{1}));
    // The locks have to be set before the window is shown, so that it never opens with the state
    // of an earlier visit.
    EXPECT_LT(firstCall("IGuiSetup", "enableDeviceLists"), firstCall("IGuiSetup", "show"));
  }
}

TEST_F(RoomStateTest, TheSongDownloadAndTheNetworkReport) {
  enter();
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiSongSelectOnDownloadSong, 3, 2);
  EXPECT_EQ(intArgs("CUpdate", "addItem"), (std::vector<int>{3, 4}));
  // The order button is released before the song window opens, as the position check below
  // requires.
  EXPECT_EQ(boolArgs("IGuiSong", "setOrderDisabled"), (std::vector<bool>{false}));
  EXPECT_LT(firstCall("IGuiSong", "setOrderDisabled"), firstCall("IGuiSong", "showModal"));

  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetSetCheckAvNet);
  ASSERT_EQ(log.count("INet", "sendPcData"), 1u);
  // The loss percentage is read from the game info instead of being written out, so the expected
  // text follows whatever value is current; the other three are fixed.
  EXPECT_EQ(log.of("INet", "sendPcData")[0].text(),
            "sendPcData(3, 5, " + std::to_string(gameInfo.getRecvLossPercent()) + ", 120)");
}

TEST_F(RoomStateTest, ThePracticeRoomsMenusMembershipAndManagerEvents) {
  enter();
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiStageOnClickBtnQuitRoom);
  // In the practice room this button applies for membership, with the player's id 7 and the room,
  // instead of leaving. at(0) throws when no call was made, which fails the test without reading
  // past the end.
  EXPECT_EQ(log.of("INet", "applyRoomMember").at(0).text(), "applyRoomMember(7, 300)");

  // Both menus ask for the player first.
  for (int menu = 0; menu < 2; ++menu) {
    log.clear();
    if (menu)
      ClientMachine::dispatch(&CStateGameNew::eventGuiRoomControlOnMicOrderMenu, 31);
    else
      ClientMachine::dispatch(&CStateGameNew::eventGuiRoomControlOnUserMenu, 31);
    EXPECT_EQ(intArgs("INet", "queryPlayerInfo"), (std::vector<int>{31})) << menu;
  }

  Net::_tNetRoomMemberItem member;
  member.idx = 12;
  member.nick = "M";
  Net::_tNetMemberApplyInfo apply;
  apply.idx = 13;
  apply.nick = "A";
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetAddRoomMemberListItem, member);
  ClientMachine::dispatch(&CStateGameNew::eventNetUpdateRoomMemberListItem, member);
  ClientMachine::dispatch(&CStateGameNew::eventNetDeleteRoomMemberListItem, 12);
  ClientMachine::dispatch(&CStateGameNew::eventNetAddRoomMemberApplyListItem, apply);
  ClientMachine::dispatch(&CStateGameNew::eventNetUpdateRoomMemberApplyListItem, apply);
  ClientMachine::dispatch(&CStateGameNew::eventNetDeleteRoomMemberApplyListItem, 13);
  // An update reaches the manager window as another add, for members and applications alike. The
  // log writes a record as {}, so these lines prove the calls and their order, not the contents of
  // the records; only the removals show their id.
  EXPECT_EQ(log.lines({"IGuiRoomManager"}),
            (Lines{"IGuiRoomManager.addMember({})", "IGuiRoomManager.addMember({})", "IGuiRoomManager.removeMember(12)",
                   "IGuiRoomManager.addApply({})", "IGuiRoomManager.addApply({})", "IGuiRoomManager.removeApply(13)"}));

  // Results: the text of a failure only; a granted role is kept for the own record.
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetOnApplyRoomMemberResult, 4, std::string("不能申请"), 0, 0, 0,
                          std::string());
  ClientMachine::dispatch(&CStateGameNew::eventNetOnApplyRoomMemberResult, 0, std::string("好"), 0, 0, 0,
                          std::string());
  EXPECT_EQ(shown("不能申请"), 1u);
  EXPECT_EQ(shown("好"), 0u);
  // Player 20 has to be among the room players, or there would be no record in which to check the
  // granted role.
  Net::_tNetPlayerInfo other;
  other.idx = 20;
  gameInfo.setRoomPlayer(other);
  log.clear();
  // The event carries both texts, the failure's first and the success's second, and the result
  // picks one. The third call fails with 9, so its role 1001 must not be stored: player 20 keeps
  // the 1003 from the call before, and the manager window hears of two changes only.
  ClientMachine::dispatch(&CStateGameNew::eventNetOnSetRoomPlayerPermissions, 0, std::string("失败"),
                          std::string("设置成功"), 0, kSelf, 1004);
  ClientMachine::dispatch(&CStateGameNew::eventNetOnSetRoomPlayerPermissions, 0, std::string("失败"),
                          std::string("设置成功"), 0, 20, 1003);
  ClientMachine::dispatch(&CStateGameNew::eventNetOnSetRoomPlayerPermissions, 9, std::string("失败"),
                          std::string("设置成功"), 0, 20, 1001);
  EXPECT_EQ(shown("设置成功"), 2u);
  EXPECT_EQ(shown("失败"), 1u);
  EXPECT_EQ(gameInfo.getSelfInfo()->roleCode, 1004u);
  EXPECT_EQ(gameInfo.findRoomPlayer(20)->roleCode, 1003u);
  EXPECT_EQ(log.lines({"IGuiRoomManager"}),
            (Lines{"IGuiRoomManager.setMemberRole(7, 1004)", "IGuiRoomManager.setMemberRole(20, 1003)"}));
}

}  // namespace roomtest
