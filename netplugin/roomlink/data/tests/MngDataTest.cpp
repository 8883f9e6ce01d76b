/*
 * Exercises the shared data store behind the plug-in: player records, target room, club roles,
 * microphone queue, own avatar, gift counts, bag items, font text and token. The tests run on the
 * one CMngData instance, which the fixture resets before and after each of them, so no test
 * depends on what another left behind. Helpers build user records and queue entries, and results
 * are read back through the store's own getters. One test runs a writer thread against the queue
 * queries.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "roomlink/data/MngData.h"

using ac::CMngData;
using ac::PlayerRecord;

namespace {

class MngDataTest : public ::testing::Test {
 protected:
  void SetUp() override { data.reset(); }
  void TearDown() override { data.reset(); }
  // Stores a minimal user and returns the record the store made of it. The role travels as text in
  // textJ, as the membership test relies on.
  PlayerRecord store(int32_t idx, const char* role = "0") {
    UserRecord u{};
    u.idx = idx;
    std::snprintf(u.textB, sizeof u.textB, "p%d", idx);
    std::strcpy(u.textJ, role);
    PlayerRecord record{};
    data.storeUserInfo(u, record);
    return record;
  }
  ac::_tMicWaitEntry entry(int32_t idx, int16_t song = 0) {
    ac::_tMicWaitEntry e{};
    e.idx = idx;
    e.songIdx = song;
    return e;
  }
  // The player indexes from the front of the queue to its end.
  std::vector<int32_t> order() {
    std::vector<int32_t> idxs;
    for (const auto& e : data.micQueue()) idxs.push_back(e.idx);
    return idxs;
  }
  CMngData& data = CMngData::instance();
};

}  // namespace

TEST_F(MngDataTest, ResetLeavesOnlyTheSystemSender) {
  store(5);
  data.setCurrentLobby(3);
  data.reset();
  // The one remaining player is the system sender with index 10000, so an empty store counts 1.
  EXPECT_EQ(data.playerCount(), 1u);
  PlayerRecord sender{};
  ASSERT_TRUE(data.getPlayerInfo(sender, 10000));
  EXPECT_STREQ(sender.user.textB, "Vivra系统");
  EXPECT_EQ(sender.listKind, 4u);
  EXPECT_EQ(sender.userMark, 2);
  EXPECT_EQ(data.currentLobby(), 0u);
}

TEST_F(MngDataTest, PlayerLookupsAndTheOwnTail) {
  PlayerRecord out{};
  out.user.idx = 77;
  EXPECT_FALSE(data.getPlayerInfo(out, 0));
  // A failed lookup also clears the caller's record: the 77 put in before is gone.
  EXPECT_EQ(out.user.idx, 0);
  EXPECT_FALSE(data.getPlayerInfo(out, 12345));

  // The own index has to be known before the record is set, because the tail is kept only for the
  // own player. Storing player 21 afterwards must neither change that tail nor receive it.
  data.setOwnIdx(20);
  PlayerRecord own = store(20);
  own.ownTail[1] = 500;
  data.setPlayerInfo(own);
  EXPECT_EQ(data.ownTail()[1], 500u);
  store(21);
  PlayerRecord back{};
  ASSERT_TRUE(data.getPlayerInfo(back, 20));
  EXPECT_EQ(back.ownTail[1], 500u);
  ASSERT_TRUE(data.getPlayerInfo(back, 21));
  EXPECT_EQ(back.ownTail[1], 0u);
}

TEST_F(MngDataTest, AvatarCountAboveTheRecordIsClamped) {
  std::vector<uint16_t> items(255);
  // Item i holds i + 1, so the last one kept has the same value as the number of items kept.
  for (size_t i = 0; i < items.size(); ++i) items[i] = static_cast<uint16_t>(i + 1);
  UserRecord u{};
  u.idx = 30;
  u.listCount = 255;
  u.list = items.data();
  PlayerRecord record{};
  data.storeUserInfo(u, record);
  EXPECT_EQ(record.avatarPartCount, ac::kAvatarItemsStored);
  EXPECT_EQ(record.avatarItems[ac::kAvatarItemsStored - 1], ac::kAvatarItemsStored);
  // The record must not keep pointing at the caller's array; its items are copies.
  EXPECT_EQ(record.user.list, nullptr);
  EXPECT_EQ(record.user.byteC, 255);
  Net::_tNetPlayerInfo info;
  data.makePlayerInfo(info, record);
  EXPECT_EQ(info.avatarParts.size(), static_cast<size_t>(ac::kAvatarItemsStored));
}

TEST_F(MngDataTest, SecondTargetRoomKeepsTheFirst) {
  data.setTargetRoom(11, "secret", 7);
  // Ignored while a target is set; only clearRoomState() makes room for another one. The last
  // argument bounds the password: 7 covers "secret" with its terminator, and 0 below gives an
  // empty password although "abc" is passed.
  data.setTargetRoom(12, "other", 6);
  EXPECT_EQ(data.targetRoom(), 11);
  EXPECT_STREQ(data.targetPassword(), "secret");
  data.clearRoomState();
  data.setTargetRoom(13, "abc", 0);
  EXPECT_EQ(data.targetRoom(), 13);
  EXPECT_STREQ(data.targetPassword(), "");
}

TEST_F(MngDataTest, MembershipChanges) {
  struct Case {
    const char* oldRole;
    int32_t newRole;
    int32_t result;
    const char* storedRole;
  };
  // Result 1 covers a role that stays the same and the change from 6 to 5, 4 is joining as 6, 5 is
  // dropping to 0, which stores an empty role. The last case has result 0 and keeps the old role.
  const Case cases[] = {
      {"6", 6, 1, "6"}, {"6", 5, 1, "5"}, {"0", 6, 4, "6"}, {"6", 0, 5, ""},
      {"0", 4, 2, "4"}, {"5", 6, 3, "6"}, {"0", 3, 0, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.oldRole) + " -> " + std::to_string(c.newRole));
    PlayerRecord record = store(40, c.oldRole);
    std::strcpy(record.user.textC, "unstored");  // shows whether the record was stored
    int32_t old = -1;
    EXPECT_EQ(data.updatePlayerClub(&old, c.newRole, record, 900), c.result);
    EXPECT_EQ(old, std::atoi(c.oldRole));
    PlayerRecord back{};
    ASSERT_TRUE(data.getPlayerInfo(back, 40));
    EXPECT_STREQ(back.user.textJ, c.storedRole);
    // Finding the mark in the store means the passed record was written back. Only 6 to 6 leaves
    // the store alone; even 0 to 3 with its result 0 writes the record.
    EXPECT_EQ(std::strcmp(back.user.textC, "unstored") == 0, c.result != 1 || c.newRole != std::atoi(c.oldRole));
  }
}

TEST_F(MngDataTest, MicQueueMoves) {
  for (int32_t idx : {1, 2, 3}) data.appendMicEntry(nullptr, entry(idx));
  struct Case {
    int32_t idx;
    int direction;
    std::vector<int32_t> order;
    int32_t predecessor;
  };
  // Each case starts from the order the one before left. Direction 0 moves one place forward, 1 to
  // the front, 2 one place back and 3 to the end. A move beyond either end changes nothing but
  // still succeeds. The predecessor is the index of the entry in front, or 0 at the head.
  const Case cases[] = {
      {1, 0, {1, 2, 3}, 0}, {3, 2, {1, 2, 3}, 2}, {2, 0, {2, 1, 3}, 0},
      {2, 2, {1, 2, 3}, 1}, {3, 1, {3, 1, 2}, 0}, {3, 3, {1, 2, 3}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.idx) + " dir " + std::to_string(c.direction));
    ac::_tMicWaitEntry moved{};
    int32_t predecessor = -1;
    ASSERT_TRUE(data.moveMicEntry(moved, &predecessor, c.idx, c.direction));
    EXPECT_EQ(moved.idx, c.idx);
    EXPECT_EQ(order(), c.order);
    EXPECT_EQ(predecessor, c.predecessor);
  }
  ac::_tMicWaitEntry none{};
  EXPECT_FALSE(data.moveMicEntry(none, nullptr, 9, 0));
  int32_t last = -1;
  // The first argument receives the index of the entry that was last before the append.
  data.appendMicEntry(&last, entry(4));
  EXPECT_EQ(last, 3);
  EXPECT_TRUE(data.removeMicEntry(2));
  EXPECT_FALSE(data.removeMicEntry(2));
  EXPECT_EQ(order(), (std::vector<int32_t>{1, 3, 4}));
}

TEST_F(MngDataTest, QueriesWorkOnAConsistentCopy) {
  data.appendMicEntry(nullptr, entry(1, 11));
  data.appendMicEntry(nullptr, entry(2, -5));
  EXPECT_EQ(data.getMicQueueCount(), 2);
  EXPECT_EQ(data.getMicQueueIndex(2), 1);
  EXPECT_EQ(data.getMicQueueValue(2), -5);
  // An index that is not queued gives the queue's length as its position, here 2, and 0 as its
  // value.
  EXPECT_EQ(data.getMicQueueIndex(99), 2);
  EXPECT_EQ(data.getMicQueueValue(99), 0);

  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; i < 20000 && !stop; ++i) {
      // Value and player index are equal in all entries the writer adds, so a reader that mixed
      // two entries would see a different number.
      data.appendMicEntry(nullptr, entry(100 + i % 7, static_cast<int16_t>(100 + i % 7)));
      ac::_tMicWaitEntry moved{};
      data.moveMicEntry(moved, nullptr, 100 + (i + 3) % 7, i % 4);
      if (i % 3 == 0) data.removeMicEntry(100 + i % 7);
    }
  });
  Net::INetGameInfo& info = data;
  for (int i = 0; i < 5000; ++i) {
    const int idx = 100 + i % 7;
    const int value = info.getMicQueueValue(idx);
    // EXPECT and not ASSERT: a return from here would skip the join, and destroying a thread that
    // is still joinable ends the program.
    EXPECT_TRUE(value == 0 || value == idx);  // never a torn entry
    // The two calls look at the queue separately and the writer may run between them, so the
    // position can exceed the count. The slack is the largest number of appends the writer makes.
    EXPECT_LE(info.getMicQueueIndex(idx), info.getMicQueueCount() + 20000);
  }
  stop = true;
  writer.join();
}

TEST_F(MngDataTest, OwnAvatar) {
  const ac::AvatarEntry entries[] = {{7, 120, 5}, {8, 101, 6}, {9, 120, 4}};
  // The model name is compared with its case, the second argument may be 0 or 1, and a negative
  // kind refuses the whole list.
  EXPECT_FALSE(data.updateOwnAvatar("Yadang", 0, entries, 3));
  EXPECT_FALSE(data.updateOwnAvatar("yadang", 2, entries, 3));
  const ac::AvatarEntry negative[] = {{1, -1, 1}};
  EXPECT_FALSE(data.updateOwnAvatar("xiawa", 0, negative, 1));
  ASSERT_TRUE(data.updateOwnAvatar("xiawa", 1, entries, 3));
  std::vector<Net::_tNetAvatarPart> parts;
  std::string model, name;
  data.fillAvatarNames(parts, model, name);
  EXPECT_EQ(model, "xiawa");
  ASSERT_EQ(parts.size(), 3u);
  // Sorted by kind, with equal kinds in their given order: item 5 stays ahead of item 4.
  EXPECT_EQ(parts[0].kind, 101);
  EXPECT_EQ(parts[0].id, 8);
  EXPECT_EQ(parts[1].kind, 120);
  EXPECT_EQ(parts[1].itemId, 5);
  EXPECT_EQ(parts[2].itemId, 4);
  ASSERT_TRUE(data.updateOwnAvatar("yadang", 0, entries, 3));
  parts.clear();
  data.fillAvatarNames(parts, model, name);
  EXPECT_EQ(model, "yadang");
  // With 0 as the second argument the parts carry no id; with 1 above they kept theirs.
  EXPECT_EQ(parts[0].id, 0);
}

TEST_F(MngDataTest, GiftAddsWaitForTheFirstList) {
  // No list has arrived yet, so this addition is dropped and must not turn up in the total of 10
  // below.
  data.addGiftSendCount(5, 1, 3);
  EXPECT_TRUE(data.giftSendIds().empty());
  // Three triples of player, gift and count. The pair 5/1 occurs twice and the later count 7
  // replaces the 2.
  const uint32_t triples[] = {5, 1, 2, 4, 9, 1, 5, 1, 7};
  data.setGiftSendCounts(3, triples);
  data.addGiftSendCount(5, 1, 3);
  data.addGiftSendCount(6, 2, 1);
  std::vector<Net::_tNetGiftStatItem> rows;
  data.formatGiftSendList(rows);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].idx, 4u);
  EXPECT_EQ(rows[1].idx, 5u);
  EXPECT_EQ(rows[1].count, 10u);  // the repeated key kept 7, then 3 were added
  EXPECT_EQ(data.giftSendIds(), (std::vector<uint32_t>{4, 5, 6}));
  // The received gifts wait for a list of their own; the one for sent gifts does not open them.
  data.addGiftRecvCount(5, 1, 3);
  EXPECT_TRUE(data.giftRecvIds().empty());
}

TEST_F(MngDataTest, BagExpiry) {
  struct Case {
    const char* date;
    int32_t days;
    const char* expiry;
  };
  // The dates follow the Gregorian leap years: February has 29 days in 2012 and 2000 but 28 in
  // 2100. So 2012-02-20 plus 10 days passes the 29th and ends on 3-1. 146097 days are exactly 400
  // years, and 999999999 gives the text for no expiry. Months and days are written without leading
  // zeros.
  const Case cases[] = {
      {"2011-12-25", 10, "2012-1-4"},  {"2012-02-20", 10, "2012-3-1"},     {"2100-02-28", 1, "2100-3-1"},
      {"2000-02-28", 1, "2000-2-29"},  {"2012-01-31", 0, "2012-1-31"},     {"2012-01-01", 999999999, "无过期"},
      {"2012-01-01", 366, "2013-1-1"}, {"2012-01-01", 146097, "2412-1-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    PackItem item{};
    item.globalId = 3;
    item.goodsId = 4;
    item.isUse = 1;
    item.dayNum = c.days;
    std::strcpy(item.buyDay, c.date);
    data.queuePackItem(item);
    std::vector<Net::_tNetBagItem> bag;
    // Taking the items also empties the pending queue, which is why each case finds just its own.
    data.takePendingItems(bag);
    ASSERT_EQ(bag.size(), 1u);
    EXPECT_EQ(bag[0].expiry, c.expiry);
    EXPECT_EQ(bag[0].valid, 1u);
    EXPECT_EQ(bag[0].inUse, 1u);
    EXPECT_EQ(data.pendingItemCount(), 0u);
  }
}

TEST_F(MngDataTest, FontTextAndToken) {
  std::string out = "kept";
  CMngData::formatFontText("", out);
  // An empty text leaves the output as it was instead of clearing it.
  EXPECT_EQ(out, "kept");
  CMngData::formatFontText("hello", out);
  EXPECT_EQ(out, "<font fontid=\"1\" colour=\"FFFFFFFF\"></font>hello");
  uint8_t token[300];
  std::memset(token, 0xAA, sizeof token);
  data.setToken(token, 300);
  EXPECT_EQ(data.tokenLength(), 256u);
  data.setToken(token, 3);
  EXPECT_EQ(data.tokenLength(), 3u);
  // This byte was 0xAA from the longer token, so a shorter one must wipe what it does not cover.
  EXPECT_EQ(data.token()[3], 0);
}
