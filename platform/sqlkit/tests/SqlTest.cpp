// The SQLite wrapper over real database files in a temporary folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sqlkit/Sql.h"
#include "support/TempDir.h"

namespace {

class SqlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_tmp.ok());
    m_folder = m_tmp.path();
  }
  std::string path(const char* name = "test.db") const { return m_folder + "/" + name; }

  // A table t (a INTEGER, b TEXT) with the statements "put" and "get".
  static void makeTable(Sql::Connection& db) {
    Sql::Transaction tx(db, "create");
    tx.exec("create table t ( a INTEGER, b TEXT )");
    tx.commit();
    db.prepare("put", "insert into t ( a, b ) values ( $1, $2 )");
    db.prepare("get", "select a, b from t where a = $1");
    db.prepare("all", "select a, b from t order by rowid");
  }
  static size_t rows(Sql::Connection& db) {
    Sql::Transaction tx(db, "count");
    const Sql::Result r = tx.prepared("all").exec();
    tx.commit();
    return r.size();
  }

  testsupport::TempDir m_tmp{"sqlkit"};
  std::string m_folder;
};

}  // namespace

TEST_F(SqlTest, OpensInWalModeAndCreatesTheFile) {
  Sql::Connection db(path());
  EXPECT_TRUE(std::filesystem::exists(path()));
  Sql::Transaction tx(db, "mode");
  const Sql::Result mode = tx.exec("PRAGMA journal_mode");
  tx.commit();
  ASSERT_EQ(mode.size(), 1u);
  EXPECT_EQ(mode[0][0].bytes(), "wal");
}

TEST_F(SqlTest, AMissingFolderOrAnEmptyPathThrows) {
  EXPECT_THROW(Sql::Connection(m_folder + "/no/such/folder/x.db"), Sql::Error);
  EXPECT_THROW(Sql::Connection(""), Sql::Error);
  EXPECT_FALSE(std::filesystem::exists(m_folder + "/no"));
}

TEST_F(SqlTest, ParametersAreBoundNotSpliced) {
  Sql::Connection db(path());
  makeTable(db);
  const std::string hostile = "x'); drop table t; --";
  {
    Sql::Transaction tx(db, "put");
    tx.prepared("put").bind(int32_t(7)).bind(hostile).exec();
    tx.prepared("put").bind(int32_t(8)).bindNull().exec();
    tx.commit();
  }
  Sql::Transaction tx(db, "get");
  const Sql::Result seven = tx.prepared("get").bind(int32_t(7)).exec();
  const Sql::Result eight = tx.prepared("get").bind(int32_t(8)).exec();
  tx.commit();
  ASSERT_EQ(seven.size(), 1u);
  EXPECT_EQ(seven[0][1].bytes(), hostile);
  ASSERT_EQ(eight.size(), 1u);
  EXPECT_EQ(eight.columnType(0, 1), Sql::Null);
  EXPECT_EQ(rows(db), 2u);
}

TEST_F(SqlTest, ParametersFollowTheirNumbers) {
  Sql::Connection db(path());
  makeTable(db);
  db.prepare("swap", "update t set b = $1 where a = $2");
  Sql::Transaction tx(db, "w");
  tx.prepared("put").bind(int32_t(3)).bind("old").exec();
  tx.prepared("swap").bind("new").bind(int32_t(3)).exec();
  const Sql::Result r = tx.prepared("get").bind(int32_t(3)).exec();
  tx.commit();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][1].bytes(), "new");
  EXPECT_THROW(tx.prepared("get"), Sql::Error) << "a committed transaction is closed";
}

