// The player manager: the own record and the room map, messages 1 and 6 read during their
// delivery, the own parts by mode, taking a part off, the shop preview's parts and the
// default-part tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientkit/MsgRecorder.h"
#include "clientkit/StoreDoubles.h"
#include "gui/GuiRecords.h"
#include "lumora/features/CPlayerMgr.h"
#include "vela_root/testing/RecordingLog.h"

namespace {

// Runs the player manager against a recorded item store and a recording message handler. The tests
// change the own record through setSelfInfo, updatePlayer or the reference that getSelfInfo
// returns, then compare the part list, the room map and the messages that arrived. That own record
// is the shared state: its model name picks the table of default parts, and its index decides
// whether an update counts as the own player's.
typedef std::vector<Net::_tNetAvatarPart> Parts;

class PlayerMgrTest : public ::testing::Test {
 protected:
  // Starts with the own player 7 in model "yadang". Parts are given as type, kind and item: two of
  // kind 1, which count as clothing, and one of kind 150, which counts as a decoration.
  void SetUp() override {
    centre.addHandler(&handler);
    Net::_tNetPlayerInfo self;
    self.idx = 7;
    self.nick = "me";
    self.avatarModel = "yadang";
    self.avatarParts = {{3, 1, 1500}, {2, 1, 2}, {9, 150, 3000}};
    players.setSelfInfo(self);
  }
  // The handler is declared after the centre and so destroyed before it. Taking it out here keeps
  // the centre from holding a pointer to a dead object.
  void TearDown() override { centre.removeHandler(&handler); }
  // The own part list as (type, kind, item) triples.
  std::vector<std::vector<int>> selfParts() {
    std::vector<std::vector<int>> out;
    for (const Net::_tNetAvatarPart& p : players.getSelfInfo().avatarParts) out.push_back({p.id, p.kind, p.itemId});
    return out;
  }

