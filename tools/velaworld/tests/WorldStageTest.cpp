// The room's stage over the wire: the microphone queue, the singer called from it, the
// ready notice, the score sent to every member, and the ends of a turn (give-off, departure,
// the song's length, time limits); the queue and the singer in the room state.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "WorldFixture.h"
#include "velaworld/world/SongLengths.h"

namespace worldtest {
namespace {

using namespace worldwire;

class WorldStageTest : public WorldFixture {
 protected:
  struct Member {
    LobbySession lobby;
    RoomSession room;
  };

  // singer1 owns the room; singer2 and singer3 are in it.
  void meet() {
    const char* const accounts[][2] = {{"singer1", "pw-one"}, {"singer2", "pw-two"}, {"singer3", "pw-three"}};
    for (int i = 0; i < 3; ++i) lobbyLogin(members[i].lobby, accounts[i][0], accounts[i][1]);
    roomId = createRoom(members[0].lobby, "Stage", "");
    ASSERT_NE(roomId, 0u);
    for (int i = 0; i < 3; ++i) {
      roomLogin(members[i].room, tokens[accounts[i][0]]);
      ASSERT_EQ(enterRoom(members[i].room, roomId, ""), 1);
    }
    // Everyone has heard of everyone: the entry notices are behind each link's last frame.
    for (Member& m : members) ASSERT_TRUE(call(m, 1004, {}, 1004, false));
  }

