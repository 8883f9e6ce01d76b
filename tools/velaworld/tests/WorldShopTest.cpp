// The shop and the black list in the lobby over the wire: goods bought into the bag by
// the goods catalogue, presents into another's bag, the bag's items taken out and used,
// each refusal leaving coins and bag as they were; the lobby black list and what it stops.
#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "velaworld/world/Catalog.h"

namespace worldtest {
namespace {

using namespace worldwire;

// A hat for 100 gold over 30 days, a scarf for 40 silver over 7; the others are not sold.
const char kGoods[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n"
    "  <Good><GoodBas id=\"301\" money_type=\"0\" coin=\"100\" days=\"30\"/></Good>\n"
    "  <Good><GoodBas id=\"302\" money_type=\"1\" coin=\"40\" days=\"7\"/></Good>\n"
    "  <Good><GoodBas id=\"303\" money_type=\"0\" coin=\"0\" days=\"30\"/></Good>\n"
    "  <Good><GoodBas id=\"70000\" money_type=\"0\" coin=\"5\" days=\"30\"/></Good>\n"
    "  <Good><GoodBas id=\"x\" money_type=\"0\" coin=\"5\" days=\"30\"/></Good>\n"
    "</root>\n";

constexpr uint16_t kHat = 301, kScarf = 302;

class WorldShopTest : public WorldFixture {
 protected:
  // Starts the world itself instead of calling WorldFixture::SetUp, because the catalogue and the
  // bag limit must be in the config before startWorld.
  void SetUp() override {
    config.goodsCatalog = dir.write("goods.xml", kGoods);
    // Small enough to overfill with one request: two items held and four more make six.
    config.bagLimit = 5;
    startWorld();
  }
  // Fields of the purchase request 59: a count byte, then two bytes of goods and one byte of
  // amount for each line. {{301, 2}} gives four bytes: 1, then 301 in two bytes, then 2. An empty
  // list gives the lone count 0.
  static Bytes buyFields(std::initializer_list<std::pair<uint16_t, uint8_t>> lines) {
    Bytes b;
    PutU8(b, uint8_t(lines.size()));
    for (const auto& l : lines) {
      PutU16(b, l.first);
      PutU8(b, l.second);
    }
    return b;
  }
  struct Item {
    uint32_t id;
    uint16_t goods;
    uint32_t days;
    bool inUse;
  };
  // Asks for the bag with command 60 and returns its items in the reply's order. A call that fails
  // yields an empty list, as an empty bag does.
  std::vector<Item> bag(LobbySession& s) {
    Request reply;
    std::vector<Item> out;
    if (!lobbyCall(s, 60, {}, reply)) return out;
    EXPECT_EQ(u32At(reply.fields, 0), 0u);
    size_t at = 8;
    for (uint32_t i = 0, n = u32At(reply.fields, 4); i < n; ++i) {
      // The items begin at 8, after the result and the count. Within an item the id is at 0, the
      // goods at 4, high byte first, and the days at 7; the byte at 6 is not looked at. inUse is
      // set later, because it stands behind the day text.
      Item item{u32At(reply.fields, at), uint16_t((reply.fields[at + 4] << 8) | reply.fields[at + 5]),
                u32At(reply.fields, at + 7), false};
      const std::string day = textAt(reply.fields, at + 11, &at);
      EXPECT_EQ(day.size(), 19u) << day;
      item.inUse = reply.fields[at++] != 0;
      out.push_back(item);
    }
    EXPECT_EQ(at, reply.fields.size());
    return out;
  }
  // Consecutive 32-bit fields, for requests and for whole expected replies, where one field too
  // many also fails the comparison.
  static Bytes u32s(std::initializer_list<uint32_t> values) {
    Bytes out;
    for (uint32_t v : values) PutU32(out, v);
    return out;
  }

  LobbySession one, two;
};

TEST_F(WorldShopTest, TheCatalogueGivesEachGoodsItItsPriceAndSkipsBadItems) {
  std::map<uint32_t, velaworld::GoodsPrice> prices;
  std::string error;
  ASSERT_TRUE(velaworld::readGoodsCatalog(config.goodsCatalog, prices, error));
  // Three of the five entries are left out: 303 has the price 0, 70000 does not fit in 16 bits and
  // x is no number.
  ASSERT_EQ(prices.size(), 2u);
  EXPECT_EQ(prices[kHat].coin, 100);
  EXPECT_FALSE(prices[kHat].silver);
  EXPECT_EQ(prices[kHat].days, 30);
  EXPECT_TRUE(prices[kScarf].silver);
  EXPECT_FALSE(velaworld::readGoodsCatalog(dir.path() + "/missing.xml", prices, error));
  EXPECT_TRUE(logHas("2 goods for sale"));
}

// Follows one account's gold from 1000 to 800 to 0. The steps build on each other, so moving one
// changes the sums and bag sizes expected after it.
TEST_F(WorldShopTest, APurchaseIsPaidAndPutIntoTheBagAndEachRefusalChangesNothing) {
  lobbyLogin(one, "singer1", "pw-one");
  Request reply;
  // A hat for two periods and a scarf: 200 gold, 40 silver.
  ASSERT_TRUE(lobbyCall(one, 59, buyFields({{kHat, 2}, {kScarf, 1}}), reply));
  ASSERT_EQ(u32At(reply.fields, 0), 0u);
  EXPECT_EQ(u32At(reply.fields, 4), 1000u - 200);
  EXPECT_EQ(u32At(reply.fields, 8), 5000u - 40);
  size_t at = 0;
  // Behind the coins come the new items as [id,goods] pairs in one text, then the day; the two
  // must use up the reply.
  const std::string list = textAt(reply.fields, 12, &at);
  EXPECT_EQ(textAt(reply.fields, at, &at).size(), 19u) << "the day of the purchase";
  EXPECT_EQ(at, reply.fields.size());
  std::vector<Item> items = bag(one);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(list, "[" + std::to_string(items[0].id) + ",301][" + std::to_string(items[1].id) + ",302]");
  EXPECT_EQ(items[0].goods, kHat);
  EXPECT_EQ(items[0].days, 60u);
  EXPECT_EQ(items[1].days, 7u);

  // Result 1 stands for a request with nothing valid to sell, -1 for too few coins and -4 for a
  // full bag. Nine hats cost 900 of the 800 gold left. Four scarves cost 160 silver, which is
  // there, but would make six items in a bag of five.
  const struct {
    const char* name;
    Bytes fields;
    uint32_t result;
    const char* log;
  } refused[] = {
      {"goods not sold", buyFields({{303, 1}}), 1, "not sold"},
      {"no amount", buyFields({{kHat, 0}}), 1, "not sold"},
      {"no lines", buyFields({}), 1, "no lines or too many"},
      {"eleven lines",
       buyFields({{kScarf, 1},
                  {kScarf, 1},
                  {kScarf, 1},
                  {kScarf, 1},
                  {kScarf, 1},
                  {kScarf, 1},
                  {kScarf, 1},
                  {kScarf, 1},
                  {kScarf, 1},
                  {kScarf, 1},
                  {kScarf, 1}}),
       1, "no lines or too many"},
      {"more than the gold", buyFields({{kHat, 9}}), uint32_t(-1), "not enough coins"},
      {"more than the bag holds", buyFields({{kScarf, 1}, {kScarf, 1}, {kScarf, 1}, {kScarf, 1}}), uint32_t(-4),
       "no room in the bag"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(lobbyCall(one, 59, c.fields, reply));
    EXPECT_EQ(reply.fields, u32s({c.result}));
    EXPECT_TRUE(logHas(c.log));
  }
  EXPECT_EQ(bag(one).size(), 2u);
  // Exactly the gold left.
  ASSERT_TRUE(lobbyCall(one, 59, buyFields({{kHat, 8}}), reply));
  // Eight hats cost the whole 800, so this succeeds only if the refusals above took no gold.
  ASSERT_EQ(u32At(reply.fields, 0), 0u);
  EXPECT_EQ(u32At(reply.fields, 4), 0u);

  // Out of the bag and into use: only the own items.
  items = bag(one);
  ASSERT_EQ(items.size(), 3u);
  // Request 73 puts an item to use. The scarf at index 1 is chosen because the hat at index 0 is
  // dropped below; the scarf then moves to index 0, still in use.
  ASSERT_TRUE(lobbyCall(one, 73, u32s({items[1].id}), reply));
  EXPECT_EQ(reply.fields, u32s({0}));
  ASSERT_TRUE(lobbyCall(one, 73, u32s({999999}), reply));
  EXPECT_EQ(reply.fields, u32s({1}));
  // Request 62 is a count byte and that many item ids.
  Bytes drop = {2};
  PutU32(drop, items[0].id);
  PutU32(drop, 999999);
  ASSERT_TRUE(lobbyCall(one, 62, drop, reply));
  EXPECT_EQ(reply.fields, u32s({1})) << "one item that is not the owner's keeps both";
  drop = {1};
  PutU32(drop, items[0].id);
  ASSERT_TRUE(lobbyCall(one, 62, drop, reply));
  EXPECT_EQ(reply.fields, u32s({0}));
  items = bag(one);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(items[0].inUse);

  // The bag and the coins outlive a restart.
  restartWorld();
  LobbySession again;
  lobbyLogin(again, "singer1", "pw-one");
  EXPECT_EQ(bag(again).size(), 2u);
  ASSERT_TRUE(lobbyCall(again, 59, buyFields({{kHat, 1}}), reply));
  EXPECT_EQ(u32At(reply.fields, 0), uint32_t(-1)) << "the gold spent stays spent";
}

TEST_F(WorldShopTest, APresentGoesIntoTheReceiversBagAndIsToldToIt) {
  lobbyLogin(one, "singer1", "pw-one");
  lobbyLogin(two, "singer2", "pw-two");
  Request reply, notice;
  Bytes present = u32s({1002});
  PutU16(present, kScarf);
  ASSERT_TRUE(lobbyCall(one, 63, present, reply));
  // Result, gold, silver and receiver: the giver pays the 40 silver, 5000 to 4960.
  EXPECT_EQ(reply.fields, u32s({0, 1000, 5000 - 40, 1002}));
  ASSERT_TRUE(two.link.receiveCommand(ac::FrameSource::kLobby, &two.key, 64, notice));
  const std::vector<Item> items = bag(two);
  ASSERT_EQ(items.size(), 1u);
  Bytes expected = u32s({1001});
  PutU16(expected, kScarf);
  PutU32(expected, items[0].id);
  // The first ten bytes are giver, goods and item id, 4 + 2 + 4, and the id must be the one found
  // in the receiver's bag. What follows them is not compared.
  EXPECT_EQ(Bytes(notice.fields.begin(), notice.fields.begin() + 10), expected);
  EXPECT_TRUE(bag(one).empty());

  const struct {
    const char* name;
    uint32_t receiver;
    uint16_t goods;
    uint32_t result;
  } refused[] = {
      {"to oneself", 1001, kScarf, uint32_t(-1)},
      {"to nobody", 4242, kScarf, uint32_t(-1)},
      {"not sold", 1002, 303, uint32_t(-1)},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    Bytes fields = u32s({c.receiver});
    PutU16(fields, c.goods);
    ASSERT_TRUE(lobbyCall(one, 63, fields, reply));
    // Unlike a refused purchase, a refused present still tells the coins, here as the one accepted
    // present left them.
    EXPECT_EQ(reply.fields, u32s({c.result, 1000, 5000 - 40, c.receiver}));
  }
  EXPECT_EQ(bag(two).size(), 1u);
}

TEST_F(WorldShopTest, TheBlackListKeepsItsAccountsFromAskingAndChatting) {
  lobbyLogin(one, "singer1", "pw-one");
  lobbyLogin(two, "singer2", "pw-two");
  // The order of the rows matters: the second is a duplicate only because the first was accepted.
  const struct {
    const char* name;
    uint32_t idx;
    uint32_t result;
  } adds[] = {
      {"an entry", 1002, 0},
      {"the same again", 1002, uint32_t(-98)},
      {"oneself", 1001, uint32_t(-99)},
      {"no such account", 4242, uint32_t(-97)},
  };
  Request reply;
  for (const auto& c : adds) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(lobbyCall(one, 13, u32s({c.idx}), reply));
    EXPECT_EQ(reply.fields, u32s({c.result}));
  }
  ASSERT_TRUE(lobbyCall(one, 17, {0}, reply));
  // The account is 0x03, 0xEA, which is 3 * 256 + 234 = 1002; the four bytes after it are the
  // lobby, 1, and the last four the room, 0.
  EXPECT_EQ(reply.fields, (Bytes{0, 18, 0, 0, 0, 0, 0, 1, 0, 0, 0x03, 0xEA, 0, 0, 0, 1, 0, 0, 0, 0}))
      << "the black-listed account with its lobby and no room";

  ASSERT_TRUE(lobbyCall(two, 11, u32s({1001}), reply));
  EXPECT_EQ(reply.fields, u32s({7, 1001})) << "a black-listed account cannot ask to be friends";
  Bytes line = u32s({1001});
  PutText(line, "hello?");
  // Sent without waiting for a reply. The log line below shows that the world has handled it, so
  // the silence on the other link then means dropped and not merely late.
  ASSERT_TRUE(two.link.sendKeyed(kLobbyTag, 7, 0, line, two.key));
  EXPECT_TRUE(logHas("dropped: on its black list"));
  EXPECT_TRUE(one.link.quiet(200));

  restartWorld();
  LobbySession again;
  lobbyLogin(again, "singer1", "pw-one");
  // Request 15 answers 1 when it took an entry off and 0 when there was none, whereas 0 means
  // success when adding.
  ASSERT_TRUE(lobbyCall(again, 15, u32s({1002}), reply));
  EXPECT_EQ(reply.fields, u32s({1})) << "kept over the restart, then taken off";
  ASSERT_TRUE(lobbyCall(again, 15, u32s({1002}), reply));
  EXPECT_EQ(reply.fields, u32s({0}));
}

}  // namespace
}  // namespace worldtest
