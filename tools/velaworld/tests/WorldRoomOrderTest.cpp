// A room's owner over the wire: the settings a room is created with, the password, the
// switches and texts set and told to the room, kicks, chat bans, the room's black list and
// the host microphone; each refused to a player who does not own the room, and all kept
// over a restart.
#include <gtest/gtest.h>

#include "WorldFixture.h"

namespace worldtest {
namespace {

using namespace worldwire;

// Drives one multi-user room through three players and checks both the answer to the asker and
// what the room is told. In most tests `meet` first puts the owner and a guest in the room and
// leaves a third player logged in outside it; the small byte helpers then build command fields and
// expected replies. Commands go out with `send`, and `hear` or `call` waits for a given command
// number. Where a refusal brings no reply the tests read the world's log, and a restart shows what
// was stored.
class WorldRoomOrderTest : public WorldFixture {
 protected:
  // One player's two connections. The lobby login has to come first, since the room login uses the
  // token held for that account.
  struct Member {
    LobbySession lobby;
    RoomSession room;
  };

  // The room creation with its option bytes; the reply's fields.
  Bytes create(LobbySession& s, const std::string& name, std::initializer_list<uint8_t> options,
               const std::string& password) {
    Bytes fields;
    PutText(fields, name);
    // The option bytes sit between the two texts, so their order in the list is their order on the
    // wire.
    for (uint8_t o : options) PutU8(fields, o);
    PutText(fields, password);
    Request reply;
    EXPECT_TRUE(lobbyCall(s, 65, fields, reply));
    return reply.fields;
  }
  // The owner singer1 in a room of its own; singer2 in it too.
  void meet(const std::string& password = "") {
    lobbyLogin(owner.lobby, "singer1", "pw-one");
    lobbyLogin(guest.lobby, "singer2", "pw-two");
    lobbyLogin(third.lobby, "singer3", "pw-three");
    // A room id already set is reused, so a second `meet` after a restart returns to the same room
    // instead of making a new one, and old entries such as the black list can be tested.
    if (!roomId) roomId = multiUserRoom(1001, "Order", password);
    ASSERT_NE(roomId, 0u);
    roomLogin(owner.room, tokens["singer1"]);
    ASSERT_EQ(enterRoom(owner.room, roomId, password), 1);
    roomLogin(guest.room, tokens["singer2"]);
    ASSERT_EQ(enterRoom(guest.room, roomId, password), 1);
    // The third player is logged in but not entered, which leaves each test free to try the entry
    // and check its result.
    roomLogin(third.room, tokens["singer3"]);
  }
  bool send(Member& m, uint16_t command, const Bytes& fields) {
    return m.room.link.sendKeyed(kRoomTag, command, nextSequence(), fields, m.room.key);
  }
  bool hear(Member& m, uint16_t command, Request& out) {
    return m.room.link.receiveCommand(ac::FrameSource::kRoom, &m.room.key, command, out);
  }
  bool call(Member& m, uint16_t command, const Bytes& fields, Request& reply) {
    // A failed send ends the call at once, without waiting for a reply.
    return send(m, command, fields) && hear(m, command, reply);
  }
  // Four bytes a value, highest first: 1003 becomes 00 00 03 EB.
  static Bytes u32s(std::initializer_list<uint32_t> values) {
    Bytes out;
    for (uint32_t v : values) PutU32(out, v);
    return out;
  }
  // Takes its bytes by value, so the caller's copy stays as it was. `withByte(u32s({0}), 1)` gives
  // 00 00 00 00 01.
  static Bytes withByte(Bytes b, uint8_t v) {
    PutU8(b, v);
    return b;
  }
  static Bytes textField(const std::string& text) {
    Bytes out;
    PutText(out, text);
    return out;
  }
  // The room chat's answer to a line of m: 1 said, 0 banned, -1 closed.
  uint32_t chat(Member& m, const std::string& line) {
    Request reply;
    // 0xDEAD marks a failed exchange, apart from the three answers 1, 0 and -1, so a lost reply
    // cannot pass for a ban.
    return call(m, 1037, textField(line), reply) ? u32At(reply.fields, 0) : 0xDEAD;
  }

