/*
 * Keeps a SQLite cache of room groups, the rooms in them and one group version per lobby. Opening
 * builds the file path, makes the connection and lends it to the table object, which creates
 * missing tables and then declares the named statements. The later operations run those statements
 * by name, so they depend on a successful open and do nothing without a connection. Failures stay
 * inside: database and conversion exceptions are caught, and a caller sees false, 0 or unchanged
 * output instead.
 */
#include "roomlink/data/MngGameDb.h"

#include <cstring>
#include <exception>
#include <stdexcept>

#include "oskit/Text.h"
#include "sqlkit/Sql.h"

namespace ac {

namespace {

// Joined into the SQL text by hand, because a bound parameter can stand for a value but not for a
// table name.
const char kVersionTable[] = "GroupVersion";
const char kGroupTable[] = "RoomGroup";
const char kRoomTable[] = "RoomData";

std::string typeTail(int type) { return std::string(Sql::typeName(type)) + "(" + std::to_string(type) + ")"; }

}  // namespace

// ---- field reads

int32_t CMngGameDb::readInteger(const Sql::Field& field) {
  // Integer fields are cast to 32 bits and null reads as 0, so a caller can't tell a stored 0 from
  // a null. Any other type throws, which the table operations turn into their failure result.
  if (field.type() == Sql::Integer) return static_cast<int32_t>(field.integer());
  if (field.type() == Sql::Null) return 0;
  throw std::invalid_argument("Invalid type conversion requested for integer type, type is " + typeTail(field.type()));
}

std::string CMngGameDb::readText(const Sql::Field& field) {
  if (field.type() == Sql::Text) return field.bytes();
  if (field.type() == Sql::Null) return std::string();
  throw std::invalid_argument("Invalid type conversion requested for string type, type is " + typeTail(field.type()));
}

// ---- the cache

CMngGameDb& CMngGameDb::instance() {
  static CMngGameDb db;
  return db;
}

CMngGameDb::~CMngGameDb() { close(); }

// Drops what follows the last slash before adding the fixed tail: "/a/b/plugin" gives
// "/a/b/UserData/config/ServerData.db". A directory must therefore end in a slash to be kept
// whole, since "/a/b" gives "/a/UserData/config/ServerData.db".
std::string CMngGameDb::databasePath(const char* directory) {
  std::string path = directory ? directory : "";
  const size_t slash = path.find_last_of('/');
  path = slash == std::string::npos ? std::string() : path.substr(0, slash);
  return path + "/UserData/config/ServerData.db";
}

bool CMngGameDb::open(const char* directory) {
  // Lets go of an earlier connection first, so opening again replaces it.
  close();
  const std::string path = databasePath(directory);
  std::string utf8 = Os::gbkToUtf8(path);
  // An empty conversion result falls back to the unconverted path.
  if (utf8.empty()) utf8 = path;
  try {
    m_connection.reset(new Sql::Connection(utf8));
    m_table.setConnection(m_connection.get());
  } catch (const std::exception&) {
    m_table.setConnection(nullptr);
    m_connection.reset();
  }
  // True tells only that the connection was made. Errors in creating tables or declaring
  // statements are caught in the table object and don't show here.
  return m_connection != nullptr;
}

void CMngGameDb::close() {
  // The table holds a plain pointer to the connection owned here, so it must be detached before
  // the connection is destroyed.
  m_table.setConnection(nullptr);
  m_connection.reset();
}

// ---- the room-group table

void CMngGameDb::CTableRoomGroup::setConnection(Sql::Connection* connection) {
  CTable::setConnection(connection);
  if (!m_connection) return;
  try {
    // The tables come first because the statements below name them. An exception from one
    // declaration also skips all the declarations after it.
    createTables();
    const std::string v = kVersionTable, g = kGroupTable, r = kRoomTable;
    m_connection->prepare("get_version", "select group_version from " + v + " where lobby_id = $1 ");
    m_connection->prepare("addnew_version", "insert into " + v + "( lobby_id, group_version ) values ( $1, $2 )");
    // The version is $1 and the lobby $2 here, the reverse of the insert above; the bind order in
    // setVersion has to match.
    m_connection->prepare("updata_version", "update " + v + " set group_version=$1 where lobby_id=$2");
    m_connection->prepare("clear_version", "delete from " + v);
    m_connection->prepare("add_group",
                          "insert into " + g + "( group_id, group_name, disable, lobby_id ) values ( $1, $2, $3, $4 )");
    m_connection->prepare("clear_group", "delete from " + g + " where lobby_id=$1");
    // The columns come back in the order of the create statement, and getGroup reads them by
    // position: 0 id, 1 name, 2 disable. Reordering the columns there breaks that read.
    m_connection->prepare("get_group", "select * from " + g + " where lobby_id=$1");
    m_connection->prepare("get_group_room_list", "select room_id from " + r + " where group_id = $1 and lobby_id=$2 ");
    m_connection->prepare("addnew_room_data",
                          "insert into " + r + "( room_id, group_id, lobby_id ) values ( $1, $2, $3 )");
    m_connection->prepare("clear_room_data", "delete from " + r + " where lobby_id=$1");
  } catch (const std::exception&) {
    // The statements that could not be declared fail their operations.
  }
}

void CMngGameDb::CTableRoomGroup::createTables() {
  struct Table {
    const char* name;
    const char* columns;
    const char* transaction;
  };
  static const Table kTables[] = {
      {kVersionTable, " ( lobby_id INTEGER PRIMARY KEY, group_version INTEGER )", "create_table_1"},
      {kGroupTable, " ( group_id INTEGER, group_name TEXT, disable INTEGER, lobby_id INTEGER )", "create_table_2"},
      {kRoomTable, " ( room_id INTEGER, group_id INTEGER, lobby_id INTEGER )", "create_table_3"},
  };
  // Each table is looked up and created in its own transactions, so a failure on one doesn't stop
  // the next. A table that exists is left as it is: changed columns above don't reach an existing
  // file.
  for (const Table& table : kTables) {
    bool exists = false;
    try {
      Sql::Transaction tx(*m_connection, "select_table");
      const Sql::Result found = tx.exec(std::string("select name from sqlite_master where name='") + table.name + "'");
      tx.commit();
      exists = !found.empty();
    } catch (const std::exception&) {
    }
    if (exists) continue;
    try {
      Sql::Transaction tx(*m_connection, table.transaction);
      tx.exec(std::string("create table ") + table.name + table.columns);
      tx.commit();
    } catch (const std::exception&) {
    }
  }
}

// Returns 0 for a lobby without a row, and also without a connection or on failure, so 0 means not
// known.
int32_t CMngGameDb::CTableRoomGroup::getVersion(int32_t lobbyId) {
  if (!m_connection) return 0;
  try {
    Sql::Transaction tx(*m_connection, "get_version");
    const Sql::Result result = tx.prepared("get_version").bind(lobbyId).exec();
    tx.commit();
    return result.empty() ? 0 : readInteger(result[0].at(0));
  } catch (const std::exception&) {
    return 0;
  }
}

void CMngGameDb::CTableRoomGroup::setVersion(int32_t lobbyId, int32_t version) {
  // Version 0 is refused because getVersion uses it for a lobby without a version.
  if (!m_connection || version == 0) return;
  try {
    Sql::Transaction tx(*m_connection, "set_version");
    const int32_t stored = getVersion(lobbyId);
    // Versions only go up: 0 leads to an insert, and otherwise only a greater number is written.
    // With 5 stored, 7 replaces it, while 5 or 3 leaves it.
    if (stored == 0)
      tx.prepared("addnew_version").bind(lobbyId).bind(version).exec();
    else if (stored < version)
      tx.prepared("updata_version").bind(version).bind(lobbyId).exec();
    tx.commit();
  } catch (const std::exception&) {
  }
}

// The table has no unique key, so adding the same group twice gives two rows. Clear the lobby's
// groups before storing a new list.
void CMngGameDb::CTableRoomGroup::addGroup(const char* name, int16_t groupId, int16_t disable, int32_t lobbyId) {
  if (!m_connection) return;
  try {
    Sql::Transaction tx(*m_connection, "add_group");
    tx.prepared("add_group")
        .bind(static_cast<int32_t>(groupId))
        .bind(name ? name : "")
        .bind(static_cast<int32_t>(disable))
        .bind(lobbyId)
        .exec();
    tx.commit();
  } catch (const std::exception&) {
  }
}

// Removes only this lobby's group rows; its room rows and version stay until their own calls
// change them.
void CMngGameDb::CTableRoomGroup::clearGroup(int32_t lobbyId) {
  if (!m_connection) return;
  try {
    Sql::Transaction tx(*m_connection, "clear_group");
    tx.prepared("clear_group").bind(lobbyId).exec();
    tx.commit();
  } catch (const std::exception&) {
  }
}

// Appends at groups[count] and raises count, so the caller must set count beforehand and provide
// kMaxGroups places. Starting at 2 with three rows read, it fills places 2 to 4 and leaves count
// at 5, if the limit allows; rows beyond the limit are dropped.
void CMngGameDb::CTableRoomGroup::getGroup(int32_t& count, Group* groups, int32_t lobbyId) {
  if (!m_connection || !groups) return;
  try {
    Sql::Transaction tx(*m_connection, "get_group");
    const Sql::Result result = tx.prepared("get_group").bind(lobbyId).exec();
    tx.commit();
    // Read all of them first: a bad field gives no groups at all.
    std::vector<Group> read;
    for (size_t i = 0; i < result.size() && read.size() < static_cast<size_t>(kMaxGroups); ++i) {
      Group group{};
      group.groupId = static_cast<int16_t>(readInteger(result[i].at(0)));
      const std::string name = readText(result[i].at(1));
      // Copies one byte less than the array holds; the zeroed group supplies the terminator when a
      // long name is cut.
      std::strncpy(group.name, name.c_str(), sizeof group.name - 1);
      group.disable = static_cast<int16_t>(readInteger(result[i].at(2)));
      read.push_back(group);
    }
    for (const Group& group : read) {
      if (count < 0 || count >= kMaxGroups) break;
      groups[count++] = group;
    }
  } catch (const std::exception&) {
  }
}

// Appends to roomIds without clearing it and returns only the number added: with 4 ids held and 3
// found, the list has 7 and the result is 3.
int32_t CMngGameDb::CTableRoomGroup::getRoomCount(std::vector<int32_t>& roomIds, int32_t groupId, int32_t lobbyId) {
  if (!m_connection) return 0;
  try {
    Sql::Transaction tx(*m_connection, "get_room_count");
    const Sql::Result result = tx.prepared("get_group_room_list").bind(groupId).bind(lobbyId).exec();
    tx.commit();
    // Collected apart first, so a field that can't be read leaves the caller's list untouched.
    std::vector<int32_t> ids;
    for (size_t i = 0; i < result.size(); ++i) ids.push_back(readInteger(result[i].at(0)));
    roomIds.insert(roomIds.end(), ids.begin(), ids.end());
    return static_cast<int32_t>(ids.size());
  } catch (const std::exception&) {
    return 0;
  }
}

// Duplicates aren't checked here either: a repeated room is listed and counted twice by
// getRoomCount.
void CMngGameDb::CTableRoomGroup::addRoomData(int32_t roomId, int32_t groupId, int32_t lobbyId) {
  if (!m_connection) return;
  try {
    Sql::Transaction tx(*m_connection, "add_room_data");
    tx.prepared("addnew_room_data").bind(roomId).bind(groupId).bind(lobbyId).exec();
    tx.commit();
  } catch (const std::exception&) {
  }
}

// Clears the rooms of all the lobby's groups at once, since the statement filters by lobby alone.
void CMngGameDb::CTableRoomGroup::clearRoomData(int32_t lobbyId) {
  if (!m_connection) return;
  try {
    Sql::Transaction tx(*m_connection, "clear_room_data");
    tx.prepared("clear_room_data").bind(lobbyId).exec();
    tx.commit();
  } catch (const std::exception&) {
  }
}

}  // namespace ac
