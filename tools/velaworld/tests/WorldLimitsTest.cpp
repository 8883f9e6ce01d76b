// The limits no client can turn against the others: password checks off the loop and the
// time limits of idle and silent links (the output cap and the web request read in place
// are rows of the bad-input table).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "WorldFixture.h"
#include "velaworld/world/Secrets.h"

namespace worldtest {
namespace {

using namespace worldwire;
using Clock = std::chrono::steady_clock;

// Each test loads or idles some links and then times another client or a close, with bounds wide
// enough for a slow machine. Limits are changed by stopping the world, setting the config and
// starting it again. The passwords are hashed lightly by default, so the tests that need slow
// checks bring in full ones themselves.
class WorldLimitsTest : public WorldFixture {};

// Taken from the steady clock, so a change of the system time cannot upset the bounds.
int64_t elapsedMs(Clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

TEST_F(WorldLimitsTest, TwentyWrongPasswordsDoNotHoldARoomCreation) {
  LobbySession owner;
  lobbyLogin(owner, "singer1", "pw-one");
  // The guessed account's password kept with the full work of a real one.
  velaworld::Store(dir.path()).setPassword(1002, "pw-two");
  std::vector<std::unique_ptr<WireClient>> guessers;
  // No answer is read in this loop, so up to twenty checks are waiting when the room is asked for.
  for (int i = 0; i < 20; ++i) {
    guessers.push_back(std::make_unique<WireClient>());
    ASSERT_TRUE(guessers.back()->connect(world->authPort()));
    Bytes login;
    PutText(login, "singer2");
    PutText(login, "guess-" + std::to_string(i));
    ASSERT_TRUE(guessers.back()->sendAuth(2, nextSequence(), login));
  }
  const Clock::time_point asked = Clock::now();
  // Checks run on the world's loop would have to end first, and this call would wait behind them.
  EXPECT_NE(createRoom(owner, "Busy", ""), 0u);
  EXPECT_LT(elapsedMs(asked), 1000) << "the room creation waited on the password checks";
  // The guesser's own answer comes, and costs him the check's time.
  Request reply;
  // The long wait leaves room for a queue of checks, since the answers need not come in the order
  // of the guesses.
  ASSERT_TRUE(guessers[0]->receive(ac::FrameSource::kAuth, nullptr, reply, 20000));
  EXPECT_EQ(int32_t(u32At(reply.fields, 0)), -1);
  // The lower bound shows that the check did full work; with a light hash the test would pass
  // without proving anything.
  EXPECT_GE(elapsedMs(asked), 50);
}

TEST_F(WorldLimitsTest, TwentyWrongRoomPasswordsDoNotHoldARoomCreation) {
  LobbySession owner, guest;
  lobbyLogin(owner, "singer1", "pw-one");
  lobbyLogin(guest, "singer2", "pw-two");
  // A room password kept with the full work of a real one.
  const uint32_t locked = multiUserRoom(1003, "Locked", "");
  velaworld::Store(dir.path()).setRoomPassword(locked, "abc");
  std::vector<std::unique_ptr<RoomSession>> guessers;
  // All twenty links confirm the same token. They are logged in beforehand because each login
  // waits for its reply, which would spread the guesses out.
  for (int i = 0; i < 20; ++i) {
    guessers.push_back(std::make_unique<RoomSession>());
    roomLogin(*guessers.back(), tokens["singer2"]);
  }
  // All the guesses at once.
  for (int i = 0; i < 20; ++i) {
    Bytes entry;
    PutU32(entry, locked);
    PutText(entry, "guess-" + std::to_string(i));
    ASSERT_TRUE(guessers[size_t(i)]->link.sendKeyed(kRoomTag, 1002, nextSequence(), entry, guessers[size_t(i)]->key));
  }
  const Clock::time_point asked = Clock::now();
  EXPECT_NE(createRoom(owner, "Busy", ""), 0u);
  EXPECT_LT(elapsedMs(asked), 1000) << "the room creation waited on the room password checks";
  Request reply;
  ASSERT_TRUE(guessers[0]->link.receiveCommand(ac::FrameSource::kRoom, &guessers[0]->key, 1002, reply, 20000));
  EXPECT_EQ(reply.fields, (Bytes{6})) << "a wrong password: code 3007";
  EXPECT_GE(elapsedMs(asked), 50);
  EXPECT_TRUE(logHas("wrong password from 1002"));
}

TEST_F(WorldLimitsTest, RoomPasswordsAreHashedOffTheLoop) {
  // New passwords hashed with the full work of real ones.
  world.reset();
  config.lightHashes = false;
  startWorld();
  LobbySession owner, bystander;
  lobbyLogin(owner, "singer1", "pw-one");
  lobbyLogin(bystander, "singer3", "pw-three");
  // Enough creations that hashing them one after the other takes some 4 s here.
  const Clock::time_point timed = Clock::now();
  velaworld::hashPassword("abc");
  const int64_t oneHashMs = std::max<int64_t>(1, elapsedMs(timed));
  // The count follows the speed of the machine: 100 ms a hash gives 40 creations. Under 40 ms it
  // stays at 100, and at 500 ms the 8 is raised to 10. The floor of 1 ms above prevents a division
  // by zero.
  const int creations = int(std::min<int64_t>(100, std::max<int64_t>(10, 4000 / oneHashMs)));
  for (int i = 0; i < creations; ++i) {
    Bytes fields;
    PutText(fields, "Locked" + std::to_string(i));
    for (int j = 0; j < 4; ++j) PutU8(fields, 0);
    PutText(fields, "abc");
    ASSERT_TRUE(owner.link.sendKeyed(kLobbyTag, 65, nextSequence(), fields, owner.key));
  }
  const Clock::time_point asked = Clock::now();
  Request reply;
  // The bystander asks for something that needs no hashing, over a link of his own, while the
  // creations are still queued.
  ASSERT_TRUE(lobbyCall(bystander, 75, {0, 0, 3, 0xEB}, reply));
  EXPECT_LT(elapsedMs(asked), 1000) << "another client waited on the hashing of " << creations << " passwords of "
                                    << oneHashMs << " ms each";
  // The first creation's reply: the result at byte 0 and the new room's number at byte 8.
  ASSERT_TRUE(owner.link.receiveCommand(ac::FrameSource::kLobby, &owner.key, 65, reply, 20000));
  ASSERT_EQ(u32At(reply.fields, 0), 0u);
  const uint32_t room = u32At(reply.fields, 8);
  RoomSession guest;
  roomLogin(guest, tokens["singer3"]);
  // A near miss first, 6 for a wrong password, so that the 1 below shows the password is really
  // compared.
  EXPECT_EQ(enterRoom(guest, room, "abd"), 6);
  roomLogin(guest, tokens["singer3"]);
  EXPECT_EQ(enterRoom(guest, room, "abc"), 1) << "the hash kept opens the room";
}

TEST_F(WorldLimitsTest, SixtyFourIdleLinksAreClosedAfterTheLoginLimitAndANewClientLogsIn) {
  world.reset();
  config.loginLimitMs = 300;
  startWorld();
  std::vector<std::unique_ptr<WireClient>> idle;
  // Takes every connection one address may have, as the config gives it, so no further client fits
  // until links are closed.
  for (size_t i = 0; i < config.maxConnectionsPerAddress; ++i) {
    idle.push_back(std::make_unique<WireClient>());
    ASSERT_TRUE(idle.back()->connect(world->lobbyPort(1)));
  }
  for (auto& link : idle) EXPECT_TRUE(link->closedByPeer(3000));
  EXPECT_TRUE(logHas("no login within 300 ms"));
  LobbySession late;
  // From the same address as the idle links, so this works only if closing them gave their places
  // back.
  lobbyLogin(late, "singer1", "pw-one");
  Request time;
  EXPECT_TRUE(lobbyCall(late, 75, {0, 0, 3, 0xE9}, time));
}

TEST_F(WorldLimitsTest, EachLinkPastItsTimeLimitIsClosed) {
  world.reset();
  config.idleLimitMs = 400;
  config.requestLimitMs = 400;
  config.loginLimitMs = 400;
  startWorld();
  // `open` brings a link to the point where it falls silent; `logLine` names the kind of link and
  // the limit that closed it.
  struct Case {
    const char* name;
    std::function<void(LobbySession&)> open;
    const char* logLine;
  };
  const std::vector<Case> cases = {
      {"a silent logged-in lobby link", [&](LobbySession& s) { lobbyLogin(s, "singer1", "pw-one"); },
       "lobby link of 127.0.0.1: silent for 400 ms"},
      {"an auth link without its request", [&](LobbySession& s) { ASSERT_TRUE(s.link.connect(world->authPort())); },
       "auth link of 127.0.0.1: no request within 400 ms"},
      {"a channel-list link without its request",
       [&](LobbySession& s) { ASSERT_TRUE(s.link.connect(world->channelPort())); },
       "channel list link of 127.0.0.1: no request within 400 ms"},
      {"a web request's head cut short",
       [&](LobbySession& s) {
         ASSERT_TRUE(s.link.connect(world->webPort()));
         // The blank line that ends a request's head is missing, so bytes have arrived but the
         // request is never complete.
         const std::string part = "GET /msg/count HTTP/1.1\r\n";
         ASSERT_TRUE(s.link.sendRaw(Bytes(part.begin(), part.end())));
       },
       "web link of 127.0.0.1: no request within 400 ms"},
      {"a room link that never confirms its token",
       [&](LobbySession& s) { ASSERT_TRUE(s.link.connect(world->roomPort())); },
       "room link of 127.0.0.1: no login within 400 ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LobbySession s;
    c.open(s);
    const Clock::time_point opened = Clock::now();
    EXPECT_TRUE(s.link.closedByPeer(3000));
    // The world's clock may start before `opened` is taken, while `open` is still running, so 300
    // ms is asked for instead of the full 400.
    EXPECT_GE(elapsedMs(opened), 300);
    EXPECT_TRUE(logHas(c.logLine)) << c.logLine;
  }
  // A link that keeps sending its keep-alive stays.
  LobbySession alive;
  lobbyLogin(alive, "singer2", "pw-two");
  // Eight gaps of 150 ms make 1200 ms, three times the idle limit, while no single gap comes near
  // it. The link stays only if each keep-alive starts the limit anew.
  for (int i = 0; i < 8; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_TRUE(alive.link.sendKeyed(kLobbyTag, 4, nextSequence(), {}, alive.key));
  }
  Request time;
  EXPECT_TRUE(lobbyCall(alive, 75, {0, 0, 3, 0xEA}, time));
}

}  // namespace
}  // namespace worldtest