  Member owner, guest, third;
  // Zero until a room exists; `meet` creates one only then.
  uint32_t roomId = 0;
};

TEST_F(WorldRoomOrderTest, ARoomKeepsTheOptionsItIsCreatedWithAndEntryFollowsThem) {
  lobbyLogin(owner.lobby, "singer1", "pw-one");
  // Score flag 1, vote flag 0, at most 2 players, a password.
  const Bytes made = create(owner.lobby, "Two seats", {1, 0, 2, 1}, "pw");
  ASSERT_EQ(u32At(made, 0), 0u);
  // In the reply the result is at byte 0, the room id at 8 and a text at 12. After that text two
  // bytes are skipped to reach the room's name.
  roomId = u32At(made, 8);
  size_t at = 0;
  textAt(made, 12, &at);
  at += 2;
  EXPECT_EQ(textAt(made, at, &at), "Two seats");
  // The first byte comes from the password being non-empty, not from an option. The options {1, 0,
  // 2, 1} give the other three: 1, 0, 2.
  EXPECT_EQ(Bytes(made.begin() + long(at), made.begin() + long(at) + 4), (Bytes{1, 1, 0, 2}))
      << "password, score and vote flags, the most players";
  // The name is 25 bytes long. A refusal is the 4-byte result alone, with no room after it.
  ASSERT_EQ(create(owner.lobby, "Too long a room name here", {0, 0, 0, 0}, "").size(), 4u);

  roomLogin(owner.room, tokens["singer1"]);
  ASSERT_EQ(enterRoom(owner.room, roomId, ""), 1) << "the owner needs no password";
  lobbyLogin(guest.lobby, "singer2", "pw-two");
  roomLogin(guest.room, tokens["singer2"]);
  EXPECT_EQ(enterRoom(guest.room, roomId, "wrong"), 6) << "a wrong password";
  // A refused entry is followed by a fresh room login before the next try, as in the black list
  // test.
  roomLogin(guest.room, tokens["singer2"]);
  EXPECT_EQ(enterRoom(guest.room, roomId, "pw"), 1);
  lobbyLogin(third.lobby, "singer3", "pw-three");
  roomLogin(third.room, tokens["singer3"]);
  EXPECT_EQ(enterRoom(third.room, roomId, "pw"), 4) << "two players fill the room";
  EXPECT_TRUE(logHas("the room is full"));
}

// The first table's changes add up: the room ends closed, with chat off and a password set, and
// the checks after the loops depend on that.
TEST_F(WorldRoomOrderTest, TheOwnersSettingsAreAnsweredAndToldAndOthersAreRefused) {
  meet();
  const struct {
    const char* name;
    uint16_t command;
    Bytes fields;
    Bytes answer;  // to the owner
    Bytes notice;  // to the room, as command + 1
  } cases[] = {
      {"room state", 1069, u32s({1}), withByte(u32s({0}), 1), withByte(u32s({0, 1001}), 1)},
      {"deny normal players", 1071, u32s({0}), withByte(u32s({0}), 0), withByte(u32s({0, 1001}), 0)},
      {"entry notices", 1073, u32s({0}), withByte(u32s({0}), 0), withByte(u32s({0, 1001}), 0)},
      {"get-mic switch", 1075, {0}, withByte(u32s({0}), 0), withByte(u32s({0, 1001}), 0)},
      {"on-mic switch", 1126, {1}, withByte(u32s({0}), 1), withByte(u32s({0, 1001}), 1)},
      {"room chat", 1079, u32s({0}), withByte(u32s({0}), 0), withByte(u32s({0, 1001}), 0)},
      {"password", 1067, textField(std::string("pw\0\0\0\0", 6)), u32s({0}), withByte(u32s({0, 1001}), 1)},
      {"name", 1077, textField("Renamed"), u32s({0}), {}},
      {"notice", 1047, textField("Welcome all"), u32s({0}), u32s({0})},
      {"greeting", 1081, textField("Hello"), u32s({0}), u32s({0, 1001})},
      {"logo", 1083, textField("logo/room.png"), u32s({0}), u32s({0, 1001})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Request reply, notice;
    ASSERT_TRUE(call(owner, c.command, c.fields, reply));
    EXPECT_EQ(reply.fields, c.answer);
    // The guest reads the notice before trying the same command, so what he hears comes from the
    // owner's change.
    ASSERT_TRUE(hear(guest, uint16_t(c.command + 1), notice));
    Bytes expected = c.notice;
    // This notice has its own form, filled in here: zero, the room's id instead of the owner's
    // index, then the new name.
    if (c.command == 1077) {
      expected = u32s({0, roomId});
      PutText(expected, "Renamed");
    }
    EXPECT_EQ(notice.fields, expected);
    // The guest may not.
    ASSERT_TRUE(call(guest, c.command, c.fields, reply));
    EXPECT_EQ(u32At(reply.fields, 0), 10001u);
  }
  EXPECT_TRUE(logHas("not the room's owner"));

  const struct {
    const char* name;
    uint16_t command;
    Bytes fields;
    uint32_t result;
  } bad[] = {
      {"a switch of 2", 1069, u32s({2}), 3028},
      {"an empty name", 1077, textField(""), 3029},
      {"a name of 21 bytes", 1077, textField(std::string(21, 'n')), 3029},
      {"a password of 33 bytes", 1067, textField(std::string(33, 'p')), 3021},
      {"a logo path of 257 bytes", 1083, textField(std::string(257, 'l')), 3023},
  };
  // The owner sends these, so a refusal is due to the value and not to the sender. The codes
  // differ by setting: both bad names give 3029.
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    Request reply;
    ASSERT_TRUE(call(owner, c.command, c.fields, reply));
    EXPECT_EQ(u32At(reply.fields, 0), c.result);
  }

  // What the settings did: the room is closed to the third, its chat to the guest.
  EXPECT_EQ(enterRoom(third.room, roomId, "pw"), 7);
  // With room chat off a guest gets -1, while the owner's line below is still accepted.
  EXPECT_EQ(chat(guest, "anyone?"), uint32_t(-1));
  EXPECT_EQ(chat(owner, "only me"), 1u);

  // Sessions opened before the restart are not used again; the third player logs in anew through
  // the lobby and then the room. The store is also read directly from its directory, to check the
  // saved values themselves.
  restartWorld();
  RoomSession again;
  LobbySession lobby;
  lobbyLogin(lobby, "singer3", "pw-three");
  roomLogin(again, tokens["singer3"]);
  const std::optional<velaworld::Room> kept = velaworld::Store(dir.path()).room(roomId);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->name, "Renamed");
  EXPECT_TRUE(kept->hasPassword);
  EXPECT_EQ(kept->settings.closed, 1);
  EXPECT_EQ(kept->settings.allChat, 0);
  EXPECT_EQ(kept->settings.affiche, "Welcome all");
  EXPECT_EQ(kept->settings.logo, "logo/room.png");
  EXPECT_EQ(enterRoom(again, roomId, "pw"), 7) << "still closed after a restart";
}

TEST_F(WorldRoomOrderTest, TheOwnerKicksAndBansAndKeepsABlackList) {
  meet();
  Request reply, notice;
  // A kick: the room sees it, then the kicked one's departure.
  ASSERT_TRUE(send(guest, 1027, u32s({1001})));
  // No reply to a refused kick is read; the log line is the evidence.
  EXPECT_TRUE(logHas("a kick by 1002 refused"));
  ASSERT_TRUE(send(owner, 1027, u32s({1002})));
  // The kicked player hears the notice too, so it reaches him before he is gone.
  for (Member* m : {&owner, &guest}) {
    ASSERT_TRUE(hear(*m, 1028, notice));
    EXPECT_EQ(notice.fields, u32s({1002, 1001})) << "the kicked one, then the kicker";
  }
  ASSERT_TRUE(hear(owner, 1006, notice));
  EXPECT_EQ(notice.fields, u32s({1002}));
  // The same kick again now names a player who has left, and is refused for that reason.
  ASSERT_TRUE(send(owner, 1027, u32s({1002})));
  EXPECT_TRUE(logHas("not another player in the room"));

  // A chat ban, then its end.
  roomLogin(guest.room, tokens["singer2"]);
  ASSERT_EQ(enterRoom(guest.room, roomId, ""), 1);
  ASSERT_TRUE(send(owner, 1029, withByte(u32s({1002}), 1)));
  for (Member* m : {&owner, &guest}) {
    ASSERT_TRUE(hear(*m, 1030, notice));
    EXPECT_EQ(notice.fields, withByte(u32s({1002}), 1));
  }
  EXPECT_EQ(chat(guest, "let me speak"), 0u);
  ASSERT_TRUE(send(owner, 1029, withByte(u32s({1002}), 0)));
  // Waiting for the notice makes sure the ban has ended before the guest speaks again.
  ASSERT_TRUE(hear(guest, 1030, notice));
  EXPECT_EQ(chat(guest, "thanks"), 1u);

  // The black list: its player cannot enter until taken off it.
  const struct {
    const char* name;
    Member* by;
    uint32_t idx;
    uint8_t type;
    uint32_t result;
  } blacks[] = {
      {"an entry", &owner, 1003, 1, 0},
      {"the same again", &owner, 1003, 1, uint32_t(-1)},
      {"oneself", &owner, 1001, 1, uint32_t(-1)},
      {"no such account", &owner, 9999, 1, uint32_t(-1)},
      {"by a guest", &guest, 1001, 1, uint32_t(-1)},
  };
  // Row order matters: the second row is a duplicate only because the first succeeded. The answer
  // repeats the index and type after the result, so a refused repeat reads -1, 1003, 1.
  for (const auto& c : blacks) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(call(*c.by, 1031, withByte(u32s({c.idx}), c.type), reply));
    EXPECT_EQ(reply.fields, withByte(u32s({c.result, c.idx}), c.type));
  }
  ASSERT_TRUE(call(owner, 1086, {}, reply));
  // A two-byte count of 1, then 0x03EB, which is 1003. The four refused rows added nothing.
  EXPECT_EQ(reply.fields, (Bytes{0, 1, 0, 0, 0x03, 0xEB}));
  EXPECT_EQ(enterRoom(third.room, roomId, ""), 8);

