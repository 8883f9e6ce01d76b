// The duet queue over the wire: a player asks to sing with another, the entry of the two
// is told to the room and shown in the room state, called like any entry, both singers say
// ready and send scores, and the entry goes with a cancel or either singer's departure.
#include <gtest/gtest.h>

#include "WorldFixture.h"

namespace worldtest {
namespace {

using namespace worldwire;

class WorldDuetTest : public WorldFixture {
 protected:
  struct Member {
    LobbySession lobby;
    RoomSession room;
  };

  // singer1 (1001) owns the room and sings first; singer2 (1002) and singer3 (1003) are in it.
  void meet() {
    const char* const accounts[][2] = {{"singer1", "pw-one"}, {"singer2", "pw-two"}, {"singer3", "pw-three"}};
    for (int i = 0; i < 3; ++i) lobbyLogin(members[i].lobby, accounts[i][0], accounts[i][1]);
    const uint32_t room = createRoom(members[0].lobby, "Duets", "");
    ASSERT_NE(room, 0u);
    for (int i = 0; i < 3; ++i) {
      roomLogin(members[i].room, tokens[accounts[i][0]]);
      ASSERT_EQ(enterRoom(members[i].room, room, ""), 1);
    }
    Bytes own;
    PutU16(own, 10001);
    PutU16(own, 0);
    PutU8(own, 1);
    ASSERT_TRUE(send(members[0], 1008, own));
    for (const Request& called : allHear(1020)) ASSERT_EQ(u32At(called.fields, 0), 1001u);
  }
  bool send(Member& m, uint16_t command, const Bytes& fields) {
    return m.room.link.sendKeyed(kRoomTag, command, nextSequence(), fields, m.room.key);
  }
  bool hear(Member& m, uint16_t command, Request& out) {
    return m.room.link.receiveCommand(ac::FrameSource::kRoom, &m.room.key, command, out);
  }
  std::vector<Request> allHear(uint16_t command) {
    std::vector<Request> out(3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(hear(members[i], command, out[size_t(i)])) << "member " << i;
    return out;
  }
  static Bytes duet(uint32_t with, uint16_t song, uint16_t value) {
    Bytes fields;
    PutU32(fields, with);
    PutU16(fields, song);
    PutU16(fields, value);
    return fields;
  }
  static Bytes u32Field(uint32_t v) {
    Bytes fields;
    PutU32(fields, v);
    return fields;
  }
  // An entry as the notices 1014 and 1020 carry it.
  static Bytes entry(uint32_t idx, uint32_t partner, uint16_t song, uint16_t value) {
    Bytes fields;
    PutU32(fields, idx);
    PutU32(fields, 0);
    PutU32(fields, partner);
    PutU16(fields, song);
    PutU16(fields, value);
    PutU8(fields, 0);
    return fields;
  }
  // The room state's queue entries (17 bytes each) and current entry (19 bytes).
  struct Shown {
    std::vector<Bytes> queue;
    Bytes current;
  };
  Shown roomState(Member& m) {
    Shown shown;
    Request state;
    if (!send(m, 1007, {}) || !hear(m, 1007, state)) return shown;
    const Bytes& f = state.fields;
    size_t at = 2 + 4 * ((size_t(f[0]) << 8) | f[1]);
    const size_t n = (size_t(f[at]) << 8) | f[at + 1];
    at += 2;
    for (size_t i = 0; i < n; ++i, at += 17) shown.queue.emplace_back(f.begin() + long(at), f.begin() + long(at + 17));
    shown.current.assign(f.begin() + long(at), f.begin() + long(at + 19));
    return shown;
  }
  // The current entry: idx, song, value, state, partner, partner song, partner value,
  // partner state, level.
  static Bytes current(uint32_t idx, uint8_t state, uint32_t partner, uint16_t song, uint16_t value, uint8_t pkState) {
    Bytes fields;
    PutU32(fields, idx);
    PutU32(fields, 0);
    PutU8(fields, state);
    PutU32(fields, partner);
    PutU16(fields, song);
    PutU16(fields, value);
    PutU8(fields, pkState);
    PutU8(fields, 0);
    return fields;
  }

  Member members[3];
};

TEST_F(WorldDuetTest, ADuetIsQueuedCalledAndSungByBothSingers) {
  meet();
  // singer3 asks to sing with singer2: singer2 first, singer3 the partner with its song.
  ASSERT_TRUE(send(members[2], 1012, duet(1002, 20, 9)));
  for (const Request& queued : allHear(1014)) EXPECT_EQ(queued.fields, entry(1002, 1003, 20, 9));
  Shown shown = roomState(members[0]);
  ASSERT_EQ(shown.queue.size(), 1u);
  EXPECT_EQ(shown.queue[0], entry(1002, 1003, 20, 9));

  const struct {
    int by;
    uint16_t command;
    Bytes fields;
    const char* logged;
  } refused[] = {
      {1, 1012, duet(1003, 1, 1), "duet of 1002 with 1003 refused: one of them is queued already"},
      {0, 1012, duet(1003, 1, 1), "duet of 1001 with 1003 refused: one of them is queued already"},
      {1, 1012, duet(1002, 1, 1), "duet of 1002 with 1002 refused: not another player in the room"},
      {1, 1012, duet(4242, 1, 1), "duet of 1002 with 4242 refused: not another player in the room"},
      {2, 1008, {0, 1, 0, 1, 1}, "1003 asked for the microphone again; already queued"},
  };
  for (const auto& r : refused) {
    ASSERT_TRUE(send(members[r.by], r.command, r.fields));
    EXPECT_TRUE(logHas(r.logged)) << r.logged;
  }
  EXPECT_EQ(roomState(members[1]).queue.size(), 1u) << "nothing queued by the refused requests";

  // The owner's turn ends; the duet is called with both singers.
  ASSERT_TRUE(send(members[0], 1045, u32Field(1001)));
  for (const Request& ended : allHear(1026)) EXPECT_EQ(ended.fields[0], 0) << "no partner in the owner's turn";
  for (const Request& called : allHear(1020)) EXPECT_EQ(called.fields, entry(1002, 1003, 20, 9));
  EXPECT_EQ(roomState(members[0]).current, current(1002, 1, 1003, 20, 9, 1));

  // The partner says ready, then the singer: each is told; both sing.
  ASSERT_TRUE(send(members[2], 1021, {}));
  for (const Request& ready : allHear(1022)) EXPECT_EQ(u32At(ready.fields, 0), 1003u);
  EXPECT_EQ(roomState(members[0]).current, current(1002, 1, 1003, 20, 9, 3));
  ASSERT_TRUE(send(members[1], 1021, {}));
  for (const Request& ready : allHear(1022)) EXPECT_EQ(u32At(ready.fields, 0), 1002u);
  EXPECT_EQ(roomState(members[0]).current, current(1002, 3, 1003, 20, 9, 3));

  // The partner's score is shown; the singer's ends the turn.
  Bytes score;
  PutText(score, "partner's grade");
  ASSERT_TRUE(send(members[2], 1025, score));
  for (const Request& heard : allHear(1026)) {
    EXPECT_EQ(heard.fields[0], 1);
    EXPECT_EQ(u32At(heard.fields, 1), 1003u);
    EXPECT_EQ(textAt(heard.fields, 5), "partner's grade");
  }
  for (const Request& reward : allHear(1042)) EXPECT_EQ(reward.fields, Bytes(8, 0)) << "the reward follows the score";
  EXPECT_EQ(u32At(roomState(members[0]).current, 0), 1002u) << "the turn goes on";
  ASSERT_TRUE(send(members[2], 1025, score));
  EXPECT_TRUE(logHas("a score from 1003, who does not sing")) << "one score a partner";
  Bytes last;
  PutText(last, "singer's grade");
  ASSERT_TRUE(send(members[1], 1025, last));
  for (const Request& heard : allHear(1026)) {
    EXPECT_EQ(heard.fields[0], 1);
    EXPECT_EQ(u32At(heard.fields, 1), 1002u);
  }
  EXPECT_EQ(roomState(members[0]).current, current(0, 0, 0, 0, 0, 0));
}

TEST_F(WorldDuetTest, ADuetLeavesTheQueueByCancelOrEitherSingersDeparture) {
  meet();
  const struct {
    int by;           // who cancels; -1: singer3 leaves the room
    uint32_t idx;     // the idx the cancel names
    uint32_t by_idx;  // the second value of the notice
  } ends[] = {
      {1, 1003, 1002},  // the first singer names its partner
      {2, 1003, 1003},  // the partner names itself
      {0, 1002, 1001},  // the owner
      {-1, 0, 1003},    // the partner leaves
  };
  for (const auto& end : ends) {
    ASSERT_TRUE(send(members[2], 1012, duet(1002, 5, 5)));
    for (const Request& queued : allHear(1014)) ASSERT_EQ(u32At(queued.fields, 0), 1002u);
    if (end.by >= 0)
      ASSERT_TRUE(send(members[end.by], 1013, u32Field(end.idx)));
    else
      ASSERT_TRUE(send(members[2], 1003, {}));
    for (int i = 0; i < (end.by >= 0 ? 3 : 2); ++i) {
      Request cancelled;
      ASSERT_TRUE(hear(members[i], 1015, cancelled)) << "member " << i;
      EXPECT_EQ(u32At(cancelled.fields, 0), 1002u) << "the entry by its first singer";
      EXPECT_EQ(u32At(cancelled.fields, 4), end.by_idx);
    }
    EXPECT_TRUE(roomState(members[0]).queue.empty());
  }
}

TEST_F(WorldDuetTest, DuetRequestsCutShortCloseTheirLinks) {
  meet();
  const struct {
    int by;
    uint16_t command;
    Bytes fields;
  } cut[] = {{1, 1012, {0, 0, 3, 0xEB, 0}}, {2, 1013, {0, 0, 3}}};
  for (const auto& c : cut) {
    ASSERT_TRUE(send(members[c.by], c.command, c.fields));
    EXPECT_TRUE(members[c.by].room.link.closedByPeer()) << c.command;
    EXPECT_TRUE(logHas("fields of command " + std::to_string(c.command) + " do not decode"));
  }
  EXPECT_TRUE(roomState(members[0]).queue.empty());
}

}  // namespace
}  // namespace worldtest
