// The newbie missions over the wire: the current one, each finished in turn and paid,
// the refusals of one done already or out of turn, kept over a restart; the last
// mission's gift put into the bag once.
#include <gtest/gtest.h>

#include "WorldFixture.h"

namespace worldtest {
namespace {

using namespace worldwire;

// Walks an account through the missions by number and compares whole reply bodies, so an extra or
// missing field fails too. current tells the last mission finished, finish asks to complete one,
// and the world accepts just the next in turn. Results are 0 for done, 2 for done already and 3
// for out of turn. The progress must survive restartWorld, after which a new login is needed
// because the old link belonged to the stopped world.
class WorldMissionTest : public WorldFixture {
 protected:
  uint16_t current(LobbySession& s) {
    Request reply;
    // Zero is a real answer, meaning that nothing is finished yet, so a failed call gives 0xFFFF
    // instead.
    if (!lobbyCall(s, 78, {}, reply) || reply.fields.size() != 2) return 0xFFFF;
    return uint16_t((reply.fields[0] << 8) | reply.fields[1]);
  }
  Bytes finish(LobbySession& s, uint16_t step) {
    Bytes fields;
    PutU16(fields, step);
    Request reply;
    EXPECT_TRUE(lobbyCall(s, 79, fields, reply));
    return reply.fields;
  }
  static Bytes u32s(std::initializer_list<uint32_t> values) {
    Bytes out;
    for (uint32_t v : values) PutU32(out, v);
    return out;
  }
};

TEST_F(WorldMissionTest, MissionsAreFinishedInTurnAndPaid) {
  LobbySession s;
  lobbyLogin(s, "singer1", "pw-one");
  EXPECT_EQ(current(s), 0);
  // Mission 1 is due, so asking for 2 is refused and must leave the progress where it was.
  EXPECT_EQ(finish(s, 2), u32s({3})) << "not the next one";
  EXPECT_EQ(finish(s, 1), u32s({0, 1, 0, 500, 0}));
  // A paid mission has the client ask for its record again, so its balances show the reward.
  Request notice;
  EXPECT_TRUE(s.link.receiveCommand(ac::FrameSource::kLobby, &s.key, 1005, notice));
  EXPECT_TRUE(notice.fields.empty());
  EXPECT_EQ(finish(s, 1), u32s({2})) << "done already";
  EXPECT_EQ(current(s), 1);
  restartWorld();
  // The same account logs in over a new link and goes on from mission 1.
  LobbySession again;
  lobbyLogin(again, "singer1", "pw-one");
  EXPECT_EQ(current(again), 1);
  for (uint16_t step = 2; step <= 4; ++step) EXPECT_EQ(finish(again, step), u32s({0, step, 0, 500, 0}));
  EXPECT_EQ(finish(again, 5), u32s({0, 5, 0, 0, 0})) << "the last one pays no gold";
  EXPECT_EQ(finish(again, 6), u32s({3}));
  // The gold of the four paid missions.
  Request info;
  ASSERT_TRUE(lobbyCall(again, 47, u32s({1001}), info));
  // Fifteen bytes, three texts and one more byte stand before the gold. From 1000, four rewards of
  // 500 make 3000; the fifth mission adds nothing.
  size_t at = 15;
  for (int i = 0; i < 3; ++i) textAt(info.fields, at, &at);
  EXPECT_EQ(u32At(info.fields, at + 1), 1000u + 4 * 500);
}

// A hat over 30 days and a scarf over 7, by the goods catalogue.
const char kMissionGoods[] =
    "<root><Good><GoodBas id=\"301\" money_type=\"0\" coin=\"100\" days=\"30\"/></Good>"
    "<Good><GoodBas id=\"302\" money_type=\"1\" coin=\"40\" days=\"7\"/></Good></root>";

class WorldMissionGiftTest : public WorldMissionTest {
 protected:
  // The catalogue and the bag limit have to be set before the world starts. A limit of 2 lets a
  // test fill the bag with two purchases.
  void SetUp() override {
    config.goodsCatalog = dir.write("goods.xml", kMissionGoods);
    config.bagLimit = 2;
    startWorld();
  }
  Bytes gift(LobbySession& s, uint16_t step) {
    Bytes fields;
    PutU16(fields, step);
    Request reply;
    EXPECT_TRUE(lobbyCall(s, 80, fields, reply));
    return reply.fields;
  }
  // The bag's goods ids.
  std::vector<uint16_t> bagGoods(LobbySession& s) {
    Request reply;
    std::vector<uint16_t> out;
    if (!lobbyCall(s, 60, {}, reply)) return out;
    // The entries begin after two words. In each, the goods id is at 4 and a text at 11, with one
    // byte after the text, so entries vary in length and must be walked in order.
    size_t at = 8;
    for (uint32_t i = 0, n = u32At(reply.fields, 4); i < n; ++i) {
      out.push_back(uint16_t((reply.fields[at + 4] << 8) | reply.fields[at + 5]));
      textAt(reply.fields, at + 11, &at);
      ++at;
    }
    return out;
  }
  void finishUpTo(LobbySession& s, uint16_t last) {
    // Byte 3 is the low byte of the result word, so 2 or 3 there means a refusal.
    for (uint16_t step = 1; step <= last; ++step) ASSERT_EQ(finish(s, step)[3], 0) << step;
  }
};

TEST_F(WorldMissionGiftTest, TheLastMissionsGiftGoesIntoTheBagOnce) {
  LobbySession s;
  lobbyLogin(s, "singer1", "pw-one");
  finishUpTo(s, 3);
  const struct {
    uint16_t step;
    uint32_t result;
  } early[] = {{5, 3}, {4, 3}, {0, 3}, {6, 3}, {0xFFFF, 3}};
  for (const auto& e : early) EXPECT_EQ(gift(s, e.step), u32s({e.result})) << "step " << e.step;
  ASSERT_EQ(finish(s, 4)[3], 0);
  EXPECT_EQ(gift(s, 4), u32s({3})) << "only the last mission has a gift";

  const Bytes given = gift(s, 5);
  ASSERT_GE(given.size(), 12u);
  EXPECT_EQ(u32At(given, 0), 0u);
  EXPECT_EQ(u32At(given, 4), 1u) << "one item";
  EXPECT_EQ(u32At(given, 8), 301u) << "the catalogue's first goods";
  const std::string bought = textAt(given, 12);
  EXPECT_EQ(bought.size(), 19u) << bought;
  // Three words make 12 bytes, and the text takes two more besides its 19 characters: 33 in all.
  EXPECT_EQ(given.size(), 14 + bought.size());
  EXPECT_EQ(bagGoods(s), (std::vector<uint16_t>{301}));
  EXPECT_EQ(gift(s, 5), u32s({2})) << "given already";
  // Taking the gift does not finish the mission, which can still be completed afterwards.
  EXPECT_EQ(finish(s, 5), u32s({0, 5, 0, 0, 0})) << "the mission itself follows the gift";

  restartWorld();
  LobbySession again;
  lobbyLogin(again, "singer1", "pw-one");
  EXPECT_EQ(gift(again, 5), u32s({2})) << "kept over a restart";
  EXPECT_EQ(bagGoods(again), (std::vector<uint16_t>{301}));
}

TEST_F(WorldMissionGiftTest, TheGiftIsTheGoodsNamedAndWaitsForRoomInTheBag) {
  // SetUp has already started a world without this setting, so it is ended and started again with
  // goods 302 as the gift.
  world.reset();
  config.missionGift = 302;
  startWorld();
  LobbySession s;
  lobbyLogin(s, "singer2", "pw-two");
  finishUpTo(s, 4);
  // The bag (of two) is full: the gift is refused and can be had later.
  Bytes buy;
  PutU8(buy, 2);
  for (int i = 0; i < 2; ++i) {
    PutU16(buy, 301);
    PutU8(buy, 1);
  }
  Request bought;
  ASSERT_TRUE(lobbyCall(s, 59, buy, bought));
  ASSERT_EQ(bagGoods(s).size(), 2u);
  // A refusal for lack of room is 4 and does not use up the gift, as the second try below shows.
  EXPECT_EQ(gift(s, 5), u32s({4}));
  Request dropped;
  Bytes drop;
  PutU8(drop, 1);
  Request pack;
  ASSERT_TRUE(lobbyCall(s, 60, {}, pack));
  // The word at 8 is the first item's own number in the bag, which is what a drop takes, not its
  // goods id.
  PutU32(drop, u32At(pack.fields, 8));
  ASSERT_TRUE(lobbyCall(s, 62, drop, dropped));
  const Bytes given = gift(s, 5);
  ASSERT_GE(given.size(), 12u);
  EXPECT_EQ(u32At(given, 0), 0u);
  EXPECT_EQ(u32At(given, 8), 302u);
  // One of the two 301 items is gone, and the gift has taken the free place.
  EXPECT_EQ(bagGoods(s), (std::vector<uint16_t>{301, 302}));
}

}  // namespace
}  // namespace worldtest
