/*
 * Drives the player transactions through a transaction manager and compares the calls they cause
 * with an expected list. A test adds a handle, offers answer events for its own and for other ids,
 * then takes the recorded calls and asks whether the handle is still open. Taking the calls also
 * empties the list, so each later comparison sees only what came after it. Tests with many
 * variants use tables of rows, which the fixture runs one after the other on a fresh state. The
 * order of the calls is part of each expectation.
 */
#include <functional>

#include "TxFixture.h"
#include "gui/GuiRecords.h"
#include "lumora/transactions/PlayerTransactions.h"
#include "oskit/Clipboard.h"

namespace txtest {
namespace {

// One row: the steps offered after the handle was added, the calls they give and whether
// the handle is still open afterwards.
struct Row {
  const char* name;
  std::function<void(TxTest&)> steps;
  Calls expected;
  // True when the handle must still be waiting, so a row can tell an ignored event from one that
  // ended the handle without a call.
  bool open;
};

class PlayerTx : public TxTest {
 protected:
  // Adds the handle, runs the row and checks its calls and its end.
  void run(const Row& row, const std::function<CTransactionHandle*()>& make) {
    SCOPED_TRACE(row.name);
    // Cleared before make(), so that a query sent while the handle is created or added belongs to
    // the row's calls.
    calls().clear();
    mgr->addHandle(make());
    row.steps(*this);
    // One more event before the checks: a handle that is done from the start is dropped only on
    // the next event, and a waiting one has to survive an event that is not its answer.
    tick();
    EXPECT_EQ(take(), row.expected);
    EXPECT_EQ(open(), row.open);
    renew();  // the next row starts without this one's handle
  }
  // For the steps of a row.
  friend struct Steps;
};

// The steps are lambdas outside the fixture, so they reach its protected helpers through this
// friend. The downcast holds because run() passes the PlayerTx it was called on.
struct Steps {
  static void player(TxTest& t, int id, const std::string& nick = "") {
    static_cast<PlayerTx&>(t).answerPlayer(id, nick);
  }
  static void missing(TxTest& t, int id) { static_cast<PlayerTx&>(t).answerMissing(id); }
  static void room(TxTest& t, int id, const std::string& name) { static_cast<PlayerTx&>(t).answerRoom(id, name); }
  static void roomMissing(TxTest& t, int id) { static_cast<PlayerTx&>(t).answerRoomMissing(id); }
  static void plain(TxTest& t, const char* name) { static_cast<PlayerTx&>(t).offerPlain(name); }
};

const char* const kMissingBlack = "玩家不存在，无法加入黑名单。";

// The query for 7 opens each expected list because the handle sends it before an answer arrives. A
// row that expects nothing more shows that its event had no effect.
TEST_F(PlayerTx, AddBlack) {
  const Row rows[] = {
      {"an answer for another asked id is ignored",
       [](TxTest& t) { Steps::player(t, 8); },
       {"queryPlayerInfo(7)"},
       true},
      {"a not-found answer for another id is ignored",
       [](TxTest& t) { Steps::missing(t, 8); },
       {"queryPlayerInfo(7)"},
       true},
      {"other event names are ignored",
       [](TxTest& t) { Steps::plain(t, Tx::kAddBlackConfirm); },
       {"queryPlayerInfo(7)"},
       true},
      {"not found: lobby panel and chat channel 2",
       [](TxTest& t) { Steps::missing(t, 7); },
       {"queryPlayerInfo(7)", std::string("chat.lobby(") + kMissingBlack + ")",
        std::string("chat.system(2|") + kMissingBlack + ")"},
       false},
      {"found: added", [](TxTest& t) { Steps::player(t, 7, "x"); }, {"queryPlayerInfo(7)", "addBlack(7)"}, false},
  };
  for (const Row& row : rows) run(row, [this] { return new TransAddBlack(&net, &chat, 7); });
}

// The second handle is already constructed when the manager drops it, so its query for 9 is still
// recorded. The answer for 9 then adds nobody, while the first handle goes on waiting and handles
// 7.
TEST_F(PlayerTx, ASecondAddBlackWhileOneIsOpenIsDropped) {
  mgr->addHandle(new TransAddBlack(&net, &chat, 7));
  mgr->addHandle(new TransAddBlack(&net, &chat, 9));
  answerPlayer(9);
  answerPlayer(7);
  EXPECT_EQ(take(), (Calls{"queryPlayerInfo(7)", "queryPlayerInfo(9)", "addBlack(7)"}));
}

TEST_F(PlayerTx, IdZeroFinishesWithoutAQuery) {
  const std::function<CTransactionHandle*()> makers[] = {
      [this] { return new CTransCopyNickName(&net, &menu, 0); },
      [this] { return new CTransSendMail(&net, &gui, 0); },
      [this] { return new CTransShowMenu(&net, &menu, 0, 0); },
  };
  for (const auto& make : makers) {
    mgr->addHandle(make());
    // Finishing is not the same as being removed: the handle stays counted until the next event
    // reaches the manager.
    EXPECT_TRUE(open());
    tick();
    EXPECT_FALSE(open());
  }
  EXPECT_TRUE(take().empty());
}

TEST_F(PlayerTx, CopyNickName) {
  struct Case {
    const char* name;
    int answerId;
    std::string nick;
    std::string clipboard;
    bool open;
  } cases[] = {
      {"nickname", 7, "阿明", "阿明", false},
      {"an empty nickname copies the id", 7, "", "7", false},
      {"another id is ignored", 8, "别人", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The clipboard outlives a case. Without this the "7" copied by the second case would still be
    // there when the third expects an empty text.
    Os::clearClipboard();
    // A manager of its own for the case, so the handle left open by the ignored answer does not
    // mix with the fixture's handles.
    CTransactionMgr local;
    local.addHandle(new CTransCopyNickName(&net, &menu, 7));
    // The event carries the address of this record, so the record has to live until onEvent
    // returns.
    const Net::_tNetPlayerInfo record = playerRecord(c.answerId, c.nick);
    CTransactionEvent event(Tx::kPlayerInfo);
    Tx::writePlayerAnswer(event, &record, 0, c.answerId);
    local.onEvent(event);
    EXPECT_EQ(Os::clipboardText(), c.clipboard);
    EXPECT_EQ(local.handleCount() > 0, c.open);
  }
}

TEST_F(PlayerTx, ShowMenuCallsTheShowOperationOfItsKind) {
  // Indexed by kind, 0 to 8. Kind 7 has no show operation: its entry is null, just the query is
  // expected, and the handle has to end all the same.
  const char* const expected[] = {"menu.friend(7)",
                                  "menu.black(7)",
                                  "menu.micOrder(7)",
                                  "menu.roomPlayer(7)",
                                  "menu.roomPlayerAlias(7)",
                                  "menu.player(7)",
                                  "menu.playerEx(7)",
                                  nullptr,
                                  "menu.stamp(7)"};
  for (int kind = 0; kind <= 8; ++kind) {
    SCOPED_TRACE(kind);
    mgr->addHandle(new CTransShowMenu(&net, &menu, kind, 7));
    answerPlayer(8);  // another player's answer
    answerPlayer(7);
    // The answer for 8 adds nothing here, so a menu call for the wrong player would make the lists
    // differ.
    Calls want{"queryPlayerInfo(7)"};
    if (expected[kind]) want.push_back(expected[kind]);
    EXPECT_EQ(take(), want);
    EXPECT_FALSE(open());
  }
}

// The payload holds the record's address rather than its fields. Strings, a nested list and plain
// numbers are therefore checked on what the menu received, to show that the whole record gets
// through.
TEST_F(PlayerTx, TheRecordPassedThroughThePayloadReadsBackWhole) {
  Net::_tNetPlayerInfo record = playerRecord(7, "阿明");
  record.account = "aming";
  record.avatarParts = {{1, 2, 3}, {4, 5, 6}};
  record.memberRoomName = "大厅";
  record.roleCode = 1002;
  // The top bit is set and the bytes differ, so a shortened value would not compare equal.
  record.ownValue5 = 0xfedcba98u;
  mgr->addHandle(new CTransShowMenu(&net, &menu, 0, 7));
  CTransactionEvent event(Tx::kPlayerInfo);
  Tx::writePlayerAnswer(event, &record, 0, 7);
  mgr->onEvent(event);
  EXPECT_EQ(menu.last.account, "aming");
  EXPECT_EQ(menu.last.nick, "阿明");
  ASSERT_EQ(menu.last.avatarParts.size(), 2u);
  // The second part was built from {4, 5, 6} and itemId is its third value. Checking the last
  // entry shows that the list arrived complete.
  EXPECT_EQ(menu.last.avatarParts[1].itemId, 6);
  EXPECT_EQ(menu.last.memberRoomName, "大厅");
  EXPECT_EQ(menu.last.roleCode, 1002u);
  EXPECT_EQ(menu.last.ownValue5, 0xfedcba98u);
}

// Neither payload can be read as address, error and asked id: the first starts with an int and the
// second is empty. The handle has to take both as no answer and keep waiting for a proper one,
// although the event name is the one it listens to.
TEST_F(PlayerTx, AMalformedAnswerIsIgnored) {
  mgr->addHandle(new CTransShowMenu(&net, &menu, 0, 7));
  offerInts(Tx::kPlayerInfo, {7, 0, 7});  // ints where the address belongs
  offerPlain(Tx::kPlayerInfo);
  EXPECT_EQ(take(), (Calls{"queryPlayerInfo(7)"}));
  EXPECT_TRUE(open());
}

// The two flags add the chat target and the gift receiver independently, while the stamp box gets
// its target in all four combinations. When several apply, the order is chat, gifts, stamp box.
TEST_F(PlayerTx, SelectPlayerByFlags) {
  struct Case {
    bool chatTarget;
    bool giftTarget;
    Calls expected;
  } cases[] = {
      {false, false, {"queryPlayerInfo(7)", "StampBox.setTarget(7)"}},
      {true, false, {"queryPlayerInfo(7)", "chat.target(7|7)", "StampBox.setTarget(7)"}},
      {false, true, {"queryPlayerInfo(7)", "Gifts.addReceiver(7|7)", "StampBox.setTarget(7)"}},
      {true, true, {"queryPlayerInfo(7)", "chat.target(7|7)", "Gifts.addReceiver(7|7)", "StampBox.setTarget(7)"}},
  };
  for (const Case& c : cases) {
    // The trace shows the flags as two digits, for example "10" for a chat target that is no gift
    // receiver.
    SCOPED_TRACE(std::to_string(c.chatTarget) + std::to_string(c.giftTarget));
    mgr->addHandle(new CTransSelectPlayer(&net, &gui, &chat, 7, c.chatTarget, c.giftTarget));
    answerPlayer(8, "别人");
    answerPlayer(7, "");  // no nickname: the id in decimal
    EXPECT_EQ(take(), c.expected);
    EXPECT_FALSE(open());
  }
  // With a nickname the same two calls carry it in place of the id, while the stamp box still gets
  // the id alone.
  mgr->addHandle(new CTransSelectPlayer(&net, &gui, &chat, 7, true, true));
  answerPlayer(7, "阿明");
  EXPECT_EQ(take(),
            (Calls{"queryPlayerInfo(7)", "chat.target(7|阿明)", "Gifts.addReceiver(7|阿明)", "StampBox.setTarget(7)"}));
}

// Unlike the other transactions given id 0, this one tells the user why it stops. No query is
// sent, and the set flags have no effect.
TEST_F(PlayerTx, SelectPlayerWithIdZeroRefuses) {
  mgr->addHandle(new CTransSelectPlayer(&net, &gui, &chat, 0, true, true));
  tick();
  EXPECT_EQ(take(), (Calls{"chat.system(2|用户ID非法，无法完成此操作！)"}));
  EXPECT_FALSE(open());
}

TEST_F(PlayerTx, SendMailAddressesTheWriteSheet) {
  mgr->addHandle(new CTransSendMail(&net, &gui, 7));
  answerPlayer(8, "别人");
  // The answer for 8 must not address the mail, so the handle is still waiting here.
  EXPECT_TRUE(open());
  answerPlayer(7, "阿明");
  EXPECT_EQ(take(), (Calls{"queryPlayerInfo(7)", "Email.writeTo(7|阿明)"}));
  EXPECT_FALSE(open());
}

// With no window there is no sheet to address. The handle still has to end on its answer, or it
// would stay in the manager.
TEST_F(PlayerTx, SendMailWithoutTheWindowFinishes) {
  gui.windowsShown = false;
  mgr->addHandle(new CTransSendMail(&net, &gui, 7));
  answerPlayer(7, "阿明");
  EXPECT_EQ(take(), (Calls{"queryPlayerInfo(7)"}));
  EXPECT_FALSE(open());
}

TEST_F(PlayerTx, PlayerCardShowsOnlyItsOwnPlayer) {
  mgr->addHandle(new CTransShowPlayerCard(7, &gui, &players));
  answerPlayer(8, "别人");
  // The empty list also shows that this handle sends no query of its own: it waits for an answer
  // that something else has asked for.
  EXPECT_TRUE(take().empty());
  EXPECT_TRUE(open());
  answerPlayer(7, "阿明");
  EXPECT_EQ(take(), (Calls{"ToolTip.setPlayerInfo(player 7 阿明)", "state.playerCard(7)"}));
  EXPECT_FALSE(open());
}

// Id 0 is a valid request here: the update is raised with 0 instead of being skipped, and there is
// no player to query.
TEST_F(PlayerTx, UpdateVjButtonsWithoutAPlayerRaisesAtConstruction) {
  mgr->addHandle(new CTransUpdateVjWndBtnState(&net, 0));
  EXPECT_EQ(take(), (Calls{"state.updateVj(0)"}));
  EXPECT_TRUE(open());  // until the next event
  tick();
  EXPECT_FALSE(open());
}

TEST_F(PlayerTx, UpdateVjButtonsForItsPlayer) {
  mgr->addHandle(new CTransUpdateVjWndBtnState(&net, 7));
  answerPlayer(8);
  answerPlayer(7);
  // One update is expected, with id 7. The answer for 8 came first and must not raise one.
  EXPECT_EQ(take(), (Calls{"queryPlayerInfo(7)", "state.updateVj(7)"}));
  EXPECT_FALSE(open());
}

// Each handle keeps its own sender and text, so neither replaces the other. The messages come out
// in the order of the answers, 9 before 7, and not in the order of adding. In both cases the
// player list is updated before the message is raised.
TEST_F(PlayerTx, TwoLoudspeakerMessagesInFlightAreBothRaised) {
  mgr->addHandle(new CTransSpeaker(&net, &players, 7, "阿明", 3, "<msg>一</msg>"));
  mgr->addHandle(new CTransSpeaker(&net, &players, 9, "小红", 0, "<msg>二</msg>"));
  mgr->addHandle(new CTransCopyNickName(&net, &menu, 5));  // cancels neither
  answerPlayer(9, "小红");
  answerPlayer(7, "阿明");
  answerPlayer(5, "阿五");
  EXPECT_EQ(take(), (Calls{"queryPlayerInfo(7)", "queryPlayerInfo(9)", "queryPlayerInfo(5)", "players.update(9)",
                           "state.speaker(9|小红|0|<msg>二</msg>)", "players.update(7)",
                           "state.speaker(7|阿明|3|<msg>一</msg>)"}));
  EXPECT_EQ(Os::clipboardText(), "阿五");
  // The sender is now in the player list, so the update stored the record and was not just
  // announced.
  EXPECT_NE(players.findPlayerById(7), nullptr);
  EXPECT_FALSE(open());
}

// The nickname and text were given at construction, so the message can be raised without a record.
// Just the players.update call is left out, since there is nothing to store.
TEST_F(PlayerTx, ALoudspeakerMessageOfAnUnknownSenderIsStillRaised) {
  mgr->addHandle(new CTransSpeaker(&net, &players, 7, "阿明", 0, "hi"));
  answerMissing(7);
  EXPECT_EQ(take(), (Calls{"queryPlayerInfo(7)", "state.speaker(7|阿明|0|hi)"}));
  EXPECT_FALSE(open());
}

// Sets the two mail fields that show up in the expected state.userInfo calls, after the id of the
// found player or null.
Gui::_tEmailSend mailTo(int id, const std::string& content) {
  Gui::_tEmailSend mail;
  mail.receiverId = id;
  mail.content = content;
  return mail;
}

TEST_F(PlayerTx, MailReceiverCheck) {
  mgr->addHandle(new TransGetUserInfo(mailTo(7, "一")));
  answerPlayer(8);
  // Empty for two reasons: the answer for 8 is ignored, and the handle itself sends no query.
  EXPECT_TRUE(take().empty());
  answerMissing(7);
  EXPECT_EQ(take(), (Calls{"state.userInfo(null|7|一)"}));
  EXPECT_FALSE(open());
  // A second mail to that receiver is checked too.
  mgr->addHandle(new TransGetUserInfo(mailTo(7, "二")));
  answerPlayer(7);
  EXPECT_EQ(take(), (Calls{"state.userInfo(7|7|二)"}));
  EXPECT_FALSE(open());
}

// The last argument is a player id or a room id, depending on the kind the announcement is created
// with. The count of 3 does not appear in the expected calls.
Net::_tNetGiftInfo gift(int goods, int sender, int second) {
  Net::_tNetGiftInfo g;
  g.giftIdx = uint32_t(goods);
  g.count = 3;
  g.senderIdx = uint32_t(sender);
  g.receiverIdx = uint32_t(second);
  return g;
}

// The announcement waits for the sender and the receiver in either order. A receiver equal to the
// sender, or 0, needs no second query, so the answer for 7 completes it at once. A room answer
// with id 9 must not pass for player 9, although the numbers match.
TEST_F(PlayerTx, GiftAnnouncementToAPlayer) {
  const Calls both{"queryPlayerInfo(7)", "queryPlayerInfo(9)", "fx.toPlayer(7|9|玫瑰)", "fx.toPlayerSpeaker()"};
  struct Case {
    Row row;
    int receiver;
  } cases[] = {
      {{"the receiver is the sender",
        [](TxTest& t) { Steps::player(t, 7); },
        {"queryPlayerInfo(7)", "fx.toPlayer(7|7|玫瑰)", "fx.toPlayerSpeaker()"},
        false},
       7},
      {{"receiver 0",
        [](TxTest& t) { Steps::player(t, 7); },
        {"queryPlayerInfo(7)", "fx.toPlayer(7|0|玫瑰)", "fx.toPlayerSpeaker()"},
        false},
       0},
      {{"the sender alone", [](TxTest& t) { Steps::player(t, 7); }, {"queryPlayerInfo(7)", "queryPlayerInfo(9)"}, true},
       9},
      {{"answers for other players",
        [](TxTest& t) { Steps::player(t, 8), Steps::missing(t, 6); },
        {"queryPlayerInfo(7)", "queryPlayerInfo(9)"},
        true},
       9},
      {{"both", [](TxTest& t) { Steps::player(t, 9), Steps::player(t, 7); }, both, false}, 9},
      {{"a receiver not found counts as in", [](TxTest& t) { Steps::missing(t, 9), Steps::player(t, 7); }, both, false},
       9},
      {{"a room answer is not awaited",
        [](TxTest& t) { Steps::room(t, 9, "房"), Steps::player(t, 7); },
        {"queryPlayerInfo(7)", "queryPlayerInfo(9)"},
        true},
       9},
  };
  // The maker captures the case by reference, which holds because run() calls it before returning.
  for (const Case& c : cases)
    run(c.row,
        [&] { return new CTransShowFacebook(&net, &effects, gift(100001, 7, c.receiver), "玫瑰", "朵", "r.png", 0); });
}

// Sender 0 stops the announcement before a query goes out, even for the valid receiver 9.
TEST_F(PlayerTx, GiftAnnouncementWithoutASenderFinishes) {
  mgr->addHandle(new CTransShowFacebook(&net, &effects, gift(100001, 0, 9), "玫瑰", "朵", "r.png", 0));
  tick();
  EXPECT_TRUE(take().empty());
  EXPECT_FALSE(open());
}

// Here the second id, 40, is a room, so both a player answer and a room answer are awaited. A side
// that is not found gets a placeholder name and does not block the effect. Goods 200001 and 200002
// have a room effect; 200003 waits for both answers as well but then ends without one.
TEST_F(PlayerTx, GiftAnnouncementToARoom) {
  struct Case {
    Row row;
    int goods;
  } cases[] = {
      {{"goods 200001, both known",
        [](TxTest& t) { Steps::room(t, 40, "欢乐厅"), Steps::player(t, 7, "阿明"); },
        {"queryPlayerInfo(7)", "getRoomInfo(40)", "fx.toRoom(阿明|道具|欢乐厅)", "fx.toRoomSpeaker()"},
        false},
       200001},
      {{"goods 200002, neither found",
        [](TxTest& t) { Steps::missing(t, 7), Steps::roomMissing(t, 40); },
        {"queryPlayerInfo(7)", "getRoomInfo(40)", "fx.toRoom(未知玩家|道具|未知房间)", "fx.toRoomSpeaker()"},
        false},
       200002},
      {{"other goods show nothing",
        [](TxTest& t) { Steps::room(t, 40, "欢乐厅"), Steps::player(t, 7, "阿明"); },
        {"queryPlayerInfo(7)", "getRoomInfo(40)"},
        false},
       200003},
      {{"another room is ignored",
        [](TxTest& t) { Steps::room(t, 41, "别的"), Steps::player(t, 7, "阿明"); },
        {"queryPlayerInfo(7)", "getRoomInfo(40)"},
        true},
       200001},
      {{"the sender alone",
        [](TxTest& t) { Steps::player(t, 7, "阿明"); },
        {"queryPlayerInfo(7)", "getRoomInfo(40)"},
        true},
       200001},
  };
  for (const Case& c : cases)
    run(c.row, [&] { return new CTransShowFacebook(&net, &effects, gift(c.goods, 7, 40), "道具", "个", "p.png", 1); });
}

// The flag is shared by the announcements and used up by the first one shown. The answer for 7
// completes the first handle, whose sender is also its receiver, and it adds the chat line. When
// room 40 arrives for the second handle, the flag is already off. Each handle sends its own query
// for 7, so that query appears twice.
TEST_F(PlayerTx, TheRoomChatFlagAddsTheChatLineOnce) {
  effects.setRoomChat(true);
  mgr->addHandle(new CTransShowFacebook(&net, &effects, gift(100001, 7, 7), "玫瑰", "朵", "r.png", 0));
  mgr->addHandle(new CTransShowFacebook(&net, &effects, gift(200001, 7, 40), "道具", "个", "p.png", 2));
  answerPlayer(7, "阿明");
  answerRoom(40, "欢乐厅");
  EXPECT_EQ(take(),
            (Calls{"queryPlayerInfo(7)", "queryPlayerInfo(7)", "getRoomInfo(40)", "fx.toPlayer(7|7|玫瑰)",
                   "fx.toPlayerSpeaker()", "fx.toPlayerChat()", "fx.toRoom(阿明|道具|欢乐厅)", "fx.toRoomSpeaker()"}));
  EXPECT_FALSE(effects.roomChat());
  EXPECT_FALSE(open());
}

}  // namespace
}  // namespace txtest
