// The lobby's friend handlers: the notices and counts of friend changes, the rows of events
// before the panel was shown, friend requests and their answers, the black list by text
// and by event, and a deletion confirmed from the friend menu in the lobby and the rooms.
#include <memory>

#include "SocialFixture.h"
#include "clientkit/DragWindows.h"
#include "lumora/features/CGuiMgr.h"
#include "lumora/features/GuiAdapters.h"
#include "lumora/frame/CMsgCenter.h"

namespace {

class LobbyFriendsStateTest : public socialtest::SocialStateTest {
 protected:
  // The last counts the friend window was given, as "online/total".
  std::string counts() const {
    // Only the last call since the log was cleared counts. "none" means the window was told
    // nothing, which differs from being given "0/0".
    const std::vector<kit::Call> calls = log.of("IGuiFriendList", "setFriendCount");
    if (calls.empty()) return "none";
    return std::to_string(calls.back().arg<int>(0)) + "/" + std::to_string(calls.back().arg<int>(1));
  }
  // Gives the ids in the order in which the window received them. Duplicates are kept, so a row
  // sent twice makes the comparison fail.
  std::vector<int> friendRowsShown() const {
    std::vector<int> ids;
    for (const kit::Call& call : log.of("IGuiFriendList", "addFriend"))
      ids.push_back(call.arg<Gui::_tGuiFriendInfo>(0).id);
    return ids;
  }
};

TEST_F(LobbyFriendsStateTest, FriendNoticesShowOncePerTurnAndTheCountsFollowEveryChange) {
  struct Step {
    // In this table a notice appears when the last one shown was of the other kind. 43 coming
    // online right after 42 stays silent, and 42 going offline is told again. Reason 82 silences a
    // notice without using up the turn, so the next event for 44 is shown.
    int id, online, location, change, reason;
    const char* notice;  // null: none
    const char* counts;
  } const steps[] = {
      {42, 1, 0, 1, 0, "您的好友F42(42) 上线了！", "1/1"},
      {43, 1, 0, 1, 0, nullptr, "2/2"},
      {42, 0, 0, 2, 0, "您的好友F42(42) 下线了！", "1/2"},
      {43, 1, 0, 1, 0, "您的好友F43(43) 上线了！", "1/2"},
      {42, 0, 0, 2, 0, "您的好友F42(42) 下线了！", "1/2"},
      {43, 0, 0, 2, 0, nullptr, "0/2"},
      {44, 1, 0, 1, 82, nullptr, "1/3"},
      {44, 1, 0, 1, 0, "您的好友F44(44) 上线了！", "1/3"},
      {44, 1, 5, 1, 0, nullptr, "1/3"},  // into a room: no notice
  };
  // The steps build on each other: friends, counts and the turn of the notices carry over. In the
  // fourth step 43 is already online, so the notice appears but the counts stay at 1/2. Reordering
  // the rows would change the expected values.
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.id) + " change " + std::to_string(step.change));
    log.clear();
    const Net::_tNetFriendInfo info = friendInfo(step.id, "F" + std::to_string(step.id), step.online, step.location);
    ClientMachine::dispatch(&CStateGameNew::eventNetUpdateFriendListItem, info, step.change, step.reason);
    const std::vector<std::string> prompts = rows("IGuiChat", 2);
    // Stops the test on a mismatch, because prompts[0] is read next.
    ASSERT_EQ(prompts.size(), step.notice ? 1u : 0u);
    if (step.notice) {
      EXPECT_NE(prompts[0].find(step.notice), std::string::npos) << prompts[0];
    }
    EXPECT_EQ(counts(), step.counts);
    // The change also adds a friend not known before, so the lookup must succeed from the first
    // step on. The online value is stored as lobbyId.
    ASSERT_NE(gameInfo.findFriend(step.id), nullptr);
    EXPECT_EQ(gameInfo.findFriend(step.id)->lobbyId, step.online);
  }
  log.clear();
  // After the table 42 and 43 are offline and 44 is online, which makes 1/3. Removing 43 leaves
  // 1/2, and removing 44 then leaves 0/1.
  ClientMachine::dispatch(&CStateGameNew::eventNetDeleteFriendListItem, 43);
  EXPECT_EQ(counts(), "1/2");
  ClientMachine::dispatch(&CStateGameNew::eventNetOnDeleteFriend, 0, std::string(), 44);
  EXPECT_EQ(counts(), "0/1");
  EXPECT_EQ(shown("删除好友成功"), 1u);
  // The counts reach the window although the panel was not shown yet, but row changes do not. The
  // list of deleted rows is therefore empty.
  EXPECT_EQ(intArgs("IGuiFriendList", "deleteFriend"), (std::vector<int>{}));  // no view yet
}

