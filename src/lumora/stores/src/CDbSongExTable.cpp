/*
 * Holds click counts and top scores per song in a table keyed by song id. The row writes work in a
 * transaction the caller owns; insert and update use the statements setSQLPrepareOperate declares,
 * while the delete makes its own. updateSongDbEx is the bulk path: in one transaction it resets
 * the row of each known song, deletes rows of songs that are gone, then applies the XML list at
 * m_listPath. It needs stats to mirror the table's rows, which queryAllSong can load.
 */
#include "lumora/stores/CDbSongExTable.h"

#include <tinyxml.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "StoreRun.h"
#include "basekit/XmlText.h"
#include "oskit/Text.h"

namespace {

const char* const kNames[CDbSongExTable::kColumns] = {"song_id",       "dayclicknum", "weekclicknum", "monthclicknum",
                                                      "totalclicknum", "topscore",    "topidx",       "topsingername"};
const char* const kTypes[CDbSongExTable::kColumns] = {"INTEGER", "INTEGER", "INTEGER", "INTEGER",
                                                      "INTEGER", "INTEGER", "INTEGER", "TEXT"};

// "等你来唱"
const wchar_t kNobody[] = L"\u7b49\u4f60\u6765\u5531";

std::string label(const char* op, int id) { return std::string(op) + " SongID=" + std::to_string(id); }

// A database error aborts the caller's transaction; another exception is logged under otherLabel,
// without detail, and leaves the transaction open. Both give -1, so callers stop at any nonzero
// result.
template <class F>
int exWrite(sqlite3xx::transaction& tx, const std::string& sqlLabel, const char* otherLabel, F&& f) {
  try {
    f();
    return 0;
  } catch (const sqlite3xx::sql_error& e) {
    logStoreError(sqlLabel, e.msg());
    store::abortQuietly(tx);
    return -1;
  } catch (const std::exception&) {
    logStoreError(otherLabel, "");
    return -1;
  }
}

// A null element, or one without the attribute, leaves out as it was.
void readInt(const TiXmlElement* e, const char* name, int& out) {
  if (const char* v = e ? e->Attribute(name) : nullptr) out = leadingInt(v);
}

}  // namespace

CDbSongExTable::CDbSongExTable() : m_statements{"InsertSongEx", "UpdateSongEx"} {
  for (int i = 0; i < kColumns; ++i) {
    m_names[i] = kNames[i];
    m_columns.emplace_back(kNames[i], kTypes[i], i == 0 ? "PRIMARY KEY" : "");
  }
}

// Builds both texts from m_names. With eight columns the insert takes $1 to $8 in table order,
// while the update sets dayclicknum=$1 up to topsingername=$7 and matches song_id=$8.
// insertRowNotCommit and updateRowNotCommit bind in exactly these orders.
int CDbSongExTable::setSQLPrepareOperate() {
  if (!m_connection) return -1;
  using sqlite3xx::prepare::treat_direct;
  const std::string table = kTable;
  char mark[16];
  std::string list, values, sets;
  for (int i = 0; i < kColumns; ++i) {
    std::snprintf(mark, sizeof mark, "$%d", i + 1);
    list += (i ? ", " : "") + m_names[i];
    values += (i ? ", " : "") + std::string(mark);
    if (i > 0) {
      // The key at index 0 is left out of the SET list, so column i takes parameter i here rather
      // than i + 1.
      std::snprintf(mark, sizeof mark, "=$%d", i);
      sets += (i > 1 ? ", " : "") + m_names[i] + mark;
    }
  }
  std::snprintf(mark, sizeof mark, "=$%d", kColumns);
  try {
    sqlite3xx::prepare::declaration& insert = m_connection->prepare(
        m_statements[kInsertSongEx], "INSERT INTO " + table + "( " + list + " ) VALUES( " + values + ")");
    for (int i = 0; i < kColumns; ++i) insert(m_columns[i].type, treat_direct);
    sqlite3xx::prepare::declaration& update = m_connection->prepare(
        m_statements[kUpdateSongEx], "UPDATE " + table + " SET " + sets + " WHERE " + m_names[0] + mark);
    // Types are declared in parameter order: the seven columns being set, then the key.
    for (int i = 1; i < kColumns; ++i) update(m_columns[i].type, treat_direct);
    update("INTEGER", treat_direct);
  } catch (const sqlite3xx::sql_error& e) {
    logStoreError("CDbSongExTable::setSQLPrepareOperate error ", e.msg());
  }
  return 0;
}

// The row of a song without a top singer: the name is the placeholder text, and the numbers keep
// whatever tSongExInfo starts them with.
tSongExInfo CDbSongExTable::emptyRow(int songId) {
  tSongExInfo row;
  row.song_id = songId;
  row.topsingername = kNobody;
  return row;
}

int CDbSongExTable::insertRowNotCommit(sqlite3xx::transaction& tx, const tSongExInfo& r) {
  return exWrite(tx, label("CDbSongExTable::insertRowNotCommit", r.song_id),
                 "CDbSongExTable::insertRowNotCommit error: boost format error", [&] {
                   tx.prepared(m_statements[kInsertSongEx])
                       .setparam(r.song_id, true)
                       .setparam(r.dayclicknum, true)
                       .setparam(r.weekclicknum, true)
                       .setparam(r.monthclicknum, true)
                       .setparam(r.totalclicknum, true)
                       .setparam(r.topscore, true)
                       .setparam(r.topidx, true)
                       .setparam(wideToStored(r.topsingername), true)
                       .exec();
                 });
}

