// Every request of the client's catalogue: served, or on the list of commands the README
// names as not served (and logged so); and the single-room and machine-figure requests.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "support/TempDir.h"

namespace worldtest {
namespace {

using namespace worldwire;

class WorldCatalogTest : public WorldFixture {};

// The lobby and room requests the client sends (besides the logins).
const std::vector<uint16_t> kLobbyRequests = {
    4,  5,  6,  7,  8,  9,  10, 11, 13, 14, 15, 16, 17, 18, 19, 22, 23, 24, 25, 26, 28, 29, 30, 35, 36, 38, 39, 40,
    42, 46, 47, 48, 49, 52, 57, 59, 60, 62, 63, 65, 68, 69, 73, 74, 75, 78, 79, 80, 81, 82, 84, 87, 89, 91, 92};
const std::vector<uint16_t> kRoomRequests = {1002, 1003, 1004, 1007, 1008, 1009, 1012, 1013, 1016, 1018, 1021, 1023,
                                             1025, 1027, 1029, 1031, 1033, 1036, 1037, 1038, 1040, 1043, 1044, 1045,
                                             1047, 1049, 1051, 1055, 1056, 1059, 1061, 1063, 1065, 1067, 1069, 1071,
                                             1073, 1075, 1077, 1079, 1081, 1083, 1085, 1086, 1087, 1091, 1092, 1093,
                                             1096, 1104, 1110, 1111, 1112, 1118, 1120, 1122, 1124, 1125, 1126};
// What the world does not serve; the README names each.
const std::set<uint16_t> kLobbyNotServed = {6, 8, 10, 18, 19, 22, 23, 24, 25, 26, 28, 29, 30, 35, 38, 42, 48, 57};
const std::set<uint16_t> kRoomNotServed = {1023, 1033, 1051, 1120, 1122};

TEST_F(WorldCatalogTest, EveryRequestIsServedOrNamedAsNotServed) {
  // Each request on a link of its own, with fields of zeros; then a request that is
  // answered shows the first was taken.
  const Bytes zeros(16, 0);
  for (const uint16_t command : kLobbyRequests) {
    SCOPED_TRACE(command);
    LobbySession s;
    lobbyLogin(s, "singer1", "pw-one");
    ASSERT_TRUE(s.link.sendKeyed(kLobbyTag, command, nextSequence(), zeros, s.key));
    Request reply;
    if (!lobbyCall(s, 75, {0, 0, 3, 0xE9}, reply)) {
      EXPECT_TRUE(logHas(velaworld::format("fields of command %u", unsigned(command)), 100));
    }
  }
  LobbySession lobby;
  lobbyLogin(lobby, "singer2", "pw-two");
  for (const uint16_t command : kRoomRequests) {
    SCOPED_TRACE(command);
    RoomSession s;
    roomLogin(s, tokens["singer2"]);
    ASSERT_TRUE(s.link.sendKeyed(kRoomTag, command, nextSequence(), zeros, s.key));
    // A refused entry (room 0) ends the link's room key: its answer is the probe.
    const uint16_t probe = command == 1002 ? 1002 : 1124;
    if (probe != command) {
      ASSERT_TRUE(s.link.sendKeyed(kRoomTag, probe, nextSequence(), {}, s.key));
    }
    Request reply;
    if (!s.link.receiveCommand(ac::FrameSource::kRoom, &s.key, probe, reply, 2000)) {
      EXPECT_TRUE(logHas("closing room link", 100)) << "neither answered nor closed";
    }
  }
  const std::string readme = testsupport::readFile(VELAWORLD_README);
  const size_t from = readme.find("The local world serves");
  const std::string paragraph = readme.substr(from, readme.find("\n- ", from) - from);
  for (const auto& list : {std::make_pair("lobby", &kLobbyRequests), std::make_pair("room", &kRoomRequests)}) {
    const std::set<uint16_t>& notServed = list.first == std::string("lobby") ? kLobbyNotServed : kRoomNotServed;
    for (const uint16_t command : *list.second) {
      SCOPED_TRACE(command);
      const std::string line = velaworld::format("not served: %s command %u", list.first, unsigned(command));
      EXPECT_EQ(logCountExact(line), notServed.count(command) ? 1 : 0) << line;
      if (notServed.count(command)) {
        EXPECT_NE(paragraph.find(" " + std::to_string(command)), std::string::npos) << "the README names it";
      }
    }
  }
}

TEST_F(WorldCatalogTest, ARoomOfTheListAndTheMachineFiguresAreAnswered) {
  LobbySession s;
  lobbyLogin(s, "singer1", "pw-one");
  const uint32_t room = createRoom(s, "One", "");
  Bytes id;
  PutU32(id, room);
  Request reply;
  ASSERT_TRUE(lobbyCall(s, 82, id, reply));
  EXPECT_EQ(u32At(reply.fields, 0), 0u);
  EXPECT_EQ(u32At(reply.fields, 4), 1001u) << "the owner";
  EXPECT_EQ(u32At(reply.fields, 8), room) << "the room as its creation notice carries it";
  Bytes none;
  PutU32(none, room + 50);
  ASSERT_TRUE(lobbyCall(s, 82, none, reply));
  EXPECT_EQ(reply.fields, (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));

  RoomSession r;
  roomLogin(r, tokens["singer1"]);
  ASSERT_EQ(enterRoom(r, room, ""), 1);
  Bytes figures;
  PutText(figures, std::string("U0 D1 A0 N12 C30 c5 R4096 r40 ") + '\0');
  ASSERT_TRUE(r.link.sendKeyed(kRoomTag, 1118, 1, figures, r.key));
  ASSERT_TRUE(r.link.receiveCommand(ac::FrameSource::kRoom, &r.key, 1119, reply));
  EXPECT_EQ(u32At(reply.fields, 0), 1001u);
  EXPECT_EQ(textAt(reply.fields, 4), "U0 D1 A0 N12 C30 c5 R4096 r40 ");
  EXPECT_EQ(logCount("not served: room command 1118"), 0);
}

}  // namespace
}  // namespace worldtest