TEST_F(LobbyFriendsStateTest, AFriendEventBeforeThePanelWasShownKeepsItsRowForTheFirstShow) {
  // The friend rows do not exist until something needs them. The event below creates them, not the
  // showing of the panel.
  ASSERT_EQ(services->mFriendSearch, nullptr);
  ClientMachine::dispatch(&CStateGameNew::eventNetAddFriendListItem, friendInfo(42, "", 1));
  ASSERT_NE(services->mFriendSearch, nullptr);
  // The row is kept back while the counts are sent at once, so the two must be checked separately.
  EXPECT_TRUE(friendRowsShown().empty());
  EXPECT_EQ(counts(), "1/1");

  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiFriendListOnShow);
  // Must stop the test on failure, since the row is taken from index 0 below.
  ASSERT_EQ(friendRowsShown(), (std::vector<int>{42}));
  const auto row = log.of("IGuiFriendList", "addFriend")[0].arg<Gui::_tGuiFriendInfo>(0);
  // The friend came without a name, so the row shows the id as text instead.
  EXPECT_EQ(row.name, "42");
  EXPECT_EQ(row.lobby, 1);
  EXPECT_EQ(counts(), "1/1");

  // Hidden, the window is not told; shown again, it gets every row.
  ClientMachine::dispatch(&CStateGameNew::eventGuiFriendListOnHide);
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetAddFriendListItem, friendInfo(43, "Bob", 0));
  EXPECT_TRUE(friendRowsShown().empty());
  ClientMachine::dispatch(&CStateGameNew::eventGuiFriendListOnShow);
  // Showing the panel sends the complete list again, so 42 appears a second time although the
  // window had it before. Bob is offline, which gives counts of 1/2.
  EXPECT_EQ(friendRowsShown(), (std::vector<int>{42, 43}));
  EXPECT_EQ(counts(), "1/2");
}

// The menu's gift flag of "选中用户" asks the friend rows once the menu has them.
TEST_F(LobbyFriendsStateTest, TheFriendRowsMadeByAnEarlyEventReachThePlayerMenu) {
  std::vector<bool> giftFlags;
  CGameMenu::TransMakers makers;
  // Stands in for the real transaction: it notes the gift flag and returns null, so nothing is
  // started.
  makers.selectPlayer = [&](Net::INet*, IGuiMgr*, CChat*, int, bool, bool gift) -> CTransactionHandle* {
    giftFlags.push_back(gift);
    return nullptr;
  };
  menu.setTransMakers(makers);
  // Player 42 is in the room but does not become a friend in this test. The friend added later is
  // 43.
  Net::_tNetPlayerInfo inRoom;
  inRoom.idx = 42;
  gameInfo.setRoomPlayer(inRoom);
  menu.showFriendMenu(inRoom);
  menu.onClickedMenuItem(4);
  ClientMachine::dispatch(&CStateGameNew::eventNetAddFriendListItem, friendInfo(43, "Bob", 1));
  // The menu is opened again for the same player, and only the friend rows differ between the two
  // clicks. The flag is true before the rows exist and false once they do and do not contain 42.
  menu.showFriendMenu(inRoom);
  menu.onClickedMenuItem(4);
  EXPECT_EQ(giftFlags, (std::vector<bool>{true, false}));
}

