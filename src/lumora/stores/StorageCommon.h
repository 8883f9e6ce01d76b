#pragma once
// What the local stores share: the column definition their tables and statements are
// built from, the text helpers at the database boundary (GBK in memory, UTF-8 in the
// files) and the error line of a failed operation.
#include <string>
#include <vector>

struct _tDbColumn {
  std::string name;
  std::string type;        // "INTEGER", "TEXT", "DOUBLE", "DATETIME"
  std::string constraint;  // "PRIMARY KEY" or empty
  std::string value;       // default value, empty for the item and bag tables

  _tDbColumn(const std::string& name_, const std::string& type_ = std::string(),
             const std::string& constraint_ = std::string(), const std::string& value_ = std::string())
      : name(name_), type(type_), constraint(constraint_), value(value_) {}
};

std::string utf2mbcString(const std::string& utf);
std::string mbc2utfString(const std::string& mbc);
std::string intToString(int value);
// Wide text as the song database stores it: through GBK (what GBK lacks is lost), then
// UTF-8; and back.
std::string wideToStored(const std::wstring& text);
std::wstring storedToWide(const std::string& utf8);
// The leading decimal number of a text as atol reads it (white space, a sign, digits),
// held to the int range; 0 without digits or text.
int leadingInt(const char* text);

// One light-red line on the error log: "game  ：", the operation's label, the message.
void logStoreError(const std::string& label, const std::string& message);

namespace sqlite3xx {
class connection;
}

// Prepares a table's four statements on the connection, named in this order: query by
// key, insert, update by key, delete by key. The key is the first column.
void prepareTableStatements(sqlite3xx::connection& connection, const std::string& table,
                            const std::vector<_tDbColumn>& columns, const std::string names[4]);
