// The multi-user room's own steps of the init, its host video window, the room-list update
// of the current room and its logout answers.
#include "RoomFixture.h"

namespace roomtest {

// Enters the room twice: first with the own role held here, a host and the gift flag at 0, then
// with the role held in room 309, no host and the flag at 1. The member button is shown both
// times, while the host buttons follow the host and the gift panel follows the inverted flag.
TEST_F(RoomStateTest, TheMultiUserRoomsInitShowsItsTitleMemberButtonHostAndGiftPanel) {
  struct Case {
    bool ownRoleRoom;
    int host;
    uint8_t giftsHidden;
  } const cases[] = {{true, 5, 0}, {false, 0, 1}};
  for (const Case& c : cases) {
    Net::_tNetPlayerInfo own = self;
    own.memberRoomId = c.ownRoleRoom ? kRoom : kRoom + 9;
    own.roleCode = 1004;
    gameInfo.setSelfInfo(own);
    room.roomKind = 0;
    room.panelFlag6 = c.giftsHidden;
    // An index of 0 with an empty nick stands for a room without a host. The second case expects
    // exactly these values in setSinger and the four buttons disabled.
    Net::_tNetPlayerInfo host;
    host.idx = c.host;
    host.nick = c.host ? "Host" : "";
    log.clear();
    lines.lines().clear();
    enterHundred(host);
    ASSERT_TRUE(machine->isCurrent<CStateRoomHundredNew>());
    EXPECT_TRUE(lines.contains(0, "game  ：CStateRoomHundred - init()"));
    ASSERT_EQ(log.count("IGuiStage", "setRoomInfo"), 1u);
    EXPECT_EQ(log.of("IGuiStage", "setRoomInfo")[0].text(), "setRoomInfo(18, 20, 300, Garden)");
    // Outside the own role room the button applies for membership.
    EXPECT_EQ(boolArgs("IGuiStage", "showMemberButton"), (std::vector<bool>{true}));
    EXPECT_EQ(log.count("IGuiRoomControl", "showMemberSheet"), 1u);
    EXPECT_EQ(log.count("IGuiMasterVideo", "showButton1"), 1u);
    // The init may set the singer more than once, so just the last call has to carry the host.
    const std::vector<kit::Call> singers = log.of("IGuiMasterVideo", "setSinger");
    ASSERT_FALSE(singers.empty());
    EXPECT_EQ(singers.back().arg<std::string>(0), host.nick);
    EXPECT_EQ(singers.back().arg<int>(1), c.host);
    for (const char* button : {"setButton2Enabled", "setButton6Enabled", "setButton7Enabled", "setButton3Enabled"})
      EXPECT_EQ(boolArgs("IGuiMasterVideo", button), (std::vector<bool>{c.host != 0})) << button;
    EXPECT_EQ(boolArgs("IGuiStage", "setRoomSetInfoVisible"), (std::vector<bool>{c.giftsHidden == 0}));
  }
}

// A record for room 301 must leave both the stage and the stored room alone. A record for room 300
// replaces the stored one and redraws the title, but the user count in the title comes from the
// user table.
TEST_F(RoomStateTest, TheMultiUserRoomsListUpdateOfTheCurrentRoomKeepsItCountsItsUserRowsAndShowsTheGiftPanel) {
  room.roomKind = 0;
  enterHundred();
  Net::_tNetRoomInfo other = room;
  other.roomId = kRoom + 1;
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetUpdateRoomListItem, other);
  EXPECT_EQ(log.count("IGuiStage"), 0u);
  EXPECT_EQ(gameInfo.getRoomInfo()->roomId, kRoom);
  // Two user rows; the record's count is the lobby's from before the entry.
  for (int id : {20, 21}) {
    Gui::_tGuiRoomUserInfo user;
    user.userId = id;
    roomUsers.addRow(id, user);
  }
  for (uint8_t hidden : {0, 1}) {
    Net::_tNetRoomInfo current = room;
    current.name = "Hall";
    // The record says 0 users while the table holds two rows. The 2 in the expected
    // updateRoomInfo(2, 20, 300, Hall) can therefore come only from the rows.
    current.connValue1 = 0;
    current.panelFlag6 = hidden;
    log.clear();
    ClientMachine::dispatch(&CStateGameNew::eventNetUpdateRoomListItem, current);
    EXPECT_EQ(gameInfo.getRoomInfo()->name, "Hall");
    ASSERT_EQ(log.count("IGuiStage", "updateRoomInfo"), 1u);
    EXPECT_EQ(log.of("IGuiStage", "updateRoomInfo")[0].text(), "updateRoomInfo(2, 20, 300, Hall)");
    EXPECT_EQ(boolArgs("IGuiStage", "setRoomSetInfoVisible"), (std::vector<bool>{hidden == 0}));
  }
}

