/*
 * Keeps the song and songEx tables of an SQLite file in step with an XML song list, and answers
 * single-song and singer queries from them. open() has to come first: it makes the connection,
 * which m_song takes over and m_songEx and this class borrow, then adds missing tables, the
 * subType column and indexes before statements are prepared. updateLocalSongStorage() compares the
 * list with the stored rows, writes the differences in one transaction and removes local files
 * after the commit. querySongFromDB() and querySinger() join both tables on song_id, which is why
 * the update gives each listed song a songEx row.
 */
#include "lumora/stores/CSongStorageDb.h"

#include <tinyxml.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "StoreRun.h"
#include "basekit/CUtility.h"
#include "basekit/XmlText.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/stores/IStoreHost.h"
#include "lumora/stores/SongSearchIndex.h"
#include "oskit/Text.h"

namespace {

// Returns false when the file cannot be opened or the stream breaks while reading. An empty file
// is no failure: it gives empty content and true.
bool readFile(const std::string& path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream whole;
  whole << in.rdbuf();
  content = whole.str();
  return !in.bad();
}

// A null element or a missing attribute leaves out as it was, so the caller's earlier value
// stands. The same holds for the other attribute readers below.
void readInt(const TiXmlElement* e, const char* name, int& out) {
  if (const char* v = e ? e->Attribute(name) : nullptr) out = leadingInt(v);
}

void readNumber(const TiXmlElement* e, const char* name, double& out) {
  if (const char* v = e ? e->Attribute(name) : nullptr) out = std::atof(v);
}

void readWide(const TiXmlElement* e, const char* name, std::wstring& out) {
  if (const char* v = e ? e->Attribute(name) : nullptr) out = storedToWide(v);
}

// The address percent-encoded into at most 511 characters; a cut keeps whole escapes.
void readAddress(const TiXmlElement* e, std::wstring& out) {
  const char* v = e ? e->Attribute("address") : nullptr;
  if (!v) return;
  char encoded[512] = {0};
  int length = static_cast<int>(std::string(v).size());
  // A result of 0 from urlEncode is taken as not fitting, so the source loses one byte at its end
  // per turn until it fits. If length runs down to 0, n is 0 and out becomes empty.
  int n = 0;
  while (length > 0 && (n = Co::CUtility::urlEncode(v, length, encoded, sizeof encoded)) == 0) --length;
  out = storedToWide(std::string(encoded, static_cast<size_t>(n)));
}

// Folds the ASCII letters alone, independent of the locale; bytes of multi-byte characters pass
// through unchanged.
std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Makes an SQL identifier, since a table name cannot be bound as a parameter. Inner quotes are
// doubled: a"b becomes "a""b".
std::string quotedName(const std::string& name) {
  std::string out = "\"";
  for (const char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

// The host's media may be null here, which _setPaths() accepts.
CSongStorageDb::CSongStorageDb(CSongStorage* owner, const std::string& databasePath)
    : m_owner(owner), m_databasePath(databasePath) {
  _setPaths(StoreHost::media());
}

// The address of media is kept, so media has to outlive this object.
CSongStorageDb::CSongStorageDb(CSongStorage* owner, const std::string& databasePath, const CFrameMedia& media)
    : m_owner(owner), m_databasePath(databasePath) {
  _setPaths(&media);
}

// With null media the list paths stay unset, and a later updateLocalSongStorage() ends at its
// failed file read.
void CSongStorageDb::_setPaths(const CFrameMedia* media) {
  m_media = media;
  m_song.setMedia(media);
  if (!media) return;
  m_songListPath = media->file(CFrameMedia::DirUserConfig, CFrameMedia::FileUserCfgSong);
  m_songEx.setListPath(media->file(CFrameMedia::DirUserConfig, CFrameMedia::FileUserCfgSongEx));
}

// A second call returns 0 at once and changes nothing. The value -1 means that the connection
// itself could not be made; the results of the later set-up steps do not enter the return value.
int CSongStorageDb::open() {
  if (m_connection) return 0;
  try {
    m_song.setConnection(std::make_unique<sqlite3xx::connection>(m_databasePath));
  } catch (const std::exception& e) {
    logStoreError("CSongStorageDb::open error ", e.what());
    return -1;
  }
  // m_song holds the connection from here on; this pointer and the one in m_songEx are borrowed
  // and valid as long as m_song keeps it.
  m_connection = m_song.connection();
  m_songEx.setConnection(m_connection);
  // A song page walks a good part of the song indexes: keep them in memory between queries.
  store::run(m_connection, "cacheSize", "CSongStorageDb::open error ", [&](sqlite3xx::transaction& tx) {
    // A negative cache_size counts KiB, not pages: 32768 KiB are 32 MiB. The setting belongs to
    // the connection and is not stored in the file, so it is made at each open.
    tx.exec("PRAGMA cache_size=-32768");
    return 0;
  });
  if (!isExistTable(CDbSongTable::kTable)) createTable(CDbSongTable::kTable, m_song.columns());
  if (!isExistTable(CDbSongExTable::kTable)) createTable(CDbSongExTable::kTable, m_songEx.columns());
  // For a song table that lacks subType; its existing rows then read 0. Where the column is
  // already there the call returns -1, which is ignored. It has to follow the table's creation.
  addSongField(CDbSongTable::kTable, _tDbColumn("subType", "INTEGER", "", "0"));
  // The song window's pages run in pinyin order; the pinyin page index also holds the
  // state, so rows skipped before a page are not read. The state index holds the search
  // texts, so a count and a text search read the index alone.
  store::run(m_connection, "createIndex", "CSongStorageDb::createIndex error ", [&](sqlite3xx::transaction& tx) {
    tx.exec("CREATE INDEX IF NOT EXISTS song_sPYTitle ON song(sPYTitle)");
    tx.exec("CREATE INDEX IF NOT EXISTS song_pinyinPage ON song(sPYTitle, song_id, State)");
    tx.exec("CREATE INDEX IF NOT EXISTS song_stateTexts ON song(State, sSongTitle, sPYTitle, sSinger, sPYSinger)");
    return 0;
  });
  m_song.setSearchIndex(ensureSongSearchIndex(*m_connection));
  m_song.setSQLPrepareOperate();
  m_songEx.setSQLPrepareOperate();
  return 0;
}

// Matches the name exactly, case included, against any kind of schema entry, not just tables. A
// query that fails before its result is read gives false.
bool CSongStorageDb::isExistTable(const std::string& name) {
  bool found = false;
  store::run(m_connection, "queryTable", "CSongStorageDb::isExistTable error ", [&](sqlite3xx::transaction& tx) {
    found = store::statement(*m_connection, tx, "SELECT name FROM sqlite_master WHERE name=$1")
                .setparam(name, true)
                .exec()
                .size() > 0;
    return 0;
  });
  return found;
}

int CSongStorageDb::createTable(const std::string& name, const std::vector<_tDbColumn>& columns) {
  if (columns.empty()) return -1;
  // Columns a INTEGER PRIMARY KEY and b TEXT of table t give "create table t( a INTEGER PRIMARY
  // KEY, b TEXT)". The names and types go into the SQL unquoted, so they have to be plain SQL
  // words.
  std::string text = "create table " + name + "( ";
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i) text += ", ";
    text += columns[i].name + " " + columns[i].type;
    if (!columns[i].constraint.empty()) text += " " + columns[i].constraint;
  }
  text += ")";
  store::run(m_connection, "createTable", "CSongStorageDb::isExistTable error ", [&](sqlite3xx::transaction& tx) {
    tx.exec(text);
    return 0;
  });
  return 0;
}

int CSongStorageDb::isExistTableField(const std::string& table, _tDbColumn column) {
  bool found = false;
  const int rc = store::run(m_connection, "isExistTableField", "CSongStorageDb::isExistTableField error ",
                            [&](sqlite3xx::transaction& tx) {
                              const sqlite3xx::result r = tx.exec("PRAGMA table_info(" + quotedName(table) + ")");
                              // SQLite matches column names without case, so SUBTYPE and subType
                              // are one column and adding the second would fail.
                              const std::string wanted = lower(column.name);
                              for (size_t i = 0; i < r.size() && !found; ++i)
                                found = lower(r[i].as_string(r.column_number("name"))) == wanted;
                              return 0;
                            });
  if (rc != 0) return -2;
  return found ? 0 : -1;
}

int CSongStorageDb::addSongField(const std::string& table, _tDbColumn column) {
  // Goes on only for a column known to be missing. Both 0 (present) and -2 (unknown after a failed
  // query) end here with -1, so the table is not altered on a guess.
  if (isExistTableField(table, column) != -1) return -1;
  const int rc =
      store::run(m_connection, "addSongField", "CSongStorageDb::addSongField error ", [&](sqlite3xx::transaction& tx) {
        // The default is pasted in as SQL text, so column.value has to be a literal and a text
        // default needs its own quotes.
        tx.exec("ALTER TABLE " + quotedName(table) + " ADD " + column.name + " " + column.type + " DEFAULT " +
                column.value);
        return 0;
      });
  return rc == 0 ? 0 : -2;
}

// Returns 0 with song filled, -1 when the join finds no row, and -2 without a connection or after
// an error. A song that has no songEx row also counts as not found.
int CSongStorageDb::querySongFromDB(int songId, tSongInfo& song) {
  const std::string label = "CSongStorageDb::querySongFromDB SongID=" + std::to_string(songId);
  if (!m_connection) {
    logStoreError(label, "");
    return -2;
  }
  try {
    sqlite3xx::transaction tx(*m_connection, "querySongByID2");
    int rc = 0;
    try {
      const sqlite3xx::result r =
          store::statement(*m_connection, tx,
                           "SELECT * FROM song, songEx WHERE song.song_id=songEx.song_id AND song.song_id=$1")
              .setparam(songId, true)
              .exec();
      if (r.size() == 0) {
        rc = -1;
      } else {
        song.song_id = songId;
        CDbSongTable::readRow(r, 0, song, false);
        const sqlite3xx::tuple t = r[0];
        // The stored score is in tenths and the division drops the rest: 875 gives 87.
        song.topscore = t.as_int(r.column_number("topscore")) / 10;
        song.topsingername = storedToWide(t.as_string(r.column_number("topsingername")));
      }
    } catch (const std::exception&) {
      logStoreError(label, "");
      rc = -2;
    }
    tx.commit();
    return rc;
  } catch (const std::exception&) {
    logStoreError(label, "");
    return -2;
  }
}

// Returns -1 for an entry without a files or dat element, and the caller then skips the song; the
// singer and music elements may be missing. The fields read before that point are already
// overwritten. The element e must not be null.
int CSongStorageDb::readSong(const TiXmlElement* e, tSongInfo& s) {
  readInt(e, "id", s.song_id);
  readWide(e, "sSongTitle", s.sSongTitle);
  readWide(e, "sPYTitle", s.sPYTitle);
  readInt(e, "LType", s.LType);
  readInt(e, "mucspeed", s.mucspeed);
  readInt(e, "state", s.State);
  readInt(e, "lrbc", s.lrbc);
  readInt(e, "recommend", s.Recommend);
  readInt(e, "subType", s.subType);
  // Keeps just the resting states: 0, -1 for a failed download and 1000 for a finished one. A
  // request or progress value such as 1 or 45 becomes 0.
  if (s.State != 0 && s.State != -1 && s.State != 1000) s.State = 0;
  if (const TiXmlElement* singer = e->FirstChildElement("singer")) {
    readWide(singer, "sSinger", s.sSinger);
    readWide(singer, "sPYSinger", s.sPYSinger);
    readInt(singer, "singertype", s.singertype);
  }
  const TiXmlElement* files = e->FirstChildElement("files");
  if (!files) return -1;
  if (const TiXmlElement* music = files->FirstChildElement("music")) {
    readWide(music, "name", s.WmaName);
    readWide(music, "md5", s.WmaMD5);
    readNumber(music, "size", s.WmaSize);
    readAddress(music, s.WmaAddress);
  }
  const TiXmlElement* dat = files->FirstChildElement("dat");
  if (!dat) return -1;
  readWide(dat, "name", s.DatName);
  readWide(dat, "md5", s.DatMD5);
  readNumber(dat, "size", s.DatSize);
  readAddress(dat, s.DatAddress);
  return 0;
}

// For callers that do not need the list of unfinished songs.
int CSongStorageDb::updateLocalSongStorage() {
  std::vector<std::pair<int, int>> dropped;
  return updateLocalSongStorage(dropped);
}

// With songs 1, 2 and 3 stored and 2, 3 and 4 listed, 4 is inserted, 2 and 3 are compared and 1 is
// deleted. Songs flagged unfinished are appended to the argument, which is not cleared first. Each
// path returns 0, also those that stop early.
int CSongStorageDb::updateLocalSongStorage(std::vector<std::pair<int, int>>& unfinished) {
  std::string content;
  if (!readFile(m_songListPath, content)) {
    logStoreError("update local song storage() doc.LoadFile() ", Os::utf8ToGbk(m_songListPath) + " failed");
    return 0;
  }
  if (!m_connection) return 0;
  // Local files go only once the rows that named them are committed away.
  std::vector<tSongInfo> filesToDelete;
  try {
    TiXmlDocument doc;
    if (!Co::parseXmlText(content, doc, TIXML_ENCODING_UTF8)) throw std::runtime_error(doc.ErrorDesc());
    const TiXmlElement* root = doc.FirstChildElement("SongStorage");
    if (!root) return 0;

    tSongInfoMap songs;
    tSongExInfoMap stats;
    // Both tables are read whole before the transaction starts, and a failed read stops the run:
    // an empty map would make stored songs look new.
    if (m_song.queryAllSong(songs) != 0 || m_songEx.queryAllSong(stats) != 0) return 0;
    sqlite3xx::transaction tx(*m_connection, "batch_trans");
    std::set<int> listed;
    tSongInfo song;
    for (const TiXmlElement* e = root->FirstChildElement("Song"); e; e = e->NextSiblingElement()) {
      // A skipped entry does not enter listed, so if its song is stored, the loop at the end
      // removes it like a song gone from the list.
      if (readSong(e, song) != 0) continue;
      const auto stored = songs.find(song.song_id);
      if (stored == songs.end()) {
        if (m_song.insertRow(tx, song) != 0) return 0;
      } else {
        // The flags are separate bits and are tested one by one, so one song can have its row
        // replaced, updated and also be reported as unfinished.
        const int flags = CDbSongTable::compareSong(stored->second, song);
        if (flags & CDbSongTable::kFilesChanged) {
          filesToDelete.push_back(song);
          if (m_song.deleteRow(tx, song.song_id) != 0 || m_song.insertRow(tx, song) != 0) return 0;
        }
        if ((flags & CDbSongTable::kDataChanged) && m_song.updateRow(tx, song) != 0) return 0;
        if (flags & CDbSongTable::kUnfinished) unfinished.emplace_back(song.song_id, flags);
      }
      // Gives a song without statistics an empty songEx row; without it the joins would leave the
      // song out.
      if (!stats.count(song.song_id) && m_songEx.insertRowNotCommit(tx, CDbSongExTable::emptyRow(song.song_id)) != 0)
        return 0;
      listed.insert(song.song_id);
    }
    // Removes the stored songs that the list no longer holds, from both tables. A list without
    // usable songs therefore empties the library.
    for (const auto& entry : songs) {
      if (listed.count(entry.first)) continue;
      filesToDelete.push_back(entry.second);
      if (m_song.deleteRow(tx, entry.first) != 0 || m_songEx.deleteRowNotCommit(tx, entry.first) != 0) return 0;
    }
    tx.commit();
  } catch (const std::exception&) {
    logStoreError("Update local song storage error.", "");
    return 0;
  }
  for (const tSongInfo& gone : filesToDelete) m_song.deleteSongFiles(gone);
  return 0;
}

int CSongStorageDb::updateSongDbEx() {
  tSongInfoMap songs;
  tSongExInfoMap stats;
  m_song.queryAllSong(songs);
  m_songEx.queryAllSong(stats);
  return m_songEx.updateSongDbEx(songs, stats);
}

// ---- singer queries

int CSongStorageDb::querySingerCount(int, int, int set, int category, int singerType, const std::wstring& singer,
                                     int& count) {
  count = 0;
  int counted = 0;
  const store::Outcome o =
      store::attempt(m_connection, "querySingerCountByCondition", "CSongStorageDb::querySingerCount error ",
                     "CSongStorageDb::querySingerCount error: boost format error.", [&](sqlite3xx::transaction& tx) {
                       store::Statement s{"SELECT COUNT(DISTINCT sPYSinger) FROM song WHERE 1=1", {}};
                       if (set == 3 && !singer.empty())
                         s.add(" AND sPYSinger LIKE ", store::Bound::of(wideToStored(singer) + "%"));
                       if (category == 3 && singerType >= 0) s.add(" AND singertype=", store::Bound::of(singerType));
                       if (set == 2)
                         s.text += " AND State=1000";
                       else if (set == 3)
                         s.text += " AND State>=0";
                       else
                         return;
                       const sqlite3xx::result r = s.exec(*m_connection, tx);
                       if (r.size() > 0) counted = r[0].as_int(0);
                     });
  if (o != store::Committed) return -1;
  // Category 4 is a top list of at most 100 singers: 250 counted gives 100, 37 stays 37.
  // querySinger() uses the same bound.
  count = category == 4 && counted > 100 ? 100 : counted;
  return 0;
}

// Lists the singers from position first up to but not including end, counted from 0. The total is
// the caller's count and limits the range, except in category 4, where 100 does.
int CSongStorageDb::querySinger(int first, int end, int total, int set, int category, int singerType,
                                const std::wstring& singer, Gui::_tUISingerInfoList& singers) {
  singers.singers.clear();
  const store::Outcome o = store::attempt(
      m_connection, "querySingerByCondition", "CSongStorageDb::querySinger error ",
      "CSongStorageDb::querySinger error: boost format error.", [&](sqlite3xx::transaction& tx) {
        store::Statement s{
            "SELECT sSinger, SUM(totalclicknum) AS summed FROM song, songEx WHERE song.song_id=songEx.song_id", {}};
        if (set == 3 && !singer.empty()) s.add(" AND sPYSinger LIKE ", store::Bound::of(wideToStored(singer) + "%"));
        if (category == 3 && singerType >= 0) s.add(" AND singertype=", store::Bound::of(singerType));
        if (set == 2)
          s.text += " AND State=1000";
        else if (set == 3)
          s.text += " AND State>=0";
        else
          return;
        // Every singer query lists singers: grouped by name, by summed clicks for
        // category 4, else in pinyin order.
        s.text += category == 4 ? " GROUP BY sSinger ORDER BY summed DESC" : " GROUP BY sSinger ORDER BY sPYSinger ASC";
        // With a total of 45, first 40 and end 50 become LIMIT 5 OFFSET 40. A first outside the
        // list restarts at 0 while end is cut on its own, so 50 to 60 gives all 45 singers.
        int bound = category == 4 ? 100 : total;
        if (first < 0 || first >= bound) first = 0;
        if (end < 0 || end > bound) end = bound;
        // Held at 0 or above because SQLite reads a negative LIMIT as no limit.
        s.add(" LIMIT ", store::Bound::of(end > first ? end - first : 0));
        s.add(" OFFSET ", store::Bound::of(first));
        const sqlite3xx::result r = s.exec(*m_connection, tx);
        for (size_t i = 0; i < r.size(); ++i) singers.push_back(storedToWide(r[i].as_string(0)));
      });
  return o == store::Committed ? 0 : -1;
}