  restartWorld();
  meet();
  EXPECT_EQ(enterRoom(third.room, roomId, ""), 8) << "the black list outlives a restart";
  // Type 0 takes a player off the list, where 1 puts him on.
  ASSERT_TRUE(call(owner, 1031, withByte(u32s({1003}), 0), reply));
  EXPECT_EQ(reply.fields, withByte(u32s({0, 1003}), 0));
  ASSERT_TRUE(call(owner, 1031, withByte(u32s({1003}), 0), reply));
  EXPECT_EQ(u32At(reply.fields, 0), uint32_t(-1)) << "not on the list any more";
  roomLogin(third.room, tokens["singer3"]);
  EXPECT_EQ(enterRoom(third.room, roomId, ""), 1);
}

TEST_F(WorldRoomOrderTest, TheHostMicrophoneIsHeldByOneAndGivenByTheOwner) {
  meet();
  Request notice;
  ASSERT_TRUE(send(guest, 1038, {}));
  for (Member* m : {&owner, &guest}) {
    ASSERT_TRUE(hear(*m, 1039, notice));
    EXPECT_EQ(notice.fields, u32s({1002}));
  }
  // Another player coming and going leaves the holder on it.
  ASSERT_EQ(enterRoom(third.room, roomId, ""), 1);
  ASSERT_TRUE(send(third, 1003, {}));
  // The owner waits for the third player's departure before asking, so the refusal below shows
  // that the guest still holds the microphone after it.
  ASSERT_TRUE(hear(owner, 1006, notice));
  ASSERT_TRUE(send(owner, 1038, {}));
  EXPECT_TRUE(logHas("host microphone refused to 1001: 1002 holds it"));
  ASSERT_TRUE(send(guest, 1040, {}));
  ASSERT_TRUE(hear(owner, 1041, notice));
  EXPECT_EQ(notice.fields, u32s({1002}));

  // An invitation refused, then one taken; the owner takes the holder off.
  ASSERT_TRUE(send(owner, 1043, u32s({1002})));
  // The two numbers swap by direction: the owner's 1043 reaches the guest as 1096 with the
  // inviter's index, and the guest's 1096 returns to the owner as 1043 with the guest's index and
  // his answer byte.
  ASSERT_TRUE(hear(guest, 1096, notice));
  EXPECT_EQ(notice.fields, u32s({1001}));
  ASSERT_TRUE(send(guest, 1096, withByte(u32s({1001}), 1)));
  ASSERT_TRUE(hear(owner, 1043, notice));
  EXPECT_EQ(notice.fields, withByte(u32s({1002}), 1));
  // The first answer used up the invitation, so a second one has nothing to answer.
  ASSERT_TRUE(send(guest, 1096, withByte(u32s({1001}), 1)));
  EXPECT_TRUE(logHas("that was not made"));
  ASSERT_TRUE(send(owner, 1043, u32s({1002})));
  ASSERT_TRUE(hear(guest, 1096, notice));
  // An invitation is taken with the ordinary request for the microphone, not with 1096.
  ASSERT_TRUE(send(guest, 1038, {}));
  ASSERT_TRUE(hear(owner, 1039, notice));
  EXPECT_EQ(notice.fields, u32s({1002}));
  // Even the holder cannot use the take-off command on himself; giving it up is 1040.
  ASSERT_TRUE(send(guest, 1044, u32s({1002})));
  EXPECT_TRUE(logHas("a host-microphone take-off by 1002 refused"));
  ASSERT_TRUE(send(owner, 1044, u32s({1002})));
  for (Member* m : {&owner, &guest}) {
    ASSERT_TRUE(hear(*m, 1041, notice));
    EXPECT_EQ(notice.fields, u32s({1002}));
  }
  // A holder who leaves frees it.
  ASSERT_TRUE(send(guest, 1038, {}));
  ASSERT_TRUE(hear(owner, 1039, notice));
  // The guest leaves without sending 1040, so the owner's request succeeds only if the departure
  // itself freed the microphone.
  ASSERT_TRUE(send(guest, 1003, {}));
  ASSERT_TRUE(hear(owner, 1006, notice));
  ASSERT_TRUE(send(owner, 1038, {}));
  ASSERT_TRUE(hear(owner, 1039, notice));
  EXPECT_EQ(notice.fields, u32s({1001}));
}

}  // namespace
}  // namespace worldtest