int CDbSongExTable::updateRowNotCommit(sqlite3xx::transaction& tx, const tSongExInfo& r) {
  return exWrite(tx, label("CDbSongExTable::updateRowNotCommit", r.song_id),
                 "CDbSongExTable::updateRowNotCommit error: boost format error", [&] {
                   tx.prepared(m_statements[kUpdateSongEx])
                       .setparam(r.dayclicknum, true)
                       .setparam(r.weekclicknum, true)
                       .setparam(r.monthclicknum, true)
                       .setparam(r.totalclicknum, true)
                       .setparam(r.topscore, true)
                       .setparam(r.topidx, true)
                       .setparam(wideToStored(r.topsingername), true)
                       .setparam(r.song_id, true)
                       .exec();
                 });
}

// This text is not among the statements declared up front, so the call needs m_connection as well
// as the transaction.
int CDbSongExTable::deleteRowNotCommit(sqlite3xx::transaction& tx, int songId) {
  return exWrite(tx, label("CDbSongExTable::deleteRowNotCommit", songId),
                 "CDbSongExTable::deleteRowNotCommit error: boost format error", [&] {
                   const std::string text = std::string("DELETE FROM ") + kTable + " WHERE " + m_names[0] + "=$1";
                   store::statement(*m_connection, tx, text).setparam(songId, true).exec();
                 });
}

// Adds to rows; an id already there keeps its entry.
int CDbSongExTable::queryAllSong(tSongExInfoMap& rows) {
  return store::run(m_connection, "query_all_song_ex", "CDbSongExTable::queryAllSong", [&](sqlite3xx::transaction& tx) {
    const sqlite3xx::result r = tx.exec(std::string("SELECT * FROM ") + kTable);
    for (size_t n = 0; n < r.size(); ++n) {
      const sqlite3xx::tuple t = r[n];
      auto i = [&](int c) { return t.as_int(r.column_number(m_names[c])); };
      tSongExInfo row;
      row.song_id = i(song_id);
      row.dayclicknum = i(dayclicknum);
      row.weekclicknum = i(weekclicknum);
      row.monthclicknum = i(monthclicknum);
      row.totalclicknum = i(totalclicknum);
      row.topscore = i(topscore);
      row.topidx = i(topidx);
      row.topsingername = storedToWide(t.as_string(r.column_number(m_names[topsingername])));
      rows.emplace(row.song_id, row);
    }
    return 0;
  });
}

// The result is 0 on every path. The commit at the end is the one place where the changes are kept
// together: an early return or an exception leaves the transaction uncommitted.
int CDbSongExTable::updateSongDbEx(tSongInfoMap songs, tSongExInfoMap stats) {
  // Opened before the transaction, so a missing list file returns with the table's statistics
  // untouched.
  std::ifstream in(m_listPath, std::ios::binary);
  if (!in) {
    logStoreError("CSongStorage::updateSongDbEx() doc.LoadFile() ", Os::utf8ToGbk(m_listPath) + " failed");
    return 0;
  }
  if (!m_connection) return 0;
  try {
    sqlite3xx::transaction tx(*m_connection, "batch_trans");
    // Ids this run inserted: a later write of the same id updates that row.
    std::set<int> inserted;
    // Chooses by whether the row exists by now. A song 5 absent from stats is inserted by the
    // reset below; when the list then names song 5, its id is in inserted and the row is updated,
    // where a second insert would break the primary key.
    auto write = [&](const tSongExInfo& row) {
      if (stats.count(row.song_id) || inserted.count(row.song_id)) return updateRowNotCommit(tx, row);
      inserted.insert(row.song_id);
      return insertRowNotCommit(tx, row);
    };
    // Every song starts from no statistics; rows of songs gone go.
    for (const auto& song : songs)
      if (write(emptyRow(song.first)) != 0) return 0;
    for (const auto& row : stats)
      if (!songs.count(row.first) && deleteRowNotCommit(tx, row.first) != 0) return 0;

    TiXmlDocument doc;
    std::ostringstream whole;
    whole << in.rdbuf();
    if (!Co::parseXmlText(whole.str(), doc, TIXML_ENCODING_UTF8)) return 0;
    if (const TiXmlElement* root = doc.FirstChildElement("SongStorage")) {
      tSongExInfo row;
      for (const TiXmlElement* e = root->FirstChildElement("Song"); e; e = e->NextSiblingElement()) {
        readInt(e, "id", row.song_id);
        if (const TiXmlElement* clicks = e->FirstChildElement("clickNum")) {
          readInt(clicks, "dclicknum", row.dayclicknum);
          readInt(clicks, "wclicknum", row.weekclicknum);
          readInt(clicks, "mclicknum", row.monthclicknum);
          readInt(clicks, "tclicknum", row.totalclicknum);
        }
        if (const TiXmlElement* top = e->FirstChildElement("topscore")) {
          readInt(top, "score", row.topscore);
          readInt(top, "topidx", row.topidx);
          if (const char* name = top->Attribute("topName")) row.topsingername = storedToWide(name);
        }
        // A row whose topidx is 0 is not written, so the table keeps what it has for that id up to
        // here.
        if (row.topidx != 0 && write(row) != 0) return 0;
      }
    }
    tx.commit();
  } catch (const std::exception&) {
    // Quietly: the transaction goes uncommitted.
  }
  return 0;
}