// While a modal box is open the requests wait behind the new-message mark.
TEST_F(LobbyFriendsStateTest, FriendRequestsWaitInTurnAndTheAnswersGiveTheirCodes) {
  // The recording window manager now reports one open modal box, which holds the requests back.
  gui.answer("getModalCount", 1);
  ClientMachine::dispatch(&CStateGameNew::eventNetForwardAddFriend, friendInfo(51, "Ann", 1), std::string());
  ClientMachine::dispatch(&CStateGameNew::eventNetForwardAddFriend, friendInfo(52, "Bob", 1), std::string());
  std::vector<kit::Call> marks = log.of("IGuiChat", "setNewMessageFlag");
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_TRUE(marks[1].arg<bool>(0));
  // The mark tells whether more requests wait after the one just shown. With 51 on screen 52 still
  // waits, so it is true; after 52 nothing is left. The third press finds an empty queue, shows no
  // dialog and still clears the mark.
  const bool markAfter[] = {true, false, false};
  const int shownId[] = {51, 52, 0};
  for (int i = 0; i < 3; ++i) {
    log.clear();
    ClientMachine::dispatch(&CStateGameNew::eventGuiChatOnShowFriendRequest);
    const std::vector<kit::Call> dialogs = log.of("IGuiAddFriendMsg", "show");
    // An expected id of 0 stands for no dialog at all. The ASSERT protects the reads of dialogs[0]
    // below.
    ASSERT_EQ(dialogs.size(), shownId[i] ? 1u : 0u) << i;
    if (shownId[i]) {
      EXPECT_EQ(dialogs[0].arg<int>(0), shownId[i]);
      EXPECT_EQ(dialogs[0].arg<std::string>(1), i == 0 ? "Ann" : "Bob");
      EXPECT_EQ(dialogs[0].arg<std::string>(2), "");
    }
    marks = log.of("IGuiChat", "setNewMessageFlag");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].arg<bool>(0), markAfter[i]) << i;
  }
  struct Answer {
    // Maps the dialog's answer to the code sent: 0 becomes 1 for agreed, 1 becomes 2 for refused,
    // and 2 becomes 3 for ignored. The value -1 counts as ignored too.
    int answer, code;
  } const answers[] = {{0, 1}, {1, 2}, {2, 3}, {-1, 3}};
  for (const Answer& a : answers) {
    log.clear();
    ClientMachine::dispatch(&CStateGameNew::eventGuiAddFriendMsgOnAnswer, a.answer, 51);
    ASSERT_EQ(log.count("INet", "replyAddFriend"), 1u);
    EXPECT_EQ(log.of("INet", "replyAddFriend")[0].arg<int>(0), 51);
    EXPECT_EQ(log.of("INet", "replyAddFriend")[0].arg<int>(1), a.code) << a.answer;
  }
}

