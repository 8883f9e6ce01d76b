/*
 * Checks how the data manager turns its records into the Net structures, and what those structures
 * hold when newly made. The player cases go through built(), which stores a user record and
 * converts the outcome, so one expectation covers both steps. The manager is a single shared
 * instance, so state set by one test can reach the next; tests that depend on it call reset()
 * first. Tables of inputs and expected values drive the mapping tests, and a trace or streamed
 * value names the failing row.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "roomlink/data/MngData.h"

using ac::CMngData;
using ac::PlayerRecord;

namespace {

// A user record as the protocol client passes it.
UserRecord user(int32_t idx, const char* sex, const char* roomId, const char* role) {
  UserRecord u{};
  u.idx = idx;
  std::strcpy(u.textB, "nick");
  std::strcpy(u.textE, sex);
  std::strcpy(u.textI, roomId);
  std::strcpy(u.textJ, role);
  return u;
}

// Starts from a default-constructed info, so a field that makePlayerInfo leaves alone shows its
// constructor value.
Net::_tNetPlayerInfo built(const UserRecord& u) {
  CMngData& data = CMngData::instance();
  PlayerRecord record{};
  data.storeUserInfo(u, record);
  Net::_tNetPlayerInfo info;
  data.makePlayerInfo(info, record);
  return info;
}

}  // namespace

TEST(RecordsTest, Defaults) {
  Net::_tNetPlayerInfo player;
  // The same code that the RoleCodes test expects for a user outside a room.
  EXPECT_EQ(player.roleCode, 1005u);
  EXPECT_EQ(player.male, 1);
  Net::_tNetRoomInfo room;
  EXPECT_EQ(room.panelFlag5, 1);
  EXPECT_EQ(room.panelFlag4, 1);
  EXPECT_EQ(room.panelFlag3, 0);
  Net::_tNetMicOrderItem mic;
  EXPECT_EQ(mic.mode, 1);
  EXPECT_EQ(mic.partnerMode, 1);
  Net::_tNetBlackItem black;
  EXPECT_EQ(black.male, 1);
  Net::_tNetFriendInfo friendInfo;
  EXPECT_EQ(friendInfo.male, 0);
}

TEST(RecordsTest, CopiedPlayerOwnsItsParts) {
  Net::_tNetPlayerInfo player;
  player.avatarParts.push_back({1, 2, 3});
  Net::_tNetPlayerInfo copy(player);
  Net::_tNetPlayerInfo assigned;
  assigned = player;
  // Changing an element and then emptying the source would each show up in the copies if they
  // shared storage with it.
  player.avatarParts[0].itemId = 9;
  player.avatarParts.clear();
  ASSERT_EQ(copy.avatarParts.size(), 1u);
  EXPECT_EQ(copy.avatarParts[0].itemId, 3);
  ASSERT_EQ(assigned.avatarParts.size(), 1u);
  EXPECT_EQ(assigned.avatarParts[0].itemId, 3);
}

TEST(RecordsTest, RoleCodes) {
  CMngData::instance().reset();
  struct Case {
    const char* roomId;
    const char* role;
    uint32_t code;
  };
  // The role counts only inside a room: room "0" or "" gives 1005 even for role "4", which gives
  // 1002 in room "12". Roles 2, 3 and 7 share 1006, and the values 9, 0 and -1 fall back to 1005.
  const Case cases[] = {
      {"0", "1", 1005},  {"", "4", 1005},   {"12", "1", 1000},  {"12", "4", 1002}, {"12", "5", 1003},
      {"12", "6", 1004}, {"12", "8", 1001}, {"12", "2", 1006},  {"12", "3", 1006}, {"12", "7", 1006},
      {"12", "9", 1005}, {"12", "0", 1005}, {"12", "-1", 1005},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.roomId) + "/" + c.role);
    EXPECT_EQ(built(user(5, "1", c.roomId, c.role)).roleCode, c.code);
  }
}

TEST(RecordsTest, LoadLevels) {
  // Each threshold belongs to the higher level: 2999 users give level 0, 3000 give level 1, 6000
  // level 2 and 8000 level 3.
  const std::pair<uint32_t, uint32_t> cases[] = {{2999, 0}, {3000, 1}, {5999, 1}, {6000, 2},
                                                 {7999, 2}, {8000, 3}, {0, 0}};
  for (const auto& c : cases) {
    ac::LobbyRecord lobby{};
    lobby.onlineCount = c.first;
    Net::_tNetLobbyInfo info;
    CMngData::instance().makeLobbyInfo(lobby, info);
    EXPECT_EQ(info.loadLevel, c.second) << c.first;
  }
}

TEST(RecordsTest, AvatarModelAndParts) {
  CMngData::instance().reset();
  struct Case {
    uint8_t sex;
    uint8_t count;
    const char* model;
    size_t parts;
  };
  // The model needs both a known sex byte and at least one part. Sex 2 keeps its two parts but has
  // no model name, and sex 0 without parts has none either.
  const Case cases[] = {{0, 2, "yadang", 2}, {1, 2, "xiawa", 2}, {2, 2, "", 2}, {0, 0, "", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.sex));
    // The record only points at this array, so it has to live until built() returns.
    uint16_t items[2] = {301, 302};
    UserRecord u = user(7, "1", "0", "0");
    u.byteC = c.sex;
    u.listCount = c.count;
    u.list = items;
    const Net::_tNetPlayerInfo info = built(u);
    EXPECT_EQ(info.avatarModel, c.model);
    // Must stop the test on a mismatch, because the next lines index the second part.
    ASSERT_EQ(info.avatarParts.size(), c.parts);
    if (c.parts) {
      EXPECT_EQ(info.avatarParts[1].itemId, 302);
      EXPECT_EQ(info.avatarParts[1].kind, 0);
    }
  }
}

TEST(RecordsTest, MaleAndOwnValues) {
  CMngData& data = CMngData::instance();
  data.reset();
  EXPECT_EQ(built(user(8, "1", "0", "0")).male, 1);
  EXPECT_EQ(built(user(8, "0", "0", "0")).male, 0);
  data.setOwnIdx(9);
  // Sets the six own values to 1, so user 9, who matches the own index, shows them while user 10
  // must show zeros.
  for (int i = 0; i < 6; ++i) data.setOwnTail(i, 1);
  const Net::_tNetPlayerInfo own = built(user(9, "1", "0", "0"));
  const Net::_tNetPlayerInfo other = built(user(10, "1", "0", "0"));
  EXPECT_EQ(own.userFlag, 1);
  EXPECT_EQ(own.ownFlag4, 1);
  EXPECT_EQ(own.ownValue3, 1u);
  EXPECT_EQ(own.ownValue5, 1u);
  EXPECT_EQ(other.userFlag, 0);
  EXPECT_EQ(other.ownFlag4, 0);
  EXPECT_EQ(other.ownValue3, 0u);
  EXPECT_EQ(other.ownValue5, 0u);
}

TEST(RecordsTest, RoomKindAndAudioVideoAddress) {
  CMngData& data = CMngData::instance();
  data.reset();
  // Kinds 1 and 2 pass through; 7 and 0 both come out as 0.
  const std::pair<int32_t, uint32_t> kinds[] = {{1, 1}, {2, 2}, {7, 0}, {0, 0}};
  for (const auto& k : kinds) {
    ac::RoomRecord room{};
    room.roomId = 40;
    room.kind = k.first;
    Net::_tNetRoomInfo info;
    data.makeRoomInfo(info, room);
    EXPECT_EQ(info.roomKind, k.second) << k.first;
  }
  data.setAvServerAddress("1.1.1.1", 11, "2.2.2.2", 22);
  ac::RoomRecord target{};
  target.roomId = 41;
  std::strcpy(target.serverAddress, "9.9.9.1");
  std::strcpy(target.secondAddress, "9.9.9.2");
  // getRoomServerAddress takes neither a record nor a room id, so the manager has to know the room
  // and the target beforehand.
  data.setRoomInfo(target);
  ac::RoomRecord other{};
  other.roomId = 42;
  data.setTargetRoom(41, "pw", 3);
  struct Case {
    int8_t type;
    const char* av;
    int16_t port;
    const char* roomAddress;
  };
  // Net types 0 and 1 pick the first audio/video server and the room's first address, and type 2
  // picks the second of both. Type 3 picks neither: the audio/video address is empty and its port
  // 0.
  const Case cases[] = {{0, "1.1.1.1", 11, "9.9.9.1"},
                        {1, "1.1.1.1", 11, "9.9.9.1"},
                        {2, "2.2.2.2", 22, "9.9.9.2"},
                        {3, "", 0, "unchanged"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    data.setPreferredNetType(c.type);
    Net::_tNetRoomInfo info;
    data.makeRoomInfo(info, target);
    EXPECT_EQ(info.avAddress, c.av);
    EXPECT_EQ(info.avPort, c.port);
    EXPECT_EQ(info.password, "pw");
    // Room 42 is not the target, so it gets no audio/video address under any of the four net
    // types.
    Net::_tNetRoomInfo notTarget;
    data.makeRoomInfo(notTarget, other);
    EXPECT_EQ(notTarget.avAddress, "");
    // Filled beforehand so that type 3 can prove the buffer is not written at all.
    char roomAddress[20] = "unchanged";
    char av[20] = "";
    data.getRoomServerAddress(roomAddress, av);
    EXPECT_STREQ(roomAddress, c.roomAddress);
  }
  // Later tests share the manager, so the net type and the target room must not stay behind.
  data.setPreferredNetType(0);
  data.reset();
}