TEST_F(RoomStateTest, TheMultiUserRoomsHostVideoButtonsReachTheHostMicrophoneMachine) {
  room.roomKind = 0;
  enterHundred();
  // Pins which button reaches which operation, since the names don't line up: button 3 reaches
  // clickBtnVjMute and the mute button reaches clickBtnVjTakePic.
  struct Case {
    std::function<void()> raise;
    const char* iface;
    const char* op;
  } const cases[] = {
      {[] { ClientMachine::dispatch(&CStateGameNew::eventGuiVideoVjOnClickedBtn3); }, "IAv", "clickBtnVjMute"},
      {[] { ClientMachine::dispatch(&CStateGameNew::eventGuiVideoVjOnClickedBtnMute); }, "IAv", "clickBtnVjTakePic"},
      {[] { ClientMachine::dispatch(&CStateGameNew::eventGuiVideoVjOnClickedBtn7); }, "IAv", "clickBtnVjVideo"},
  };
  for (const Case& c : cases) {
    log.clear();
    c.raise();
    EXPECT_EQ(log.count(c.iface, c.op), 1u) << c.op;
  }
  log.clear();
  // Getting and giving up the host microphone are both answered locally here, with a notice and
  // without an onVjMic request.
  ClientMachine::dispatch(&CStateGameNew::eventGuiVideoVjOnClickBtnGetVjMic);
  EXPECT_EQ(shown("权限不够，无法上主持人麦"), 1u);
  ClientMachine::dispatch(&CStateGameNew::eventGuiVideoVjOnClickBtnGiveupVjMic);
  EXPECT_EQ(shown("主持人麦上无人，无需下麦"), 1u);
  EXPECT_EQ(log.count("INet", "onVjMic"), 0u);
}

