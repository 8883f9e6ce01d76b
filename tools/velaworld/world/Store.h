#pragma once
// The world's state in SQLite ("world.db" in the data folder): accounts with
// password hashes, tokens, sessions, lobbies and rooms. Every value from outside
// is a bound parameter.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Sql {
class Connection;
}

namespace velaworld {

struct Account {
  int32_t idx = 0;
  std::string name;
  std::string nick;
  int32_t gold = 0;
  int32_t silver = 0;
};

struct Lobby {
  uint32_t id = 0;
  uint32_t section = 0;
  std::string sectionName;
  std::string name;
};

struct Room {
  uint32_t id = 0;
  uint32_t lobby = 0;
  int32_t owner = 0;
  std::string name;
  bool hasPassword = false;
};

class Store {
 public:
  // Opens or creates the database; seeds three accounts and two lobbies into a new one.
  // seeds: (account, password) pairs; missing passwords are generated and written to
  // "seeded-accounts.txt" (mode 0600).
  // lightHashes: passwords hashed with the least work (tests).
  explicit Store(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& seeds = {},
                 bool lightHashes = false);
  ~Store();

  // The file the generated passwords of a new database went to; empty when none were.
  const std::string& seededPasswordFile() const { return m_seededFile; }

  std::optional<Account> accountByName(const std::string& name);
  std::optional<Account> accountByIdx(int32_t idx);
  bool checkPassword(int32_t idx, const std::string& password);

  // A new token for the account.
  std::string issueToken(int32_t idx);
  // The account a token belongs to, 0 when none.
  int32_t tokenOwner(const std::string& token);

  void setSession(int32_t idx, uint32_t lobby, uint32_t room);
  void endSession(int32_t idx);

  std::vector<Lobby> lobbies();
  std::vector<Room> rooms(uint32_t lobby);
  std::optional<Room> room(uint32_t id);
  // A new room; its id.
  uint32_t createRoom(uint32_t lobby, int32_t owner, const std::string& name, const std::string& password);
  bool checkRoomPassword(uint32_t id, const std::string& password);

 private:
  void seed(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& seeds);

  std::unique_ptr<Sql::Connection> m_db;
  bool m_lightHashes = false;
  std::string m_seededFile;
};

}  // namespace velaworld
