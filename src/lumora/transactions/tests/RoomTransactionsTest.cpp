/*
 * Checks the room transactions: adding to the room's blacklist, setting roles, locking the member
 * page buttons, taking someone off the VJ microphone, asking for the singer microphone state and
 * giving goods. The fixture supplies an own player in a known room and a permission manager that
 * grants just the options a test lists. Each test feeds answer events to the manager and compares
 * the recorded calls, and whether the handle is still open. The tests at the end call CGameInfo
 * directly for the quota and role rules.
 */
#include <set>

#include "TxFixture.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CPermissionManagerEx.h"
#include "lumora/features/CShop.h"
#include "lumora/transactions/RoomTransactions.h"

namespace txtest {
namespace {

// Grants the options in `allowed` and keeps the arguments of the last check.
class RecPermissions : public CPermissionManagerEx {
 public:
  bool checkPermission(int actorRole, int actorVip, int useActorVip, int targetRole, int targetVip, int useTargetVip,
                       int optionId) override {
    // Kept in the order of the parameters, so index 3 is the target's role and index 6 the option.
    last = {actorRole, actorVip, useActorVip, targetRole, targetVip, useTargetVip, optionId};
    // The option alone decides. The roles and VIP levels are not judged here, so a test that cares
    // about them has to compare last.
    return allowed.count(optionId) > 0;
  }
  std::set<int> allowed;
  std::vector<int> last;
};

// Puts the mail into the common call list instead of sending it, so its text and its order among
// the other calls can be compared.
class RecShop : public CShop {
 public:
  void postSendMail(const Gui::_tEmailSend& mail) override {
    record("shop.mail", mail.receiverId, mail.receiverName, mail.subject, mail.content);
  }
};

const int kRoom = 50;
const int kSelf = 1;

// The own player has id 1, role 1000 and VIP level 120, and belongs to room 50. These values come
// back in the arguments of the permission checks.
class RoomTx : public TxTest {
 protected:
  void SetUp() override {
    TxTest::SetUp();
    Net::_tNetPlayerInfo self = playerRecord(kSelf, "我");
    self.memberRoomId = kRoom;
    self.roleCode = 1000;
    self.vipLevel = 120;
    self.isVip = 1;
    // The own record goes into both places because the transactions are given either the game info
    // or the player list to find it.
    info.setSelfInfo(self);
    players.setSelfInfo(self);
    Net::_tNetRoomInfo room;
    room.roomId = kRoom;
    info.setRoomInfo(room);
  }
  // A found answer for a player with a role in a room.
  void answerMember(int id, const std::string& nick, int role, int roomId = kRoom, uint32_t vip = 0, uint8_t male = 1) {
    Net::_tNetPlayerInfo record = playerRecord(id, nick);
    record.roleCode = uint32_t(role);
    record.memberRoomId = uint32_t(roomId);
    record.vipLevel = vip;
    // Follows the level: 0 gives no VIP, 150 gives a VIP.
    record.isVip = vip ? 1 : 0;
    record.male = male;
    CTransactionEvent event(Tx::kPlayerInfo);
    Tx::writePlayerAnswer(event, &record, 0, id);
    mgr->onEvent(event);
  }
  // The order is fixed by the event: holders of role 1001, then 1002, then 1003. The tests for a
  // full quota depend on it, for example {0, 50, 0} fills 1002 alone. The fourth value stays 0.
  void statistics(int viceOwners, int hosts, int assistants) {
    offerInts(Tx::kRoomStatistics, {viceOwners, hosts, assistants, 0});
  }
  // This payload is a bare address with no error or asked id behind it, and the address may be
  // null.
  void micState(const Net::_tNetSingerMicInfo* mic) {
    CTransactionEvent event(Tx::kSingerMicState);
    event.getDataPack().writePointer(mic);
    mgr->onEvent(event);
  }

