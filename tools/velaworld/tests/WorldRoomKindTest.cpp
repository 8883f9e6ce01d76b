// Room kinds over the wire: a new world's multi-user rooms (one of each seeded login
// account, with a deputy owner and two members of their own) listed as multi-user rooms
// at the lobby login, in the simple list and in the room information, practice rooms in
// the list form, and the counts of both (those in a room, and the men and women among
// them); a multi-user room's link answered in the long forms of the panel and the room
// state, a practice room's in the short ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "WorldFixture.h"

namespace worldtest {
namespace {

using namespace worldwire;

uint16_t u16At(const Bytes& b, size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }

// A field walker over a reply.
struct Fields {
  const Bytes& b;
  size_t at = 0;
  uint8_t u8() { return b.at(at++); }
  uint16_t u16() {
    const uint16_t v = u16At(b, at);
    at += 2;
    return v;
  }
  uint32_t u32() {
    const uint32_t v = u32At(b, at);
    at += 4;
    return v;
  }
  std::string text() { return textAt(b, at, &at); }
};

struct ListedRoom {
  uint32_t id, kind;
};

class WorldRoomKindTest : public WorldFixture {
 protected:
  // The lobby login of an account, and the rooms its reply lists with their kinds.
  std::vector<ListedRoom> loginRooms(LobbySession& s, const std::string& account, const std::string& password) {
    Request reply;
    lobbyLogin(s, account, password, 1, &reply);
    Fields f{reply.fields};
    EXPECT_EQ(f.u32(), 0u);
    f.text();
    // The user record.
    f.u32();
    for (int i = 0; i < 6; ++i) f.text();
    f.u32();
    f.u8();
    for (int i = 0; i < 4; ++i) f.text();
    f.u8();
    f.text();
    f.u8();
    f.u8();
    f.at += 2 * size_t(f.u8());
    std::vector<ListedRoom> rooms(f.u32());
    for (ListedRoom& room : rooms) {
      room.id = f.u32();
      EXPECT_EQ(f.text(), "127.0.0.1");
      EXPECT_EQ(f.u16(), world->roomPort());
      room.kind = f.u32();
      f.text();
    }
    return rooms;
  }
  void enter(RoomSession& s, const std::string& account, uint32_t room) {
    roomLogin(s, tokens[account]);
    ASSERT_EQ(enterRoom(s, room, ""), 1);
  }
  bool roomCall(RoomSession& s, uint16_t command, Request& reply) {
    return s.link.sendKeyed(kRoomTag, command, nextSequence(), {}, s.key) &&
           s.link.receiveCommand(ac::FrameSource::kRoom, &s.key, command, reply);
  }
  // The relay's two addresses that end the room state.
  void expectRelay(Fields& f) {
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(f.text(), "127.0.0.1");
      EXPECT_EQ(f.u16(), world->relayPort());
    }
    EXPECT_EQ(f.at, f.b.size());
  }
};

const char* const kSeededRooms[] = {"星光歌友会", "月光音乐厅", "晨风练歌房"};

TEST_F(WorldRoomKindTest, ANewWorldListsItsMultiUserRoomsAndThePracticeRoomsByKind) {
  LobbySession one, two, three;
  const std::vector<ListedRoom> seeded = loginRooms(one, "singer1", "pw-one");
  ASSERT_EQ(seeded.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seeded[i].kind, 0u) << "a multi-user room";
    const std::optional<velaworld::Room> room = velaworld::Store(dir.path()).room(seeded[i].id);
    ASSERT_TRUE(room);
    EXPECT_EQ(room->owner, int32_t(1001 + i));
    EXPECT_EQ(room->name, kSeededRooms[i]);
    // Its deputy owner and two members, accounts of their own after the login accounts.
    const int32_t staff = int32_t(1004 + 3 * i);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{staff, 8}, {staff + 1, 6}, {staff + 2, 6}};
    EXPECT_EQ(velaworld::Store(dir.path()).members(room->id, 10), expected);
  }
  // Each account holds a role in one room at most (a user record names one member room);
  // the staff have nicknames and no password.
  velaworld::Store store(dir.path());
  for (int32_t idx = 1001; idx <= 1012; ++idx) {
    SCOPED_TRACE(idx);
    const std::optional<velaworld::Account> account = store.accountByIdx(idx);
    ASSERT_TRUE(account);
    EXPECT_FALSE(account->nick.empty());
    size_t roles = 0;
    for (const ListedRoom& room : seeded) roles += store.memberRole(room.id, idx) != 0;
    EXPECT_EQ(roles, idx <= 1003 ? 0u : 1u);
    if (idx > 1003) {
      EXPECT_FALSE(store.checkPassword(idx, ""));
    }
  }
  EXPECT_EQ(store.accountByIdx(1004)->nick, "星河") << "the deputy owner of the first room";
  EXPECT_FALSE(store.accountByIdx(1013));
  lobbyLogin(two, "singer2", "pw-two");
  const uint32_t practice = createRoom(two, "Practice", "");
  ASSERT_NE(practice, 0u);
  const std::vector<ListedRoom> all = loginRooms(three, "singer3", "pw-three");
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[3].id, practice);
  EXPECT_EQ(all[3].kind, 2u) << "a practice room";

  // The simple list: the multi-user rooms with their names and switches.
  Request reply;
  ASSERT_TRUE(lobbyCall(three, 52, {}, reply));
  Fields simple{reply.fields};
  ASSERT_EQ(simple.u16(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(simple.u32(), seeded[i].id);
    EXPECT_EQ(simple.text(), kSeededRooms[i]);
    EXPECT_EQ(simple.u8(), 0) << "no password";
    EXPECT_EQ(simple.u16(), 0u) << "nobody in it";
    simple.at += 4;
    EXPECT_EQ(simple.u32(), 50u) << "the most players";
    EXPECT_EQ(simple.u32(), 0u) << "the first network's address";
    simple.at += 8;
  }
  EXPECT_EQ(simple.at, reply.fields.size());
  // The list form and the counts: the practice room only.
  ASSERT_TRUE(lobbyCall(three, 68, {0, 0, 0, 2}, reply));
  EXPECT_EQ(u32At(reply.fields, 0), 1u);
  EXPECT_EQ(u32At(reply.fields, 4), practice);
  ASSERT_TRUE(lobbyCall(three, 69, {0, 0, 0, 2}, reply));
  EXPECT_EQ(reply.fields, (Bytes{0, 1, uint8_t(practice >> 24), uint8_t(practice >> 16), uint8_t(practice >> 8),
                                 uint8_t(practice), 0, 0, 0}));

  // The room information: one reply for the room the world holds, none for another.
  Bytes ask;
  PutU32(ask, 2);
  PutU32(ask, 999);
  PutU32(ask, seeded[1].id);
  ASSERT_TRUE(lobbyCall(three, 36, ask, reply));
  Fields info{reply.fields};
  EXPECT_EQ(info.u32(), seeded[1].id);
  EXPECT_EQ(info.u32(), 1u) << "the lobby";
  EXPECT_EQ(info.text(), kSeededRooms[1]);
  EXPECT_EQ(info.u8(), 0);
  EXPECT_EQ(info.u32(), 0u) << "a multi-user room";
  EXPECT_EQ(info.u32(), 0u) << "the first network's address";
  EXPECT_EQ(info.u32(), 1002u) << "the owner";
  EXPECT_TRUE(logHas("information of room 999 asked by 1003: no such room"));
}

