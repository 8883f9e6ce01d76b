#pragma once
// How a store operation runs: one named transaction on the connection, committed when the
// body returns; any failure is one error line, the transaction aborted and -1.
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "lumora/stores/StorageCommon.h"
#include "sqlkit/sqlite3xx.h"

namespace store {

// The statement prepared once on the connection under its own text, ready to bind.
inline sqlite3xx::prepare::invocation statement(sqlite3xx::connection& c, sqlite3xx::transaction& tx,
                                                const std::string& text) {
  if (!c.declared(text)) c.prepare(text, text);
  return tx.prepared(text);
}

inline void abortQuietly(sqlite3xx::transaction& tx) {
  try {
    tx.abort();
  } catch (const std::exception&) {
  }
}

// A bound value: a number or a text.
struct Bound {
  bool number;
  int value;
  std::string text;
  static Bound of(int v) { return Bound{true, v, std::string()}; }
  static Bound of(const std::string& t) { return Bound{false, 0, t}; }
};

// A statement text built piece by piece with its parameters in order.
struct Statement {
  std::string text;
  std::vector<Bound> params;

  // Appends sql and the mark of the next parameter.
  void add(const std::string& sql, Bound p) {
    params.push_back(std::move(p));
    text += sql + "$" + std::to_string(params.size());
  }
  sqlite3xx::result exec(sqlite3xx::connection& c, sqlite3xx::transaction& tx) const {
    sqlite3xx::prepare::invocation call = statement(c, tx, text);
    for (const Bound& p : params) {
      if (p.number)
        call.setparam(p.value, true);
      else
        call.setparam(p.text, true);
    }
    return call.exec();
  }
};

// Runs body(tx) -> int in a transaction of that name; its result after the commit.
template <class F>
int run(sqlite3xx::connection* c, const char* name, const char* label, F&& body) {
  if (!c) return -1;
  try {
    sqlite3xx::transaction tx(*c, name);
    try {
      const int rc = body(tx);
      tx.commit();
      return rc;
    } catch (const std::exception& e) {
      logStoreError(label, e.what());
      abortQuietly(tx);
      return -1;
    }
  } catch (const std::exception& e) {
    logStoreError(label, e.what());
    return -1;
  }
}

// Runs body(tx) in a transaction of that name and commits: true. On the wrapper's SQL error
// the line is sqlLabel and the message; on any other failure otherLabel alone, or
// sqlLabel and the message without one. Either way the transaction is aborted.
enum Outcome { Committed, SqlFailed, OtherFailed };
template <class F>
Outcome attempt(sqlite3xx::connection* c, const char* name, const char* sqlLabel, const char* otherLabel, F&& body) {
  if (!c) return SqlFailed;
  auto other = [&](const std::exception& e) {
    if (otherLabel)
      logStoreError(otherLabel, "");
    else
      logStoreError(sqlLabel, e.what());
  };
  try {
    sqlite3xx::transaction tx(*c, name);
    try {
      body(tx);
      tx.commit();
      return Committed;
    } catch (const sqlite3xx::sql_error& e) {
      logStoreError(sqlLabel, e.msg());
      abortQuietly(tx);
      return SqlFailed;
    } catch (const std::exception& e) {
      other(e);
      abortQuietly(tx);
      return OtherFailed;
    }
  } catch (const sqlite3xx::sql_error& e) {
    logStoreError(sqlLabel, e.msg());
    return SqlFailed;
  } catch (const std::exception& e) {
    other(e);
    return OtherFailed;
  }
}

}  // namespace store
