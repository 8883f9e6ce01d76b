#pragma once
// The server-data cache "ServerData.db": per lobby the room-group version, the
// groups and the room ids of each group. Used on the logic thread only. Every
// database error is caught inside its operation, which then gives its empty
// result; without a connection every operation does.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "roomlink/frame/Uncopyable.h"

namespace Sql {
class Connection;
class Field;
}  // namespace Sql

namespace ac {

class CMngGameDb : private CUncopyable {
 public:
  static constexpr int kMaxGroups = 50;

  // A group as the cache hands it out.
  struct Group {
    int16_t groupId;
    char name[16];  // 15 characters at most
    int16_t disable;
  };

  class CTable {
   public:
    virtual ~CTable() = default;
    virtual void setConnection(Sql::Connection* connection) { m_connection = connection; }

   protected:
    Sql::Connection* m_connection = nullptr;
  };

  class CTableRoomGroup : public CTable {
   public:
    // Stores the connection, creates the missing tables and declares the statements.
    void setConnection(Sql::Connection* connection) override;

    int32_t getVersion(int32_t lobbyId);
    void setVersion(int32_t lobbyId, int32_t version);
    void addGroup(const char* name, int16_t groupId, int16_t disable, int32_t lobbyId);
    void clearGroup(int32_t lobbyId);
    void getGroup(int32_t& count, Group* groups, int32_t lobbyId);
    int32_t getRoomCount(std::vector<int32_t>& roomIds, int32_t groupId, int32_t lobbyId);
    void addRoomData(int32_t roomId, int32_t groupId, int32_t lobbyId);
    void clearRoomData(int32_t lobbyId);

   private:
    void createTables();
  };

  static CMngGameDb& instance();
  ~CMngGameDb();

  // "<directory up to its last '/'>/UserData/config/ServerData.db" (the directory in GBK).
  static std::string databasePath(const char* directory);
  // Opens the database of the client directory; false (and no connection) when it cannot.
  bool open(const char* directory);
  void close();
  bool connected() const { return m_connection != nullptr; }

  int32_t getVersion(int32_t lobbyId) { return m_table.getVersion(lobbyId); }
  // Version 0 is ignored; a missing row is inserted, a lower stored version updated.
  void setVersion(int32_t lobbyId, int32_t version) { m_table.setVersion(lobbyId, version); }
  void addGroup(const char* name, int16_t groupId, int16_t disable, int32_t lobbyId) {
    m_table.addGroup(name, groupId, disable, lobbyId);
  }
  void clearGroup(int32_t lobbyId) { m_table.clearGroup(lobbyId); }
  // At most kMaxGroups groups of the lobby in row order; count is raised per group.
  void getGroup(int32_t& count, Group* groups, int32_t lobbyId) { m_table.getGroup(count, groups, lobbyId); }
  // Appends the group's room ids; returns how many.
  int32_t getRoomCount(std::vector<int32_t>& roomIds, int32_t groupId, int32_t lobbyId) {
    return m_table.getRoomCount(roomIds, groupId, lobbyId);
  }
  void addRoomData(int32_t roomId, int32_t groupId, int32_t lobbyId) { m_table.addRoomData(roomId, groupId, lobbyId); }
  void clearRoomData(int32_t lobbyId) { m_table.clearRoomData(lobbyId); }

  // Field reads by SQLite type code: NULL reads as 0 or ""; another type throws
  // std::invalid_argument naming the type.
  static int32_t readInteger(const Sql::Field& field);
  static std::string readText(const Sql::Field& field);

 private:
  CMngGameDb() = default;

  std::unique_ptr<Sql::Connection> m_connection;
  CTableRoomGroup m_table;
};

}  // namespace ac