  // Sends a room request; with `reply` true, waits for its command's frame (skipping others).
  bool call(Member& m, uint16_t command, const Bytes& fields, uint16_t expect = 0, bool reply = true) {
    if (!m.room.link.sendKeyed(kRoomTag, command, nextSequence(), fields, m.room.key)) return false;
    if (!reply) {
      // A keep-alive has no reply; a room state request marks the end of what came before.
      Request state;
      return m.room.link.sendKeyed(kRoomTag, 1007, nextSequence(), {}, m.room.key) &&
             m.room.link.receiveCommand(ac::FrameSource::kRoom, &m.room.key, 1007, state);
    }
    Request heard;
    return heard_(m, expect ? expect : command, heard);
  }
  bool send(Member& m, uint16_t command, const Bytes& fields) {
    return m.room.link.sendKeyed(kRoomTag, command, nextSequence(), fields, m.room.key);
  }
  bool heard_(Member& m, uint16_t command, Request& out) {
    return m.room.link.receiveCommand(ac::FrameSource::kRoom, &m.room.key, command, out);
  }
  // The next frame of `command` on every member's link.
  std::vector<Request> allHear(uint16_t command) {
    std::vector<Request> out(3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(heard_(members[i], command, out[size_t(i)])) << "member " << i;
    return out;
  }
  // Queues member i for the microphone and waits until the world took it.
  void queue(int i, uint16_t song) {
    ASSERT_TRUE(send(members[i], 1008, waitMic(song)));
    char line[80];
    std::snprintf(line, sizeof line, "%d queued for the microphone with song %u", 1001 + i, unsigned(song));
    ASSERT_TRUE(logHas(line));
  }
  static Bytes waitMic(uint16_t song) {
    Bytes fields;
    PutU16(fields, song);
    PutU16(fields, 7);
    PutU8(fields, 1);
    return fields;
  }
  static Bytes idxField(uint32_t idx) {
    Bytes fields;
    PutU32(fields, idx);
    return fields;
  }
  // The queue of the room state: (idx, song) in order, and the singer's idx and state.
  struct Shown {
    std::vector<std::pair<uint32_t, uint16_t>> queue;
    uint32_t singer = 0;
    uint8_t state = 0;
  };
  Shown roomState(Member& m) {
    Shown shown;
    Request state;
    if (!m.room.link.sendKeyed(kRoomTag, 1007, nextSequence(), {}, m.room.key) || !heard_(m, 1007, state)) return shown;
    const Bytes& f = state.fields;
    size_t at = 2 + 4 * ((size_t(f[0]) << 8) | f[1]);
    const size_t n = (size_t(f[at]) << 8) | f[at + 1];
    at += 2;
    for (size_t i = 0; i < n; ++i, at += 17)
      shown.queue.emplace_back(u32At(f, at), uint16_t((f[at + 4] << 8) | f[at + 5]));
    shown.singer = u32At(f, at);
    shown.state = f[at + 8];
    return shown;
  }

  Member members[3];
  uint32_t roomId = 0;
};

TEST_F(WorldStageTest, AQueuedSingerIsCalledSingsAndEveryMemberHearsTheScore) {
  meet();
  queue(1, 10001);
  queue(2, 10002);
  for (const Request& queued : allHear(1010)) {
    EXPECT_EQ(u32At(queued.fields, 0), 1002u);
    EXPECT_EQ((queued.fields[4] << 8) | queued.fields[5], 10001);
  }
  for (const Request& called : allHear(1020)) {
    EXPECT_EQ(u32At(called.fields, 0), 1002u) << "the head of the queue is called";
    ASSERT_EQ(called.fields.size(), 17u);
  }
  for (const Request& queued : allHear(1010)) EXPECT_EQ(u32At(queued.fields, 0), 1003u);

  Shown shown = roomState(members[0]);
  EXPECT_EQ(shown.singer, 1002u);
  EXPECT_EQ(shown.state, 1) << "prepares";
  ASSERT_EQ(shown.queue.size(), 1u);
  EXPECT_EQ(shown.queue[0], (std::pair<uint32_t, uint16_t>(1003, 10002)));

  ASSERT_TRUE(call(members[2], 1021, {}, 0, false));
  EXPECT_TRUE(logHas("ready from 1003, who is not called")) << "only the called singer says ready";
  ASSERT_TRUE(send(members[1], 1021, {}));
  for (const Request& sings : allHear(1022)) EXPECT_EQ(u32At(sings.fields, 0), 1002u);
  EXPECT_EQ(roomState(members[0]).state, 3) << "sings";

  Bytes score;
  const std::string block = "28 bytes of the total grade.";
  PutText(score, block);
  ASSERT_TRUE(call(members[2], 1025, score, 0, false));
  EXPECT_TRUE(logHas("a score from 1003, who does not sing"));
  ASSERT_TRUE(send(members[1], 1025, score));
  for (const Request& heard : allHear(1026)) {
    EXPECT_EQ(heard.fields[0], 0);
    EXPECT_EQ(u32At(heard.fields, 1), 1002u);
    EXPECT_EQ(textAt(heard.fields, 5), block);
  }
  // Every member's client waits for the reward after the score.
  for (const Request& reward : allHear(1042)) EXPECT_EQ(reward.fields, Bytes(8, 0));
  for (const Request& called : allHear(1020)) EXPECT_EQ(u32At(called.fields, 0), 1003u) << "the next one is called";
  shown = roomState(members[0]);
  EXPECT_EQ(shown.singer, 1003u);
  EXPECT_TRUE(shown.queue.empty());
}

TEST_F(WorldStageTest, TheOwnerMovesAndRemovesEntriesAndOthersTouchOnlyTheirOwn) {
  meet();
  // The owner sings, so the others wait in the queue.
  queue(0, 1);
  queue(1, 2);
  queue(2, 3);
  const auto order = [&] {
    std::vector<uint32_t> idxs;
    for (const auto& entry : roomState(members[1]).queue) idxs.push_back(entry.first);
    return idxs;
  };
  ASSERT_EQ(order(), (std::vector<uint32_t>{1002, 1003}));

  const struct {
    int by;
    uint16_t command;
    uint32_t idx;
    uint8_t toEnd;
    std::vector<uint32_t> after;
  } moves[] = {
      {1, 1016, 1003, 0, {1002, 1003}},  // another's entry: refused
      {2, 1016, 1003, 0, {1003, 1002}},  // up one, own
      {0, 1018, 1003, 1, {1002, 1003}},  // to the end, by the owner
      {0, 1016, 1003, 1, {1003, 1002}},  // to the front, by the owner
      {2, 1018, 1003, 0, {1002, 1003}},  // down one, own
  };
  for (const auto& move : moves) {
    Bytes fields;
    PutU8(fields, 0);
    PutU32(fields, move.idx);
    PutU8(fields, move.toEnd);
    ASSERT_TRUE(call(members[move.by], move.command, fields, 0, false));
    EXPECT_EQ(order(), move.after) << "command " << move.command << " by member " << move.by;
  }
  EXPECT_TRUE(logHas("1002 may not move 1003"));

  ASSERT_TRUE(call(members[1], 1009, idxField(1003), 0, false));
  EXPECT_EQ(order().size(), 2u) << "another's entry stays";
  ASSERT_TRUE(call(members[0], 1009, idxField(1003), 1011));
  Request cancelled;
  ASSERT_TRUE(heard_(members[2], 1011, cancelled));
  EXPECT_EQ(u32At(cancelled.fields, 0), 1001u);
  EXPECT_EQ(u32At(cancelled.fields, 4), 1003u);
  EXPECT_EQ(order(), (std::vector<uint32_t>{1002}));
  ASSERT_TRUE(call(members[1], 1009, idxField(1002), 1011));
  EXPECT_TRUE(order().empty());
}

TEST_F(WorldStageTest, ATurnEndsByGiveOffDepartureOrTimeLimitAndTheNextIsCalled) {
  world.reset();
  config.prepareLimitMs = 400;
  startWorld();
  meet();
  queue(1, 1);
  queue(2, 2);

  // Not ready in time: the turn ends without a score.
  for (const Request& ended : allHear(1026)) {
    EXPECT_EQ(u32At(ended.fields, 1), 1002u);
    EXPECT_EQ(textAt(ended.fields, 5), std::string(28, '\0'));
  }
  EXPECT_TRUE(logHas("the turn of 1002 ended: not ready in time"));
  for (const Request& called : allHear(1020)) EXPECT_EQ(u32At(called.fields, 0), 1003u);
  ASSERT_TRUE(call(members[2], 1021, {}, 1022));

  // Only the owner or the singer may take the singer off.
  ASSERT_TRUE(call(members[1], 1045, idxField(1003), 0, false));
  EXPECT_EQ(roomState(members[1]).singer, 1003u);
  queue(1, 3);
  ASSERT_TRUE(call(members[0], 1045, idxField(1003), 1046));
  for (const Request& ended : allHear(1026)) EXPECT_EQ(u32At(ended.fields, 1), 1003u);
  for (const Request& called : allHear(1020)) EXPECT_EQ(u32At(called.fields, 0), 1002u);

  // The singer leaves the room: the others hear the end of the turn.
  ASSERT_TRUE(call(members[1], 1021, {}, 1022));
  ASSERT_TRUE(members[1].room.link.sendKeyed(kRoomTag, 1003, nextSequence(), {}, members[1].room.key));
  for (int i : {0, 2}) {
    Request ended;
    ASSERT_TRUE(heard_(members[i], 1026, ended));
    EXPECT_EQ(u32At(ended.fields, 1), 1002u);
  }
  EXPECT_TRUE(logHas("the turn of 1002 ended: left the room"));
  EXPECT_EQ(roomState(members[0]).singer, 0u);
}

TEST_F(WorldStageTest, AScoreOutOfRangeClosesTheSingersLink) {
  meet();
  queue(1, 1);
  Bytes score;
  PutText(score, std::string(257, 's'));
  ASSERT_TRUE(members[1].room.link.sendKeyed(kRoomTag, 1025, 1, score, members[1].room.key));
  EXPECT_TRUE(members[1].room.link.closedByPeer());
  EXPECT_TRUE(logHas("a score of 257 bytes from 1002; refused"));
  Request ended;
  ASSERT_TRUE(heard_(members[0], 1026, ended)) << "the closed link's turn ends for the others";
  EXPECT_EQ(roomState(members[2]).singer, 0u);
}

// A mono 16-bit PCM wave of `ms` at 8000 Hz; `claimed` bytes of data in its header when
// not 0.
std::string wave(int ms, uint32_t claimed = 0, uint16_t format = 1) {
  std::string w;
  const auto le = [&w](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) w += char((v >> (8 * i)) & 0xFF);
  };
  const uint32_t data = uint32_t(ms) * 16;
  w += "RIFF";
  le(36 + data, 4);
  w += "WAVEfmt ";
  le(16, 4);
  le(format, 2);
  le(1, 2);
  le(8000, 4);
  le(16000, 4);
  le(2, 2);
  le(16, 2);
  w += "LIST";
  le(3, 4);
  w += std::string(4, 'x');  // an odd chunk and its pad byte
  w += "data";
  le(claimed ? claimed : data, 4);
  return w + std::string(data, '\0');
}

TEST(WaveLengthTest, TheLengthIsTheSamplesTheFileHolds) {
  testsupport::TempDir dir("velaworld-wave");
  const struct {
    const char* name;
    std::string bytes;
    uint64_t ms;
  } cases[] = {
      {"plain", wave(1250), 1250},
      {"data chunk longer than the file", wave(300, 0xFFFFFF00u), 300},
      {"not PCM", wave(300, 0, 3), 0},
      {"no wave", "RIFF....AVI LIST", 0},
      {"cut in its header", wave(300).substr(0, 30), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(velaworld::waveLengthMs(dir.write(c.name, c.bytes)), c.ms) << c.name;
  EXPECT_EQ(velaworld::waveLengthMs(dir.file("missing")), 0u);
}

// A content folder whose song list has song 7 of 300 ms, song 9 without its music and
// song 11 with music outside the song folder.
class WorldSongLengthTest : public WorldStageTest {
 protected:
  void SetUp() override {
    const std::string content = dir.file("content");
    dir.write("content/userdata/song/7.wav", wave(300));
    dir.write("content/userdata/config/song.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SongStorage>\n"
              "  <Song id=\"7\"><files><music name=\"7.wav\"/><dat name=\"7.dat\"/></files></Song>\n"
              "  <Song id=\"9\"><files><music name=\"9.wav\"/><dat name=\"9.dat\"/></files></Song>\n"
              "  <Song id=\"11\"><files><music name=\"../song/7.wav\"/></files></Song>\n"
              "</SongStorage>\n");
    config.contentFolder = content;
    config.scoreGraceMs = 100;
    config.turnLimitMs = 1000;
    startWorld();
    meet();
  }

  // Member 1 sings `song` without sending a score: `took` the milliseconds until the world
  // ends the turn, after every member heard the singer taken off and the empty score.
  void unscoredTurn(uint16_t song, int64_t& took) {
    queue(1, song);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(call(members[1], 1021, {}, 1022));
    for (Member& m : members) {
      Request off;
      ASSERT_TRUE(heard_(m, 1046, off));
      EXPECT_EQ(u32At(off.fields, 0), 1002u);
    }
    took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    for (Member& m : members) {
      Request score;
      ASSERT_TRUE(heard_(m, 1026, score));
      EXPECT_EQ(u32At(score.fields, 1), 1002u);
      EXPECT_EQ(textAt(score.fields, 5), std::string(28, '\0'));
    }
    // The room state reply also comes after the turn's log line.
    EXPECT_EQ(roomState(members[0]).singer, 0u);
  }
};

TEST_F(WorldSongLengthTest, ATurnEndsAfterItsSongsLengthAndGraceElseAtTheLimit) {
  EXPECT_TRUE(logHas("lengths of 1 songs read from"));
  const struct {
    const char* what;
    uint16_t song;
    int64_t from, before;
    const char* why;
  } cases[] = {
      {"a song of the content", 7, 400, 900, "the song is over and no score came"},
      {"free singing", 10000, 1000, 2500, "no score within the turn's limit"},
      {"a song without its music", 9, 1000, 2500, "no score within the turn's limit"},
      {"a music name outside the song folder", 11, 1000, 2500, "no score within the turn's limit"},
      {"a song not in the list", 12, 1000, 2500, "no score within the turn's limit"},
  };
  for (const auto& c : cases) {
    const std::string ended = std::string("the turn of 1002 ended: ") + c.why;
    const int before = logCount(ended);
    int64_t took = 0;
    ASSERT_NO_FATAL_FAILURE(unscoredTurn(c.song, took)) << c.what;
    EXPECT_GE(took, c.from) << c.what;
    EXPECT_LT(took, c.before) << c.what;
    EXPECT_EQ(logCount(ended), before + 1) << c.what;
  }
  // Each song the content lacks is told once; free singing needs none.
  EXPECT_EQ(logCount("is not in the content"), 3);
  EXPECT_EQ(logCount("song 10000 is not"), 0);
}

}  // namespace
}  // namespace worldtest