// With no modal box open a request shows its box at once; agreeing answers the requester and
// his answer lists him. A second request while the box is open waits behind the mark.
TEST_F(LobbyFriendsStateTest, ARequestShowsItsBoxAtOnceAndAgreeingListsTheRequester) {
  // The panel is shown first because rows go to the window only while it is open. Without this the
  // requester's row would not be seen at the end.
  ClientMachine::dispatch(&CStateGameNew::eventGuiFriendListOnShow);
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetForwardAddFriend, friendInfo(51, "Ann", 1), std::string());
  std::vector<kit::Call> dialogs = log.of("IGuiAddFriendMsg", "show");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].arg<int>(0), 51);
  EXPECT_EQ(dialogs[0].arg<std::string>(1), "Ann");
  std::vector<kit::Call> marks = log.of("IGuiChat", "setNewMessageFlag");
  ASSERT_FALSE(marks.empty());
  // Several mark calls are allowed here, and the last one decides what the user sees.
  EXPECT_FALSE(marks.back().arg<bool>(0)) << "nothing else waits";

  // The recording window does not count the box it was just asked to show, so the test has to
  // report it as open.
  gui.answer("getModalCount", 1);  // the box is open
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetForwardAddFriend, friendInfo(52, "Bob", 1), std::string());
  EXPECT_EQ(log.count("IGuiAddFriendMsg", "show"), 0u);
  marks = log.of("IGuiChat", "setNewMessageFlag");
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_TRUE(marks[0].arg<bool>(0));

  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiAddFriendMsgOnAnswer, 0, 51);
  ASSERT_EQ(log.count("INet", "replyAddFriend"), 1u);
  EXPECT_EQ(log.of("INet", "replyAddFriend")[0].arg<int>(0), 51);
  EXPECT_EQ(log.of("INet", "replyAddFriend")[0].arg<int>(1), 1);
  // The click only sends the reply code. The row comes with the server's confirmation, and exactly
  // one row in total shows that the click did not add one itself.
  ClientMachine::dispatch(&CStateGameNew::eventNetOnReplyAddFriend, 0, std::string(), friendInfo(51, "Ann", 1), 1);
  EXPECT_EQ(friendRowsShown(), (std::vector<int>{51}));
  EXPECT_EQ(shown("你同意了对方的好友添加请求，添加好友成功"), 1u);

  // The waiting one comes with the chat window's button.
  log.clear();
  // The modal count still answers 1 here. The button shows the waiting request regardless, because
  // the user asked for it.
  ClientMachine::dispatch(&CStateGameNew::eventGuiChatOnShowFriendRequest);
  dialogs = log.of("IGuiAddFriendMsg", "show");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].arg<int>(0), 52);
}

TEST_F(LobbyFriendsStateTest, ResultsOfFriendRequestsAddRowsWithTheRelationSetAndShowErrorsAsTheyCame) {
  struct Case {
    // The result is the other user's decision, while the event's separate error argument stays 0
    // in this table. Results 1 and 4 both give a row; the unknown 9 is passed over silently.
    int result;
    const char* prompt;  // null: none
    bool row;
  } const cases[] = {
      {0, "您已成功向用户 Ann(42) 发出好友申请！", false},
      {1, "添加好友成功", true},
      {2, "对方拒绝了你的添加好友请求", false},
      {4, "对方已是你的好友", true},
      {9, nullptr, false},
  };
  // Needed so that the added rows reach the window at once and can be counted.
  ClientMachine::dispatch(&CStateGameNew::eventGuiFriendListOnShow);
  int id = 42;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    log.clear();
    // Each case uses its own friend id, from 42 to 46, so that a row left by one case cannot hide
    // a missing row in the next. The first prompt contains "(42)" for that reason.
    ClientMachine::dispatch(&CStateGameNew::eventNetOnResponseAddFriend, 0, std::string(), friendInfo(id, "Ann", 1),
                            c.result);
    EXPECT_EQ(rows("IGuiChat", 2).size(), c.prompt ? 1u : 0u);
    if (c.prompt) {
      EXPECT_EQ(shown(c.prompt), 1u);
    }
    ASSERT_EQ(friendRowsShown().size(), c.row ? 1u : 0u);
    if (c.row) {
      EXPECT_TRUE(log.of("IGuiFriendList", "addFriend")[0].arg<Gui::_tGuiFriendInfo>(0).flag);
    }
    // The answer adds a row to the window and nothing more: no counts are sent and gameInfo does
    // not hold the friend afterwards.
    EXPECT_EQ(counts(), "none");
    EXPECT_EQ(gameInfo.findFriend(id), nullptr);
    ++id;
  }
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetOnReplyAddFriend, 0, std::string(), friendInfo(43, "Bob", 1), 1);
  EXPECT_EQ(shown("你同意了对方的好友添加请求，添加好友成功"), 1u);
  EXPECT_EQ(friendRowsShown(), (std::vector<int>{43}));
  // Codes 2 and 3 give different texts, so a refusal and an ignored request stay distinguishable.
  ClientMachine::dispatch(&CStateGameNew::eventNetOnReplyAddFriend, 0, std::string(), friendInfo(44, "Cy", 1), 2);
  ClientMachine::dispatch(&CStateGameNew::eventNetOnReplyAddFriend, 0, std::string(), friendInfo(45, "Di", 1), 3);
  EXPECT_EQ(shown("你拒绝了对方的好友添加请求"), 1u);
  EXPECT_EQ(shown("你忽略了对方的好友添加请求"), 1u);
  log.clear();
  // The error wins over the result. Result 1 adds a row in the table above, but with error 1 only
  // the message appears, its conversions untouched.
  ClientMachine::dispatch(&CStateGameNew::eventNetOnResponseAddFriend, 1, std::string("失败%s%d"),
                          friendInfo(46, "Ed", 1), 1);
  EXPECT_EQ(shown("失败%s%d"), 1u);
  EXPECT_TRUE(friendRowsShown().empty());
}

