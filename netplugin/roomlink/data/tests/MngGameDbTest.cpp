// The server-data cache over a real database in a temporary client folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "roomlink/data/MngGameDb.h"
#include "sqlkit/Sql.h"
#include "support/TempDir.h"

namespace {

// Gives each test a client folder of its own, while the cache object is one for the whole process.
// TearDown therefore closes the connection, before m_tmp goes and before the next test opens
// another folder.
class MngGameDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_tmp.ok());
    m_root = m_tmp.path();
    // "bin" is the directory handed to open(); the database belongs under its parent. The config
    // folder must exist beforehand, since open() creates the file but no folders.
    std::filesystem::create_directories(m_root + "/Game/bin");
    std::filesystem::create_directories(m_root + "/Game/UserData/config");
  }
  void TearDown() override { db().close(); }
  static ac::CMngGameDb& db() { return ac::CMngGameDb::instance(); }
  std::string directory() const { return m_root + "/Game/bin"; }
  std::string file() const { return m_root + "/Game/UserData/config/ServerData.db"; }
  // A statement of the test's own on a connection of its own.
  void run(const std::string& statement) {
    Sql::Connection other(file());
    Sql::Transaction tx(other, "test");
    tx.exec(statement);
    tx.commit();
  }
  std::vector<ac::CMngGameDb::Group> groups(int32_t lobby) {
    // Five entries more than the bound, so a read that went slightly too far would show up as a
    // wrong size instead of overwriting the stack.
    ac::CMngGameDb::Group out[ac::CMngGameDb::kMaxGroups + 5] = {};
    // getGroup raises the count it is given, so it has to start at 0.
    int32_t count = 0;
    db().getGroup(count, out, lobby);
    return std::vector<ac::CMngGameDb::Group>(out, out + count);
  }

  testsupport::TempDir m_tmp{"gamedb"};
  std::string m_root;
};

}  // namespace

TEST_F(MngGameDbTest, TheFirstOpenCreatesTheFileAndTheThreeTables) {
  EXPECT_EQ(ac::CMngGameDb::databasePath(directory().c_str()), file());
  // Computing the path alone has not created anything; the file appears with open().
  ASSERT_FALSE(std::filesystem::exists(file()));
  ASSERT_TRUE(db().open(directory().c_str()));
  EXPECT_TRUE(std::filesystem::exists(file()));
  Sql::Connection other(file());
  Sql::Transaction tx(other, "tables");
  const Sql::Result tables = tx.exec("select name from sqlite_master where type='table' order by name");
  tx.commit();
  std::vector<std::string> names;
  for (size_t i = 0; i < tables.size(); ++i) names.push_back(tables[i][0].bytes());
  // Sorted by name, hence not in the order in which they are created.
  EXPECT_EQ(names, (std::vector<std::string>{"GroupVersion", "RoomData", "RoomGroup"}));
  // A second open finds them and creates nothing twice.
  ASSERT_TRUE(db().open(directory().c_str()));
  // Written and read back after the reopening, which shows that the statements work on the new
  // connection as well.
  db().setVersion(3, 4);
  EXPECT_EQ(db().getVersion(3), 4);
}

TEST_F(MngGameDbTest, VersionsOnlyGrow) {
  ASSERT_TRUE(db().open(directory().c_str()));
  struct Case {
    int32_t stored;
    int32_t offered;
    int32_t expected;
  };
  // Stored 0 means that the lobby has no row yet. Offering 0 then changes nothing and 6 inserts a
  // row; over a stored 3 only the higher 5 gets through.
  const std::vector<Case> cases = {{0, 0, 0}, {0, 6, 6}, {3, 5, 5}, {3, 3, 3}, {3, 2, 3}, {3, 0, 3}};
  int32_t lobby = 100;
  for (const Case& c : cases) {
    // A fresh lobby per case, so that no case finds the version another one stored.
    ++lobby;
    if (c.stored) db().setVersion(lobby, c.stored);
    ASSERT_EQ(db().getVersion(lobby), c.stored) << lobby;
    db().setVersion(lobby, c.offered);
    EXPECT_EQ(db().getVersion(lobby), c.expected) << c.stored << " then " << c.offered;
  }
  EXPECT_EQ(db().getVersion(999), 0) << "no row";
}

TEST_F(MngGameDbTest, GroupsAndRoomsByLobby) {
  ASSERT_TRUE(db().open(directory().c_str()));
  db().addGroup("first", 1, 0, 7);
  db().addGroup("second", 2, 1, 7);
  db().addGroup("elsewhere", 3, 0, 8);
  db().addRoomData(501, 1, 7);
  db().addRoomData(502, 1, 7);
  db().addRoomData(503, 2, 7);
  // The same group id in another lobby: rooms are found by group and lobby together, so 504 must
  // not appear among the rooms of lobby 7.
  db().addRoomData(504, 1, 8);
  const std::vector<ac::CMngGameDb::Group> seven = groups(7);
  ASSERT_EQ(seven.size(), 2u);
  EXPECT_EQ(seven[0].groupId, 1);
  EXPECT_STREQ(seven[0].name, "first");
  EXPECT_EQ(seven[0].disable, 0);
  EXPECT_EQ(seven[1].groupId, 2);
  EXPECT_EQ(seven[1].disable, 1);
  // The 9 put in first must survive, and the returned 2 counts only the rooms added behind it.
  std::vector<int32_t> rooms = {9};
  EXPECT_EQ(db().getRoomCount(rooms, 1, 7), 2);
  EXPECT_EQ(rooms, (std::vector<int32_t>{9, 501, 502})) << "appended in row order";
  // Groups and rooms are cleared by separate calls; each removes the rows of the given lobby
  // alone.
  db().clearGroup(7);
  db().clearRoomData(7);
  EXPECT_TRUE(groups(7).empty());
  rooms.clear();
  EXPECT_EQ(db().getRoomCount(rooms, 1, 7), 0);
  EXPECT_EQ(groups(8).size(), 1u) << "other lobbies stay";
  EXPECT_EQ(db().getRoomCount(rooms, 1, 8), 1);
}

