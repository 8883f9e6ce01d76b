// The login path over the wire: authentication, the channel list, the lobby login,
// a room created and entered by two accounts, chat both ways, the departure; and a
// restart that keeps the accounts and the rooms.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "WorldFixture.h"
#include "basekit/CMD5.h"

namespace worldtest {
namespace {

using namespace worldwire;

// Drives a running world through real links and checks what comes back, byte offset by byte
// offset. A token from authentication opens a lobby link or a room link, and the keyed requests
// after that use the key held in that link's session. lobbyLogin leaves the account's token in the
// fixture's tokens, where roomLogin takes it from, so the lobby login comes first. Many checks
// depend on who is already connected when something happens: a notice can be heard only by a link
// that was open before the event.
class WorldLoginTest : public WorldFixture {};

// Feeds the whole password at once and returns the hash as hex text, so a case can send the same
// password in both accepted forms.
std::string digest(const std::string& password) {
  Co::CMD5 md5;
  md5.feed(password);
  return md5.hex();
}

TEST_F(WorldLoginTest, AuthAnswersEachAccountCase) {
  struct Case {
    const char* account;
    std::string password;
    int32_t result;
  };
  // The client sends the password's digest; the plain password passes too.
  const Case cases[] = {
      {"singer1", "pw-one", 0},         {"singer2", "pw-two", 0},
      {"singer1", "pw-two", -1},        {"singer1", "", -1},
      {"nobody", "pw-one", -2},         {"singer1", digest("pw-one"), 0},
      {"singer2", digest("pw-two"), 0}, {"singer1", digest("pw-two"), -1},
      {"singer1", digest(""), -1},      {"nobody", digest("pw-one"), -2},
  };
  // Result 0 is a login, -1 a wrong password and -2 an unknown account; plain text and digest must
  // give the same code. An empty password and the digest of one are refused alike.
  for (const Case& c : cases) {
    // A fresh token for each case, so that one left by an earlier success can't hide a missing or
    // unwanted one.
    std::string token;
    EXPECT_EQ(authenticate(c.account, c.password, &token), c.result) << c.account << " / " << c.password;
    EXPECT_EQ(token.empty(), c.result != 0);
  }
  EXPECT_TRUE(logHas("wrong password for singer1"));
  EXPECT_TRUE(logHas("unknown account"));
}

// Searches the raw bytes of the database and of its write-ahead log, since SQLite may hold recent
// writes in the log before they reach the main file.
TEST_F(WorldLoginTest, TheDatabaseKeepsDigestsOfTheTokensOnly) {
  LobbySession s;
  lobbyLogin(s, "singer1", "pw-one");
  const std::string token = tokens["singer1"];
  // An empty text would be found at offset 0 of any file, so the token's length is settled before
  // the search.
  ASSERT_EQ(token.size(), 32u);
  for (const char* file : {"/world.db", "/world.db-wal"})
    EXPECT_EQ(testsupport::readFile(dir.path() + file).find(token), std::string::npos) << file;
  // The token still opens a room link, so the world can recognise it although neither file
  // contains its text.
  RoomSession r;
  roomLogin(r, token);
}

TEST_F(WorldLoginTest, ChannelListNamesEachLobbyWithItsPort) {
  std::string token;
  ASSERT_EQ(authenticate("singer1", "pw-one", &token), 0);
  WireClient channel;
  ASSERT_TRUE(channel.connect(world->channelPort()));
  Bytes fields;
  PutText(fields, token);
  PutU32(fields, 3);
  // Sent without a key, as the channel link has none; the sequence number 7 must come back in the
  // reply.
  ASSERT_TRUE(channel.sendUntyped(37, 7, fields));
  Request reply;
  ASSERT_TRUE(channel.receive(ac::FrameSource::kChannelList, nullptr, reply));
  ASSERT_EQ(reply.command, 37);
  EXPECT_EQ(reply.sequence, 7u);
  EXPECT_EQ(u32At(reply.fields, 0), 0u);
  const Bytes& f = reply.fields;
  // The lobby count is two bytes, high byte first, after the four-byte result; the entries
  // therefore begin at 4 + 2 = 6.
  ASSERT_EQ((f[4] << 8) | f[5], 2);
  size_t at = 6;
  // The seeded section and lobbies are named in Chinese, as a Chinese server's are.
  const char* const names[] = {"欢乐大厅", "金曲大厅"};
  for (uint32_t lobby : {1u, 2u}) {
    // Each entry opens with four bytes not checked here. From there textAt moves the offset past
    // each text it reads, so the reads must keep the order of the fields.
    at += 4;
    EXPECT_EQ(textAt(f, at, &at), "本地一区");
    EXPECT_EQ(u32At(f, at), lobby);
    at += 4;
    EXPECT_EQ(textAt(f, at, &at), names[lobby - 1]);
    EXPECT_EQ(textAt(f, at, &at), "127.0.0.1");
    // Compared with the port the running world reports, not with a fixed number.
    EXPECT_EQ((f[at] << 8) | f[at + 1], world->lobbyPort(lobby));
    at += 2;
    // The entry's last text is read just to bring the offset to the next entry.
    textAt(f, at, &at);
  }

  Bytes online;
  PutText(online, token);
  ASSERT_TRUE(channel.sendUntyped(1001, 8, online));
  ASSERT_TRUE(channel.receive(ac::FrameSource::kChannelList, nullptr, reply));
  EXPECT_EQ(reply.command, 1001);
  // This reply starts with its two-byte count; no result word stands before it as in the channel
  // list.
  EXPECT_EQ((reply.fields[0] << 8) | reply.fields[1], 2);

  Bytes stranger;
  PutText(stranger, "not-a-token");
  PutU32(stranger, 3);
  ASSERT_TRUE(channel.sendUntyped(37, 9, stranger));
  ASSERT_TRUE(channel.receive(ac::FrameSource::kChannelList, nullptr, reply));
  // The word is read unsigned, so 0xFFFFFFFF has to be cast to compare as -1.
  EXPECT_EQ(int32_t(u32At(reply.fields, 0)), -1);
}

TEST_F(WorldLoginTest, TwoAccountsMeetInARoomAndChat) {
  LobbySession one, two;
  lobbyLogin(one, "singer1", "pw-one");
  lobbyLogin(two, "singer2", "pw-two");
  EXPECT_EQ(one.idx, 1001);
  EXPECT_EQ(two.idx, 1002);

  const uint32_t room = createRoom(one, "Stage", "");
  ASSERT_NE(room, 0u);
  Request notice;
  // The second account logged in before the room was made, so its lobby link is there to receive
  // the notice.
  ASSERT_TRUE(two.link.receiveCommand(ac::FrameSource::kLobby, &two.key, 82, notice)) << "the others hear of it";
  EXPECT_EQ(u32At(notice.fields, 8), room);

  Request list;
  // The body is the number 2 as four bytes, high byte first. The reply has the room count at
  // offset 0 and the first room's id at 4.
  ASSERT_TRUE(lobbyCall(two, 68, {0, 0, 0, 2}, list));
  ASSERT_EQ(u32At(list.fields, 0), 1u);
  EXPECT_EQ(u32At(list.fields, 4), room);

  RoomSession a, b;
  roomLogin(a, tokens["singer1"]);
  roomLogin(b, tokens["singer2"]);
  ASSERT_EQ(enterRoom(a, room, ""), 1);
  ASSERT_EQ(enterRoom(b, room, ""), 1);
  Request entered;
  // The first account entered earlier and so is the one told of the second's arrival.
  ASSERT_TRUE(a.link.receiveCommand(ac::FrameSource::kRoom, &a.key, 1005, entered));
  EXPECT_EQ(u32At(entered.fields, 0), 1002u);

  ASSERT_TRUE(b.link.sendKeyed(kRoomTag, 1007, nextSequence(), {}, b.key));
  Request all;
  ASSERT_TRUE(b.link.receiveCommand(ac::FrameSource::kRoom, &b.key, 1007, all));
  ASSERT_EQ((all.fields[0] << 8) | all.fields[1], 2) << "both members are listed";

  struct Line {
    RoomSession* from;
    RoomSession* to;
    int32_t idx;
    std::string text;
  };
  const std::string longText(400, 'x');  // travels compressed
  for (const Line& line :
       {Line{&a, &b, 1001, "hello from one"}, Line{&b, &a, 1002, "hello from two"}, Line{&a, &b, 1001, longText}}) {
    Bytes fields;
    PutText(fields, line.text);
    ASSERT_TRUE(line.from->link.sendKeyed(kRoomTag, 1037, 1, fields, line.from->key));
    Request heard, echo;
    // The sender's copy must be taken off its link in this round. Left unread, "hello from one"
    // would be the next 1037 on that link when it becomes the listener for "hello from two".
    ASSERT_TRUE(line.from->link.receiveCommand(ac::FrameSource::kRoom, &line.from->key, 1037, echo));
    EXPECT_EQ(textAt(echo.fields, 8), line.text) << "the sender sees its line too";
    ASSERT_TRUE(line.to->link.receiveCommand(ac::FrameSource::kRoom, &line.to->key, 1037, heard));
    EXPECT_EQ(u32At(heard.fields, 0), 1u);
    EXPECT_EQ(int32_t(u32At(heard.fields, 4)), line.idx);
    EXPECT_EQ(textAt(heard.fields, 8), line.text);
  }

  ASSERT_TRUE(b.link.sendKeyed(kRoomTag, 1003, nextSequence(), {}, b.key));
  Request left;
  // The departure is told to the member who stays, with the idx of the one who left.
  ASSERT_TRUE(a.link.receiveCommand(ac::FrameSource::kRoom, &a.key, 1006, left));
  EXPECT_EQ(u32At(left.fields, 0), 1002u);
}

TEST_F(WorldLoginTest, RestartKeepsAccountsAndMultiUserRoomsAndNoEmptyPracticeRoom) {
  // A multi-user room as the operators keep it, and a practice room left empty.
  const uint32_t room = multiUserRoom(1001, "Kept", "secret");
  {
    // Nobody enters this practice room, so no last member's leaving can remove it; it is still
    // there when the world stops, and the next start has to clear it.
    LobbySession one;
    lobbyLogin(one, "singer1", "pw-one");
    ASSERT_NE(createRoom(one, "Practice", ""), 0u);
  }
  restartWorld();
  EXPECT_TRUE(logHas("practice rooms of the last run removed"));
  // The old passwords still decide: the wrong one is refused and the second account logs in with
  // its own.
  EXPECT_EQ(authenticate("singer1", "pw-two"), -1);
  LobbySession two;
  lobbyLogin(two, "singer2", "pw-two");
  Request list;
  ASSERT_TRUE(lobbyCall(two, 68, {0, 0, 0, 2}, list));
  EXPECT_EQ(u32At(list.fields, 0), 0u) << "no practice room";
  // The multi-user rooms: the three seeded ones and the one kept.
  ASSERT_TRUE(lobbyCall(two, 52, {}, list));
  ASSERT_EQ(size_t(list.fields[0] << 8 | list.fields[1]), 4u);
  size_t at = 2;
  for (int i = 0; i < 3; ++i) {
    // Steps over one seeded room: four bytes of id, the name, then 1 + 6 + 16 = 23 bytes. The kept
    // room is expected last.
    at += 4;
    textAt(list.fields, at, &at);
    at += 1 + 6 + 16;
  }
  EXPECT_EQ(u32At(list.fields, at), room);
  // Reading the name leaves the offset on the byte after it, which is the password flag.
  EXPECT_EQ(textAt(list.fields, at + 4, &at), "Kept");
  EXPECT_EQ(list.fields[at], 1) << "the password flag";

  RoomSession r;
  roomLogin(r, tokens["singer2"]);
  EXPECT_EQ(enterRoom(r, room, "secret"), 1) << "the room's password survived the restart";
}

TEST_F(WorldLoginTest, APracticeRoomGoesWithItsLastMember) {
  LobbySession owner, watcher;
  lobbyLogin(owner, "singer1", "pw-one");
  lobbyLogin(watcher, "singer2", "pw-two");
  const uint32_t room = createRoom(owner, "Practice", "");
  ASSERT_NE(room, 0u);
  Request created;
  // Takes the creation notice off the link, as the quiet check below would otherwise meet it.
  ASSERT_TRUE(watcher.link.receiveCommand(ac::FrameSource::kLobby, &watcher.key, 82, created));
  RoomSession a, b;
  roomLogin(a, tokens["singer1"]);
  ASSERT_EQ(enterRoom(a, room, ""), 1);
  roomLogin(b, tokens["singer2"]);
  ASSERT_EQ(enterRoom(b, room, ""), 1);
  // One member leaves by request and the other by closing the link, so both ways of leaving are
  // covered; the room must go after the second.
  ASSERT_TRUE(a.link.sendKeyed(kRoomTag, 1003, nextSequence(), {}, a.key));
  EXPECT_TRUE(watcher.link.quiet(300)) << "one member is still in it";
  b.link.close();
  Request gone;
  ASSERT_TRUE(watcher.link.receiveCommand(ac::FrameSource::kLobby, &watcher.key, 67, gone));
  EXPECT_EQ(u32At(gone.fields, 0), room);
  Request list;
  ASSERT_TRUE(lobbyCall(watcher, 68, {0, 0, 0, 2}, list));
  EXPECT_EQ(u32At(list.fields, 0), 0u);
  // The old room link is closed, so a new one is opened with the same token before trying the
  // removed room.
  roomLogin(b, tokens["singer2"]);
  EXPECT_EQ(enterRoom(b, room, ""), 10) << "no such room";
}

TEST_F(WorldLoginTest, SecondLobbyLoginOfAnAccountEndsTheFirst) {
  LobbySession first, second;
  lobbyLogin(first, "singer1", "pw-one");
  lobbyLogin(second, "singer1", "pw-one");
  Request elsewhere;
  // The first link gets notice 51 before it is closed, so the notice is read first.
  ASSERT_TRUE(first.link.receiveCommand(ac::FrameSource::kLobby, &first.key, 51, elsewhere));
  EXPECT_TRUE(first.link.closedByPeer());
  Request time;
  // The body is 1001, as 3 * 256 + 0xE9 (233); an answer shows that the second link outlived the
  // first.
  EXPECT_TRUE(lobbyCall(second, 75, {0, 0, 3, 0xE9}, time));
}

TEST_F(WorldLoginTest, ASecondLoginKeepsTheNewSessionWhenTheOldLinkCloses) {
  LobbySession first, second;
  lobbyLogin(first, "singer1", "pw-one");
  lobbyLogin(second, "singer1", "pw-one");
  EXPECT_TRUE(first.link.closedByPeer());
  // The old link's logout must have been handled before the session is looked up; earlier, the
  // session could be there just because nothing had tried to end it.
  ASSERT_TRUE(logHas("logged out"));
  const std::optional<velaworld::Session> session = velaworld::Store(dir.path()).session(second.idx);
  ASSERT_TRUE(session.has_value()) << "the old link's close ended the new session";
  EXPECT_EQ(session->lobby, 1u);
  RoomSession r;
  roomLogin(r, tokens["singer1"]);
  second.link.close();
  // The close is handled by the world in its own time, so the store is asked up to 200 times, 10
  // ms apart, for about two seconds.
  for (int i = 0; i < 200 && velaworld::Store(dir.path()).session(second.idx); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(velaworld::Store(dir.path()).session(second.idx).has_value()) << "its own link's close ends it";
}

TEST_F(WorldLoginTest, ALoudspeakerReachesEveryLobbyOrOne) {
  LobbySession one, two, three;
  lobbyLogin(one, "singer1", "pw-one", 1);
  lobbyLogin(two, "singer2", "pw-two", 1);
  lobbyLogin(three, "singer3", "pw-three", 2);
  // Command 39 goes to all lobbies and is heard as notice 55; command 40 goes to one lobby and is
  // heard as 56. The sender sits in lobby 1 and is among the hearers when that lobby is reached.
  const struct {
    uint16_t command;
    uint32_t lobby;
    uint16_t notice;
    std::vector<LobbySession*> hear;
  } cases[] = {
      {39, 0, 55, {&one, &two, &three}},
      {40, 2, 56, {&three}},
      {40, 1, 56, {&one, &two}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    Bytes fields;
    if (c.command == 40) PutU32(fields, c.lobby);
    // The text carries the lobby number, so a stray message shows up: had "loud 2" reached lobby
    // 1, it would be read there in place of "loud 1".
    const std::string text = "loud " + std::to_string(c.lobby);
    PutText(fields, text);
    Request reply;
    ASSERT_TRUE(lobbyCall(two, c.command, fields, reply));
    EXPECT_EQ(u32At(reply.fields, 0), 0u);
    EXPECT_EQ(u32At(reply.fields, 4), 1000u) << "the coins as they are";
    EXPECT_EQ(u32At(reply.fields, 8), 5000u);
    for (LobbySession* s : c.hear) {
      Request heard;
      ASSERT_TRUE(s->link.receiveCommand(ac::FrameSource::kLobby, &s->key, c.notice, heard));
      EXPECT_EQ(u32At(heard.fields, 4), 1002u);
      EXPECT_EQ(textAt(heard.fields, 8), text);
    }
  }
  EXPECT_TRUE(three.link.quiet(200)) << "lobby one's loudspeaker stays in lobby one";
  Bytes nowhere;
  // No lobby has the number 9, so the request is answered with -1 and logged.
  PutU32(nowhere, 9);
  PutText(nowhere, "lost");
  Request reply;
  ASSERT_TRUE(lobbyCall(two, 40, nowhere, reply));
  EXPECT_EQ(int32_t(u32At(reply.fields, 0)), -1);
  EXPECT_TRUE(logHas("loudspeaker of 1002 to lobby 9 refused"));
}

}  // namespace
}  // namespace worldtest
