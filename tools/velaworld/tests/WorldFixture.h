#pragma once
// A world started in this process on ports the system picks, in a temporary data
// folder, with three known seeded accounts; its log lines are kept for the tests.
// Raw sessions speak to it through WireClient.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "WireClient.h"
#include "support/TempDir.h"
#include "velaworld/world/World.h"

namespace worldtest {

struct LobbySession {
  WireClient link;
  ac::CipherKey key;
  int32_t idx = 0;
};

struct RoomSession {
  WireClient link;
  ac::CipherKey key;
};

class WorldFixture : public ::testing::Test {
 protected:
  // Passwords hashed with the least work unless a test says otherwise.
  WorldFixture() { config.lightHashes = true; }
  void SetUp() override { startWorld(); }
  void TearDown() override { world.reset(); }

  void startWorld();
  void restartWorld();
  // True once a log line containing `part` was written (waits at most timeoutMs).
  bool logHas(const std::string& part, int timeoutMs = 5000);
  int logCount(const std::string& part);
  // Lines that are `line` exactly.
  int logCountExact(const std::string& line);

  uint32_t nextSequence() { return m_sequence++; }
  // IdPassAuth on a fresh link; the reply's result and token.
  int32_t authenticate(const std::string& account, const std::string& password, std::string* token = nullptr);
  // Auth, then the lobby login of `lobby` (its reply kept in `reply` when given).
  void lobbyLogin(LobbySession& s, const std::string& account, const std::string& password, uint32_t lobby = 1,
                  Request* reply = nullptr);
  // A keyed lobby request and its reply of the same command.
  bool lobbyCall(LobbySession& s, uint16_t command, const Bytes& fields, Request& reply);
  uint32_t createRoom(LobbySession& s, const std::string& name, const std::string& password);
  // A multi-user room of `owner` as the operators keep it (it outlives its members and a
  // restart).
  uint32_t multiUserRoom(int32_t owner, const std::string& name, const std::string& password, uint32_t lobby = 1);
  // The room link's token confirmation for the account's token.
  void roomLogin(RoomSession& s, const std::string& token);
  // EnterRoom; the reply's result byte.
  uint8_t enterRoom(RoomSession& s, uint32_t room, const std::string& password);

  testsupport::TempDir dir{"velaworld"};
  velaworld::WorldConfig config;
  std::unique_ptr<velaworld::World> world;
  // The token of the last authenticate per account.
  std::map<std::string, std::string> tokens;

 private:
  std::mutex m_lock;
  std::vector<std::string> m_lines;
  uint32_t m_sequence = 2;
};

constexpr uint8_t kLobbyTag = 0x5B;
constexpr uint8_t kRoomTag = 0x41;

}  // namespace worldtest
