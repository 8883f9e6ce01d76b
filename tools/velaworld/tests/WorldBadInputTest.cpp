// Bad input, case by case: each gets its error reply or its closed link and a log line,
// and the world keeps serving a session that was logged in before.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "WorldFixture.h"

namespace worldtest {
namespace {

using namespace worldwire;

// The CPU time of this process in microseconds, less that of the calling thread: the
// world's threads' while the caller is the only other busy one.
int64_t othersCpuUs() {
  // The process total is read before the thread's own time, so what the caller uses between the
  // two calls only lowers the difference slightly.
  rusage all{}, self{};
  getrusage(RUSAGE_SELF, &all);
  getrusage(RUSAGE_THREAD, &self);
  const auto us = [](const rusage& r) {
    return int64_t(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000 + r.ru_utime.tv_usec + r.ru_stime.tv_usec;
  };
  return us(all) - us(self);
}

// The cases of the big table share one world, one growing log and this bystander. A test that
// starts the world again must log the bystander in again before calling expectServing, since its
// link ended with the old world.
class WorldBadInputTest : public WorldFixture {
 protected:
  // An output cap small enough for the table's cases.
  void SetUp() override {
    // Set before the base SetUp, because the world takes its config when it is constructed. 512 *
    // 1024 is 524288, the figure the log line of the never-reading member ends with.
    config.maxQueuedOutput = 512 * 1024;
    WorldFixture::SetUp();
  }
  // The world again with short time limits (the cases after the others), the bystander
  // logged in again.
  void shortTimeLimits() {
    // The old world has to be gone before the new one starts on the same data folder. The 1000 ms
    // set here are the figures the last two log lines name.
    world.reset();
    config.loginLimitMs = 1000;
    config.requestLimitMs = 1000;
    startWorld();
    lobbyLogin(bystander, "singer3", "pw-three");
  }
  // The bystander's GetOnlineTime is still answered.
  void expectServing() {
    Request reply;
    // The four bytes are 0x000003EB, which is 1003, the bystander's own idx; the cases send
    // 0x000003E9, singer1's 1001.
    ASSERT_TRUE(lobbyCall(bystander, 75, {0, 0, 3, 0xEB}, reply));
    EXPECT_EQ(u32At(reply.fields, 0), 1003u);
  }
  LobbySession bystander;
};

TEST_F(WorldBadInputTest, EachBadInputIsAnsweredOrLoggedAndOthersAreServed) {
  lobbyLogin(bystander, "singer3", "pw-three");
  struct Case {
    const char* name;
    std::function<void()> run;
    const char* logLine;
  };
  // The order matters at the end of the table: the last two cases run in a world with short time
  // limits, which the first of them starts.
  const std::vector<Case> cases = {
      {"a frame length below 3",
       [&] {
         WireClient c;
         ASSERT_TRUE(c.connect(world->authPort()));
         // The first two bytes are the length, high byte first: 2, one less than the least that is
         // taken.
         ASSERT_TRUE(c.sendRaw({0x00, 0x02, 0x00, 0x00}));
         EXPECT_TRUE(c.closedByPeer());
       },
       "frame length below 3"},
      {"a frame of 60 000 bytes, within the frame limit",
       [&] {
         WireClient c;
         ASSERT_TRUE(c.connect(world->authPort()));
         Bytes login;
         PutText(login, "singer2");
         PutText(login, std::string(60000 - 21, 'x'));  // 10 bytes of head, 11 of the account
         ASSERT_TRUE(c.sendAuth(2, nextSequence(), login));
         Request reply;
         ASSERT_TRUE(c.receive(ac::FrameSource::kAuth, nullptr, reply)) << "answered, not closed";
         EXPECT_EQ(int32_t(u32At(reply.fields, 0)), -1);
       },
       "wrong password for singer2"},
      {"a session frame under a wrong key",
       [&] {
         LobbySession s;
         // The login is done with the right key, so the link is past its opening and only the next
         // frame can be the reason for closing it.
         lobbyLogin(s, "singer1", "pw-one");
         // 9 body bytes: 7 bytes of padding that a wrong key does not give back as zeros.
         ASSERT_TRUE(s.link.sendKeyed(kLobbyTag, 75, nextSequence(), {0, 0, 3}, ac::KeyFromText("wrong-key")));
         EXPECT_TRUE(s.link.closedByPeer());
       },
       "cannot decipher"},
      {"a frame type the keyed link does not take",
       [&] {
         LobbySession s;
         lobbyLogin(s, "singer1", "pw-one");
         // Command and fields are the ones answered elsewhere in this table; only the way the
         // frame is sealed differs, so the closing can't come from its content.
         const Bytes fixed = SealFixed(PlainTyped(75, nextSequence(), {0, 0, 3, 0xE9}, kLobbyTag), ac::LobbyFixedKey());
         ASSERT_TRUE(s.link.sendRaw(fixed));
         EXPECT_TRUE(s.link.closedByPeer());
       },
       "frame type not allowed"},
      {"a replayed sequence number",
       [&] {
         LobbySession s;
         lobbyLogin(s, "singer1", "pw-one");
         // The number is written out instead of taken from nextSequence so that the same one can
         // be sent again. Reading the first reply makes sure that a later one could only belong to
         // the repeat.
         ASSERT_TRUE(s.link.sendKeyed(kLobbyTag, 75, 90000, {0, 0, 3, 0xE9}, s.key));
         Request reply;
         ASSERT_TRUE(s.link.receiveCommand(ac::FrameSource::kLobby, &s.key, 75, reply));
         ASSERT_TRUE(s.link.sendKeyed(kLobbyTag, 75, 90000, {0, 0, 3, 0xE9}, s.key));
         // Waiting for the log line first shows that the world has handled the repeat; the 200 ms
         // of silence after it then mean that it was dropped, not merely late.
         EXPECT_TRUE(logHas("replayed sequence 90000"));
         EXPECT_TRUE(s.link.quiet(200)) << "no second reply";
         ASSERT_TRUE(s.link.sendKeyed(kLobbyTag, 75, 90001, {0, 0, 3, 0xE9}, s.key));
         EXPECT_TRUE(s.link.receiveCommand(ac::FrameSource::kLobby, &s.key, 75, reply)) << "the link is kept";
       },
       "replayed sequence"},
      {"an unknown command, twice",
       [&] {
         LobbySession s;
         lobbyLogin(s, "singer1", "pw-one");
         ASSERT_TRUE(s.link.sendKeyed(kLobbyTag, 777, 0, {}, s.key));
         ASSERT_TRUE(s.link.sendKeyed(kLobbyTag, 777, 0, {}, s.key));
         Request reply;
         // logCount doesn't wait as logHas does. The answer to this call, sent after both unknown
         // commands on the same link, is what shows that they have been handled by the time the
         // lines are counted.
         ASSERT_TRUE(lobbyCall(s, 75, {0, 0, 3, 0xE9}, reply)) << "the link is kept";
         EXPECT_EQ(logCount("not served: lobby command 777"), 1);
       },
       "not served: lobby command 777"},
      {"fields that do not decode",
       [&] {
         LobbySession s;
         lobbyLogin(s, "singer1", "pw-one");
         // Command 75 carries four bytes elsewhere; these two end inside the value. The key is
         // right, so the frame deciphers and the refusal comes from decoding the fields.
         ASSERT_TRUE(s.link.sendKeyed(kLobbyTag, 75, nextSequence(), {0, 1}, s.key));
         EXPECT_TRUE(s.link.closedByPeer());
       },
       "fields of command 75 do not decode"},
      {"a mission gift's step cut short",
       [&] {
         LobbySession s;
         lobbyLogin(s, "singer1", "pw-one");
         ASSERT_TRUE(s.link.sendKeyed(kLobbyTag, 80, nextSequence(), {5}, s.key));
         EXPECT_TRUE(s.link.closedByPeer());
       },
       "fields of command 80 do not decode"},
      {"a group's room list without its group id",
       [&] {
         LobbySession s;
         lobbyLogin(s, "singer1", "pw-one");
         ASSERT_TRUE(s.link.sendKeyed(kLobbyTag, 92, nextSequence(), {1}, s.key));
         EXPECT_TRUE(s.link.closedByPeer());
       },
       "fields of command 92 do not decode"},
      {"a count out of range",
       [&] {
         LobbySession s;
         lobbyLogin(s, "singer1", "pw-one");
         Bytes fields;
         // One more than the 1000 of the log line, so the case sits right at the edge of the
         // range.
         PutU32(fields, 1001);
         ASSERT_TRUE(s.link.sendKeyed(kLobbyTag, 5, nextSequence(), fields, s.key));
         EXPECT_TRUE(s.link.closedByPeer());
       },
       "over 1000, refused"},
      {"a token refresh with the token of another account",
       [&] {
         // This leaves a valid token of singer2 in tokens. The link below logs in as singer1, so
         // the refresh can fail only because token and link belong to different accounts.
         ASSERT_EQ(authenticate("singer2", "pw-two"), 0);
         WireClient auth;
         ASSERT_TRUE(auth.connect(world->authPort()));
         Bytes login;
         PutText(login, "singer1");
         PutText(login, "pw-one");
         Request reply;
         ASSERT_TRUE(auth.sendAuth(2, nextSequence(), login));
         // The login's reply must be read off the link, or the next receive would take it for the
         // answer to the refresh.
         ASSERT_TRUE(auth.receive(ac::FrameSource::kAuth, nullptr, reply));
         Bytes refresh;
         PutText(refresh, tokens["singer2"]);
         ASSERT_TRUE(auth.sendAuth(8, nextSequence(), refresh));
         ASSERT_TRUE(auth.receive(ac::FrameSource::kAuth, nullptr, reply));
         EXPECT_EQ(reply.command, 8);
         EXPECT_EQ(int32_t(u32At(reply.fields, 0)), -1);
       },
       "not this link's account"},
      {"a lobby login with a token nobody was given",
       [&] {
         WireClient c;
         ASSERT_TRUE(c.connect(world->lobbyPort(1)));
         Bytes fields;
         PutText(fields, "made-up-token");
         PutText(fields, "1.000000");
         // The opening has the same form as the one a good login sends, apart from the token, so
         // -2 is the answer to the token.
         ASSERT_TRUE(c.sendUntyped(1, nextSequence(), fields));
         Request reply;
         ASSERT_TRUE(c.receive(ac::FrameSource::kLobby, nullptr, reply));
         EXPECT_EQ(int32_t(u32At(reply.fields, 0)), -2);
       },
       "lobby login from 127.0.0.1 refused"},
      {"a room token confirmation without a lobby session",
       [&] {
         // The token is good, but the case stops short of the lobby login that lobbyLogin would do
         // with it; the missing session is the only thing wrong.
         ASSERT_EQ(authenticate("singer2", "pw-two"), 0);
         WireClient c;
         ASSERT_TRUE(c.connect(world->roomPort()));
         Bytes fields;
         PutText(fields, tokens["singer2"]);
         PutText(fields, "1.000000");
         ASSERT_TRUE(c.sendUntyped(1001, nextSequence(), fields));
         EXPECT_TRUE(c.closedByPeer());
       },
       "without a lobby session"},
      {"a wrong room password",
       [&] {
         // Both lobby sessions live until the end of the case, because a room login needs the
         // account's lobby session, as the case before shows.
         LobbySession owner, guest;
         lobbyLogin(owner, "singer1", "pw-one");
         lobbyLogin(guest, "singer2", "pw-two");
         const uint32_t room = createRoom(owner, "Locked", "abc");
         ASSERT_NE(room, 0u);
         RoomSession r;
         roomLogin(r, tokens["singer2"]);
         EXPECT_EQ(enterRoom(r, room, "xyz"), 6) << "code 3007";
         // A refused entry ends the link's room key, so each new try begins with a room login of
         // its own.
         roomLogin(r, tokens["singer2"]);
         EXPECT_EQ(enterRoom(r, room + 100, "abc"), 10) << "no such room: code 3011";
         roomLogin(r, tokens["singer2"]);
         EXPECT_EQ(enterRoom(r, room, "abc"), 1);
       },
       "wrong password from 1002"},
      {"a request before the lobby login",
       [&] {
         WireClient c;
         ASSERT_TRUE(c.connect(world->lobbyPort(1)));
         // The request is well formed, but it is the first frame on the link, where the login,
         // command 1, has to come.
         ASSERT_TRUE(c.sendUntyped(75, nextSequence(), {0, 0, 3, 0xE9}));
         EXPECT_TRUE(c.closedByPeer());
       },
       "command 75 out of turn"},
      {"1000 connections from one address",
       [&] {
         // The clients are kept until the case ends: only connections that stay open bring the
         // address to its limit. Connecting succeeds for the refused ones too, and the refusal
         // shows as a close afterwards.
         std::vector<std::unique_ptr<WireClient>> many;
         for (int i = 0; i < 1000; ++i) {
           many.push_back(std::make_unique<WireClient>());
           ASSERT_TRUE(many.back()->connect(world->authPort()));
         }
         EXPECT_TRUE(logHas("connection limit: 127.0.0.1"));
         // Until a first refusal is seen a probe may wait 2 seconds for the world to catch up;
         // from then on each waits 20 ms, so that the held links don't cost 2 seconds apiece.
         int refused = 0;
         // The last ones were refused; the first ones are held.
         for (auto c = many.rbegin(); c != many.rend(); ++c) refused += (*c)->closedByPeer(refused ? 20 : 2000);
         // At least, not exactly: other links open from the same address may take up part of the
         // limit.
         EXPECT_GE(refused, 1000 - int(config.maxConnectionsPerAddress));
         EXPECT_EQ(logCount("connection limit"), 1) << "logged once while the address is at its limit";
       },
       "connection limit"},
      {"twenty wrong passwords at once",
       [&] {
         std::vector<std::unique_ptr<WireClient>> guessers;
         for (int i = 0; i < 20; ++i) {
           guessers.push_back(std::make_unique<WireClient>());
           ASSERT_TRUE(guessers.back()->connect(world->authPort()));
           Bytes login;
           PutText(login, "singer3");
           PutText(login, "guess-" + std::to_string(i));
           ASSERT_TRUE(guessers.back()->sendAuth(2, nextSequence(), login));
         }
         // No reply has been read yet, so the bystander is served alongside the guesses. It is
         // logged in as singer3 itself, so this also shows that guessing at an account leaves its
         // session alone.
         expectServing();
         for (auto& guesser : guessers) {
           Request reply;
           ASSERT_TRUE(guesser->receive(ac::FrameSource::kAuth, nullptr, reply));
           EXPECT_EQ(int32_t(u32At(reply.fields, 0)), -1);
         }
       },
       "wrong password for singer3"},
      {"a member that never reads",
       [&] {
         LobbySession speaker, sleeper;
         // The small receive buffer is set before the login connects, so that it holds from the
         // start and unread output soon stays in the world's queue instead of the socket.
         sleeper.link.limitReceiveBuffer(4096);
         lobbyLogin(speaker, "singer1", "pw-one", 2);
         lobbyLogin(sleeper, "singer2", "pw-two", 2);
         // Random bytes don't shrink under compression, and the fixed seed repeats them on every
         // run. At 20000 bytes a line, the 27th unread line passes 524288 bytes; what the sockets
         // hold comes on top, hence the room for 200 lines.
         std::mt19937 noise(7);
         std::string line(20000, ' ');
         for (int i = 0; i < 200 && !logCount("over the cap"); ++i) {
           for (char& ch : line) ch = char(noise());
           Bytes fields;
           PutText(fields, line);
           ASSERT_TRUE(speaker.link.sendKeyed(kLobbyTag, 9, 0, fields, speaker.key));
           Request time;
           // Waiting for an answer after each line paces the loop and reads what has been queued
           // for the speaker, so that only the sleeper falls behind.
           ASSERT_TRUE(lobbyCall(speaker, 75, {0, 0, 3, 0xE9}, time)) << "line " << i;
         }
         EXPECT_TRUE(sleeper.link.closedByPeer(5000));
       },
       "bytes of output not read, over the cap of 524288"},
      {"a room member that never reads the room's lines",
       [&] {
         // Each line goes out as one compressed frame shared by the members' queues; the
         // sleeper's queue counts it all the same.
         LobbySession speakerLobby, sleeperLobby;
         lobbyLogin(speakerLobby, "singer1", "pw-one", 2);
         lobbyLogin(sleeperLobby, "singer2", "pw-two", 2);
         const uint32_t room = createRoom(speakerLobby, "Loud", "");
         RoomSession speaker, sleeper;
         sleeper.link.limitReceiveBuffer(4096);
         roomLogin(speaker, tokens["singer1"]);
         ASSERT_EQ(enterRoom(speaker, room, ""), 1);
         roomLogin(sleeper, tokens["singer2"]);
         ASSERT_EQ(enterRoom(sleeper, room, ""), 1);
         // The log is not cleared between cases and the one before has left such a line, so the
         // loop and the check compare with this count instead of zero.
         const int capped = logCount("over the cap");
         std::mt19937 noise(11);
         std::string line(20000, ' ');
         for (int i = 0; i < 200 && logCount("over the cap") == capped; ++i) {
           for (char& ch : line) ch = char(noise());
           Bytes fields;
           PutText(fields, line);
           Request echo;
           ASSERT_TRUE(speaker.link.sendKeyed(kRoomTag, 1037, nextSequence(), fields, speaker.key));
           // The speaker reads its own copy of each line before sending the next, which keeps its
           // queue short while the sleeper's grows.
           ASSERT_TRUE(speaker.link.receiveCommand(ac::FrameSource::kRoom, &speaker.key, 1037, echo)) << "line " << i;
         }
         EXPECT_EQ(logCount("over the cap"), capped + 1) << "the sleeper's link, once";
         EXPECT_TRUE(sleeper.link.closedByPeer(5000));
       },
       "chat of 20000 bytes from 1001 to 2 members"},
      {"a web body of 300 KB dribbled a byte at a time",
       [&] {
         WireClient web;
         ASSERT_TRUE(web.connect(world->webPort()));
         const size_t size = 300 * 1024;
         const std::string head =
             "POST /msg/count HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n";
         ASSERT_TRUE(web.sendRaw(Bytes(head.begin(), head.end())));
         // Taken after the head is sent and again once the answer is read, so it covers the whole
         // body. The calling thread is left out because its own 307200 sends would swamp the
         // figure.
         const int64_t before = othersCpuUs();
         for (size_t i = 0; i < size; ++i) ASSERT_TRUE(web.sendRaw({uint8_t('a')})) << i;
         const std::string answer = web.readAll(10000);
         const int64_t spent = othersCpuUs() - before;
         // 15 is the length of the status line compared. The web side answers 200 even though the
         // body holds no known token; the refusal shows in the log line.
         EXPECT_EQ(answer.compare(0, 15, "HTTP/1.1 200 OK"), 0) << answer.substr(0, 40);
         // One second over 307200 bytes allows about 3 microseconds a byte. Going over the whole
         // body again at each byte would touch some 47 billion bytes and fail here.
         EXPECT_LT(spent, 1000000) << "CPU microseconds of the world for one dribbled body";
         RecordProperty("dribbled_body_world_cpu_us", std::to_string(spent));
       },
       "web GetMsgNum refused: unknown token"},
      {"a lobby link that never logs in",
       [&] {
         // From here on the table runs in the new world; a case placed after this one gets the
         // one-second limits too. The port is asked for after the restart, since it may have
         // changed.
         shortTimeLimits();
         WireClient c;
         ASSERT_TRUE(c.connect(world->lobbyPort(1)));
         EXPECT_TRUE(c.closedByPeer(5000));
       },
       "no login within 1000 ms"},
      {"an auth link that never sends its request",
       [&] {
         // This relies on the world the previous case started; under other limits the log line
         // would not name 1000 ms.
         WireClient c;
         ASSERT_TRUE(c.connect(world->authPort()));
         EXPECT_TRUE(c.closedByPeer(5000));
       },
       "no request within 1000 ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An ASSERT that fails inside a case leaves only its lambda, so the checks below and the
    // remaining cases still run.
    c.run();
    // The search covers the log of all cases so far, so a case's line should be one that no
    // earlier case brings about.
    EXPECT_TRUE(logHas(c.logLine)) << c.logLine;
    expectServing();
  }
}

TEST_F(WorldBadInputTest, AFrameOverAConfiguredLimitClosesItsLink) {
  world.reset();
  config.maxFrame = 1000;
  startWorld();
  WireClient c;
  ASSERT_TRUE(c.connect(world->authPort()));
  // The head announces 2000 bytes, 0x07 and 0xD0, but only 100 are sent: the link must be closed
  // on the length alone, without waiting for the rest.
  Bytes big(100, 0);
  big[0] = 2000 >> 8;
  big[1] = 2000 & 0xFF;
  ASSERT_TRUE(c.sendRaw(big));
  EXPECT_TRUE(c.closedByPeer());
  EXPECT_TRUE(logHas("frame of 2000 bytes over the limit of 1000"));
}

TEST_F(WorldBadInputTest, RequestsOverTheRateAreDroppedAndLogged) {
  world.reset();
  // Time stands still unless the test moves it, so no allowance comes back between requests. It is
  // atomic because the world may read it from its own threads.
  std::atomic<uint64_t> clock{0};
  config.requestBurst = 4;
  config.requestsPerSecond = 1;
  config.clockMs = [&clock] { return clock.load(); };
  startWorld();
  LobbySession s;
  lobbyLogin(s, "singer1", "pw-one");  // one request of the burst
  Request reply;
  // With the login these three use up the burst of 4, so the next request is the first one over
  // it.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(lobbyCall(s, 75, {0, 0, 3, 0xE9}, reply));
  ASSERT_TRUE(s.link.sendKeyed(kLobbyTag, 75, nextSequence(), {0, 0, 3, 0xE9}, s.key));
  EXPECT_TRUE(logHas("request rate limit"));
  EXPECT_TRUE(s.link.quiet(200));
  // At one request a second, 1000 ms give back exactly the one that the last call spends.
  clock += 1000;  // one more request's worth
  EXPECT_TRUE(lobbyCall(s, 75, {0, 0, 3, 0xE9}, reply));
}

}  // namespace
}  // namespace worldtest