TEST_F(WorldRoomKindTest, AMultiUserRoomIsAnsweredInTheLongFormsAPracticeRoomInTheShort) {
  LobbySession one, two;
  const std::vector<ListedRoom> seeded = loginRooms(one, "singer1", "pw-one");
  ASSERT_FALSE(seeded.empty());
  RoomSession owner;
  enter(owner, "singer1", seeded[0].id);

  Request reply;
  ASSERT_TRUE(roomCall(owner, 1092, reply));
  Fields panel{reply.fields};
  panel.u32();
  EXPECT_EQ(panel.u8(), 0) << "no password";
  EXPECT_EQ(panel.u8(), 0) << "open";
  EXPECT_EQ(panel.u8(), 0) << "not private";
  EXPECT_EQ(panel.u8(), 1) << "entry notices";
  EXPECT_EQ(panel.u8(), 1) << "the microphone queue open";
  EXPECT_EQ(panel.text(), kSeededRooms[0]);
  EXPECT_EQ(panel.text(), "");
  EXPECT_EQ(panel.u8(), 1) << "everyone chats";
  EXPECT_EQ(panel.text(), "");
  EXPECT_EQ(panel.text(), "");
  EXPECT_EQ(panel.text(), "") << "no password leaves the world";
  EXPECT_EQ(panel.u8(), 1);
  EXPECT_EQ(panel.at, reply.fields.size());

  ASSERT_TRUE(roomCall(owner, 1007, reply));
  Fields state{reply.fields};
  ASSERT_EQ(state.u16(), 1u);
  EXPECT_EQ(state.u32(), 1001u);
  EXPECT_EQ(state.u16(), 0u) << "nobody queued";
  EXPECT_EQ(state.u32(), 0u) << "nobody on the host microphone";
  state.at += 19;  // the singer's entry
  ASSERT_EQ(state.u16(), 2u) << "the owner and the deputy owner";
  EXPECT_EQ(state.u32(), 1001u);
  EXPECT_EQ(state.u8(), 1);
  EXPECT_EQ(state.u32(), 1004u);
  EXPECT_EQ(state.u8(), 8);
  EXPECT_EQ(state.text(), "");
  expectRelay(state);

  lobbyLogin(two, "singer2", "pw-two");
  const uint32_t practice = createRoom(two, "Practice", "");
  RoomSession guest;
  enter(guest, "singer2", practice);
  ASSERT_TRUE(roomCall(guest, 1092, reply));
  EXPECT_EQ(reply.fields.size(), 4u + 4 + 2 + 8 + 2);
  ASSERT_TRUE(roomCall(guest, 1007, reply));
  Fields brief{reply.fields};
  ASSERT_EQ(brief.u16(), 1u);
  EXPECT_EQ(brief.u32(), 1002u);
  EXPECT_EQ(brief.u16(), 0u);
  brief.at += 19;
  expectRelay(brief);

  // The counts of both lists: the owner in his room and the guest in the practice room,
  // each counted as a man.
  ASSERT_TRUE(lobbyCall(one, 52, {}, reply));
  Fields simple{reply.fields};
  ASSERT_EQ(simple.u16(), 3u);
  EXPECT_EQ(simple.u32(), seeded[0].id);
  simple.text();
  simple.u8();
  EXPECT_EQ(simple.u16(), 1u) << "the owner in it";
  EXPECT_EQ(simple.u16(), 1u) << "men";
  EXPECT_EQ(simple.u16(), 0u) << "women";
  ASSERT_TRUE(lobbyCall(one, 69, {0, 0, 0, 2}, reply));
  EXPECT_EQ(reply.fields, (Bytes{0, 1, uint8_t(practice >> 24), uint8_t(practice >> 16), uint8_t(practice >> 8),
                                 uint8_t(practice), 1, 1, 0}));
}

}  // namespace
}  // namespace worldtest
