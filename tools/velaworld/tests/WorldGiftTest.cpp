// Gifts over the wire: a flower to a member and fireworks to the room paid by the gift
// catalogue, each refusal case leaving the coins as they were, the sent and received gift
// counts, and coins and counts kept over a restart.
#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "velaworld/world/Catalog.h"

namespace worldtest {
namespace {

using namespace worldwire;

// Rose: 10 gold; heart: 100 silver; an item without a value is not sold.
const char kCatalog[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<shopgift>\n"
    "  <item><index>100001</index><flag>0</flag><itemvalue>10</itemvalue></item>\n"
    "  <item><index>100002</index><flag>1</flag><itemvalue>100</itemvalue></item>\n"
    "  <item><index>100003</index><flag>1</flag><itemvalue></itemvalue></item>\n"
    "  <item><index>x</index><flag>1</flag><itemvalue>5</itemvalue></item>\n"
    "</shopgift>\n";

// Item 100003 has no constant because it never gets a price; a refusal case below asks for it by
// number.
constexpr uint32_t kRose = 100001, kHeart = 100002;

// Each gift is sent over a room link, and the payer's balances come back in the reply. Accounts
// start with 1000 gold and 5000 silver, on which the expected sums rest.
class WorldGiftTest : public WorldFixture {
 protected:
  // The catalogue has to be on disk and named in the config before the world starts, so the base
  // SetUp is replaced rather than called first.
  void SetUp() override {
    config.giftCatalog = dir.write("shop_gift.xml", kCatalog);
    startWorld();
  }

  // singer1 and singer2 in singer1's room; singer3 in the lobby only.
  void meet() {
    // The lobby logins come first because they fill the tokens that the room logins confirm.
    lobbyLogin(one.lobby, "singer1", "pw-one");
    lobbyLogin(two.lobby, "singer2", "pw-two");
    lobbyLogin(three, "singer3", "pw-three");
    // The room is made once. A second call after a restart enters the same room again, which is
    // why it has to be one that outlives its members.
    if (!roomId) roomId = multiUserRoom(1001, "Gifts", "");
    ASSERT_NE(roomId, 0u);
    roomLogin(one.room, tokens["singer1"]);
    ASSERT_EQ(enterRoom(one.room, roomId, ""), 1);
    roomLogin(two.room, tokens["singer2"]);
    ASSERT_EQ(enterRoom(two.room, roomId, ""), 1);
  }
  // One player's two links, each with its own key; a frame must be sent with the key of the link
  // it goes over.
  struct Member {
    LobbySession lobby;
    RoomSession room;
  };
  bool roomCall(Member& m, uint16_t command, const Bytes& fields, Request& reply) {
    return m.room.link.sendKeyed(kRoomTag, command, nextSequence(), fields, m.room.key) &&
           m.room.link.receiveCommand(ac::FrameSource::kRoom, &m.room.key, command, reply);
  }
  static Bytes u32s(std::initializer_list<uint32_t> values) {
    Bytes out;
    for (uint32_t v : values) PutU32(out, v);
    return out;
  }
  static std::vector<uint32_t> words(const Bytes& b, size_t from = 0) {
    std::vector<uint32_t> out;
    for (size_t at = from; at + 4 <= b.size(); at += 4) out.push_back(u32At(b, at));
    return out;
  }
  // The gift counts of 1124 (sent) or 1125 (received) as (other, goods, count) rows.
  std::vector<uint32_t> totals(Member& m, uint16_t command) {
    // A two-byte row count comes first, then 12 bytes a row: one row makes 14 bytes. A failed call
    // gives an empty list, which no caller expects.
    Request reply;
    if (!roomCall(m, command, {}, reply) || reply.fields.size() < 2) return {};
    EXPECT_EQ(size_t((reply.fields[0] << 8) | reply.fields[1]) * 12 + 2, reply.fields.size());
    return words(reply.fields, 2);
  }

  Member one, two;
  LobbySession three;
  uint32_t roomId = 0;
};

TEST_F(WorldGiftTest, AMultiUserRoomsShareOfItsGiftsIsCollectedByItsOwnerOnly) {
  meet();
  // A practice room's gifts give no share.
  Member practice;
  // A second login of singer3, beside the one made in meet; its token replaces the earlier one in
  // `tokens`.
  lobbyLogin(practice.lobby, "singer3", "pw-three");
  const uint32_t practiceRoom = createRoom(practice.lobby, "Practice", "");
  roomLogin(practice.room, tokens["singer3"]);
  ASSERT_EQ(enterRoom(practice.room, practiceRoom, ""), 1);
  Request reply;
  ASSERT_TRUE(roomCall(practice, 1104, u32s({kHeart, 5}), reply));
  ASSERT_EQ(u32At(reply.fields, 8), 0u) << "the fireworks are paid";
  // Five hearts cost 500 silver, so a tenth would show as 50 if this room gave a share.
  ASSERT_TRUE(roomCall(practice, 1110, {}, reply));
  EXPECT_EQ(words(reply.fields), (std::vector<uint32_t>{0}));

  // Three roses (30 gold) to the owner, two hearts (200 silver) to the room: a tenth each.
  ASSERT_TRUE(roomCall(two, 1049, u32s({1001, kRose, 3}), reply));
  // The flower reply has 1 in its fourth word when paid, the fireworks reply 0 in its third.
  ASSERT_EQ(words(reply.fields)[3], 1u);
  ASSERT_TRUE(roomCall(two, 1104, u32s({kHeart, 2}), reply));
  ASSERT_EQ(u32At(reply.fields, 8), 0u);
  ASSERT_TRUE(roomCall(two, 1110, {}, reply));
  EXPECT_EQ(words(reply.fields), (std::vector<uint32_t>{0})) << "only the owner sees it";
  ASSERT_TRUE(roomCall(two, 1112, {}, reply));
  EXPECT_EQ(words(reply.fields), (std::vector<uint32_t>{uint32_t(-1)})) << "only the owner collects it";
  ASSERT_TRUE(roomCall(one, 1110, {}, reply));
  // A tenth of 30 gold is 3 and a tenth of 200 silver is 20; both are added up as plain silver.
  EXPECT_EQ(words(reply.fields), (std::vector<uint32_t>{3 + 20}));
  ASSERT_TRUE(roomCall(one, 1111, {}, reply));
  EXPECT_EQ(reply.fields, (Bytes{0, 0})) << "nothing collected yet";

  // Read from the data folder just before collecting, because the roses have already raised the
  // owner's silver.
  const int32_t silver = velaworld::Store(dir.path()).accountByIdx(1001)->silver;
  ASSERT_TRUE(roomCall(one, 1112, {}, reply));
  EXPECT_EQ(words(reply.fields), (std::vector<uint32_t>{0}));
  Request coins;
  ASSERT_TRUE(one.room.link.receiveCommand(ac::FrameSource::kRoom, &one.room.key, 1099, coins));
  EXPECT_EQ(u32At(coins.fields, 4), uint32_t(silver + 23)) << "credited in silver";
  EXPECT_EQ(velaworld::Store(dir.path()).accountByIdx(1001)->silver, silver + 23);
  ASSERT_TRUE(roomCall(one, 1110, {}, reply));
  EXPECT_EQ(words(reply.fields), (std::vector<uint32_t>{0}));
  ASSERT_TRUE(roomCall(one, 1111, {}, reply));
  // One entry: a two-byte count, the amount at byte 2 and the date text from byte 6.
  ASSERT_EQ(size_t(reply.fields[0] << 8 | reply.fields[1]), 1u);
  EXPECT_EQ(u32At(reply.fields, 2), 23u);
  EXPECT_EQ(textAt(reply.fields, 6).size(), 19u) << "the date, YYYY-MM-DD HH:MM:SS";
  // Collecting empties the share, so a second try is refused instead of crediting it twice.
  ASSERT_TRUE(roomCall(one, 1112, {}, reply));
  EXPECT_EQ(words(reply.fields), (std::vector<uint32_t>{uint32_t(-1)})) << "nothing left to collect";
}

TEST_F(WorldGiftTest, TheCatalogueGivesEachGiftItsPriceAndSkipsBadItems) {
  std::map<uint32_t, velaworld::GiftPrice> prices;
  std::string error;
  ASSERT_TRUE(velaworld::readGiftCatalog(config.giftCatalog, prices, error));
  // Of the four items the one without a value and the one whose index is no number are left out,
  // and reading still succeeds. Only a file that cannot be read makes it fail.
  ASSERT_EQ(prices.size(), 2u);
  EXPECT_EQ(prices[kRose].value, 10);
  EXPECT_FALSE(prices[kRose].silver);
  EXPECT_EQ(prices[kHeart].value, 100);
  EXPECT_TRUE(prices[kHeart].silver);
  EXPECT_FALSE(velaworld::readGiftCatalog(dir.path() + "/missing.xml", prices, error));
  // This line comes from the world's own start in SetUp, not from the direct calls above.
  EXPECT_TRUE(logHas("2 gifts for sale"));
}

TEST_F(WorldGiftTest, AFlowerIsPaidAndShownToTheRoomAndEachRefusalChangesNothing) {
  meet();
  Request reply;
  ASSERT_TRUE(roomCall(one, 1049, u32s({1002, kRose, 3}), reply));
  // The reply repeats receiver, gift and count, then gives 1 for paid and the gold and silver
  // left: 3 roses at 10 leave 970 gold.
  EXPECT_EQ(words(reply.fields), (std::vector<uint32_t>{1002, kRose, 3, 1, 1000 - 30, 5000}));
  for (Member* m : {&one, &two}) {
    Request notice;
    ASSERT_TRUE(m->room.link.receiveCommand(ac::FrameSource::kRoom, &m->room.key, 1050, notice));
    EXPECT_EQ(words(notice.fields), (std::vector<uint32_t>{1001, 1002, kRose, 3, 3}))
        << "the left count: the clients drop a gift with nothing left to show";
  }
  EXPECT_TRUE(logHas("gift 100001 x 3 from 1001 to 1002"));
  // The receiver is credited the flowers' price in silver and told his balances.
  Request coins;
  ASSERT_TRUE(two.room.link.receiveCommand(ac::FrameSource::kRoom, &two.room.key, 1099, coins));
  EXPECT_EQ(words(coins.fields), (std::vector<uint32_t>{1000, 5000 + 30}));

  // The giver has 970 gold here, so 98 roses at 980 are just too many. The count of 10000 would
  // also cost too much, but is refused for its range first.
  const struct {
    const char* name;
    uint32_t receiver, goods, count;
    const char* log;
  } refused[] = {
      {"an unknown gift", 1002, 100003, 1, "no such gift"},
      {"no count", 1002, kRose, 0, "count out of range"},
      {"a count over the limit", 1002, kRose, 10000, "count out of range"},
      {"a receiver outside the room", 1003, kRose, 1, "the receiver is not in the room"},
      {"oneself", 1001, kRose, 1, "a gift to oneself"},
      {"more than the coins", 1002, kRose, 98, "not enough coins"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(roomCall(one, 1049, u32s({c.receiver, c.goods, c.count}), reply));
    // A refusal ends after the 0, without balances.
    EXPECT_EQ(words(reply.fields), (std::vector<uint32_t>{c.receiver, c.goods, c.count, 0}));
    EXPECT_TRUE(logHas(c.log));
  }
  // Exactly the coins left after the first flower.
  ASSERT_TRUE(roomCall(one, 1049, u32s({1002, kRose, 97}), reply));
  EXPECT_EQ(words(reply.fields), (std::vector<uint32_t>{1002, kRose, 97, 1, 0, 5000}));

  // The receiver's silver: 5000, the two flowers' 1000, the fireworks' 200 paid.
  ASSERT_TRUE(roomCall(two, 1104, u32s({kHeart, 2}), reply));
  EXPECT_EQ(words(reply.fields), (std::vector<uint32_t>{kHeart, 2, 0, 1000, 6000 - 200}));
  Request fireworks;
  ASSERT_TRUE(one.room.link.receiveCommand(ac::FrameSource::kRoom, &one.room.key, 1105, fireworks));
  EXPECT_EQ(words(fireworks.fields), (std::vector<uint32_t>{1002, kHeart, 2}));
  // 59 hearts cost 5900 and 5800 silver is left; 58 would still be paid.
  ASSERT_TRUE(roomCall(two, 1104, u32s({kHeart, 59}), reply));
  EXPECT_EQ(words(reply.fields), (std::vector<uint32_t>{kHeart, 59, uint32_t(-1)}));

  // The two paid flowers, 3 and 97, are added into one row; the refused ones are not counted.
  EXPECT_EQ(totals(one, 1124), (std::vector<uint32_t>{1002, kRose, 100}));
  EXPECT_EQ(totals(two, 1125), (std::vector<uint32_t>{1001, kRose, 100}));
  EXPECT_EQ(totals(two, 1124), (std::vector<uint32_t>{0, kHeart, 2})) << "fireworks go to nobody";
}

TEST_F(WorldGiftTest, TheGiftRankingListsTheMostGiftsReceivedFirst) {
  meet();
  Request reply;
  ASSERT_TRUE(roomCall(two, 1049, u32s({1001, kHeart, 3}), reply));
  ASSERT_TRUE(roomCall(one, 1049, u32s({1002, kRose, 5}), reply));
  ASSERT_TRUE(roomCall(two, 1049, u32s({1001, kRose, 1}), reply));
  // Asked over the lobby link of singer3, who is in no room.
  ASSERT_TRUE(lobbyCall(three, 74, {}, reply));
  size_t at = 0;
  EXPECT_EQ(textAt(reply.fields, 0, &at), "\xc0\xf1\xce\xef\xc5\xc5\xd0\xd0\xb0\xf1");
  ASSERT_EQ(size_t(reply.fields[at] << 8 | reply.fields[at + 1]), 3u);
  at += 2;
  // Each pair of gift and receiver has its own row, so the hearts and the rose of 1001 are not
  // added up.
  const struct {
    uint32_t goods, idx;
    const char* nick;
    uint32_t count;
  } rows[] = {{kRose, 1002, "月下清音", 5}, {kHeart, 1001, "星光小歌手", 3}, {kRose, 1001, "星光小歌手", 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.count);
    EXPECT_EQ(u32At(reply.fields, at), row.goods);
    EXPECT_EQ(u32At(reply.fields, at + 4), row.idx);
    // The nick's length varies, so textAt moves `at` past it to the count. The start, at + 8, is
    // worked out before the call changes `at`.
    EXPECT_EQ(textAt(reply.fields, at + 8, &at), row.nick);
    EXPECT_EQ(u32At(reply.fields, at), row.count);
    at += 4;
  }
}

TEST_F(WorldGiftTest, ARestartKeepsTheCoinsAndTheGiftCounts) {
  meet();
  Request reply;
  ASSERT_TRUE(roomCall(two, 1049, u32s({1001, kHeart, 4}), reply));
  // The last word is the giver's silver: 4 hearts cost 400.
  ASSERT_EQ(words(reply.fields).back(), 5000u - 400);
  restartWorld();
  // The old links ended with the first world, so everyone logs in and enters again.
  meet();
  ASSERT_TRUE(roomCall(two, 1049, u32s({1001, kHeart, 1}), reply));
  // One more heart makes 500 spent in all, which holds only if the first 400 were kept.
  EXPECT_EQ(words(reply.fields), (std::vector<uint32_t>{1001, kHeart, 1, 1, 1000, 5000 - 500}));
  EXPECT_EQ(totals(one, 1125), (std::vector<uint32_t>{1002, kHeart, 5}));
  // The receiver's credit was kept with the gifts.
  Request oneInfo;
  ASSERT_TRUE(lobbyCall(one.lobby, 47, u32s({1001}), oneInfo));
  // The coins have no fixed place: after 15 bytes come three texts of varying length, then one
  // byte, the gold and the silver.
  size_t oneAt = 15;
  for (int i = 0; i < 3; ++i) textAt(oneInfo.fields, oneAt, &oneAt);
  EXPECT_EQ(u32At(oneInfo.fields, oneAt + 5), 5000u + 500);

  // The own coins as the lobby's player information gives them.
  Request info;
  ASSERT_TRUE(lobbyCall(two.lobby, 47, u32s({1002}), info));
  const Bytes& f = info.fields;
  size_t at = 15;
  for (int i = 0; i < 3; ++i) textAt(f, at, &at);
  EXPECT_EQ(u32At(f, at + 1), 1000u);
  EXPECT_EQ(u32At(f, at + 5), 4500u);
}

}  // namespace
}  // namespace worldtest