TEST_F(MngGameDbTest, NullFieldsReadAsEmptyAndZero) {
  ASSERT_TRUE(db().open(directory().c_str()));
  // Written with the test's own statement because addGroup takes disable as a number and so cannot
  // store a NULL there.
  run("insert into RoomGroup ( group_id, group_name, disable, lobby_id ) values ( 4, NULL, NULL, 7 )");
  const std::vector<ac::CMngGameDb::Group> read = groups(7);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].groupId, 4);
  EXPECT_STREQ(read[0].name, "");
  EXPECT_EQ(read[0].disable, 0);
}

TEST_F(MngGameDbTest, ATextInAnIntegerColumnGivesTheEmptyResult) {
  ASSERT_TRUE(db().open(directory().c_str()));
  db().addGroup("good", 1, 0, 7);
  // SQLite keeps a text that is no number as text even in an integer column, so the type only
  // shows when the field is read. The good row in front of it is given up too: the whole read
  // yields nothing.
  run("insert into RoomGroup ( group_id, group_name, disable, lobby_id ) values ( 'two', 'bad', 0, 7 )");
  EXPECT_TRUE(groups(7).empty()) << "the read threw; the operation gave nothing";
  run("insert into GroupVersion ( lobby_id, group_version ) values ( 9, 'x' )");
  EXPECT_EQ(db().getVersion(9), 0);

  Sql::Connection other(file());
  Sql::Transaction tx(other, "fields");
  // One column per SQLite type: text, float, blob, NULL and integer.
  const Sql::Result r = tx.exec("select 'two', 1.5, x'01', NULL, 3");
  tx.commit();
  // Caught by hand because the wording is checked too: it names the requested type and the type
  // found, with its SQLite code.
  try {
    ac::CMngGameDb::readInteger(r[0][0]);
    FAIL() << "no throw";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Invalid type conversion requested for integer type, type is SQLITE_TEXT(3)");
  }
  try {
    ac::CMngGameDb::readText(r[0][1]);
    FAIL() << "no throw";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Invalid type conversion requested for string type, type is SQLITE_FLOAT(2)");
  }
  EXPECT_THROW(ac::CMngGameDb::readText(r[0][2]), std::invalid_argument);
  EXPECT_EQ(ac::CMngGameDb::readInteger(r[0][3]), 0);
  EXPECT_EQ(ac::CMngGameDb::readText(r[0][3]), "");
  EXPECT_EQ(ac::CMngGameDb::readInteger(r[0][4]), 3);
}

TEST_F(MngGameDbTest, ALongGroupNameIsCutToFifteen) {
  ASSERT_TRUE(db().open(directory().c_str()));
  db().addGroup("abcdefghijklmnopqrst", 1, 0, 7);
  const std::vector<ac::CMngGameDb::Group> read = groups(7);
  ASSERT_EQ(read.size(), 1u);
  // Fifteen of the twenty letters stay; with the terminator they fill the 16 bytes of the name.
  EXPECT_STREQ(read[0].name, "abcdefghijklmno");
}

TEST_F(MngGameDbTest, ALobbyYieldsAtMostFiftyGroups) {
  ASSERT_TRUE(db().open(directory().c_str()));
  for (int i = 1; i <= 60; ++i) db().addGroup(("g" + std::to_string(i)).c_str(), static_cast<int16_t>(i), 0, 7);
  const std::vector<ac::CMngGameDb::Group> read = groups(7);
  // Rows come in the order of insertion, so the cut drops the groups 51 to 60.
  ASSERT_EQ(read.size(), 50u);
  EXPECT_EQ(read.front().groupId, 1);
  EXPECT_EQ(read.back().groupId, 50);
  // A caller's count that is already at the bound adds nothing.
  ac::CMngGameDb::Group out[ac::CMngGameDb::kMaxGroups] = {};
  // The array has no room behind the bound, so a single further group would be written past its
  // end.
  int32_t count = ac::CMngGameDb::kMaxGroups;
  db().getGroup(count, out, 7);
  EXPECT_EQ(count, ac::CMngGameDb::kMaxGroups);
}

TEST_F(MngGameDbTest, WithoutAConnectionEverythingIsEmpty) {
  // Without the folder SQLite cannot create the file, so open() fails and leaves no connection.
  // The calls below must then do nothing and must not throw.
  std::filesystem::remove_all(m_root + "/Game/UserData");
  EXPECT_FALSE(db().open(directory().c_str()));
  EXPECT_FALSE(db().connected());
  db().setVersion(7, 3);
  db().addGroup("g", 1, 0, 7);
  db().addRoomData(1, 1, 7);
  EXPECT_EQ(db().getVersion(7), 0);
  EXPECT_TRUE(groups(7).empty());
  std::vector<int32_t> rooms;
  EXPECT_EQ(db().getRoomCount(rooms, 1, 7), 0);
  EXPECT_TRUE(rooms.empty());
  EXPECT_FALSE(std::filesystem::exists(m_root + "/Game/UserData")) << "no folder is created";
}
