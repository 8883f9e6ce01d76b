// Friends over the wire: a request forwarded and accepted or refused, the refusals of a
// request nobody can answer, the list with where each friend is, the notices when a friend
// comes and goes, the removal, and friends kept over a restart.
#include <gtest/gtest.h>

#include "WorldFixture.h"

namespace worldtest {
namespace {

using namespace worldwire;

// The tests play both ends of each exchange: several lobby links log in to one world, one sends a
// command and another reads what the world passes on. Accounts singer1, singer2 and singer3 have
// the idx 1001, 1002 and 1003, which the expected words use. A request ends in a notice of its own
// for the asker, so askAndAnswer leaves that notice unread and the test reads it next. A friend's
// lobby link decides whether he counts as present.
class WorldFriendTest : public WorldFixture {
 protected:
  static Bytes idxField(uint32_t idx) {
    Bytes fields;
    PutU32(fields, idx);
    return fields;
  }
  // Sends without waiting, unlike lobbyCall: in a friend request the next frame comes to the other
  // player, or under another command.
  bool send(LobbySession& s, uint16_t command, const Bytes& fields) {
    return s.link.sendKeyed(kLobbyTag, command, nextSequence(), fields, s.key);
  }
  bool hear(LobbySession& s, uint16_t command, Request& out) {
    return s.link.receiveCommand(ac::FrameSource::kLobby, &s.key, command, out);
  }
  // Reads whole words only. A tail of one to three bytes is dropped: 9 bytes give the words at 0
  // and 4.
  std::vector<uint32_t> words(const Bytes& b, size_t from = 0) {
    std::vector<uint32_t> out;
    for (size_t at = from; at + 4 <= b.size(); at += 4) out.push_back(u32At(b, at));
    return out;
  }
  // The friend list as (idx, lobby, room) words.
  std::vector<uint32_t> friends(LobbySession& s) {
    Request list;
    // The marker keeps a call that failed from passing for an empty friend list.
    if (!lobbyCall(s, 16, {1}, list)) return {0xDEAD};
    // The first two bytes, high byte first, give the length of what follows them. The words start
    // at byte 4, the first being the number of friends, so one friend gives 1 * 3 + 1 = 4 words.
    const size_t length = (size_t(list.fields[0]) << 8) | list.fields[1];
    EXPECT_EQ(length + 2, list.fields.size());
    const std::vector<uint32_t> all = words(list.fields, 4);
    EXPECT_EQ(all.size(), size_t(all.empty() ? 0 : all[0]) * 3 + 1);
    return std::vector<uint32_t>(all.begin() + (all.empty() ? 0 : 1), all.end());
  }
  // `from` asks `to`, who answers with `refuse`.
  void askAndAnswer(LobbySession& from, LobbySession& to, uint8_t refuse) {
    // The request goes out as 11 and reaches the other player as 49 with the asker's idx. He
    // answers with 49 and is himself told the outcome under 11. A failed ASSERT leaves only this
    // helper, not the test that called it.
    ASSERT_TRUE(send(from, 11, idxField(uint32_t(to.idx))));
    Request asked;
    ASSERT_TRUE(hear(to, 49, asked));
    EXPECT_EQ(words(asked.fields), (std::vector<uint32_t>{uint32_t(from.idx)}));
    Bytes answer = idxField(uint32_t(from.idx));
    PutU8(answer, refuse);
    Request done;
    ASSERT_TRUE(send(to, 49, answer));
    ASSERT_TRUE(hear(to, 11, done));
    // The same confirmation comes for a refusal as for a consent; only the asker's notice, 12 or
    // 77, tells them apart.
    EXPECT_EQ(words(done.fields), (std::vector<uint32_t>{0, uint32_t(from.idx)}));
  }
};

TEST_F(WorldFriendTest, ARequestAcceptedMakesFriendsBothWaysAndARefusedOneDoesNot) {
  LobbySession one, two, three;
  lobbyLogin(one, "singer1", "pw-one");
  lobbyLogin(two, "singer2", "pw-two", 2);
  lobbyLogin(three, "singer3", "pw-three");

  askAndAnswer(one, two, 0);
  Request notice;
  ASSERT_TRUE(hear(one, 12, notice));
  EXPECT_EQ(words(notice.fields), (std::vector<uint32_t>{1002}));
  EXPECT_EQ(friends(one), (std::vector<uint32_t>{1002, 2, 0})) << "in lobby two, no room";
  EXPECT_EQ(friends(two), (std::vector<uint32_t>{1001, 1, 0}));

  askAndAnswer(one, three, 1);
  ASSERT_TRUE(hear(one, 77, notice));
  EXPECT_EQ(words(notice.fields), (std::vector<uint32_t>{1003}));
  EXPECT_EQ(friends(one), (std::vector<uint32_t>{1002, 2, 0}));
  EXPECT_TRUE(friends(three).empty());

  // These are answered at once under 11 to the asker, so lobbyCall fits. The reply repeats the idx
  // asked for after the result.
  const struct {
    const char* name;
    uint32_t idx;
    uint32_t result;
  } refused[] = {
      {"already friends", 1002, 3},
      {"oneself", 1001, uint32_t(-1)},
      {"no such account", 4242, uint32_t(-1)},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    Request reply;
    ASSERT_TRUE(lobbyCall(one, 11, idxField(c.idx), reply));
    EXPECT_EQ(words(reply.fields), (std::vector<uint32_t>{c.result, c.idx}));
  }
  Bytes unasked = idxField(1002);
  PutU8(unasked, 0);
  ASSERT_TRUE(send(three, 49, unasked));
  // No reply is read for this answer, so the log line shows that the world has handled it before
  // the list is checked.
  EXPECT_TRUE(logHas("1003 answers a friend request of 1002 that was not made"));
  EXPECT_TRUE(friends(three).empty());
}

TEST_F(WorldFriendTest, AFriendsLocationIsItsLobbyAndRoom) {
  LobbySession one, two, three;
  lobbyLogin(one, "singer1", "pw-one");
  lobbyLogin(two, "singer2", "pw-two", 2);
  lobbyLogin(three, "singer3", "pw-three");
  askAndAnswer(one, two, 0);
  Request notice;
  ASSERT_TRUE(hear(one, 12, notice));
  // The room is made over the lobby link but entered over a second link, which confirms the token
  // of singer2's last login.
  const uint32_t room = createRoom(two, "Where", "");
  RoomSession inRoom;
  roomLogin(inRoom, tokens["singer2"]);
  ASSERT_EQ(enterRoom(inRoom, room, ""), 1);
  // The sessions are held by pointer, so each row asks over the link already logged in. A stranger
  // gets the zeros an offline friend would give.
  const struct {
    const char* name;
    LobbySession* asking;
    uint32_t idx;
    std::vector<uint32_t> location;
  } cases[] = {
      {"a friend in a room", &one, 1002, {1002, 2, room}},
      {"the other way, a friend in a lobby", &two, 1001, {1001, 1, 0}},
      {"not a friend", &three, 1002, {1002, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Request reply;
    ASSERT_TRUE(lobbyCall(*c.asking, 46, idxField(c.idx), reply));
    EXPECT_EQ(words(reply.fields), c.location);
  }
  // Only the lobby link closes; the room link is still open, yet the friend counts as offline.
  // Waiting for notice 3 first makes sure the world has seen the close.
  two.link.close();
  ASSERT_TRUE(hear(one, 3, notice));
  Request reply;
  ASSERT_TRUE(lobbyCall(one, 46, idxField(1002), reply));
  EXPECT_EQ(words(reply.fields), (std::vector<uint32_t>{1002, 0, 0})) << "offline";
}

TEST_F(WorldFriendTest, FriendsHearEachOtherComeAndGoAndOutliveARestart) {
  {
    LobbySession one, two;
    lobbyLogin(one, "singer1", "pw-one");
    lobbyLogin(two, "singer2", "pw-two");
    askAndAnswer(one, two, 0);
    two.link.close();
    Request gone;
    ASSERT_TRUE(hear(one, 3, gone));
    EXPECT_EQ(u32At(gone.fields, 0), 1002u);
    EXPECT_EQ(friends(one), (std::vector<uint32_t>{1002, 0, 0})) << "offline";
    // Account 1003 exists but is not logged in, and gets the same result as an unknown idx.
    Request offline;
    ASSERT_TRUE(lobbyCall(one, 11, idxField(1003), offline));
    EXPECT_EQ(words(offline.fields), (std::vector<uint32_t>{uint32_t(-1), 1003})) << "nobody to ask";
    LobbySession again;
    lobbyLogin(again, "singer2", "pw-two");
    Request came;
    ASSERT_TRUE(hear(one, 2, came));
    EXPECT_EQ(u32At(came.fields, 0), 1002u);
    EXPECT_EQ(came.fields[4], 1);
    EXPECT_EQ(u32At(came.fields, 5), 1u);
  }
  restartWorld();
  LobbySession one, two;
  lobbyLogin(one, "singer1", "pw-one");
  // The list is asked for before singer2 logs in again, hence no lobby and no room.
  EXPECT_EQ(friends(one), (std::vector<uint32_t>{1002, 0, 0})) << "kept over the restart";
  lobbyLogin(two, "singer2", "pw-two");
  Request removed;
  // Here 1 means removed and 0 nothing to remove, while command 11 gives 0 for success. One side's
  // removal empties both lists.
  ASSERT_TRUE(lobbyCall(two, 14, idxField(1001), removed));
  EXPECT_EQ(words(removed.fields), (std::vector<uint32_t>{1}));
  ASSERT_TRUE(lobbyCall(two, 14, idxField(1001), removed));
  EXPECT_EQ(words(removed.fields), (std::vector<uint32_t>{0})) << "no longer friends";
  EXPECT_TRUE(friends(one).empty());
  EXPECT_TRUE(friends(two).empty());
}

}  // namespace
}  // namespace worldtest