TEST_F(LobbyFriendsStateTest, AddingToTheBlackListByTextNeedsANumberAndAKnownPlayer) {
  ClientMachine::dispatch(&CStateGameNew::eventGuiFriendListOnAddBlack, std::string("abc"));
  // The count of 2 comes from the hint being written to more than one chat window, with one row of
  // it in the lobby chat.
  EXPECT_EQ(shown("请输入玩家id号。"), 2u);
  EXPECT_EQ(rows("IGuiLobbyChat").size(), 1u);
  EXPECT_EQ(log.count("INet", "queryPlayerInfo"), 0u);

  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiFriendListOnAddBlack, std::string("77"));
  // A number alone is not enough: the player is queried first, and the request to the server waits
  // for that answer.
  EXPECT_EQ(intArgs("INet", "queryPlayerInfo"), (std::vector<int>{77}));
  // The error 1 marks the player as unknown, which ends the attempt with a message.
  answerPlayer(77, "", 1);
  EXPECT_EQ(shown("玩家不存在，无法加入黑名单。"), 2u);
  EXPECT_EQ(log.count("INet", "addBlack"), 0u);

  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiFriendListOnAddBlack, std::string("78"));
  answerPlayer(78, "Zed");
  // The request goes out only after the successful answer and uses the queried id.
  EXPECT_EQ(intArgs("INet", "addBlack"), (std::vector<int>{78}));
}

TEST_F(LobbyFriendsStateTest, BlackListEventsChangeTheBlackRows) {
  Net::_tNetBlackItem item;
  item.idx = 5;
  item.male = 0;
  ClientMachine::dispatch(&CStateGameNew::eventNetAddBlackListItem, item);
  // Black rows reach the window although the panel was not shown, unlike the friend rows above.
  ASSERT_EQ(log.count("IGuiFriendList", "addBlack"), 1u);
  const auto row = log.of("IGuiFriendList", "addBlack")[0].arg<Gui::_tGuiBlackInfo>(0);
  EXPECT_EQ(row.id, 5);
  // As with friends, an entry without a nickname is listed under its id.
  EXPECT_EQ(row.name, "5");
  EXPECT_FALSE(row.flag);
  log.clear();
  item.nick = "Vic";
  ClientMachine::dispatch(&CStateGameNew::eventNetOnAddBlack, 0, std::string(), item);
  ASSERT_EQ(log.count("IGuiFriendList", "addBlack"), 1u);
  // The same item gives a row with the flag set when it answers the user's own request, and
  // without it when it comes as a list event.
  EXPECT_TRUE(log.of("IGuiFriendList", "addBlack")[0].arg<Gui::_tGuiBlackInfo>(0).flag);
  EXPECT_EQ(shown("添加黑名单成功"), 1u);
  ClientMachine::dispatch(&CStateGameNew::eventNetDeleteBlackListItem, 5);
  ClientMachine::dispatch(&CStateGameNew::eventNetOnDeleteBlack, 0, std::string(), 6);
  // Both the list event and the answer to the user's request remove a row, but together they give
  // just one success message.
  EXPECT_EQ(intArgs("IGuiFriendList", "deleteBlack"), (std::vector<int>{5, 6}));
  EXPECT_EQ(shown("删除黑名单成功"), 1u);
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetOnDeleteBlack, 1, std::string("无%s"), 7);
  EXPECT_EQ(shown("无%s"), 1u);
  // A failed deletion must leave the row of 7 in place and show the server's text as it came.
  EXPECT_EQ(log.count("IGuiFriendList", "deleteBlack"), 0u);
}