  CGameInfo info;
  RecPermissions permissions;
  RecShop shop;
};

// Builds the whole recorded call, so a test states just the text. The panel name, duration and
// last number are expected to be the same for each tip.
std::string tip(const std::string& text) { return "MsgTips.addTip(FormRoomManagerPanel|" + text + "||1.5|256)"; }

// ---------------------------------------------------------------------------------------
TEST_F(RoomTx, RoomBlackAddWithIdZero) {
  mgr->addHandle(new CTransClickBtnRoomBlackAdd(&net, &info, &gui, 0, &permissions));
  tick();
  EXPECT_EQ(take(), (Calls{tip("用户ID非法，无法添加到黑名单！")}));
  EXPECT_FALSE(open());
}

// No option is granted, so each answer is refused and the target's role picks the text. Role 1002
// gives two different texts: with room 99 it counts as 1005 here and gets the crown text, with
// room 50 it is a member of this room.
TEST_F(RoomTx, RoomBlackAddRefusedByTargetRole) {
  struct Case {
    int role;
    int roomId;
    const char* text;
  } cases[] = {
      {1006, 0, "阿明(7) 是游戏管理员，\n无法添加到黑名单！"},
      {1005, 0, "阿明(7) 是皇冠用户，\n无法添加到黑名单！"},
      {1002, 99, "阿明(7) 是皇冠用户，\n无法添加到黑名单！"},  // a role in another room counts as none
      {1002, kRoom, "阿明(7) 是本房间会员，\n无法添加到黑名单！"},
      {1004, kRoom, "阿明(7) 是本房间会员，\n无法添加到黑名单！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role);
    mgr->addHandle(new CTransClickBtnRoomBlackAdd(&net, &info, &gui, 7, &permissions));
    answerMember(7, "阿明", c.role, c.roomId);
    EXPECT_EQ(take(), (Calls{"queryPlayerInfo(7)", tip(c.text)}));
    EXPECT_FALSE(open());
  }
}

TEST_F(RoomTx, RoomBlackAddAllowedAsksAndAddsOnItsConfirmation) {
  // Just option 9 is granted, so reaching the box shows that this is the option asked for.
  permissions.allowed = {9};
  mgr->addHandle(new CTransClickBtnRoomBlackAdd(&net, &info, &gui, 7, &permissions));
  offerPlain(Tx::kAddBlackConfirm);  // before its box: nothing
  answerMember(8, "别人", 1005);
  EXPECT_EQ(take(), (Calls{"queryPlayerInfo(7)"}));
  // Role 1004 belongs to the current room, so it is passed to the check unchanged.
  answerMember(7, "阿明", 1004, kRoom, 150);
  // The own role in the room and VIP level against the target's.
  EXPECT_EQ(permissions.last, (std::vector<int>{1000, 120, 1, 1004, 150, 1, 9}));
  EXPECT_EQ(take(), (Calls{"MsgBox.showWithTitle(0|添加黑名单|你确定要将阿明(7)添加到黑名单吗？|0)"}));
  EXPECT_TRUE(open());
  offerPlain(Tx::kAddBlackConfirm);
  // The blacklist call comes from the confirmation and not from the answer, so nobody is added
  // while the box is open.
  EXPECT_EQ(take(), (Calls{"addRoomBlack(7)"}));
  EXPECT_FALSE(open());
}

// The confirmation event carries no player id. The newer handle for 9 must therefore ignore it
// until its own box has been shown, or confirming the box for 7 would add 9.
TEST_F(RoomTx, ABoxConfirmedAfterANewerClickAddsNobody) {
  permissions.allowed = {9};
  mgr->addHandle(new CTransClickBtnRoomBlackAdd(&net, &info, &gui, 7, &permissions));
  answerMember(7, "阿明", 1005);
  mgr->addHandle(new CTransClickBtnRoomBlackAdd(&net, &info, &gui, 9, &permissions));  // replaces the first
  offerPlain(Tx::kAddBlackConfirm);                                                    // the box shown for 7
  EXPECT_EQ(take(),
            (Calls{"queryPlayerInfo(7)", "MsgBox.showWithTitle(0|添加黑名单|你确定要将阿明(7)添加到黑名单吗？|0)",
                   "queryPlayerInfo(9)"}));
  // Still waiting for the record of 9, which leads to its own box and a confirmation that counts.
  EXPECT_TRUE(open());
  answerMember(9, "小红", 1005);
  offerPlain(Tx::kAddBlackConfirm);
  EXPECT_EQ(take(),
            (Calls{"MsgBox.showWithTitle(0|添加黑名单|你确定要将小红(9)添加到黑名单吗？|0)", "addRoomBlack(9)"}));
  EXPECT_FALSE(open());
}

// ---------------------------------------------------------------------------------------
TEST_F(RoomTx, SetPermission) {
  // Each role has its own option: 1004 needs 21, 1005 needs 20, 1001 needs 24, 1002 needs 23 and
  // 1003 needs 22. Roles 1004 and 1005 are settled on the player record alone. The others also
  // wait for the statistics, and these are requested even when the option turns out to be refused.
  struct Case {
    const char* name;
    int role;
    std::set<int> allowed;
    bool withStatistics;
    // Holders of 1001, 1002 and 1003. Just the count of the wanted role matters: {9, 49, 99} still
    // allows 1002, because 49 is below its 50, although the other two are over their quotas of 2
    // and 50.
    int counts[3];
    Calls after;  // after the record and, when given, the statistics
    bool open;
  } cases[] = {
      {"1004 with option 21", 1004, {21}, false, {}, {"setRoomPermission(50|7|1004)"}, false},
      {"1004 without", 1004, {20, 22, 23, 24}, false, {}, {}, false},
      {"1005 with option 20", 1005, {20}, false, {}, {"setRoomPermission(50|7|1005)"}, false},
      {"1005 without", 1005, {21}, false, {}, {}, false},
      {"1001 waits for the statistics", 1001, {24}, false, {}, {"getRoomMemberStatistics()"}, true},
      {"1001 below its quota",
       1001,
       {24},
       true,
       {1, 0, 0},
       {"getRoomMemberStatistics()", "setRoomPermission(50|7|1001)"},
       false},
      {"1001 full", 1001, {24}, true, {2, 0, 0}, {"getRoomMemberStatistics()"}, false},
      {"1001 refused", 1001, {22, 23}, true, {0, 0, 0}, {"getRoomMemberStatistics()"}, false},
      {"1002 below",
       1002,
       {23},
       true,
       {9, 49, 99},
       {"getRoomMemberStatistics()", "setRoomPermission(50|7|1002)"},
       false},
      {"1002 full", 1002, {23}, true, {0, 50, 0}, {"getRoomMemberStatistics()"}, false},
      {"1003 below",
       1003,
       {22},
       true,
       {9, 99, 49},
       {"getRoomMemberStatistics()", "setRoomPermission(50|7|1003)"},
       false},
      {"1003 full", 1003, {22}, true, {0, 0, 50}, {"getRoomMemberStatistics()"}, false},
      {"1003 refused", 1003, {24}, true, {0, 0, 0}, {"getRoomMemberStatistics()"}, false},
      {"another role", 1000, {20, 21, 22, 23, 24}, true, {0, 0, 0}, {"getRoomMemberStatistics()"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The row that waits for statistics leaves its handle open, so each row starts with a new
    // state.
    renew();
    permissions.allowed = c.allowed;
    mgr->addHandle(new CTransClickBtnSetPermission(&net, &gui, &info, 7, c.role, &permissions));
    // The expected lists contain no player query: this handle uses an answer that was requested
    // elsewhere.
    answerMember(7, "阿明", 1004);
    if (c.withStatistics) statistics(c.counts[0], c.counts[1], c.counts[2]);
    tick();
    EXPECT_EQ(take(), c.after);
    EXPECT_EQ(open(), c.open);
  }
}

// With id 0 there is no message either: the handle ends on the next event without a call.
TEST_F(RoomTx, SetPermissionWithIdZeroFinishesAtOnce) {
  mgr->addHandle(new CTransClickBtnSetPermission(&net, &gui, &info, 0, 1001, &permissions));
  tick();
  EXPECT_TRUE(take().empty());
  EXPECT_FALSE(open());
}

// The not-found answer for 8 must not end the handle. The one for 7 gives the member page back to
// the user and sets no permission.
TEST_F(RoomTx, SetPermissionForAMissingPlayerNotifiesTheRoomManager) {
  mgr->addHandle(new CTransClickBtnSetPermission(&net, &gui, &info, 7, 1001, &permissions));
  answerMissing(8);
  EXPECT_TRUE(open());
  answerMissing(7);
  EXPECT_EQ(take(), (Calls{"RoomManager.setMemberReady(true)"}));
  EXPECT_FALSE(open());
}

// The statistics event names no asker, so a handle can receive the answer to another one's
// request. The early counts are not kept: after the record the handle sends its own request and
// decides on the counts that follow, 1 of 2 for role 1001.
TEST_F(RoomTx, StatisticsBeforeTheRecordChangeNothing) {
  permissions.allowed = {24};
  mgr->addHandle(new CTransClickBtnSetPermission(&net, &gui, &info, 7, 1001, &permissions));
  statistics(0, 0, 0);  // another transaction's answer
  EXPECT_TRUE(take().empty());
  EXPECT_TRUE(open());
  answerMember(7, "阿明", 1004);
  statistics(1, 0, 0);
  EXPECT_EQ(take(), (Calls{"getRoomMemberStatistics()", "setRoomPermission(50|7|1001)"}));
  EXPECT_FALSE(open());
}

// ---------------------------------------------------------------------------------------
TEST_F(RoomTx, MemberPageFlagsInTheOrder1004To1005) {
  // A button is locked when its option is not granted or the quota of its role is reached. In the
  // order of the flags the options are 21, 22, 23, 24 and 20. The statistics can lock just the
  // three in the middle: {2, 50, 50} locks 1003, 1002 and 1001 but leaves 1004 and 1005 free.
  struct Case {
    const char* name;
    std::set<int> allowed;
    int counts[3];
    const char* flags;  // disabled: 1004, 1003, 1002, 1001, 1005
  } cases[] = {
      {"all allowed, room empty", {20, 21, 22, 23, 24}, {0, 0, 0}, "false|false|false|false|false"},
      {"all allowed, below every quota", {20, 21, 22, 23, 24}, {1, 49, 49}, "false|false|false|false|false"},
      {"every quota full", {20, 21, 22, 23, 24}, {2, 50, 50}, "false|true|true|true|false"},
      {"vice owners full", {20, 21, 22, 23, 24}, {2, 0, 0}, "false|false|false|true|false"},
      {"nothing allowed", {}, {0, 0, 0}, "true|true|true|true|true"},
      {"21 and 20 refused", {22, 23, 24}, {0, 0, 0}, "true|false|false|false|true"},
      {"22 refused", {20, 21, 23, 24}, {0, 0, 0}, "false|true|false|false|false"},
      {"23 refused", {20, 21, 22, 24}, {0, 0, 0}, "false|false|true|false|false"},
      {"24 refused", {20, 21, 22, 23}, {0, 0, 0}, "false|false|false|true|false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    permissions.allowed = c.allowed;
    mgr->addHandle(new CTransClickMemberMgrItem(&net, &gui, &info, 7, 1004, &permissions));
    answerMember(7, "阿明", 1004);  // not awaited
    // The handle was given the member's role at construction, so it needs the statistics and not
    // the player record.
    EXPECT_TRUE(open());
    statistics(c.counts[0], c.counts[1], c.counts[2]);
    EXPECT_EQ(take(),
              (Calls{"getRoomMemberStatistics()", std::string("RoomManager.setMemberButtonsLocked(") + c.flags + ")"}));
    EXPECT_FALSE(open());
    EXPECT_EQ(permissions.last.at(3), 1004);  // the member's role is the target
  }
}

// ---------------------------------------------------------------------------------------
TEST_F(RoomTx, OffVjMic) {
  const char* const weak = "chat.system(2|您的权限不够，无法完成此操作！)";
  // The own player leaves the microphone with no option granted and by a different call than the
  // one used on somebody else. For another player option 12 decides; the refused row grants the
  // options around it to show that they do not help.
  struct Case {
    const char* name;
    int playerId;
    std::set<int> allowed;
    Calls expected;
  } cases[] = {
      {"the own player", kSelf, {}, {"queryPlayerInfo(1)", "offVjMic()"}},
      {"another with option 12", 7, {12}, {"queryPlayerInfo(7)", "giveOffVjMic()"}},
      {"another without", 7, {9, 11, 13}, {"queryPlayerInfo(7)", weak}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    permissions.allowed = c.allowed;
    mgr->addHandle(new CTransOffVjMic(&net, &info, &chat, c.playerId, &permissions));
    // An answer for 8 comes first and must not trigger the action.
    answerMember(8, "别人", 1005);
    answerMember(c.playerId, "阿明", 1005);
    EXPECT_EQ(take(), c.expected);
    EXPECT_FALSE(open());
  }
}

// The refusal is a chat message on channel 2, and no query goes out for id 0.
TEST_F(RoomTx, OffVjMicWithIdZero) {
  mgr->addHandle(new CTransOffVjMic(&net, &info, &chat, 0, &permissions));
  tick();
  EXPECT_EQ(take(), (Calls{"chat.system(2|用户ID非法，无法完成此操作！)"}));
  EXPECT_FALSE(open());
}

// The leave event carries just the player id. When 7 leaves, the handle ends without taking the
// microphone away, and the leaving of 8 does not concern it.
TEST_F(RoomTx, OffVjMicEndsWhenItsPlayerLeaves) {
  mgr->addHandle(new CTransOffVjMic(&net, &info, &chat, 7, &permissions));
  offerInt(Tx::kPlayerLeaveRoom, 8);
  EXPECT_TRUE(open());
  offerInt(Tx::kPlayerLeaveRoom, 7);
  EXPECT_FALSE(open());
  EXPECT_EQ(take(), (Calls{"queryPlayerInfo(7)"}));
}

// ---------------------------------------------------------------------------------------
TEST_F(RoomTx, SingerMicStateByKind) {
  Net::_tNetSingerMicInfo mic;
  mic.state = 5;
  // Values 0 and 6 are the two that appear in the recorded give-up call, as 91 and -3. The
  // negative one shows that the sign is kept.
  Net::_tNetSingScore score;
  score.values[0] = 91;
  score.values[6] = -3;
  // Indexed by kind, 0 to 4. The leading 5 in each call is the state from the record, not the
  // kind.
  const char* const expected[] = {"state.micStart(5)", "state.micPrepare(5)", "state.micGet(5)", "state.micScore(5)",
                                  "state.micGiveup(5|120|33|91,-3)"};
  for (int kind = 0; kind <= 4; ++kind) {
    SCOPED_TRACE(kind);
    // Kinds 0 to 3 need just the kind. Kind 4 also carries two numbers and the score, which come
    // back in its call.
    if (kind < 4)
      mgr->addHandle(new CTransGetSingerMicState4Sth(&net, kind));
    else
      mgr->addHandle(new CTransGetSingerMicState4Sth(&net, kind, 120, 33, score));
    // A player answer is not what this handle waits for, so it has to stay open.
    offerPlain(Tx::kPlayerInfo);
    EXPECT_TRUE(open());
    micState(&mic);
    EXPECT_EQ(take(), (Calls{"checkMicUserInfo()", expected[kind]}));
    EXPECT_FALSE(open());
  }
}

// Kind 4 holds data that would be lost if a newer ask replaced it, so the newer one is dropped.
// Both handles have already sent their check by then, which is why it is recorded twice while one
// state call follows.
TEST_F(RoomTx, AnOpenGiveUpAskDropsANewOne) {
  Net::_tNetSingerMicInfo mic;
  mic.state = 2;
  mgr->addHandle(new CTransGetSingerMicState4Sth(&net, 4, 10, 20, Net::_tNetSingScore()));
  mgr->addHandle(new CTransGetSingerMicState4Sth(&net, 0));
  micState(&mic);
  EXPECT_EQ(take(), (Calls{"checkMicUserInfo()", "checkMicUserInfo()", "state.micGiveup(2|10|20|0,0)"}));
  // An open ask of kinds 0 to 3 is replaced.
  mgr->addHandle(new CTransGetSingerMicState4Sth(&net, 0));
  tick();
  mgr->addHandle(new CTransGetSingerMicState4Sth(&net, 2));
  micState(&mic);
  EXPECT_EQ(take(), (Calls{"checkMicUserInfo()", "checkMicUserInfo()", "state.micGet(2)"}));
  EXPECT_FALSE(open());
}

// A null record ends the handle without a state call, since there is no state to pass on.
TEST_F(RoomTx, SingerMicStateWithoutARecordEndsQuietly) {
  mgr->addHandle(new CTransGetSingerMicState4Sth(&net, 0));
  micState(nullptr);
  EXPECT_EQ(take(), (Calls{"checkMicUserInfo()"}));
  EXPECT_FALSE(open());
}

// ---------------------------------------------------------------------------------------
_tDbItem goodsRow(int gender, int type) {
  _tDbItem item;
  item.id = 3001;
  item.name = "玫瑰";
  // In the table below 0 suits everybody, 1 is for men and 2 is for women, compared with the male
  // flag of the receiver's record.
  item.gender = gender;
  item.type = type;
  return item;
}

Net::_tNetGoodsItem goods() {
  Net::_tNetGoodsItem item;
  item.goodsId = 3001;
  // Shows up in the expected calls as [3001x2], the goods id and the count.
  item.count = 2;
  return item;
}

TEST_F(RoomTx, PresentGoodsRefusals) {
  auto refusal = [](const std::string& text) { return "Shop.showTip(" + text + ")"; };
  // The receiver's VIP level matters for the kinds 37 and 38. Kind 37 passes at level 1, is
  // refused as a lifetime VIP at 99 and as a crown at 100. Kind 38 is refused at level 2, while
  // kind 36 is given even at 100. Gifts to oneself or to id 0 are refused before a query is sent.
  struct Case {
    const char* name;
    int receiver;
    int gender;
    int type;
    bool found;
    uint32_t vip;
    uint8_t male;
    Calls expected;
  } cases[] = {
      {"to oneself", kSelf, 0, 1, true, 0, 1, {refusal("赠送礼物失败，不能赠送给自己。")}},
      {"to id 0", 0, 0, 1, true, 0, 1, {refusal("赠送礼物失败，用户ID无效。")}},
      {"not found", 7, 0, 1, false, 0, 1, {"queryPlayerInfo(7)", refusal("赠送礼物失败，用户不存在。")}},
      {"a male item to a woman", 7, 1, 1, true, 0, 0, {"queryPlayerInfo(7)", refusal("赠送礼物失败，对方性别不符。")}},
      {"a female item to a man", 7, 2, 1, true, 0, 1, {"queryPlayerInfo(7)", refusal("赠送礼物失败，对方性别不符。")}},
      {"kind 37 to a crown",
       7,
       0,
       37,
       true,
       100,
       1,
       {"queryPlayerInfo(7)", refusal("赠送礼物失败，对方已是皇冠用户。")}},
      {"kind 38 to a lifetime VIP",
       7,
       0,
       38,
       true,
       2,
       1,
       {"queryPlayerInfo(7)", refusal("赠送礼物失败，对方已是终身VIP用户。")}},
      {"kind 37 to VIP level 99",
       7,
       0,
       37,
       true,
       99,
       1,
       {"queryPlayerInfo(7)", refusal("赠送礼物失败，对方已是终身VIP用户。")}},
      {"kind 37 to VIP level 1", 7, 0, 37, true, 1, 1, {"queryPlayerInfo(7)", "giveGoods(7|[3001x2])"}},
      {"kind 36 to a crown", 7, 0, 36, true, 100, 1, {"queryPlayerInfo(7)", "giveGoods(7|[3001x2])"}},
      {"a male item to a man", 7, 1, 1, true, 0, 1, {"queryPlayerInfo(7)", "giveGoods(7|[3001x2])"}},
      {"a female item to a woman", 7, 2, 1, true, 0, 0, {"queryPlayerInfo(7)", "giveGoods(7|[3001x2])"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An accepted gift leaves its handle open, so the next row needs a new state.
    renew();
    mgr->addHandle(new CTransPresentGoods(&net, &gui, &chat, &players, &shop, c.receiver, goodsRow(c.gender, c.type),
                                          goods(), "生日快乐"));
    answerMember(8, "别人", 1005);
    if (c.found)
      answerMember(7, "阿明", 1005, 0, c.vip, c.male);
    else
      answerMissing(7);
    EXPECT_EQ(take(), c.expected);
    // True when the last expected call starts with giveGoods. Such a handle stays open for the
    // result of the gift, while a refusal ends it. The call to back() needs at least one expected
    // call in each row.
    const bool given = c.expected.back().rfind("giveGoods", 0) == 0;
    EXPECT_EQ(open(), given);
  }
}

// The expected text is split into several literals because a hex escape takes in the hex digits
// that follow it: without the break after \xcb the digit 1 would become part of the escape.
TEST_F(RoomTx, PresentGoodsMailsTheReceiverOnSuccess) {
  // GBK bytes: "我 (1) 送了1 件“玫瑰”给 阿明(生日快乐)\n".
  const std::string text =
      "\xce\xd2 (1) \xcb\xcd\xc1\xcb"
      "1 \xbc\xfe\xa1\xb0\xc3\xb5\xb9\xe5\xa1\xb1\xb8\xf8 "
      "\xb0\xa2\xc3\xf7(\xc9\xfa\xc8\xd5\xbf\xec\xc0\xd6)\n";
  struct Case {
    int result;
    Calls expected;
  } cases[] = {
      {0, {"shop.mail(7|\xb0\xa2\xc3\xf7|\xca\xd5\xb5\xbd\xc0\xf1\xce\xef|" + text + ")"}},
      {1, {}},
      {-1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    mgr->addHandle(new CTransPresentGoods(&net, &gui, &chat, &players, &shop, 7, goodsRow(0, 1), goods(),
                                          "\xc9\xfa\xc8\xd5\xbf\xec\xc0\xd6"));
    offerInt(Tx::kPresentGoods, 0);  // before its own gift: ignored
    answerMember(7, "\xb0\xa2\xc3\xf7", 1005);
    // Drops the query and the giveGoods call, so the comparison below covers just what the result
    // causes.
    take();
    // Result 0 sends the mail. Both 1 and -1 send nothing, and the handle ends in each case.
    offerInt(Tx::kPresentGoods, c.result);
    EXPECT_EQ(take(), c.expected);
    EXPECT_FALSE(open());
  }
}

// ---------------------------------------------------------------------------------------
TEST(CanGrantRole, TrueWhenTheRoomIsFullForTheRole) {
  // A true result means that no place is left for the role. The limits are 2 for 1001, 50 for 1002
  // and 1003, and 1000 for 1004, each reached when the holders equal the limit: 49 is not full, 50
  // is. The other roles listed have no limit.
  struct Case {
    int role;
    int holders;
    bool full;
  } cases[] = {
      {1001, 0, false},      {1001, 1, false},      {1001, 2, true},    {1002, 49, false},  {1002, 50, true},
      {1003, 49, false},     {1003, 50, true},      {1004, 999, false}, {1004, 1000, true}, {1000, 100000, false},
      {1005, 100000, false}, {1006, 100000, false}, {0, 5000, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CGameInfo::canGrantRole(c.role, c.holders), c.full) << c.role << " " << c.holders;
}

// Role 1006 is kept whatever room is asked. The other roles count just in the room they belong to
// and become 1005 elsewhere: 1002 from room 9, asked for room 50, gives 1005, and so does 1000
// from room 50 when room 0 is asked.
TEST(GameInfo, RoleInRoomCountsOnlyWhereItWasGranted) {
  CGameInfo info;
  struct Case {
    int role;
    int roleRoom;
    int askedRoom;
    int expected;
  } cases[] = {{1006, 0, 50, 1006}, {1006, 9, 50, 1006}, {1002, 50, 50, 1002},
               {1002, 9, 50, 1005}, {1000, 50, 0, 1005}, {1005, 0, 0, 1005}};
  for (const Case& c : cases) {
    Net::_tNetPlayerInfo player;
    player.roleCode = uint32_t(c.role);
    player.memberRoomId = uint32_t(c.roleRoom);
    EXPECT_EQ(info.getRoleInRoom(c.askedRoom, player), c.expected) << c.role << " " << c.roleRoom;
  }
}

}  // namespace
}  // namespace txtest
