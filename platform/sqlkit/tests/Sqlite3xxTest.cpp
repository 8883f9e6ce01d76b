// The stores' names over the wrapper: errors, parameter kinds, reads by column name.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "sqlkit/sqlite3xx.h"
#include "support/TempDir.h"

namespace {

class Sqlite3xxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_tmp.ok());
    m_folder = m_tmp.path();
    m_db.reset(new sqlite3xx::connection(m_folder + "/t.db"));
    sqlite3xx::transaction tx(*m_db, "create");
    tx.exec("create table t ( id INTEGER PRIMARY KEY, name TEXT, price DOUBLE, day DATETIME )");
    tx.commit();
    m_db->prepare("put", "INSERT INTO t( id, name, price, day ) VALUES( $1, $2, $3, $4)")(
        "INTEGER", sqlite3xx::prepare::treat_direct)("TEXT", sqlite3xx::prepare::treat_direct)(
        "DOUBLE", sqlite3xx::prepare::treat_direct)("DATETIME", sqlite3xx::prepare::treat_direct);
  }
  void TearDown() override { m_db.reset(); }

  testsupport::TempDir m_tmp{"sqlite3xx"};
  std::string m_folder;
  std::unique_ptr<sqlite3xx::connection> m_db;
};

}  // namespace

TEST_F(Sqlite3xxTest, ParametersOfEveryKindReadBackByColumnName) {
  {
    sqlite3xx::transaction tx(*m_db, "put");
    tx.prepared("put")
        .setparam(7, true)
        .setparam(std::string("it's; --"), true)
        .setparam(12.75, true)
        .setparam("2026-01-02", true)
        .exec();
    tx.commit();
  }
  EXPECT_EQ(m_db->declared("put")->size(), 4u);
  EXPECT_EQ(m_db->declared("put")->type(2), "DOUBLE");
  EXPECT_EQ(m_db->declared("put")->statement(), "INSERT INTO t( id, name, price, day ) VALUES( $1, $2, $3, $4)");
  EXPECT_EQ(m_db->declared("get"), nullptr);
  sqlite3xx::transaction tx(*m_db, "query");
  const sqlite3xx::result r = tx.exec("SELECT * FROM t");
  tx.commit();
  ASSERT_EQ(r.size(), 1u);
  const int price = r.column_number("price");
  EXPECT_EQ(price, 2);
  EXPECT_EQ(r.column_type(0, price), 2);
  EXPECT_EQ(r[0].as_int(r.column_number("id")), 7);
  EXPECT_EQ(r[0].as_string(r.column_number("name")), "it's; --");
  EXPECT_DOUBLE_EQ(r[0].as_double(price), 12.75);
  EXPECT_EQ(r[0].as_string(r.column_number("day")), "2026-01-02");
  EXPECT_THROW(r.column_number("missing"), sqlite3xx::sql_error);
  EXPECT_THROW(r[1], sqlite3xx::sql_error);
}

TEST_F(Sqlite3xxTest, AReadOfAnotherKindNamesKindAndStoredType) {
  sqlite3xx::transaction tx(*m_db, "query");
  tx.exec("INSERT INTO t VALUES (1, 'x', 'text price', NULL)");
  const sqlite3xx::result r = tx.exec("SELECT id, name, price, day FROM t");
  tx.commit();
  ASSERT_EQ(r.size(), 1u);
  const struct {
    int column;
    const char* kind;
    const char* message;
  } cases[] = {
      {0, "string", "cannot read string from SQLITE_INTEGER"},
      {0, "double", "cannot read double from SQLITE_INTEGER"},
      {1, "int", "cannot read int from SQLITE_TEXT"},
      {2, "double", "cannot read double from SQLITE_TEXT"},
  };
  for (const auto& c : cases) {
    try {
      if (std::string(c.kind) == "int")
        r[0].as_int(c.column);
      else if (std::string(c.kind) == "double")
        r[0].as_double(c.column);
      else
        r[0].as_string(c.column);
      ADD_FAILURE() << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // A null is 0 or empty for every kind.
  EXPECT_EQ(r[0].as_int(3), 0);
  EXPECT_EQ(r[0].as_double(3), 0.0);
  EXPECT_EQ(r[0].as_string(3), "");
  EXPECT_EQ(r.column_type(0, 3), 5);
}

TEST_F(Sqlite3xxTest, DatabaseFailuresArriveAsSqlError) {
  sqlite3xx::transaction tx(*m_db, "batch_trans");
  tx.prepared("put").setparam(1).setparam("a").setparam(1.0).setparam("d").exec();
  try {
    tx.prepared("put").setparam(1).setparam("b").setparam(2.0).setparam("d").exec();
    ADD_FAILURE() << "a second row with the same key";
  } catch (const sqlite3xx::sql_error& e) {
    EXPECT_NE(e.msg().find("UNIQUE"), std::string::npos) << e.msg();
  }
  tx.abort();
  EXPECT_THROW(tx.exec("SELECT 1"), sqlite3xx::sql_error);
  EXPECT_THROW(sqlite3xx::connection(m_folder + "/no/such/folder/x.db"), sqlite3xx::sql_error);
  EXPECT_THROW(m_db->prepare("bad", "SELECT FROM nothing"), sqlite3xx::sql_error);
  sqlite3xx::transaction check(*m_db, "query");
  EXPECT_EQ(check.exec("SELECT * FROM t").size(), 0u);
  EXPECT_THROW(check.prepared("unknown"), sqlite3xx::sql_error);
}