// The friend menu as the friend window opens it, its "删除好友" and the tip's OK through the
// real adapter manager.
TEST_F(LobbyFriendsStateTest, DeletingAFriendFromTheFriendMenuCallsDelFriendInTheLobbyAndInBothRooms) {
  CMsgCenter centre;
  kit::RecDragWindow window;
  // A real manager is built over the recording windows, so the confirmation runs through the
  // adapter's own code instead of a scripted answer.
  CGuiMgr adapters(&scene, &gui, &window);
  adapters.registerListeners(&gui);
  // The menu takes the address of the manager, so the manager must be declared before it and
  // thereby outlive it.
  CGameMenu friendMenu(&gui, &shop, &net, &gameInfo, &chat, nullptr, &adapters);
  friendMenu.registerListener();
  // The services now point to a local object. The pointer has to be put back before this test
  // returns.
  services->mGameMenu = &friendMenu;
  Net::_tNetRoomInfo room;
  room.roomId = 9;
  struct Place {
    const char* name;
    // The room actions hold references to room and self, so they may be run only while these
    // exist.
    kit::StateAction enter;
  } const places[] = {
      {"lobby", [](StateMachine::_StateBase& s) { s.setState<CStateLobbyNew>(0); }},
      {"multi-user room", [&](StateMachine::_StateBase& s) { s.setState<CStateRoomHundredNew>(room, self); }},
      {"practice room", [&](StateMachine::_StateBase& s) { s.setState<CStateRoomGreenNew>(room, self); }},
  };
  int friendId = 40;
  for (const Place& place : places) {
    SCOPED_TRACE(place.name);
    enter(place.enter);
    // Each place deletes another friend, 41 to 43, so a request left over from an earlier place
    // cannot pass for the current one.
    ++friendId;
    ClientMachine::dispatch(&CStateGameNew::eventGuiFriendListOnFriendMenu, friendId);
    // The menu is checked after the player's data has been answered, since the event for the menu
    // carries nothing but an id.
    answerPlayer(friendId, "Pal");
    ASSERT_EQ(log.count("IGuiMenu", "show"), 1u);
    // The menu entry asks for confirmation and puts up the tip. The request to the server is sent
    // by the tip's button 1.
    friendMenu.onClickedMenuItem(18);
    ASSERT_EQ(log.count("IGuiMsgTips", "addTipStatus"), 1u);
    EXPECT_EQ(log.of("IGuiMsgTips", "addTipStatus")[0].object, "MsgBoxDeleteFriend");
    adapters.getMsgBoxDeleteFriend()->onClickBtn(1);
    EXPECT_EQ(intArgs("INet", "delFriend"), (std::vector<int>{friendId}));
  }
  // The fixture's own menu is put back and the listeners are removed while the local objects are
  // still alive.
  services->mGameMenu = &menu;
  adapters.unregisterListeners();
}

}  // namespace
