#include "sqlkit/Sql.h"

#include <sqlite3.h>

#include <cstring>

namespace Sql {

namespace {

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  throw Error(what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

// A savepoint name as a quoted identifier.
std::string quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

// Steps a statement to its end and keeps every row.
struct Collector {
  static Result collect(sqlite3* db, sqlite3_stmt* statement);
};

Result Collector::collect(sqlite3* db, sqlite3_stmt* statement) {
  Result result;
  result.m_columns = static_cast<size_t>(sqlite3_column_count(statement));
  for (size_t i = 0; i < result.m_columns; ++i) {
    const char* name = sqlite3_column_name(statement, static_cast<int>(i));
    result.m_names.push_back(name ? name : "");
  }
  for (;;) {
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      sqlite3_reset(statement);
      fail(db, "step");
    }
    Row row(result.m_columns);
    for (size_t i = 0; i < result.m_columns; ++i) {
      Field& field = row[i];
      const int column = static_cast<int>(i);
      field.m_type = sqlite3_column_type(statement, column);
      switch (field.m_type) {
        case SQLITE_INTEGER: field.m_integer = sqlite3_column_int64(statement, column); break;
        case SQLITE_FLOAT: field.m_real = sqlite3_column_double(statement, column); break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
          const void* bytes = field.m_type == SQLITE_TEXT
                                  ? static_cast<const void*>(sqlite3_column_text(statement, column))
                                  : sqlite3_column_blob(statement, column);
          const int n = sqlite3_column_bytes(statement, column);
          if (bytes && n > 0) field.m_bytes.assign(static_cast<const char*>(bytes), static_cast<size_t>(n));
          break;
        }
        default: break;
      }
    }
    result.m_rows.push_back(std::move(row));
  }
  sqlite3_reset(statement);
  return result;
}

int Result::column(const std::string& name) const {
  for (size_t i = 0; i < m_names.size(); ++i)
    if (m_names[i] == name) return static_cast<int>(i);
  return -1;
}

const char* typeName(int type) {
  switch (type) {
    case Integer: return "SQLITE_INTEGER";
    case Float: return "SQLITE_FLOAT";
    case Text: return "SQLITE_TEXT";
    case Blob: return "SQLITE_BLOB";
    case Null: return "SQLITE_NULL";
    default: return "<unknown type>";
  }
}

// ---- connection

Connection::Connection(const std::string& utf8Path, int busyTimeoutMs) : m_path(utf8Path) {
  if (utf8Path.empty() || std::memchr(utf8Path.data(), '\0', utf8Path.size()))
    throw Error("open: invalid database path");
  const int rc = sqlite3_open_v2(utf8Path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    const std::string why = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
    sqlite3_close(m_db);
    m_db = nullptr;
    throw Error("open " + utf8Path + ": " + why);
  }
  sqlite3_busy_timeout(m_db, busyTimeoutMs);
  char* message = nullptr;
  if (sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string why = message ? message : "journal mode";
    sqlite3_free(message);
    sqlite3_close(m_db);
    m_db = nullptr;
    throw Error("open " + utf8Path + ": " + why);
  }
}

Connection::~Connection() {
  for (auto& entry : m_statements) sqlite3_finalize(entry.second);
  m_statements.clear();
  sqlite3_close(m_db);
}

void Connection::prepare(const std::string& name, const std::string& statement) {
  sqlite3_stmt* prepared = nullptr;
  if (sqlite3_prepare_v2(m_db, statement.c_str(), static_cast<int>(statement.size()), &prepared, nullptr) !=
          SQLITE_OK ||
      !prepared) {
    sqlite3_finalize(prepared);
    fail(m_db, "prepare " + name);
  }
  auto found = m_statements.find(name);
  if (found != m_statements.end()) {
    sqlite3_finalize(found->second);
    found->second = prepared;
  } else {
    m_statements.emplace(name, prepared);
  }
}

sqlite3_stmt* Connection::statement(const std::string& name) const {
  auto found = m_statements.find(name);
  if (found == m_statements.end()) throw Error("no prepared statement " + name);
  return found->second;
}

// ---- invocation

Invocation::Invocation(sqlite3* db, sqlite3_stmt* statement) : m_db(db), m_statement(statement) {
  sqlite3_reset(m_statement);
  sqlite3_clear_bindings(m_statement);
}

int Invocation::nextIndex() {
  // "$n" parameters bind by their number; plain "?" ones by position.
  const std::string name = "$" + std::to_string(m_next);
  int index = sqlite3_bind_parameter_index(m_statement, name.c_str());
  if (index == 0) index = m_next;
  if (index > sqlite3_bind_parameter_count(m_statement)) throw Error("too many parameters");
  ++m_next;
  return index;
}

Invocation& Invocation::bind(int32_t value) {
  if (sqlite3_bind_int(m_statement, nextIndex(), value) != SQLITE_OK) fail(m_db, "bind");
  return *this;
}

Invocation& Invocation::bind(int64_t value) {
  if (sqlite3_bind_int64(m_statement, nextIndex(), value) != SQLITE_OK) fail(m_db, "bind");
  return *this;
}

Invocation& Invocation::bind(double value) {
  if (sqlite3_bind_double(m_statement, nextIndex(), value) != SQLITE_OK) fail(m_db, "bind");
  return *this;
}

Invocation& Invocation::bind(const std::string& text) {
  if (sqlite3_bind_text(m_statement, nextIndex(), text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
      SQLITE_OK)
    fail(m_db, "bind");
  return *this;
}

Invocation& Invocation::bind(const char* text) {
  if (!text) return bindNull();
  return bind(std::string(text));
}

Invocation& Invocation::bindNull() {
  if (sqlite3_bind_null(m_statement, nextIndex()) != SQLITE_OK) fail(m_db, "bind");
  return *this;
}

Result Invocation::exec() {
  Result result = Collector::collect(m_db, m_statement);
  sqlite3_clear_bindings(m_statement);
  return result;
}

// ---- transaction

Transaction::Transaction(Connection& connection, const std::string& name) : m_connection(connection), m_name(name) {
  if (!m_connection.m_db) throw Error("no database");
  run("SAVEPOINT " + quoted(m_name));
  m_open = true;
  ++m_connection.m_savepoints;
}

Transaction::~Transaction() {
  if (!m_open) return;
  try {
    abort();
  } catch (const Error&) {
  }
}

void Transaction::run(const std::string& statement) {
  char* message = nullptr;
  if (sqlite3_exec(m_connection.m_db, statement.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string why = message ? message : sqlite3_errmsg(m_connection.m_db);
    sqlite3_free(message);
    throw Error(statement + ": " + why);
  }
}

Result Transaction::exec(const std::string& statement) {
  if (!m_open) throw Error("transaction " + m_name + " is closed");
  sqlite3* db = m_connection.m_db;
  sqlite3_stmt* prepared = nullptr;
  if (sqlite3_prepare_v2(db, statement.c_str(), static_cast<int>(statement.size()), &prepared, nullptr) != SQLITE_OK)
    fail(db, "prepare");
  if (!prepared) return Result();
  try {
    Result result = Collector::collect(db, prepared);
    sqlite3_finalize(prepared);
    return result;
  } catch (...) {
    sqlite3_finalize(prepared);
    throw;
  }
}

Invocation Transaction::prepared(const std::string& name) {
  if (!m_open) throw Error("transaction " + m_name + " is closed");
  return Invocation(m_connection.m_db, m_connection.statement(name));
}

void Transaction::commit() {
  if (!m_open) throw Error("transaction " + m_name + " is closed");
  run("RELEASE " + quoted(m_name));
  m_open = false;
  --m_connection.m_savepoints;
}

void Transaction::abort() {
  if (!m_open) return;
  m_open = false;
  --m_connection.m_savepoints;
  run("ROLLBACK TO " + quoted(m_name));
  run("RELEASE " + quoted(m_name));
}

}  // namespace Sql