  testlog::Scope log;
  // The order of these members matters: the store keeps the address of the call log and the
  // manager that of the store, so each has to be built before its user and outlive it.
  kit::CallLog calls;
  kit::RecCStorageDb store{&calls};
  CMsgCenter centre;
  kit::RecMsgHandler handler;
  CPlayerMgr players{&store};
};

TEST_F(PlayerMgrTest, IsTheSingletonWhileItLives) {
  EXPECT_EQ(CPlayerMgr::getSingletonPtr(), &players);
  {
    // Its destructor runs at the end of the block and must not clear the pointer either, which the
    // check after the block shows.
    CPlayerMgr local;  // a second one does not take the place
    EXPECT_EQ(CPlayerMgr::getSingletonPtr(), &players);
  }
  EXPECT_EQ(CPlayerMgr::getSingletonPtr(), &players);
}

TEST_F(PlayerMgrTest, AnOwnUpdateReachesTheOwnRecordTheRoomMapAndMessageOne) {
  // A copy, so the own record stays unchanged until updatePlayer takes it over. The index is still
  // 7, which marks the update as the own player's.
  Net::_tNetPlayerInfo self = players.getSelfInfo();
  self.nick = "new name";
  self.account = "acc";
  self.vipLevel = 200;
  self.roleCode = 1000;
  self.memberRoomId = 77;
  // The current room equals the record's memberRoomId, so the effective role in the message stays
  // 1000. With another room it would be 1005.
  players.setRoomId(77);
  players.updatePlayer(self);
  EXPECT_EQ(players.getSelfInfo().nick, "new name");
  ASSERT_NE(players.findPlayerById(7), nullptr);
  EXPECT_EQ(players.findPlayerById(7)->nick, "new name");
  ASSERT_EQ(handler.messages.size(), 1u);
  const kit::RecMsgHandler::Message& m = handler.messages[0];
  EXPECT_EQ(m.id, 1);
  EXPECT_TRUE(m.self);
  // The whole record was readable through the address while it was delivered.
  EXPECT_EQ(m.record.playerId, 7);
  EXPECT_EQ(m.record.name, "acc");
  EXPECT_EQ(m.record.nickname, "new name");
  EXPECT_EQ(m.record.vipLevel, 200);
  EXPECT_EQ(m.record.avatar.model, "yadang");
  EXPECT_EQ(m.record.avatar.parts.size(), 3u);
  EXPECT_EQ(m.record.role, 1000);
  EXPECT_EQ(m.record.roomRole, 1000);

  Net::_tNetPlayerInfo other;
  // Index 9 is not the own 7: the message goes out with self false and the own record keeps its
  // name.
  other.idx = 9;
  players.updatePlayer(other);
  ASSERT_EQ(handler.messages.size(), 2u);
  EXPECT_FALSE(handler.messages[1].self);
  EXPECT_EQ(players.getSelfInfo().nick, "new name");
}

TEST_F(PlayerMgrTest, ARoomUserItemFillsThePlayerAndTheOwnRecordWithoutAMessage) {
  Net::_tNetRoomUserItem item;
  item.idx = 7;
  item.nick = "listed";
  item.level = 12;
  item.roleCode = 1004;
  item.vipLevel = 2;
  item.isVip = 1;
  players.addPlayer(item);
  // The same item under another index becomes a second player, while the own record keeps what it
  // got from the first call.
  item.idx = 8;
  players.addPlayer(item);
  EXPECT_EQ(players.getSelfInfo().nick, "listed");
  EXPECT_EQ(players.getSelfInfo().roleCode, 1004u);
  EXPECT_EQ(players.getSelfInfo().avatarModel, "yadang");  // the rest stays
  ASSERT_NE(players.findPlayerById(8), nullptr);
  EXPECT_EQ(players.findPlayerById(8)->level, 12u);
  // A list item brings no avatar, so a player first seen this way has an empty model name, whereas
  // the own record above kept the one it had.
  EXPECT_EQ(players.findPlayerById(8)->avatarModel, "");
  EXPECT_TRUE(handler.messages.empty());
  players.setRoomId(5);
  // Leaves the room as well: the room id goes from 5 back to 0.
  players.clearPlayers();
  EXPECT_EQ(players.findPlayerById(8), nullptr);
  EXPECT_EQ(players.roomId(), 0);
}

TEST_F(PlayerMgrTest, TheOwnPartsChangeByModeAndMessageSixGoesOutEveryTime) {
  struct Case {
    int mode;
    Parts given;
    std::vector<std::vector<int>> after;
  };
  const std::vector<std::vector<int>> before = {{3, 1, 1500}, {2, 1, 2}, {9, 150, 3000}};
  // Mode 0 appends, mode 1 replaces the whole list and mode 2 removes by part type alone: {2, 0,
  // 0} takes off {2, 1, 2} although kind and item differ. An unknown mode such as 5 leaves the
  // list as it is, yet the message still goes out.
  const std::vector<Case> cases = {
      {0, {{4, 1, 3}}, {{3, 1, 1500}, {2, 1, 2}, {9, 150, 3000}, {4, 1, 3}}},
      {1, {{4, 1, 3}, {1, 1, 5}}, {{4, 1, 3}, {1, 1, 5}}},
      {2, {{2, 0, 0}}, {{3, 1, 1500}, {9, 150, 3000}}},
      {2, {{6, 1, 4}}, before},  // a part type not worn: nothing changes
      {5, {{4, 1, 3}}, before},
  };
  // getSelfInfo hands out the live record, so the list is copied here and put back before each
  // case. Otherwise one mode's result would be the next one's starting point.
  const Parts original = players.getSelfInfo().avatarParts;
  for (const Case& c : cases) {
    players.getSelfInfo().avatarParts = original;
    handler.messages.clear();
    players.changeSelfParts(c.mode, c.given);
    EXPECT_EQ(selfParts(), c.after) << "mode " << c.mode;
    ASSERT_EQ(handler.messages.size(), 1u) << "mode " << c.mode;
    EXPECT_EQ(handler.messages[0].id, 6);
    EXPECT_TRUE(handler.messages[0].self);
    EXPECT_EQ(handler.messages[0].record.avatar.parts.size(), c.after.size());
    // The window record does not carry the kind over: parts of kind 1 and 150 both arrive with
    // value 0.
    for (const Gui::_tGuiAvatarPart& part : handler.messages[0].record.avatar.parts) EXPECT_EQ(part.value, 0);
  }
}

TEST_F(PlayerMgrTest, TakingOffAPartPutsTheModelsDefaultInItsPlace) {
  // A row gives the item's part type, here 3 and 9. Item 2 is worn as well but gets no row, which
  // is enough for it to be refused.
  store.rows[1500] = kit::itemRow(1500, 3);  // a coat
  store.rows[3000] = kit::itemRow(3000, 9);
  // A decoration (kind 150) is not taken off.
  EXPECT_FALSE(players.takeOffPart(3000));
  // An item without a row in the item table.
  EXPECT_FALSE(players.takeOffPart(2));
  EXPECT_TRUE(handler.messages.empty());
  // Not worn at all.
  EXPECT_FALSE(players.takeOffPart(4444));

  EXPECT_TRUE(players.takeOffPart(1500));
  // The default of "yadang" for type 3 is item 1. It takes the coat's place in the list, so the
  // order of the parts stays the same.
  EXPECT_EQ(selfParts(), (std::vector<std::vector<int>>{{3, 1, 1}, {2, 1, 2}, {9, 150, 3000}}));
  ASSERT_EQ(handler.messages.size(), 1u);
  EXPECT_EQ(handler.messages[0].id, 6);

  // Another model name has no default table.
  handler.messages.clear();
  // The item has a row and is worn, so only the unknown model name can be the reason for the
  // refusal.
  players.getSelfInfo().avatarModel = "robot";
  players.getSelfInfo().avatarParts = {{3, 1, 1500}};
  EXPECT_FALSE(players.takeOffPart(1500));
  EXPECT_TRUE(handler.messages.empty());
}

TEST_F(PlayerMgrTest, ThePreviewPartsTakeTheirBagObjectsOrTheModelsDefaults) {
  players.getSelfInfo().avatarModel = "xiawa";
  // Item 1300 is worn as type 6 but its row says 8, and the preview reports 8: the type comes from
  // the item table, not from the worn part.
  players.getSelfInfo().avatarParts = {{1, 1, 999}, {3, 1, 1000}, {4, 1, 1200}, {5, 1, 77}, {6, 101, 1300}};
  store.rows[999] = kit::itemRow(999, 1);
  store.rows[1000] = kit::itemRow(1000, 3);
  store.rows[1200] = kit::itemRow(1200, 4);
  store.rows[1300] = kit::itemRow(1300, 8);  // a type without a default
  // 77 has no row: skipped.
  tBagItemInfo owned;
  // Only item 1000 is in the bag, so it alone gets an object id. Item 1200 is not and falls back
  // to the default for type 4.
  owned.objectId = 4321;
  store.bagEntries[1000] = owned;

  tAvatarPartList out;
  out.parts.resize(2);  // emptied first
  EXPECT_TRUE(players.getSelfAvatarParts(out));
  EXPECT_EQ(out.avatarName, "xiawa");
  std::vector<std::vector<int>> got;
  for (const auto& p : out.parts) got.push_back({p.objectId, p.partType, p.itemId});
  // Item 999 is itself a default part and stays, without an object. Item 1200 becomes 9, the
  // default of "xiawa" for type 4. Item 1300 becomes 0 because type 8 has no default.
  EXPECT_EQ(got, (std::vector<std::vector<int>>{{-1, 1, 999}, {4321, 3, 1000}, {-1, 4, 9}, {-1, 8, 0}}));
  EXPECT_EQ(calls.count("CStorageDb", "getBagDetail"), 3u);  // never for a default part
}

TEST_F(PlayerMgrTest, AWrongModelNameIsLoggedOnceAndTheSexFlagPicksTheModel) {
  struct Case {
    uint8_t male;
    const char* model;
  };
  // The model name "robot" matches neither table, so the male flag decides: 0 gives "xiawa" and 1
  // gives "yadang".
  for (const Case& c : {Case{0, "xiawa"}, Case{1, "yadang"}}) {
    // Emptied for each case, so the count below is the number of warnings from a single call.
    log.lines().clear();
    players.getSelfInfo().avatarModel = "robot";
    players.getSelfInfo().male = c.male;
    tAvatarPartList out;
    EXPECT_TRUE(players.getSelfAvatarParts(out));
    EXPECT_EQ(out.avatarName, c.model);
    int warnings = 0;
    for (const testlog::Line& line : log.lines())
      if (line.kind == 1 && line.text.find("WARNING:Avatar name is error:") != std::string::npos &&
          line.text.find("<5>game  ") == 0)
        ++warnings;
    EXPECT_EQ(warnings, 1);
  }
}

TEST_F(PlayerMgrTest, DefaultPartTablesAndBodyIds) {
  struct Case {
    int kind;
    bool listed;
    std::vector<int> list, body;
  };
  const std::vector<Case> cases = {
      {3, true, {5, 2, 1, 3, 6, 4}, {201}},
      {1, true, {11, 8, 7, 9, 12, 10}, {100}},
      {2, false, {}, {}},
  };
  for (const Case& c : cases) {
    // Both lists start with a 0 that has to survive, which shows that the calls append and do not
    // clear what they are given.
    std::vector<int> list{0}, body{0};
    EXPECT_EQ(players.getDefaultPartList(c.kind, list), c.listed) << c.kind;
    // Returns true even for kind 2, where no body id is added, unlike getDefaultPartList, which
    // returns false there.
    EXPECT_TRUE(players.appendBodyId(c.kind, body)) << c.kind;
    std::vector<int> wantList{0}, wantBody{0};
    wantList.insert(wantList.end(), c.list.begin(), c.list.end());
    wantBody.insert(wantBody.end(), c.body.begin(), c.body.end());
    EXPECT_EQ(list, wantList) << c.kind;
    EXPECT_EQ(body, wantBody) << c.kind;
  }
  int item = -1;
  EXPECT_TRUE(players.getDefaultPartId(3, &item));
  EXPECT_EQ(item, 1);
  // A type without a default leaves the output alone, so item still holds the 1 from the call
  // before.
  EXPECT_FALSE(players.getDefaultPartId(8, &item));
  EXPECT_EQ(item, 1);
  players.getSelfInfo().avatarModel = "xiawa";
  // The own record's model picks the table: type 6 is the sixth entry of the list for kind 1, {11,
  // 8, 7, 9, 12, 10}, which is 10.
  EXPECT_TRUE(players.getDefaultPartId(6, &item));
  EXPECT_EQ(item, 10);
  players.getSelfInfo().avatarModel = "other";
  EXPECT_FALSE(players.getDefaultPartId(6, &item));
}

TEST_F(PlayerMgrTest, TheOwnPartIdsSplitByKindAndEndWithTheBody) {
  std::vector<int> clothing, decorations;
  // Items 1500 and 2 have kind 1 and go to the clothing, 3000 has kind 150 and goes to the
  // decorations. The body id 201 of "yadang" is added to the decorations last.
  EXPECT_TRUE(players.getSelfPartIds(clothing, decorations));
  EXPECT_EQ(clothing, (std::vector<int>{1500, 2}));
  EXPECT_EQ(decorations, (std::vector<int>{3000, 201}));
}

TEST_F(PlayerMgrTest, TheWindowRecordKeepsTypesAndItemsWithKindZeroAndTheEffectiveRole) {
  Net::_tNetPlayerInfo p;
  p.idx = 3;
  p.roleCode = 1000;
  p.memberRoomId = 77;
  p.avatarParts = {{3, 100, 1500}, {9, 150, 3000}};
  struct Case {
    int room, effective;
  };
  // The role 1000 holds only in the player's own room 77. In room 5, and with no room set (0), the
  // effective role drops to 1005, while role keeps the stored 1000.
  for (const Case& c : {Case{77, 1000}, Case{0, 1005}, Case{5, 1005}}) {
    players.setRoomId(c.room);
    Gui::_tGuiPlayerInfo out;
    players.toGuiPlayerInfo(out, p);
    EXPECT_EQ(out.role, 1000);
    EXPECT_EQ(out.roomRole, c.effective) << "room " << c.room;
    ASSERT_EQ(out.avatar.parts.size(), 2u);
    EXPECT_EQ(out.avatar.parts[1].partId, 9);
    EXPECT_EQ(out.avatar.parts[1].itemId, 3000);
    EXPECT_EQ(out.avatar.parts[1].value, 0);
  }
  // Role 1006 is not tied to a room: it stays in force with room id 0, where 1000 dropped to 1005.
  p.roleCode = 1006;
  players.setRoomId(0);
  Gui::_tGuiPlayerInfo gm;
  players.toGuiPlayerInfo(gm, p);
  EXPECT_EQ(gm.roomRole, 1006);
}

}  // namespace
