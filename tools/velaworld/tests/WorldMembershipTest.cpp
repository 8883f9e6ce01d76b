// Room membership over the wire: an application, the owner's audit, the application and
// member lists, a role given and told to the room, a member removed; a seeded room's
// own members.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "WorldFixture.h"

namespace worldtest {
namespace {

using namespace worldwire;

// Plays two accounts in one room, an owner and a guest, and follows the guest from application to
// member to removal. Requests about membership go over the room links through call, while the user
// record is read over the owner's lobby link, so both links of the owner must stay open. A change
// is checked from several sides: the reply to the one who asked, the notice in the room, the
// member list and the user record. meet comes first in a test, since the other helpers use the
// links and keys it fills.
class WorldMembershipTest : public WorldFixture {
 protected:
  struct Member {
    LobbySession lobby;
    RoomSession room;
  };
  // Takes a room that exists already. The owner is account 1001, which matches the owner given to
  // multiUserRoom, though not the maker of a practice room made by someone else. A failed ASSERT
  // here leaves just this helper, not the test that called it.
  void meet(uint32_t room) {
    lobbyLogin(owner.lobby, "singer1", "pw-one");
    lobbyLogin(guest.lobby, "singer2", "pw-two");
    roomLogin(owner.room, tokens["singer1"]);
    ASSERT_EQ(enterRoom(owner.room, room, ""), 1);
    roomLogin(guest.room, tokens["singer2"]);
    ASSERT_EQ(enterRoom(guest.room, room, ""), 1);
  }
  // If sending fails, no reply is waited for. The reply carries the command of its request, which
  // sets it apart from notices, as those have numbers of their own.
  bool call(Member& m, uint16_t command, const Bytes& fields, Request& reply) {
    return m.room.link.sendKeyed(kRoomTag, command, nextSequence(), fields, m.room.key) &&
           m.room.link.receiveCommand(ac::FrameSource::kRoom, &m.room.key, command, reply);
  }
  static Bytes u32s(std::initializer_list<uint32_t> values) {
    Bytes out;
    for (uint32_t v : values) PutU32(out, v);
    return out;
  }
  // Splits a body into four-byte words and drops an incomplete tail: nine bytes give two words.
  static std::vector<uint32_t> words(const Bytes& b) {
    std::vector<uint32_t> out;
    for (size_t at = 0; at + 4 <= b.size(); at += 4) out.push_back(u32At(b, at));
    return out;
  }
  // The member room and role texts of idx's user record, as the owner's lobby link reads it.
  std::pair<std::string, std::string> memberRoomOf(uint32_t idx) {
    Request reply;
    EXPECT_TRUE(owner.lobby.link.sendKeyed(kLobbyTag, 5, nextSequence(), u32s({1, idx}), owner.lobby.key));
    EXPECT_TRUE(owner.lobby.link.receiveCommand(ac::FrameSource::kLobby, &owner.lobby.key, 5, reply));
    // Skips eight bytes, six texts, five bytes and one more text to reach the member room; the
    // role text follows directly. A wrong step here would shift both.
    size_t at = 8;
    for (int skipped = 0; skipped < 6; ++skipped) textAt(reply.fields, at, &at);
    at += 5;  // the VIP value and its byte
    textAt(reply.fields, at, &at);
    const std::string room = textAt(reply.fields, at, &at);
    return {room, textAt(reply.fields, at)};
  }
  // The member list's idxs.
  std::vector<uint32_t> members() {
    Request reply;
    EXPECT_TRUE(call(owner, 1087, {}, reply));
    std::vector<uint32_t> out;
    // A body too short for its two-byte count is taken as no members, so nothing is read past its
    // end.
    const size_t count = reply.fields.size() >= 2 ? size_t(reply.fields[0] << 8 | reply.fields[1]) : 0;
    // The idxs follow the count without gaps: the third is at 2 + 4 * 2 = 10.
    for (size_t i = 0; i < count; ++i) out.push_back(u32At(reply.fields, 2 + 4 * i));
    return out;
  }
  Member owner, guest;
};

TEST_F(WorldMembershipTest, AnApplicationAcceptedMakesAMemberWhoGetsARoleAndIsRemoved) {
  const uint32_t room = multiUserRoom(1001, "Club", "");
  meet(room);
  Request reply;
  ASSERT_TRUE(call(guest, 1055, {}, reply));
  // The answers depend on where the account stands: 5 for a new application, 1 for a repeated one,
  // 4 for someone who belongs to the room already.
  EXPECT_EQ(words(reply.fields), (std::vector<uint32_t>{5})) << "applied";
  ASSERT_TRUE(call(guest, 1055, {}, reply));
  EXPECT_EQ(words(reply.fields), (std::vector<uint32_t>{1})) << "applied before";
  ASSERT_TRUE(call(owner, 1055, {}, reply));
  EXPECT_EQ(words(reply.fields), (std::vector<uint32_t>{4})) << "the owner is a member";

  ASSERT_TRUE(call(owner, 1085, {}, reply));
  ASSERT_EQ(u32At(reply.fields, 0), 1u);
  EXPECT_EQ(u32At(reply.fields, 4), 1002u);
  EXPECT_EQ(textAt(reply.fields, 16), "月下清音");
  // Applying alone does not make a member; the list stays empty until the audit.
  EXPECT_TRUE(members().empty());

  // The guest tries to accept the application himself. The record read next shows that the refused
  // audit changed nothing.
  ASSERT_TRUE(call(guest, 1056, u32s({1002, 1}), reply));
  EXPECT_EQ(words(reply.fields), (std::vector<uint32_t>{uint32_t(-1), 1002})) << "only the owner audits";
  // No role yet: the record names no member room.
  EXPECT_EQ(memberRoomOf(1002), (std::pair<std::string, std::string>{"", ""}));
  ASSERT_TRUE(call(owner, 1056, u32s({1002, 1}), reply));
  EXPECT_EQ(words(reply.fields), (std::vector<uint32_t>{0, 1002}));
  Request joined;
  // The guest was in the room all along and hears of his own acceptance; the notice names the
  // owner first, then the member.
  ASSERT_TRUE(guest.room.link.receiveCommand(ac::FrameSource::kRoom, &guest.room.key, 1057, joined));
  EXPECT_EQ(joined.fields, u32s({1001, 1002})) << "the room is told of its new member";
  EXPECT_EQ(members(), (std::vector<uint32_t>{1002}));
  EXPECT_EQ(memberRoomOf(1002), (std::pair<std::string, std::string>{std::to_string(room), "6"}));
  ASSERT_TRUE(call(owner, 1085, {}, reply));
  EXPECT_EQ(u32At(reply.fields, 0), 0u) << "the application is gone";
  ASSERT_TRUE(call(guest, 1055, {}, reply));
  EXPECT_EQ(words(reply.fields), (std::vector<uint32_t>{4})) << "already a member";

  const struct {
    uint16_t command, notice;
    uint8_t role;
  } roles[] = {{1065, 1066, 8}, {1063, 1064, 4}, {1061, 1062, 5}, {1093, 1094, 6}};
  for (const auto& c : roles) {
    SCOPED_TRACE(c.command);
    ASSERT_TRUE(call(owner, c.command, u32s({1002}), reply));
    EXPECT_EQ(words(reply.fields), (std::vector<uint32_t>{0, 1002}));
    Request told;
    ASSERT_TRUE(guest.room.link.receiveCommand(ac::FrameSource::kRoom, &guest.room.key, c.notice, told));
    // The notice is nine bytes: the giver, the member, and one byte for the role.
    Bytes expected = u32s({1001, 1002});
    PutU8(expected, c.role);
    EXPECT_EQ(told.fields, expected);
    // The role must agree in the store and in the user record too, where it is a text.
    EXPECT_EQ(velaworld::Store(dir.path()).memberRole(room, 1002), c.role);
    EXPECT_EQ(memberRoomOf(1002).second, std::to_string(c.role));
    ASSERT_TRUE(call(guest, c.command, u32s({1001}), reply));
    EXPECT_EQ(words(reply.fields), (std::vector<uint32_t>{uint32_t(-1), 1001})) << "a member gives no role";
  }

  // A member away from the room keeps it as his member room on the owner's member page.
  guest.room.link.close();
  // The departure must be handled before the record is read, or the guest would still count as
  // present.
  ASSERT_TRUE(logHas("room " + std::to_string(room) + ": 1002 left"));
  EXPECT_EQ(memberRoomOf(1002), (std::pair<std::string, std::string>{std::to_string(room), "6"}));

  // The guest has left the room by now, so a member can be removed while away.
  ASSERT_TRUE(call(owner, 1059, u32s({1002}), reply));
  EXPECT_EQ(words(reply.fields), (std::vector<uint32_t>{0, 1002}));
  EXPECT_TRUE(members().empty());
  EXPECT_EQ(memberRoomOf(1002), (std::pair<std::string, std::string>{"", ""}));
  ASSERT_TRUE(call(owner, 1059, u32s({1002}), reply));
  EXPECT_EQ(words(reply.fields), (std::vector<uint32_t>{1, 1002})) << "no longer a member";
}

// The owner's member page of a seeded room: its deputy owner and two members, each named
// with his role there; the other login account holds none in it.
TEST_F(WorldMembershipTest, ASeededRoomListsItsOwnStaffWithTheirRoles) {
  meet(1);
  // Being inside is not enough to be listed: 1001 and 1002 are both in the room and neither
  // appears.
  EXPECT_EQ(members(), (std::vector<uint32_t>{1004, 1005, 1006}));
  EXPECT_EQ(memberRoomOf(1004), (std::pair<std::string, std::string>{"1", "8"})) << "the deputy owner";
  EXPECT_EQ(memberRoomOf(1005), (std::pair<std::string, std::string>{"1", "6"}));
  EXPECT_EQ(memberRoomOf(1006), (std::pair<std::string, std::string>{"1", "6"}));
  EXPECT_EQ(memberRoomOf(1002), (std::pair<std::string, std::string>{"", ""})) << "the guest holds no role here";
}

TEST_F(WorldMembershipTest, APracticeRoomTakesNoApplication) {
  LobbySession maker;
  lobbyLogin(maker, "singer3", "pw-three");
  // A third account makes the room first, because meet needs an id to enter.
  const uint32_t room = createRoom(maker, "Practice", "");
  meet(room);
  Request reply;
  ASSERT_TRUE(call(guest, 1055, {}, reply));
  // The answer is 0 here, where a multi-user room answers 5 to a first application.
  EXPECT_EQ(words(reply.fields), (std::vector<uint32_t>{0}));
  EXPECT_TRUE(logHas("not a multi-user room"));
}

}  // namespace
}  // namespace worldtest
