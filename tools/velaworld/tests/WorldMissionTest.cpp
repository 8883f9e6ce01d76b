// The newbie missions over the wire: the current one, each finished in turn and paid,
// the refusals of one done already or out of turn, kept over a restart.
#include <gtest/gtest.h>

#include "WorldFixture.h"

namespace worldtest {
namespace {

using namespace worldwire;

class WorldMissionTest : public WorldFixture {
 protected:
  uint16_t current(LobbySession& s) {
    Request reply;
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
  EXPECT_EQ(finish(s, 2), u32s({3})) << "not the next one";
  EXPECT_EQ(finish(s, 1), u32s({0, 1, 0, 500, 0}));
  EXPECT_EQ(finish(s, 1), u32s({2})) << "done already";
  EXPECT_EQ(current(s), 1);
  restartWorld();
  LobbySession again;
  lobbyLogin(again, "singer1", "pw-one");
  EXPECT_EQ(current(again), 1);
  for (uint16_t step = 2; step <= 4; ++step) EXPECT_EQ(finish(again, step), u32s({0, step, 0, 500, 0}));
  EXPECT_EQ(finish(again, 5), u32s({0, 5, 0, 0, 0})) << "the last one pays no gold";
  EXPECT_EQ(finish(again, 6), u32s({3}));
  // The gold of the four paid missions.
  Request info;
  ASSERT_TRUE(lobbyCall(again, 47, u32s({1001}), info));
  size_t at = 15;
  for (int i = 0; i < 3; ++i) textAt(info.fields, at, &at);
  EXPECT_EQ(u32At(info.fields, at + 1), 1000u + 4 * 500);
}

}  // namespace
}  // namespace worldtest