// Walks the logout answer through its numbered log lines. With exitAfter set it takes step 1, logs
// out of the lobby and leaves at once. Otherwise result 3 logs step 2, and the role, the room's
// flag and the message decide between a tip that holds the user in the room and an immediate
// return to the lobby.
TEST_F(RoomStateTest, TheMultiUserRoomsLogoutAnswers) {
  room.roomKind = 0;
  struct Case {
    bool exitAfter;
    int result, role;
    // With result 3, a flag of 0 adds step 4. A flag of 1 gives role 1002 step 3 and the 30-second
    // tip, while roles 1000 and 1006 get neither step.
    uint8_t closed;
    const char* message;
    std::vector<int> steps;  // the numbered log lines
    // A message that came with result 3 is shown as the tip, through step 5. Without one the room
    // is left through step 6, unless the 30-second tip of step 3 is up. For example, role 1005
    // with flag 0 and no message logs 2, 4 and 6 and shows no tip.
    const char* tip;         // the logout tip; null: the room is left at once
    float seconds;
  } const cases[] = {
      {true, 3, 1004, 1, "x", {1}, nullptr, 0},
      {false, 3, 1002, 1, "", {2, 3}, "管理员关闭房间，所有用户将在30秒\n内离开房间", 30},
      {false, 3, 1004, 0, "网络错误", {2, 4, 5}, "网络错误", 0},
      {false, 3, 1000, 1, "网络错误", {2, 5}, "网络错误", 0},
      {false, 3, 1006, 1, "", {2, 6}, nullptr, 0},
      {false, 3, 1005, 0, "", {2, 4, 6}, nullptr, 0},
      {false, 0, 1004, 1, "", {6}, nullptr, 0},
  };
  for (const Case& c : cases) {
    Net::_tNetPlayerInfo own = self;
    own.roleCode = static_cast<uint32_t>(c.role);
    own.memberRoomId = kRoom;
    gameInfo.setSelfInfo(own);
    room.panelFlag1 = c.closed;
    enterHundred();
    ASSERT_TRUE(machine->isCurrent<CStateRoomHundredNew>());
    // This flag is static and so outlives the state object. It is set anew for each case and put
    // back to false after the loop, so that later tests don't start with it.
    CStateRoomHundredNew::exitAfterRoomLogout = c.exitAfter;
    log.clear();
    lines.lines().clear();
    ClientMachine::dispatch(&CStateGameNew::eventNetOnLogoutRoom, c.result, std::string(c.message));
    const std::string what = std::to_string(c.role) + "/" + c.message;
    EXPECT_TRUE(lines.contains(0, "enter CStateRoomHundredNew - eventNetOnLogoutRoom()")) << what;
    // The lines are looked up by number from 1 to 6, so the list proves which steps ran, not the
    // order they ran in.
    std::vector<int> steps;
    for (int step = 1; step <= 6; ++step)
      if (lines.contains(0, "CStateRoomHundredNew - eventNetOnLogoutRoom() " + std::to_string(step)))
        steps.push_back(step);
    EXPECT_EQ(steps, c.steps) << what;
    EXPECT_EQ(log.count("INet", "logoutLobby"), c.exitAfter ? 1u : 0u) << what;
    const std::vector<kit::Call> tips = log.of("IGuiMsgTips", "addTipStatus");
    // While a tip is up the room must stay current and its data uncleared; the OK click is what
    // leaves. Without a tip the answer itself has already left, so both branches meet in the same
    // lobby checks below.
    if (c.tip) {
      ASSERT_EQ(tips.size(), 1u) << what;
      EXPECT_EQ(tips[0].object, "MsgBoxLogout");
      const auto& tip = tips[0].arg<Gui::_tGuiMsgTipsStatus>(0);
      EXPECT_EQ(tip.text, c.tip) << what;
      EXPECT_EQ(tip.seconds, c.seconds) << what;
      EXPECT_EQ(tip.flags, 385) << what;
      EXPECT_EQ(tip.anchor, "FrameRoom") << what;
      // A tip without a countdown closes the open modal forms, while the 30-second one leaves them
      // open.
      EXPECT_EQ(log.count("IGuiMgr", "closeModalForms"), c.seconds > 0 ? 0u : 1u) << what;
      EXPECT_TRUE(machine->isCurrent<CStateRoomHundredNew>()) << what;
      EXPECT_EQ(log.count("INet", "clearRoomData"), 0u) << what;
      ClientMachine::dispatch(&CStateGameNew::eventGuiMsgBoxLogoutOnClickBtnOK);
      EXPECT_TRUE(lines.contains(0, "enter CStateRoomHundredNew - eventGuiMsgBoxLogoutOnClickBtnOK()"));
    } else {
      EXPECT_TRUE(tips.empty()) << what;
    }
    EXPECT_TRUE(machine->isCurrent<CStateLobbyNew>()) << what;
    EXPECT_EQ(log.count("INet", "clearRoomData"), 1u) << what;
    EXPECT_EQ(intArgs("IGuiLobbyCtrl", "reset"), (std::vector<int>{0})) << what;
  }
  CStateRoomHundredNew::exitAfterRoomLogout = false;
}

// ---- Membership and role changes --------------------------------------------------------------

