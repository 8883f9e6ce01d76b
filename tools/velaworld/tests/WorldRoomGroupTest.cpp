// Room groups over the wire: the version the lobby login announces, the lobby's group
// (91) and the multi-user rooms in it (92), a practice room kept out of it and a new
// multi-user room taken in under a newer version.
#include <gtest/gtest.h>

#include <vector>

#include "WorldFixture.h"

namespace worldtest {
namespace {

using namespace worldwire;

uint16_t wordAt(const Bytes& b, size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }

class WorldRoomGroupTest : public WorldFixture {
 protected:
  // The room-group version a lobby login announces: the reply's last field.
  uint32_t loginVersion(LobbySession& s, const std::string& account, const std::string& password) {
    Request reply;
    lobbyLogin(s, account, password, 1, &reply);
    EXPECT_GE(reply.fields.size(), 4u);
    return reply.fields.size() < 4 ? 0 : u32At(reply.fields, reply.fields.size() - 4);
  }
  // (group id, room ids) of one group's list.
  std::pair<uint16_t, std::vector<uint32_t>> groupRooms(LobbySession& s, uint16_t group) {
    Bytes ask;
    PutU16(ask, group);
    Request reply;
    EXPECT_TRUE(lobbyCall(s, 92, ask, reply));
    std::pair<uint16_t, std::vector<uint32_t>> out;
    if (reply.fields.size() < 4) return out;
    out.first = wordAt(reply.fields, 0);
    const size_t count = wordAt(reply.fields, 2);
    EXPECT_EQ(reply.fields.size(), 4 + 4 * count);
    for (size_t i = 0; i < count && 8 + 4 * i <= reply.fields.size(); ++i)
      out.second.push_back(u32At(reply.fields, 4 + 4 * i));
    return out;
  }
};

TEST_F(WorldRoomGroupTest, TheLobbysMultiUserRoomsAreListedInItsNamedGroup) {
  LobbySession one;
  const uint32_t version = loginVersion(one, "singer1", "pw-one");
  EXPECT_GT(version, 0u) << "a version the client's empty cache is older than";
  EXPECT_LT(version, 0x8000u) << "the client keeps it in 16 bits";

  Request reply;
  ASSERT_TRUE(lobbyCall(one, 91, {}, reply));
  ASSERT_GE(reply.fields.size(), 2u);
  ASSERT_EQ(wordAt(reply.fields, 0), 1u);
  const uint16_t group = wordAt(reply.fields, 2);
  size_t at = 4;
  EXPECT_EQ(textAt(reply.fields, at, &at), "热门房间");
  EXPECT_LT(textAt(reply.fields, 4).size(), 16u) << "the client's name field";
  ASSERT_EQ(reply.fields.size(), at + 2);
  EXPECT_EQ(wordAt(reply.fields, at), 0u) << "not disabled";

  // A practice room stays out of the group and leaves its version.
  const uint32_t practice = createRoom(one, "Practice", "");
  ASSERT_NE(practice, 0u);
  const auto listed = groupRooms(one, group);
  EXPECT_EQ(listed.first, group);
  EXPECT_EQ(listed.second, (std::vector<uint32_t>{1, 2, 3}));
  LobbySession two;
  EXPECT_EQ(loginVersion(two, "singer2", "pw-two"), version);

  // A new multi-user room joins the group under a newer version.
  const uint32_t added = multiUserRoom(1002, "新歌房", "");
  ASSERT_NE(added, 0u);
  LobbySession three;
  EXPECT_GT(loginVersion(three, "singer3", "pw-three"), version);
  EXPECT_EQ(groupRooms(three, group).second, (std::vector<uint32_t>{1, 2, 3, added}));

  // A group the lobby lacks: its id with no rooms, so the client's refresh ends.
  const auto none = groupRooms(one, uint16_t(group + 7));
  EXPECT_EQ(none.first, group + 7);
  EXPECT_TRUE(none.second.empty());
}

}  // namespace
}  // namespace worldtest
