#pragma once
// The stores' names for the SQLite wrapper: connection, named prepared statements with
// their parameter declarations, named transactions, invocations that bind in order,
// results read by column name. Every database failure arrives as sqlite3xx::sql_error;
// a field read as a kind its stored type is not throws std::invalid_argument.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "sqlkit/Sql.h"

namespace sqlite3xx {

class connection;

class sql_error : public std::runtime_error {
 public:
  explicit sql_error(const std::string& message) : std::runtime_error(message) {}
  std::string msg() const { return what(); }
};

namespace detail {
template <class F>
auto guarded(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const Sql::Error& e) {
    throw sql_error(e.what());
  }
}
}  // namespace detail

// One row of a result.
class tuple {
 public:
  tuple(std::shared_ptr<const Sql::Result> result, size_t row) : m_result(std::move(result)), m_row(row) {}

  int column_type(int column) const { return field(column).type(); }
  // Integers; a null reads as 0.
  int as_int(int column) const {
    const Sql::Field& f = field(column);
    if (f.type() == Sql::Integer) return static_cast<int>(f.integer());
    if (f.isNull()) return 0;
    throw mismatch("int", f);
  }
  // Floats; a null reads as 0.
  double as_double(int column) const {
    const Sql::Field& f = field(column);
    if (f.type() == Sql::Float) return f.real();
    if (f.isNull()) return 0;
    throw mismatch("double", f);
  }
  // Texts; a null reads as empty.
  std::string as_string(int column) const {
    const Sql::Field& f = field(column);
    if (f.type() == Sql::Text) return f.bytes();
    if (f.isNull()) return std::string();
    throw mismatch("string", f);
  }

 private:
  const Sql::Field& field(int column) const {
    const Sql::Row& row = (*m_result)[m_row];
    if (column < 0 || static_cast<size_t>(column) >= row.size()) throw sql_error("no column " + std::to_string(column));
    return row[static_cast<size_t>(column)];
  }
  static std::invalid_argument mismatch(const char* kind, const Sql::Field& f) {
    return std::invalid_argument(std::string("cannot read ") + kind + " from " + Sql::typeName(f.type()));
  }

  std::shared_ptr<const Sql::Result> m_result;
  size_t m_row;
};

class result {
 public:
  result() : m_result(std::make_shared<Sql::Result>()) {}
  explicit result(Sql::Result r) : m_result(std::make_shared<Sql::Result>(std::move(r))) {}

  size_t size() const { return m_result->size(); }
  tuple operator[](size_t row) const {
    if (row >= size()) throw sql_error("no row " + std::to_string(row));
    return tuple(m_result, row);
  }
  // The column of that name; a result without it is a database error.
  int column_number(const std::string& name) const {
    const int column = m_result->column(name);
    if (column < 0) throw sql_error("no column " + name);
    return column;
  }
  int column_type(size_t row, int column) const { return (*this)[row].column_type(column); }

 private:
  std::shared_ptr<const Sql::Result> m_result;
};

namespace prepare {

enum param_treatment { treat_direct = 0 };

// The declared parameters of a prepared statement, one per placeholder in order.
class declaration {
 public:
  declaration& operator()(const std::string& type, param_treatment treatment) {
    m_params.emplace_back(type, treatment);
    return *this;
  }
  size_t size() const { return m_params.size(); }
  const std::string& type(size_t i) const { return m_params.at(i).first; }
  const std::string& statement() const { return m_statement; }

 private:
  friend class sqlite3xx::connection;
  std::vector<std::pair<std::string, param_treatment>> m_params;
  std::string m_statement;
};

// A prepared statement's parameters bound in order; the flag of setparam is kept for
// the callers' form and changes nothing.
class invocation {
 public:
  explicit invocation(Sql::Invocation base) : m_base(base) {}
  invocation& setparam(int value, bool = true) {
    detail::guarded([&] { return &m_base.bind(static_cast<int32_t>(value)); });
    return *this;
  }
  invocation& setparam(double value, bool = true) {
    detail::guarded([&] { return &m_base.bind(value); });
    return *this;
  }
  invocation& setparam(const std::string& value, bool = true) {
    detail::guarded([&] { return &m_base.bind(value); });
    return *this;
  }
  invocation& setparam(const char* value, bool = true) { return setparam(std::string(value ? value : ""), true); }
  result exec() {
    return detail::guarded([&] { return result(m_base.exec()); });
  }

 private:
  Sql::Invocation m_base;
};

}  // namespace prepare

class connection {
 public:
  // Opens the file at a UTF-8 path, creating it when missing.
  explicit connection(const std::string& utf8Path)
      : m_base(detail::guarded([&] { return std::make_unique<Sql::Connection>(utf8Path); })) {}

  prepare::declaration& prepare(const std::string& name, const std::string& statement) {
    detail::guarded([&] {
      m_base->prepare(name, statement);
      return 0;
    });
    prepare::declaration& d = m_declarations[name] = prepare::declaration();
    d.m_statement = statement;
    return d;
  }
  const prepare::declaration* declared(const std::string& name) const {
    const auto it = m_declarations.find(name);
    return it == m_declarations.end() ? nullptr : &it->second;
  }
  Sql::Connection& base() { return *m_base; }

 private:
  std::unique_ptr<Sql::Connection> m_base;
  std::map<std::string, prepare::declaration> m_declarations;
};

// A named transaction; one destroyed uncommitted changes nothing.
class transaction {
 public:
  transaction(connection& c, const std::string& name)
      : m_base(detail::guarded([&] { return std::make_unique<Sql::Transaction>(c.base(), name); })) {}

  result exec(const std::string& statement) {
    return detail::guarded([&] { return result(m_base->exec(statement)); });
  }
  prepare::invocation prepared(const std::string& name) {
    return detail::guarded([&] { return prepare::invocation(m_base->prepared(name)); });
  }
  void commit() {
    detail::guarded([&] {
      m_base->commit();
      return 0;
    });
  }
  void abort() {
    detail::guarded([&] {
      m_base->abort();
      return 0;
    });
  }
  bool is_open() const { return m_base->open(); }

 private:
  std::unique_ptr<Sql::Transaction> m_base;
};

}  // namespace sqlite3xx
