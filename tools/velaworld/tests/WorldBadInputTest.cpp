// Bad input, case by case: each gets its error reply or its closed link and a log line,
// and the world keeps serving a session that was logged in before.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "WorldFixture.h"

namespace worldtest {
namespace {

using namespace worldwire;

class WorldBadInputTest : public WorldFixture {
 protected:
  // The bystander's GetOnlineTime is still answered.
  void expectServing() {
    Request reply;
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
  const std::vector<Case> cases = {
      {"a frame length below 3",
       [&] {
         WireClient c;
         ASSERT_TRUE(c.connect(world->authPort()));
         ASSERT_TRUE(c.sendRaw({0x00, 0x02, 0x00, 0x00}));
         EXPECT_TRUE(c.closedByPeer());
       },
       "frame length below 3"},
      {"a frame over the size limit",
       [&] {
         WireClient c;
         ASSERT_TRUE(c.connect(world->authPort()));
         Bytes big(100, 0);
         big[0] = 40000 >> 8;
         big[1] = 40000 & 0xFF;
         ASSERT_TRUE(c.sendRaw(big));
         EXPECT_TRUE(c.closedByPeer());
       },
       "over the limit"},
      {"a session frame under a wrong key",
       [&] {
         LobbySession s;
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
         const Bytes fixed = SealFixed(PlainTyped(75, nextSequence(), {0, 0, 3, 0xE9}, kLobbyTag), ac::LobbyFixedKey());
         ASSERT_TRUE(s.link.sendRaw(fixed));
         EXPECT_TRUE(s.link.closedByPeer());
       },
       "frame type not allowed"},
      {"a replayed sequence number",
       [&] {
         LobbySession s;
         lobbyLogin(s, "singer1", "pw-one");
         ASSERT_TRUE(s.link.sendKeyed(kLobbyTag, 75, 90000, {0, 0, 3, 0xE9}, s.key));
         Request reply;
         ASSERT_TRUE(s.link.receiveCommand(ac::FrameSource::kLobby, &s.key, 75, reply));
         ASSERT_TRUE(s.link.sendKeyed(kLobbyTag, 75, 90000, {0, 0, 3, 0xE9}, s.key));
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
         ASSERT_TRUE(lobbyCall(s, 75, {0, 0, 3, 0xE9}, reply)) << "the link is kept";
         EXPECT_EQ(logCount("not served: lobby command 777"), 1);
       },
       "not served: lobby command 777"},
      {"fields that do not decode",
       [&] {
         LobbySession s;
         lobbyLogin(s, "singer1", "pw-one");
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
      {"a count out of range",
       [&] {
         LobbySession s;
         lobbyLogin(s, "singer1", "pw-one");
         Bytes fields;
         PutU32(fields, 1001);
         ASSERT_TRUE(s.link.sendKeyed(kLobbyTag, 5, nextSequence(), fields, s.key));
         EXPECT_TRUE(s.link.closedByPeer());
       },
       "over 1000, refused"},
      {"a token refresh with the token of another account",
       [&] {
         ASSERT_EQ(authenticate("singer2", "pw-two"), 0);
         WireClient auth;
         ASSERT_TRUE(auth.connect(world->authPort()));
         Bytes login;
         PutText(login, "singer1");
         PutText(login, "pw-one");
         Request reply;
         ASSERT_TRUE(auth.sendAuth(2, nextSequence(), login));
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
         ASSERT_TRUE(c.sendUntyped(1, nextSequence(), fields));
         Request reply;
         ASSERT_TRUE(c.receive(ac::FrameSource::kLobby, nullptr, reply));
         EXPECT_EQ(int32_t(u32At(reply.fields, 0)), -2);
       },
       "lobby login from 127.0.0.1 refused"},
      {"a room token confirmation without a lobby session",
       [&] {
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
         LobbySession owner, guest;
         lobbyLogin(owner, "singer1", "pw-one");
         lobbyLogin(guest, "singer2", "pw-two");
         const uint32_t room = createRoom(owner, "Locked", "abc");
         ASSERT_NE(room, 0u);
         RoomSession r;
         roomLogin(r, tokens["singer2"]);
         EXPECT_EQ(enterRoom(r, room, "xyz"), 6) << "code 3007";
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
         ASSERT_TRUE(c.sendUntyped(75, nextSequence(), {0, 0, 3, 0xE9}));
         EXPECT_TRUE(c.closedByPeer());
       },
       "command 75 out of turn"},
      {"1000 connections from one address",
       [&] {
         std::vector<std::unique_ptr<WireClient>> many;
         for (int i = 0; i < 1000; ++i) {
           many.push_back(std::make_unique<WireClient>());
           ASSERT_TRUE(many.back()->connect(world->authPort()));
         }
         EXPECT_TRUE(logHas("connection limit: 127.0.0.1"));
         int refused = 0;
         // The last ones were refused; the first ones are held.
         for (auto c = many.rbegin(); c != many.rend(); ++c) refused += (*c)->closedByPeer(refused ? 20 : 2000);
         EXPECT_GE(refused, 1000 - int(config.maxConnectionsPerAddress));
         EXPECT_EQ(logCount("connection limit"), 1) << "logged once while the address is at its limit";
       },
       "connection limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.run();
    EXPECT_TRUE(logHas(c.logLine)) << c.logLine;
    expectServing();
  }
}

TEST_F(WorldBadInputTest, RequestsOverTheRateAreDroppedAndLogged) {
  world.reset();
  std::atomic<uint64_t> clock{0};
  config.requestBurst = 4;
  config.requestsPerSecond = 1;
  config.clockMs = [&clock] { return clock.load(); };
  startWorld();
  LobbySession s;
  lobbyLogin(s, "singer1", "pw-one");  // one request of the burst
  Request reply;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(lobbyCall(s, 75, {0, 0, 3, 0xE9}, reply));
  ASSERT_TRUE(s.link.sendKeyed(kLobbyTag, 75, nextSequence(), {0, 0, 3, 0xE9}, s.key));
  EXPECT_TRUE(logHas("request rate limit"));
  EXPECT_TRUE(s.link.quiet(200));
  clock += 1000;  // one more request's worth
  EXPECT_TRUE(lobbyCall(s, 75, {0, 0, 3, 0xE9}, reply));
}

}  // namespace
}  // namespace worldtest