TEST_F(RoomStateTest, TheMemberButtonByTheOwnRoleAndRoleRoom) {
  room.roomKind = 0;
  // Role 1006 is refused whatever its role room, and role 1000 is refused in its own room. Roles
  // 1002 and 1004 held in this room lead to the question. A role held in another room counts for
  // nothing here, so 1004 from room 301 applies for membership, as 1005 does even when its role
  // room is this one.
  struct Case {
    int role, roleRoom;
    const char* prompt;  // null: none
    bool applies, asks;
  } const cases[] = {{1006, 0, "GM不能进行此操作！", false, false}, {1006, kRoom, "GM不能进行此操作！", false, false},
                     {1004, kRoom + 1, nullptr, true, false},       {1000, kRoom, "室主不能退出房间！", false, false},
                     {1004, kRoom, nullptr, false, true},           {1002, kRoom, nullptr, false, true},
                     {1005, kRoom, nullptr, true, false},           {1005, 0, nullptr, true, false}};
  for (const Case& c : cases) {
    Net::_tNetPlayerInfo own = self;
    own.roleCode = static_cast<uint32_t>(c.role);
    own.memberRoomId = static_cast<uint32_t>(c.roleRoom);
    gameInfo.setSelfInfo(own);
    enterHundred();
    log.clear();
    ClientMachine::dispatch(&CStateGameNew::eventGuiStageOnClickBtnQuitRoom);
    const std::string what = std::to_string(c.role) + "/" + std::to_string(c.roleRoom);
    // Counting the chat rows as well as the text makes sure that the applying and asking cases
    // print no notice at all.
    EXPECT_EQ(rows("IGuiChat", 2).size(), c.prompt ? 1u : 0u) << what;
    if (c.prompt) {
      EXPECT_EQ(shown(c.prompt), 1u) << what;
    }
    EXPECT_EQ(log.count("INet", "applyRoomMember"), c.applies ? 1u : 0u) << what;
    if (c.applies) {
      EXPECT_EQ(log.of("INet", "applyRoomMember")[0].text(), "applyRoomMember(7, 300)");
    }
    const std::vector<kit::Call> boxes = log.of("IGuiMsgBox", "showWithTitle");
    ASSERT_EQ(boxes.size(), c.asks ? 1u : 0u) << what;
    // The OK gives the membership up once; without the question it sends nothing.
    ClientMachine::dispatch(&CStateGameNew::eventGuiMsgBoxQuitMemberOnClickBtnOK);
    ClientMachine::dispatch(&CStateGameNew::eventGuiMsgBoxQuitMemberOnClickBtnOK);
    EXPECT_EQ(log.count("INet", "setRoomPermission"), c.asks ? 1u : 0u) << what;
    if (!c.asks) continue;
    EXPECT_EQ(boxes[0].text(), "showWithTitle(3, 退出房间, 退出房间将失去在本房间的所有权限，是否确定退出房间？, 10)");
    // Giving up membership is sent as a change of the own role to 1005. The room comes first in
    // this call, whereas applyRoomMember takes it last.
    EXPECT_EQ(log.of("INet", "setRoomPermission")[0].text(), "setRoomPermission(300, 7, 1005)");
    // A cancelled question sends nothing.
    log.clear();
    ClientMachine::dispatch(&CStateGameNew::eventGuiStageOnClickBtnQuitRoom);
    ClientMachine::dispatch(&CStateGameNew::eventGuiMsgBoxQuitMemberOnClickBtnCancel);
    ClientMachine::dispatch(&CStateGameNew::eventGuiMsgBoxQuitMemberOnClickBtnOK);
    EXPECT_EQ(log.count("INet", "setRoomPermission"), 0u) << what;
  }
}