TEST_F(SqlTest, FieldsCarryTheirTypeCodes) {
  Sql::Connection db(path());
  Sql::Transaction tx(db, "types");
  const Sql::Result r = tx.exec("select 1, 2.5, 'x', x'00ff', NULL");
  tx.commit();
  ASSERT_EQ(r.size(), 1u);
  ASSERT_EQ(r.columns(), 5u);
  const std::vector<int> expected = {Sql::Integer, Sql::Float, Sql::Text, Sql::Blob, Sql::Null};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(r.columnType(0, i), expected[i]) << i;
  EXPECT_EQ(r[0][0].integer(), 1);
  EXPECT_DOUBLE_EQ(r[0][1].real(), 2.5);
  EXPECT_EQ(r[0][3].bytes(), std::string("\0\xff", 2));
  EXPECT_STREQ(Sql::typeName(Sql::Integer), "SQLITE_INTEGER");
  EXPECT_STREQ(Sql::typeName(Sql::Float), "SQLITE_FLOAT");
  EXPECT_STREQ(Sql::typeName(Sql::Text), "SQLITE_TEXT");
  EXPECT_STREQ(Sql::typeName(Sql::Blob), "SQLITE_BLOB");
  EXPECT_STREQ(Sql::typeName(Sql::Null), "SQLITE_NULL");
  EXPECT_STREQ(Sql::typeName(9), "<unknown type>");
}

TEST_F(SqlTest, AbortAndAnUnfinishedTransactionRollBack) {
  Sql::Connection db(path());
  makeTable(db);
  {
    Sql::Transaction tx(db, "aborted");
    tx.prepared("put").bind(int32_t(1)).bind("a").exec();
    tx.abort();
  }
  {
    Sql::Transaction tx(db, "dropped");
    tx.prepared("put").bind(int32_t(2)).bind("b").exec();
  }
  EXPECT_EQ(rows(db), 0u);
  {
    Sql::Transaction tx(db, "kept");
    tx.prepared("put").bind(int32_t(3)).bind("c").exec();
    tx.commit();
  }
  EXPECT_EQ(rows(db), 1u);
}

TEST_F(SqlTest, TransactionsNest) {
  Sql::Connection db(path());
  makeTable(db);
  Sql::Transaction outer(db, "outer");
  {
    Sql::Transaction inner(db, "inner");
    inner.prepared("put").bind(int32_t(1)).bind("in").exec();
    inner.abort();
  }
  {
    Sql::Transaction inner(db, "inner");
    inner.prepared("put").bind(int32_t(2)).bind("kept").exec();
    inner.commit();
  }
  outer.commit();
  Sql::Transaction tx(db, "read");
  const Sql::Result r = tx.prepared("all").exec();
  tx.commit();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][0].integer(), 2);
}

TEST_F(SqlTest, CommittedRowsSurviveAReopen) {
  {
    Sql::Connection db(path());
    makeTable(db);
    Sql::Transaction tx(db, "put");
    tx.prepared("put").bind(int64_t(1) << 40).bind("big").exec();
    tx.commit();
  }
  Sql::Connection db(path());
  db.prepare("all", "select a, b from t");
  Sql::Transaction tx(db, "read");
  const Sql::Result r = tx.prepared("all").exec();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][0].integer(), int64_t(1) << 40);
}

TEST_F(SqlTest, FailuresThrow) {
  Sql::Connection db(path());
  makeTable(db);
  EXPECT_THROW(db.prepare("bad", "select nothing from nowhere"), Sql::Error);
  Sql::Transaction tx(db, "errors");
  EXPECT_THROW(tx.exec("not a statement"), Sql::Error);
  EXPECT_THROW(tx.prepared("unknown"), Sql::Error);
  EXPECT_THROW(tx.prepared("get").bind(int32_t(1)).bind(int32_t(2)), Sql::Error) << "one parameter only";
  db.prepare("unique", "create unique index u on t ( a )");
  tx.prepared("unique").exec();
  tx.prepared("put").bind(int32_t(5)).bind("one").exec();
  EXPECT_THROW(tx.prepared("put").bind(int32_t(5)).bind("two").exec(), Sql::Error);
  tx.commit();
  EXPECT_EQ(rows(db), 1u);
}
