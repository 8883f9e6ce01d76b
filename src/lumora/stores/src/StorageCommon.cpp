/*
 * Holds the text conversions, error logging and table statements shared by the stores. Pure ASCII
 * text is copied directly and other text goes through the converters; stored text is UTF-8.
 */
#include "lumora/stores/StorageCommon.h"

#include <cstdio>

#include "basekit/CUtility.h"
#include "lumora/frame/ChannelLog.h"
#include "sqlkit/sqlite3xx.h"

namespace {

// ASCII reads the same in GBK, UTF-8 and wide text: no converter is needed. As the
// converters do, the text ends at its first NUL.
template <class C>
bool plainAscii(const C* text, size_t& length) {
  length = 0;
  // The cast turns a negative char into a huge number, so the high bytes of GBK and UTF-8 fail the
  // test as well.
  for (; text[length]; ++length)
    if (static_cast<unsigned long>(text[length]) >= 0x80) return false;
  return true;
}

}  // namespace

std::string utf2mbcString(const std::string& utf) {
  size_t n;
  if (plainAscii(utf.c_str(), n)) return std::string(utf.c_str(), n);
  std::string out;
  Co::CUtility::utf2mbc(utf.c_str(), out);
  return out;
}

std::string mbc2utfString(const std::string& mbc) {
  size_t n;
  if (plainAscii(mbc.c_str(), n)) return std::string(mbc.c_str(), n);
  std::string out;
  Co::CUtility::mbc2utf(mbc.c_str(), out);
  return out;
}

std::string intToString(int value) { return std::to_string(value); }

// Text beyond ASCII goes to UTF-8 in two steps, by way of GBK; storedToWide goes back in one.
std::string wideToStored(const std::wstring& text) {
  size_t n;
  if (plainAscii(text.c_str(), n)) return std::string(text.begin(), text.begin() + static_cast<long>(n));
  std::string gbk;
  Co::CUtility::wc2mbc(text.c_str(), gbk);
  return mbc2utfString(gbk);
}

std::wstring storedToWide(const std::string& utf8) {
  size_t n;
  if (plainAscii(utf8.c_str(), n)) return std::wstring(utf8.begin(), utf8.begin() + static_cast<long>(n));
  std::wstring out;
  Co::CUtility::utf2wc(utf8.c_str(), out);
  return out;
}

void logStoreError(const std::string& label, const std::string& message) {
  Frame::gameLog().write(1, ICommonLog::LC_LIGHTRED, label + message);
}

// Prepares select, insert, update and delete under names[0] to names[3], in that order. columns[0]
// must be the key, so columns may not be empty.
void prepareTableStatements(sqlite3xx::connection& connection, const std::string& table,
                            const std::vector<_tDbColumn>& columns, const std::string names[4]) {
  using sqlite3xx::prepare::treat_direct;
  const std::string& key = columns[0].name;
  const int n = static_cast<int>(columns.size());
  char place[16];

  connection.prepare(names[0], "SELECT * FROM " + table + " WHERE " + key + " =" + " $1 ")("INTEGER", treat_direct);

  std::string list, values;
  for (int i = 0; i < n; ++i) {
    // Parameters count from 1 in column order: columns id, name, state give "$1, $2, $3".
    std::snprintf(place, sizeof place, "$%d", i + 1);
    list += (i ? ", " : "") + columns[i].name;
    values += (i ? ", " : "") + std::string(place);
  }
  sqlite3xx::prepare::declaration& insert =
      connection.prepare(names[1], "INSERT INTO " + table + "( " + list + " ) " + "VALUES( " + values + ")");
  for (int i = 0; i < n; ++i) insert(columns[i].type, treat_direct);

  std::string sets;
  // The key is left out of the SET list and takes the last parameter: id, name, state give
  // "name=$1, state=$2" and "id=$3". Callers must therefore bind the key last here, but first for
  // the insert.
  for (int i = 1; i < n; ++i) {
    std::snprintf(place, sizeof place, "=$%d", i);
    sets += (i > 1 ? ", " : "") + columns[i].name + place;
  }
  std::snprintf(place, sizeof place, "=$%d", n);
  sqlite3xx::prepare::declaration& update =
      connection.prepare(names[2], "UPDATE " + table + " SET " + sets + " WHERE " + key + place);
  // Types are declared in the order of the parameters, so the key's type follows the others.
  for (int i = 1; i < n; ++i) update(columns[i].type, treat_direct);
  update(columns[0].type, treat_direct);

  connection.prepare(names[3], "DELETE FROM " + table + " WHERE " + key + "=" + "$1 ")("INTEGER", treat_direct);
}