// Follows a role change from the question to its answer. The question stores the player and role
// as pending, Cancel selects the member again with the role last selected, and OK hands the
// pending change to the permission transaction and clears it.
TEST_F(RoomStateTest, PermissionChangesAskFirstAndCancelReselectsTheLastRoleKeepingThePendingChange) {
  std::vector<std::string> selected, granted;
  CRoomManager::TransMakers makers;
  // Both makers note the id and role they were asked for and return null, so the test sees which
  // transactions the room requests without building real ones.
  makers.memberItem = [&](Net::INet*, IGuiMgr*, CGameInfo*, int id, int role, CPermissionManagerEx*) {
    selected.push_back(std::to_string(id) + ":" + std::to_string(role));
    return static_cast<CTransactionHandle*>(nullptr);
  };
  makers.setPermission = [&](Net::INet*, IGuiMgr*, CGameInfo*, int id, int role, CPermissionManagerEx*) {
    granted.push_back(std::to_string(id) + ":" + std::to_string(role));
    return static_cast<CTransactionHandle*>(nullptr);
  };
  roomManager.setTransMakers(makers);
  room.roomKind = 0;
  enterHundred();
  // This refers to the live state object, so the machine has to stay in this room for as long as
  // the pending values are read.
  auto& hall = *dynamic_cast<CStateRoomHundredNew*>(machine->current()->stateObject());

  // Each role has its own wording, and 1005 asks about deleting the membership. Role 1000 has no
  // text, yet the box still opens and the change still becomes pending.
  struct Question {
    int role;
    const char* text;
  } const questions[] = {{1001, "您是否确定将 M(12) 的身份设置为 副室主 ?"},
                         {1002, "您是否确定将 M(12) 的身份设置为 主持 ?"},
                         {1003, "您是否确定将 M(12) 的身份设置为 助理 ?"},
                         {1004, "您是否确定将 M(12) 的身份设置为 会员 ?"},
                         {1005, "您是否确定删除 M(12) 的会员资格 ? 此操作会解除其所有权限 ."},
                         {1000, ""}};
  for (const Question& q : questions) {
    log.clear();
    ClientMachine::dispatch(&CStateGameNew::eventGuiRoomManagerOnSetPermission, 12, std::string("M"), q.role);
    ASSERT_EQ(log.count("IGuiMsgBox", "showWithTitle"), 1u) << q.role;
    EXPECT_EQ(log.of("IGuiMsgBox", "showWithTitle")[0].text(),
              std::string("showWithTitle(2, 更改权限, ") + q.text + ", 10)");
    // The change is already stored when the question appears, before any answer.
    EXPECT_EQ(hall.pendingPermissionPlayer(), 12);
    EXPECT_EQ(hall.pendingPermissionRole(), q.role);
  }

  ClientMachine::dispatch(&CStateGameNew::eventGuiRoomManagerOnSelectMember, 12, 1004);
  EXPECT_EQ(selected, (std::vector<std::string>{"12:1004"}));
  ClientMachine::dispatch(&CStateGameNew::eventGuiRoomManagerOnSetPermission, 12, std::string("M"), 1002);
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiMsgBoxSetPermissionOnClickBtnCancel);
  // The second entry is the role selected before the question, 1004, and not the cancelled 1002.
  // Cancel also makes the member list ready again.
  EXPECT_EQ(selected, (std::vector<std::string>{"12:1004", "12:1004"}));
  EXPECT_EQ(boolArgs("IGuiRoomManager", "setMemberReady"), (std::vector<bool>{true}));
  // Cancel leaves the change to 1002 pending but grants nothing.
  EXPECT_EQ(hall.pendingPermissionPlayer(), 12);
  EXPECT_TRUE(granted.empty());
  // A newer question replaces the pending change; its OK applies only that one, once.
  ClientMachine::dispatch(&CStateGameNew::eventGuiRoomManagerOnSetPermission, 13, std::string("N"), 1003);
  ClientMachine::dispatch(&CStateGameNew::eventGuiMsgBoxSetPermissionOnClickBtnOK);
  ClientMachine::dispatch(&CStateGameNew::eventGuiMsgBoxSetPermissionOnClickBtnOK);
  // The question about player 13 overwrote the pending 12 with 1002. The first OK grants 13 with
  // 1003 and resets the player to 0, so the second OK finds nothing to grant.
  EXPECT_EQ(granted, (std::vector<std::string>{"13:1003"}));
  EXPECT_EQ(hall.pendingPermissionPlayer(), 0);
}

