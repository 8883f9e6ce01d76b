/*
 * Runs a world on a test's own data folder and plays the client's side of its login chain. An auth
 * login yields a token, the token opens a lobby link and later a room link, and each of those
 * replies with the key that the link's further frames are sealed with. Tokens are remembered by
 * account, so a room login can use the one its lobby login obtained. The world's log lines are
 * collected under a lock, since the world may report them while the test is counting, and they are
 * kept across restarts.
 */
#include "WorldFixture.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace worldtest {

using namespace worldwire;

namespace {

// A lobby or room link's opening: the token and client version, then the first reply.
bool tokenLogin(WireClient& link, uint16_t port, uint16_t command, uint32_t sequence, ac::FrameSource source,
                const std::string& token, Request& reply) {
  Bytes fields;
  PutText(fields, token);
  PutText(fields, "1.000000");
  // The chain stops at the first step that fails. The reply is read without a key because the
  // link's key is only handed out in it.
  return link.connect(port) && link.sendUntyped(command, sequence, fields) && link.receive(source, nullptr, reply);
}

}  // namespace

// Sets only the fields below, so limits a test has put into config before the call stay in force.
// Port 0 lets the system choose a free port, which is why tests ask the world for its ports. A
// world still running should be reset first, as the new one is constructed before the pointer lets
// go of the old.
void WorldFixture::startWorld() {
  config.dataFolder = dir.path();
  config.authPort = 0;
  config.channelPort = 0;
  config.webPort = 0;
  config.quiet = getenv("WORLD_LOUD") == nullptr;
  config.seedAccounts = {{"singer1", "pw-one"}, {"singer2", "pw-two"}, {"singer3", "pw-three"}};
  config.observer = [this](const std::string& line) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_lines.push_back(line);
  };
  world = std::make_unique<velaworld::World>(config);
  ASSERT_TRUE(world->start());
}

void WorldFixture::restartWorld() {
  world.reset();
  startWorld();
}

// Looks about once a millisecond, and once even with a timeout of 0. The lock is held only during
// each count, so the world can add lines in between.
bool WorldFixture::logHas(const std::string& part, int timeoutMs) {
  for (int i = 0; i <= timeoutMs; ++i) {
    if (logCount(part) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Compares whole lines, where logCount would also find "lobby command 4" inside "lobby command
// 40".
int WorldFixture::logCountExact(const std::string& line) {
  std::lock_guard<std::mutex> hold(m_lock);
  int n = 0;
  for (const std::string& kept : m_lines) n += kept == line ? 1 : 0;
  return n;
}

int WorldFixture::logCount(const std::string& part) {
  std::lock_guard<std::mutex> hold(m_lock);
  int n = 0;
  for (const std::string& line : m_lines)
    if (line.find(part) != std::string::npos) ++n;
  return n;
}

// Returns the world's result, 0 for success, or -100 when there is no connection and -101 when
// there is no reply. Only a success replaces the remembered token.
int32_t WorldFixture::authenticate(const std::string& account, const std::string& password, std::string* token) {
  WireClient auth;
  if (!auth.connect(world->authPort())) return -100;
  Bytes fields;
  PutText(fields, account);
  PutText(fields, password);
  const uint32_t sequence = nextSequence();
  Request reply;
  if (!auth.sendAuth(2, sequence, fields) || !auth.receive(ac::FrameSource::kAuth, nullptr, reply)) return -101;
  EXPECT_EQ(reply.command, 2);
  EXPECT_EQ(reply.sequence, sequence);
  const int32_t result = int32_t(u32At(reply.fields, 0));
  if (result == 0) {
    tokens[account] = textAt(reply.fields, 4);
    if (token) *token = tokens[account];
  }
  return result;
}

void WorldFixture::lobbyLogin(LobbySession& s, const std::string& account, const std::string& password, uint32_t lobby,
                              Request* kept) {
  std::string token;
  ASSERT_EQ(authenticate(account, password, &token), 0);
  Request own;
  Request& reply = kept ? *kept : own;
  ASSERT_TRUE(tokenLogin(s.link, world->lobbyPort(lobby), 1, nextSequence(), ac::FrameSource::kLobby, token, reply));
  ASSERT_EQ(reply.command, 1);
  ASSERT_EQ(u32At(reply.fields, 0), 0u);
  size_t at = 0;
  // After the four-byte result comes the key as text; textAt moves the offset past it, to where
  // the idx is read.
  const std::string key = textAt(reply.fields, 4, &at);
  ASSERT_EQ(key.size(), 16u);
  s.key = ac::KeyFromText(key.c_str());
  s.idx = int32_t(u32At(reply.fields, at));
}

// Fits only requests answered under their own number; 1118, for one, is answered by 1119 and needs
// a receive of its own.
bool WorldFixture::lobbyCall(LobbySession& s, uint16_t command, const Bytes& fields, Request& reply) {
  return s.link.sendKeyed(kLobbyTag, command, nextSequence(), fields, s.key) &&
         s.link.receiveCommand(ac::FrameSource::kLobby, &s.key, command, reply);
}

// Returns the new room's id, or 0 when there is no answer or the result in it is not 0.
uint32_t WorldFixture::createRoom(LobbySession& s, const std::string& name, const std::string& password) {
  Bytes fields;
  PutText(fields, name);
  for (int i = 0; i < 4; ++i) PutU8(fields, 0);
  PutText(fields, password);
  Request reply;
  if (!lobbyCall(s, 65, fields, reply) || u32At(reply.fields, 0) != 0) return 0;
  return u32At(reply.fields, 8);
}

uint32_t WorldFixture::multiUserRoom(int32_t owner, const std::string& name, const std::string& password,
                                     uint32_t lobby) {
  return velaworld::Store(dir.path()).createRoom(lobby, owner, name, password, {}, velaworld::kMultiUserRoom);
}

void WorldFixture::roomLogin(RoomSession& s, const std::string& token) {
  Request reply;
  ASSERT_TRUE(tokenLogin(s.link, world->roomPort(), 1001, nextSequence(), ac::FrameSource::kRoom, token, reply));
  ASSERT_EQ(reply.command, 1001);
  // The key text stands at the very start, with no result before it: a refused link is closed
  // instead, and tokenLogin has failed by then.
  s.key = ac::KeyFromText(textAt(reply.fields, 0).c_str());
}

// Returns the first byte of the answer, such as 1 for entered or 6 for a wrong password; 0xFF
// stands for no answer or an empty one.
uint8_t WorldFixture::enterRoom(RoomSession& s, uint32_t room, const std::string& password) {
  Bytes fields;
  PutU32(fields, room);
  PutText(fields, password);
  Request reply;
  if (!s.link.sendKeyed(kRoomTag, 1002, nextSequence(), fields, s.key) ||
      !s.link.receiveCommand(ac::FrameSource::kRoom, &s.key, 1002, reply) || reply.fields.empty())
    return 0xFF;
  return reply.fields[0];
}

}  // namespace worldtest
