#pragma once
// A thin wrapper over SQLite 3: a connection (busy time-out, WAL) with named
// prepared statements, named transactions that nest, invocations that bind
// positional parameters, and results read row by row and field by field with
// SQLite's type codes. Every failure throws Sql::Error.
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "sqlkit/SqlkitApi.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Sql {

struct Collector;

// SQLite's fundamental type codes.
enum Type : int { Integer = 1, Float = 2, Text = 3, Blob = 4, Null = 5 };

class SQLKIT_API Error : public std::runtime_error {
 public:
  explicit Error(const std::string& what) : std::runtime_error(what) {}
};

// "SQLITE_INTEGER" ... "SQLITE_NULL", "<unknown type>" for any other code.
SQLKIT_API const char* typeName(int type);

// One field as SQLite returned it.
class SQLKIT_API Field {
 public:
  int type() const { return m_type; }
  bool isNull() const { return m_type == Null; }
  int64_t integer() const { return m_integer; }
  double real() const { return m_real; }
  // The bytes of a text or blob.
  const std::string& bytes() const { return m_bytes; }

 private:
  friend struct Collector;
  int m_type = Null;
  int64_t m_integer = 0;
  double m_real = 0;
  std::string m_bytes;
};

using Row = std::vector<Field>;

class SQLKIT_API Result {
 public:
  size_t size() const { return m_rows.size(); }
  bool empty() const { return m_rows.empty(); }
  const Row& operator[](size_t row) const { return m_rows.at(row); }
  size_t columns() const { return m_columns; }
  // The type code of a field of the row.
  int columnType(size_t row, size_t column) const { return m_rows.at(row).at(column).type(); }
  // The name of a result column (as SQLite reports it); the first column of a name, or -1.
  const std::string& columnName(size_t column) const { return m_names.at(column); }
  int column(const std::string& name) const;

 private:
  friend struct Collector;
  std::vector<Row> m_rows;
  size_t m_columns = 0;
  std::vector<std::string> m_names;
};

class SQLKIT_API Connection {
 public:
  // Opens or creates the database at a UTF-8 path (its folder must exist).
  explicit Connection(const std::string& utf8Path, int busyTimeoutMs = 5000);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Registers a named prepared statement; a name given again replaces the statement.
  void prepare(const std::string& name, const std::string& statement);
  bool prepared(const std::string& name) const { return m_statements.count(name) != 0; }
  sqlite3* handle() const { return m_db; }
  const std::string& path() const { return m_path; }

 private:
  friend class Transaction;
  sqlite3_stmt* statement(const std::string& name) const;

  sqlite3* m_db = nullptr;
  std::string m_path;
  std::map<std::string, sqlite3_stmt*> m_statements;
  int m_savepoints = 0;
};

class Transaction;

// A prepared statement with its parameters bound in order ($1, $2, ...).
class SQLKIT_API Invocation {
 public:
  Invocation& bind(int32_t value);
  Invocation& bind(int64_t value);
  Invocation& bind(double value);
  Invocation& bind(const std::string& text);
  Invocation& bind(const char* text);
  Invocation& bindNull();
  // Runs the statement and collects its rows.
  Result exec();

 private:
  friend class Transaction;
  Invocation(sqlite3* db, sqlite3_stmt* statement);
  int nextIndex();

  sqlite3* m_db;
  sqlite3_stmt* m_statement;
  int m_next = 1;
};

// A named transaction (an SQLite savepoint, so transactions nest). One that is
// neither committed nor aborted is aborted when it goes.
class SQLKIT_API Transaction {
 public:
  Transaction(Connection& connection, const std::string& name);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // A plain statement without parameters (never built from outside input).
  Result exec(const std::string& statement);
  Invocation prepared(const std::string& name);
  void commit();
  void abort();
  bool open() const { return m_open; }

 private:
  void run(const std::string& statement);

  Connection& m_connection;
  std::string m_name;
  bool m_open = false;
};

}  // namespace Sql