// Checks the server's answer to a role change for the own user, for another user and for a
// failure. Success has to reach all the places that hold the role: the own record or the room
// player, and for the other user also the table row and the manager window.
TEST_F(RoomStateTest, TheMultiUserRoomsPermissionResults) {
  room.roomKind = 0;
  enterHundred();
  Gui::_tGuiRoomUserInfo user;
  user.userId = 20;
  user.name = "U";
  user.role = 1005;
  roomUsers.addRow(20, user);
  // The room player and the table row are separate records of user 20. Both are set up so that the
  // test can see both change.
  Net::_tNetPlayerInfo other;
  other.idx = 20;
  gameInfo.setRoomPlayer(other);
  struct Case {
    // For the own user, button 1 stays enabled at role 1003 and is disabled at 1004 and 1005. The
    // member button is shown again after each change.
    int playerId, role;
    bool button1, memberButton;
  } const cases[] = {{kSelf, 1003, true, true}, {kSelf, 1004, false, true}, {kSelf, 1005, false, true}};
  for (const Case& c : cases) {
    log.clear();
    // The event carries both texts, first the one for failure and then the one for success; the
    // result code picks which is shown.
    ClientMachine::dispatch(&CStateGameNew::eventNetOnSetRoomPlayerPermissions, 0, std::string("失败"),
                            std::string("成功了"), 0, c.playerId, c.role);
    EXPECT_EQ(shown("成功了"), 1u);
    EXPECT_EQ(gameInfo.getSelfInfo()->roleCode, static_cast<uint32_t>(c.role));
    EXPECT_EQ(boolArgs("IGuiMasterVideo", "setButton1Enabled"), (std::vector<bool>{c.button1})) << c.role;
    EXPECT_EQ(boolArgs("IGuiStage", "showMemberButton"), (std::vector<bool>{c.memberButton})) << c.role;
  }
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetOnSetRoomPlayerPermissions, 0, std::string("失败"),
                          std::string("成功了"), 0, 20, 1002);
  EXPECT_EQ(gameInfo.findRoomPlayer(20)->roleCode, 1002u);
  Gui::_tGuiRoomUserInfo row;
  ASSERT_EQ(roomUsers.getRow(20, row), 0);
  EXPECT_EQ(row.role, 1002);
  // The exact list also proves that another user's change leaves the host video buttons alone,
  // since these follow the own role.
  EXPECT_EQ(log.lines({"IGuiRoomManager", "IGuiMasterVideo"}), (Lines{"IGuiRoomManager.setMemberRole(20, 1002)"}));
  // A failure only shows its text.
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetOnSetRoomPlayerPermissions, 4, std::string("没有权限"),
                          std::string("成功了"), 0, 20, 1001);
  EXPECT_EQ(shown("没有权限"), 1u);
  EXPECT_EQ(shown("成功了"), 0u);
  // Still 1002 from the success above; the refused 1001 was not stored.
  EXPECT_EQ(gameInfo.findRoomPlayer(20)->roleCode, 1002u);
  EXPECT_EQ(log.count("IGuiRoomManager"), 0u);
  // The member list is made ready again on success and on failure alike, so that a failed change
  // doesn't leave it blocked. The text appears just for the failure.
  for (int result : {0, 6}) {
    log.clear();
    ClientMachine::dispatch(&CStateGameNew::eventNetOnSetRoomPlayerPermissions1, result, std::string("不行"), 0);
    EXPECT_EQ(shown("不行"), result ? 1u : 0u);
    EXPECT_EQ(boolArgs("IGuiRoomManager", "setMemberReady"), (std::vector<bool>{true}));
  }
}

}  // namespace roomtest
