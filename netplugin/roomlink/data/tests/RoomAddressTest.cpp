/*
 * Checks how room records are filled from a room list entry and from an address reply, and how the
 * connect counter wraps. The fixture resets the shared data manager around each test, so lobby,
 * stored rooms and target do not leak between them. Inputs come from two builders whose fields
 * mostly hold distinct values, which shows which source field ended up in which target field.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "roomlink/data/MngData.h"

using ac::CMngData;
using ac::RoomRecord;

namespace {

RoomEntryRecord listEntry() {
  RoomEntryRecord e{};
  e.playerId = 77;
  e.roomId = 501;
  std::strcpy(e.ip, "10.0.0.5");
  e.port = 7100;
  // Differs from ip on purpose: the test expects ip in both address fields, so a mix-up with ip2
  // would show.
  std::strcpy(e.ip2, "10.9.9.9");
  std::strcpy(e.name, "room name");
  e.hasPwd = 1;
  e.scoreFlag = 3;
  e.voteFlag = 4;
  e.max = 9;
  e.valid = 1;
  return e;
}

RoomSimpleRecord simple(int32_t roomId) {
  RoomSimpleRecord r{};
  r.roomId = roomId;
  std::strcpy(r.roomName, "renamed");
  r.pwdFlag = 1;
  r.clientNum = 12;
  r.boy = 5;
  r.girl = 7;
  r.isVip = 6;
  r.isClose = 2;
  r.value1 = 1;
  r.value2 = 1;
  return r;
}

class RoomAddressTest : public ::testing::Test {
 protected:
  void SetUp() override { data.reset(); }
  void TearDown() override { data.reset(); }
  CMngData& data = CMngData::instance();
};

}  // namespace

TEST_F(RoomAddressTest, RoomListEntryBecomesATemporaryRoomOfTheCurrentLobby) {
  data.setCurrentLobby(33);
  RoomRecord room;
  // Fills the record with junk, so the zero and empty fields expected below prove that
  // makeRoomListItem writes them itself.
  std::memset(&room, 0x5a, sizeof room);
  data.makeRoomListItem(listEntry(), room);
  EXPECT_EQ(room.listValue, 77u);
  EXPECT_EQ(room.roomId, 501u);
  EXPECT_EQ(room.lobbyId, 33u);
  EXPECT_STREQ(room.serverAddress, "10.0.0.5");
  EXPECT_STREQ(room.secondAddress, "10.0.0.5") << "the list carries one address for both lines";
  EXPECT_EQ(room.serverPort, 7100);
  EXPECT_STREQ(room.name, "room name");
  EXPECT_EQ(room.hasPassword, 1);
  EXPECT_EQ(room.listByte, 9u);
  EXPECT_EQ(room.connValue[0], 1);
  EXPECT_EQ(room.connValue[1], 0);
  EXPECT_EQ(room.kind, 2);
  EXPECT_EQ(room.netType, 0u);
  EXPECT_EQ(room.panelByte6, 1u);
  EXPECT_EQ(room.panelByte3, 1u);
  EXPECT_EQ(room.panelByte2, 0u);
  EXPECT_EQ(room.panelByte1, 0u);
  EXPECT_STREQ(room.salutatory, "");
  EXPECT_STREQ(room.notice, "");
  EXPECT_STREQ(room.infoText, "");
  Net::_tNetRoomInfo info;
  data.makeRoomInfo(info, room);
  EXPECT_EQ(info.roomKind, 2u);
  EXPECT_EQ(info.listValue, 77u);
}

TEST_F(RoomAddressTest, AddressReplyByMode) {
  struct Case {
    int32_t mode;
    int32_t kind;
    const char* name;
    uint32_t listByte, netType, panel2, panel1;
    int16_t conn0;
    uint8_t pwd;
  };
  // Mode 2 sets kind 2 and takes the client count, 12, but keeps the old name, list byte and net
  // type. Mode 99 clears the kind and also takes the name, password flag, isVip as list byte 6 and
  // isClose as net type 2. Mode 5 leaves these fields as they were.
  const Case cases[] = {
      {2, 2, "old", 4, 3, 0, 0, 12, 0},
      {99, 0, "renamed", 6, 2, 1, 1, 12, 1},
      {5, 7, "old", 4, 3, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    RoomRecord room{};
    room.roomId = 600;
    room.kind = 7;
    std::strcpy(room.name, "old");
    room.listByte = 4;
    room.netType = 3;
    // Moves the counter on for each row, so the stamp has to follow its current value.
    data.bumpRoomConnectCounter();
    data.setRoomAddress(simple(600), c.mode, room);
    EXPECT_EQ(room.kind, c.kind);
    EXPECT_STREQ(room.name, c.name);
    EXPECT_EQ(room.listByte, c.listByte);
    EXPECT_EQ(room.netType, c.netType);
    EXPECT_EQ(room.panelByte2, c.panel2);
    EXPECT_EQ(room.panelByte1, c.panel1);
    EXPECT_EQ(room.connValue[0], c.conn0);
    EXPECT_EQ(room.hasPassword, c.pwd);
    EXPECT_EQ(room.connectStamp, data.roomConnectCounter()) << "every mode stamps";
    RoomRecord stored{};
    ASSERT_TRUE(data.getRoomInfo(stored, 600)) << "every mode stores";
    EXPECT_EQ(stored.kind, c.kind);
  }
}

TEST_F(RoomAddressTest, ConnectCounterRestartsAfterTenThousand) {
  uint32_t last = 0;
  // The counter runs through 10001 values, 0 to 10000, so this many bumps meet the wrap from any
  // start in that range. From 0, the 10001st bump returns 0 and the last one 3.
  for (int i = 0; i < 10001 + 3; ++i) {
    const uint32_t before = data.roomConnectCounter();
    last = data.bumpRoomConnectCounter();
    if (before == 10000) {
      EXPECT_EQ(last, 0u);
    }
  }
  EXPECT_LE(last, 10000u);
}
