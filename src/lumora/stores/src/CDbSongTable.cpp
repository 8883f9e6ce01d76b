/*
 * Stores the song list in SQLite and answers the user interface's song searches. After
 * setConnection and setSQLPrepareOperate, the row writes work in a transaction the caller opened,
 * while updateState and the queries open their own. A search is assembled as SQL text with its
 * bound values: joined gives the selection, addConditions and addSet narrow it, songOrder and
 * addRange order and cut it, and readUISong turns the rows into display records. State 1000 marks
 * a downloaded song in the searches and in the display records.
 */
#include "lumora/stores/CDbSongTable.h"

#include <cstdio>

#include "StoreRun.h"
#include "basekit/CUtility.h"
#include "lumora/stores/SongFiles.h"
#include "lumora/stores/SongSearchIndex.h"

namespace {

// The order is a contract with the column constants: sSongTitle to subType have to stay side by
// side as entries 1 to 18, because the update statement walks that range and bindSongColumns binds
// it in this order.
const char* const kNames[CDbSongTable::kColumns] = {
    "song_id",   "sSongTitle", "sPYTitle",   "LType",  "mucspeed",    "lrbc",       "sSinger",    "singertype",
    "sPYSinger", "WmaName",    "WmaAddress", "WmaMD5", "WmaSize",     "DatName",    "DatAddress", "DatMD5",
    "DatSize",   "Recommend",  "subType",    "State",  "DownWmaSize", "DownDatSize"};
const char* const kTypes[CDbSongTable::kColumns] = {
    "INTEGER", "TEXT",   "TEXT", "INTEGER", "INTEGER", "INTEGER", "TEXT",    "INTEGER", "TEXT",    "TEXT",   "TEXT",
    "TEXT",    "DOUBLE", "TEXT", "TEXT",    "TEXT",    "DOUBLE",  "INTEGER", "INTEGER", "INTEGER", "DOUBLE", "DOUBLE"};

}  // namespace

CDbSongTable::CDbSongTable() : m_statements{"QueryBySongID", "InsertSong", "UpdateSong", "UpdateState", "DeleteSong"} {
  for (int i = 0; i < kColumns; ++i) {
    m_names[i] = kNames[i];
    m_columns.emplace_back(kNames[i], kTypes[i], i == 0 ? "PRIMARY KEY" : "");
  }
}

CDbSongTable::~CDbSongTable() = default;

// Takes ownership and drops the connection held before. The prepared statements are declared on a
// connection, so setSQLPrepareOperate has to run after this.
void CDbSongTable::setConnection(std::unique_ptr<sqlite3xx::connection> connection) {
  m_connection = std::move(connection);
}

// Declares five statements, with parameter types in the order of the $ numbers. The writes bind by
// position, so a changed text here needs the matching change in its bind chain. The first database
// error skips the remaining statements and gives -1.
int CDbSongTable::setSQLPrepareOperate() {
  if (!m_connection) return -1;
  using sqlite3xx::prepare::treat_direct;
  sqlite3xx::connection& c = *m_connection;
  const std::string table = kTable;
  const std::string& key = m_names[song_id];
  char mark[16];
  // Names the statement being prepared, so the shared handler can log which one failed.
  const char* step = "QueryBySongID";
  try {
    c.prepare(m_statements[kQueryBySongID], "SELECT * FROM " + table + " WHERE " + key + "=$1")("INTEGER",
                                                                                                treat_direct);

    step = "InsertRow";
    std::string list, values;
    for (int i = 0; i < kColumns; ++i) {
      std::snprintf(mark, sizeof mark, "$%d", i + 1);
      list += (i ? ", " : "") + m_names[i];
      values += (i ? ", " : "") + std::string(mark);
    }
    sqlite3xx::prepare::declaration& insert =
        c.prepare(m_statements[kInsertSong], "INSERT INTO " + table + "( " + list + " ) VALUES( " + values + ")");
    for (int i = 0; i < kColumns; ++i) insert(m_columns[i].type, treat_direct);

    step = "DeleteRow";
    c.prepare(m_statements[kDeleteSong], "DELETE FROM " + table + " WHERE " + key + "=$1")("INTEGER", treat_direct);

    step = "UpdateRow";
    std::string sets;
    // The title has index 1, so column i takes parameter i: sSongTitle=$1 up to subType=$18, with
    // the key as $19. State, DownWmaSize and DownDatSize are left out, so refreshing a song's data
    // does not overwrite its download progress.
    for (int i = sSongTitle; i <= subType; ++i) {
      std::snprintf(mark, sizeof mark, "=$%d", i);
      sets += (i > sSongTitle ? ", " : "") + m_names[i] + mark;
    }
    std::snprintf(mark, sizeof mark, "=$%d", subType + 1);
    sqlite3xx::prepare::declaration& update =
        c.prepare(m_statements[kUpdateSong], "UPDATE " + table + " SET " + sets + " WHERE " + key + mark);
    for (int i = sSongTitle; i <= subType; ++i) update(m_columns[i].type, treat_direct);
    update("INTEGER", treat_direct);

    step = "UpdateState";
    // Covers the three download columns that the row update leaves alone; the id comes last, as
    // $4.
    c.prepare(m_statements[kUpdateState], "UPDATE " + table + " SET " + m_names[State] + "=$1, " +
                                              m_names[DownWmaSize] + "=$2, " + m_names[DownDatSize] + "=$3 WHERE " +
                                              key + "=$4")("INTEGER", treat_direct)("DOUBLE", treat_direct)(
        "DOUBLE", treat_direct)("INTEGER", treat_direct);
    return 0;
  } catch (const sqlite3xx::sql_error& e) {
    logStoreError(std::string("CDbSongTable::setSQLPrepareOperate( prepare ") + step + " ) error ", e.msg());
    return -1;
  }
}

namespace {

// A write in the caller's transaction: a database error is logged and aborts it; any
// other failure is logged and leaves it as it was.
template <class F>
int songWrite(sqlite3xx::transaction& tx, const std::string& label, const char* otherLabel, F&& f) {
  try {
    f();
    return 0;
  } catch (const sqlite3xx::sql_error& e) {
    logStoreError(label, e.msg());
    store::abortQuietly(tx);
    return -1;
  } catch (const std::exception&) {
    logStoreError(otherLabel, "");
    return -1;
  }
}

std::string songLabel(const char* op, int id) { return std::string(op) + " SongID=" + std::to_string(id); }

// The song's columns from the title to the sub-type, in the order both row writes bind them.
template <class Invocation>
auto& bindSongColumns(Invocation&& p, const tSongInfo& s) {
  // Eighteen values: $2 to $19 in an insert, where the id goes first, and $1 to $18 in an update.
  // A value added or moved here shifts both statements.
  return p.setparam(wideToStored(s.sSongTitle), true)
      .setparam(wideToStored(s.sPYTitle), true)
      .setparam(s.LType, true)
      .setparam(s.mucspeed, true)
      .setparam(s.lrbc, true)
      .setparam(wideToStored(s.sSinger), true)
      .setparam(s.singertype, true)
      .setparam(wideToStored(s.sPYSinger), true)
      .setparam(wideToStored(s.WmaName), true)
      .setparam(wideToStored(s.WmaAddress), true)
      .setparam(wideToStored(s.WmaMD5), true)
      .setparam(s.WmaSize, true)
      .setparam(wideToStored(s.DatName), true)
      .setparam(wideToStored(s.DatAddress), true)
      .setparam(wideToStored(s.DatMD5), true)
      .setparam(s.DatSize, true)
      .setparam(s.Recommend, true)
      .setparam(s.subType, true);
}

}  // namespace

// After the id and the shared columns come State as $20 and both downloaded sizes as 0, whatever s
// holds in those two fields.
int CDbSongTable::insertRow(sqlite3xx::transaction& tx, const tSongInfo& s) {
  return songWrite(tx, songLabel("CDbSongTable::insertRow", s.song_id),
                   "CDbSongTable::insertRow error: boost format error", [&] {
                     bindSongColumns(tx.prepared(m_statements[kInsertSong]).setparam(s.song_id, true), s)
                         .setparam(s.State, true)
                         .setparam(0.0, true)
                         .setparam(0.0, true)
                         .exec();
                   });
}

// The State in s is not written; a change of state goes through updateState.
int CDbSongTable::updateRow(sqlite3xx::transaction& tx, const tSongInfo& s) {
  return songWrite(
      tx, songLabel("CDbSongTable::updateRow", s.song_id), "CDbSongTable::updateRow error: boost format error",
      [&] { bindSongColumns(tx.prepared(m_statements[kUpdateSong]), s).setparam(s.song_id, true).exec(); });
}

int CDbSongTable::deleteRow(sqlite3xx::transaction& tx, int songId) {
  return songWrite(tx, songLabel("CDbSongTable::deleteRow", songId),
                   "CDbSongTable::deleteRow error: boost format error",
                   [&] { tx.prepared(m_statements[kDeleteSong]).setparam(songId, true).exec(); });
}

int CDbSongTable::updateState(int songId, int state, double wmaSize, double datSize) {
  // Kept in a local string because run is given a bare pointer to its text.
  const std::string label = songLabel("CDbSongTable::updateState", songId) + " iStateValue=" + std::to_string(state);
  return store::run(m_connection.get(), "updateState", label.c_str(), [&](sqlite3xx::transaction& tx) {
    tx.prepared(m_statements[kUpdateState])
        .setparam(state, true)
        .setparam(wmaSize, true)
        .setparam(datSize, true)
        .setparam(songId, true)
        .exec();
    return 0;
  });
}

namespace {

// The result's column of every song field, looked up once per result.
struct SongColumns {
  int at[CDbSongTable::kColumns];
  explicit SongColumns(const sqlite3xx::result& r) {
    for (int c = 0; c < CDbSongTable::kColumns; ++c) at[c] = r.column_number(kNames[c]);
  }
};

// cols has to be built from this same result, as column numbers belong to one result. With withId
// false the caller's song_id stays.
void fillSong(const sqlite3xx::result& r, const SongColumns& cols, size_t index, tSongInfo& s, bool withId) {
  typedef CDbSongTable T;
  const sqlite3xx::tuple t = r[index];
  auto i = [&](int c) { return t.as_int(cols.at[c]); };
  auto d = [&](int c) { return t.as_double(cols.at[c]); };
  auto w = [&](int c) { return storedToWide(t.as_string(cols.at[c])); };
  if (withId) s.song_id = i(T::song_id);
  s.sSongTitle = w(T::sSongTitle);
  s.sPYTitle = w(T::sPYTitle);
  s.LType = i(T::LType);
  s.mucspeed = i(T::mucspeed);
  s.lrbc = i(T::lrbc);
  s.sSinger = w(T::sSinger);
  s.singertype = i(T::singertype);
  s.sPYSinger = w(T::sPYSinger);
  s.WmaName = w(T::WmaName);
  s.WmaAddress = w(T::WmaAddress);
  s.WmaMD5 = w(T::WmaMD5);
  s.WmaSize = d(T::WmaSize);
  s.DatName = w(T::DatName);
  s.DatAddress = w(T::DatAddress);
  s.DatMD5 = w(T::DatMD5);
  s.DatSize = d(T::DatSize);
  s.Recommend = i(T::Recommend);
  s.subType = i(T::subType);
  s.State = i(T::State);
  s.DownWmaSize = d(T::DownWmaSize);
  s.DownDatSize = d(T::DownDatSize);
}

}  // namespace

// Looks the columns up anew on each call; queryAllSong does so once for the whole result and calls
// fillSong directly, which saves 22 name lookups a row.
int CDbSongTable::readRow(const sqlite3xx::result& r, size_t index, tSongInfo& s, bool withId) {
  fillSong(r, SongColumns(r), index, s, withId);
  return 0;
}

int CDbSongTable::queryAllSong(tSongInfoMap& songs) {
  return store::run(m_connection.get(), "query_all_song", "CDbSongTable::queryAllSong",
                    [&](sqlite3xx::transaction& tx) {
                      const sqlite3xx::result r = tx.exec(std::string("SELECT * FROM ") + kTable);
                      const SongColumns cols(r);
                      for (size_t n = 0; n < r.size(); ++n) {
                        tSongInfo song;
                        fillSong(r, cols, n, song, true);
                        songs.emplace(song.song_id, std::move(song));
                      }
                      return 0;
                    });
}

// Judges files and data apart. Differing digests give kFilesChanged; equal ones give kUnfinished
// while State is 1 to 999, else 0. kDataChanged is added when another compared field differs:
// equal digests, State 400 and a new title give kUnfinished | kDataChanged. State is read from s
// alone, so the order of the arguments matters. sPYTitle and sPYSinger are not compared.
int CDbSongTable::compareSong(const tSongInfo& s, const tSongInfo& l) {
  const bool same = s.sSongTitle == l.sSongTitle && s.sSinger == l.sSinger && s.LType == l.LType &&
                    s.mucspeed == l.mucspeed && s.lrbc == l.lrbc && s.singertype == l.singertype &&
                    s.WmaName == l.WmaName && s.WmaAddress == l.WmaAddress && s.WmaSize == l.WmaSize &&
                    s.DatName == l.DatName && s.DatAddress == l.DatAddress && s.DatSize == l.DatSize &&
                    s.Recommend == l.Recommend && s.subType == l.subType;
  if (s.WmaMD5 == l.WmaMD5 && s.DatMD5 == l.DatMD5) {
    const int flags = s.State > 0 && s.State < 1000 ? kUnfinished : 0;
    return same ? flags : flags | kDataChanged;
  }
  return same ? kFilesChanged : kFilesChanged | kDataChanged;
}

// Does nothing while m_media is not set. An empty name is skipped, since it names no file.
int CDbSongTable::deleteSongFiles(const tSongInfo& song) {
  if (!m_media) return 0;
  for (const std::wstring* name : {&song.WmaName, &song.DatName}) {
    if (name->empty()) continue;
    std::string gbk;
    Co::CUtility::wc2mbc(name->c_str(), gbk);
    deleteSongFile(*m_media, gbk);
  }
  return 0;
}

// ---- song queries

namespace {

// Ends inside a WHERE clause, so further conditions can be appended with a leading AND. The join
// drops a song that has no songEx row, which keeps it out of the searches.
const char kJoined[] = " FROM song, songEx WHERE song.song_id=songEx.song_id";

// The contains test of two columns: the text, bound once, between literal wildcards (a
// pattern that is a bare parameter has SQLite prepare the statement anew at each binding).
void addContains(store::Statement& s, const char* column, const char* otherColumn, const std::wstring& text) {
  s.add(std::string(" AND (") + column + " LIKE '%' || ", store::Bound::of(wideToStored(text)));
  // The value added last has the number params.size(), so the second column reuses it. As a
  // statement's first value it is $1 in both tests; after a MATCH text it is $2.
  s.text += std::string(" || '%' OR ") + otherColumn + " LIKE '%' || $" + std::to_string(s.params.size()) + " || '%')";
}

// The search index's MATCH text for the texts of three characters or more; empty when no
// text can ask the index.
std::string searchMatch(const std::wstring& title, const std::wstring& singer, int category) {
  std::string match;
  const std::string storedTitle = wideToStored(title), storedSinger = wideToStored(singer);
  // A text too short for the index is left out here and still filters through addConditions: a
  // three-character title with a two-character singer gives a MATCH on the title alone. Category 7
  // tests the singer by equality, so its singer does not go to the index.
  if (!title.empty() && songSearchIndexable(storedTitle)) match = songSearchMatch(storedTitle, false);
  if (!singer.empty() && category != 7 && songSearchIndexable(storedSinger))
    match += (match.empty() ? "" : " AND ") + songSearchMatch(storedSinger, true);
  return match;
}

// The selection from the joined tables; with a MATCH text the index's rows come first and
// each is joined to its song and statistics, so the contains tests read those rows alone.
store::Statement joined(const char* columns, const std::string& match) {
  if (match.empty()) return store::Statement{std::string("SELECT ") + columns + kJoined, {}};
  // SQLite keeps the table order of a CROSS JOIN, which is what puts the index first. A star is
  // spelled out as song.*, songEx.* so that the index's own columns stay out of the result.
  store::Statement s{std::string("SELECT ") + (std::string(columns) == "*" ? "song.*, songEx.*" : columns) + " FROM " +
                         kSongSearchTable + " CROSS JOIN song CROSS JOIN songEx WHERE song.song_id=" +
                         kSongSearchTable + ".rowid AND song.song_id=songEx.song_id",
                     {}};
  s.add(std::string(" AND ") + kSongSearchTable + " MATCH ", store::Bound::of(match));
  return s;
}

// The title, singer and category conditions.
void addConditions(store::Statement& s, const std::wstring& title, const std::wstring& singer, int category,
                   int singerType, int langType, int subType) {
  if (!title.empty()) addContains(s, "sSongTitle", "sPYTitle", title);
  if (!singer.empty()) {
    if (category == 7)
      s.add(" AND sSinger=", store::Bound::of(wideToStored(singer)));
    else
      addContains(s, "sSinger", "sPYSinger", singer);
  }
  // A filter counts in its own category alone, and a negative value means no filter: langType 3
  // adds AND LType=3 in category 2 and is ignored in category 3.
  if (category == 2 && langType >= 0) s.add(" AND LType=", store::Bound::of(langType));
  if (category == 3 && singerType >= 0) s.add(" AND singertype=", store::Bound::of(singerType));
  if (category == 6 && subType >= 0) s.add(" AND subType=", store::Bound::of(subType));
}

// False for a set that matches nothing.
bool addSet(store::Statement& s, int set, int downloaded, int all) {
  // With the values the callers pass, set 0 asks for State 1000 and set 1 for any State from 0 up.
  // For another set the callers skip the query, which leaves the count at 0 or the list empty.
  if (set == downloaded)
    s.text += " AND State=1000";
  else if (set == all)
    s.text += " AND State>=0";
  else
    return false;
  return true;
}

// A text search sorts its few matches rather than walk the whole pinyin index for them.
// Equal keys, and the categories without an order, keep song id order whichever index
// the rows come through.
const char* songOrder(int category, bool text) {
  switch (category) {
    case -1:
    case 2:
    // The unary plus makes sPYTitle an expression to SQLite, so no index on that column serves the
    // ordering.
    case 6: return text ? " ORDER BY +sPYTitle ASC, song.song_id ASC" : " ORDER BY sPYTitle ASC, song.song_id ASC";
    case 3:
    case 4: return " ORDER BY totalclicknum ASC, song.song_id ASC";
    case 5: return " ORDER BY totalclicknum DESC, song.song_id ASC";
    default: return " ORDER BY song.song_id ASC";
  }
}

// Rows [first, end) within the bound.
void addRange(store::Statement& s, int first, int end, int bound) {
  // A first outside the bound restarts at 0, and a negative or too large end becomes the bound.
  // With bound 30, rows 20 to 40 give LIMIT 10 OFFSET 20, and rows 50 to 60 give LIMIT 30 OFFSET
  // 0. An end not past first gives LIMIT 0, because SQLite takes a negative LIMIT as no limit.
  if (first < 0 || first >= bound) first = 0;
  if (end < 0 || end > bound) end = bound;
  s.add(" LIMIT ", store::Bound::of(end > first ? end - first : 0));
  s.add(" OFFSET ", store::Bound::of(first));
}

}  // namespace

// Needs a row of the joined tables, as topscore and topsingername come from songEx. song is
// assigned last, so a failing conversion leaves it as it was.
void CDbSongTable::readUISong(const sqlite3xx::result& r, size_t index, Gui::_tUISongInfo& song) const {
  const sqlite3xx::tuple t = r[index];
  auto text = [&](const char* name) { return t.as_string(r.column_number(name)); };
  Gui::_tUISongInfo row;
  row.id = t.as_int(r.column_number(kNames[song_id]));
  row.name = storedToWide(text(kNames[sSongTitle]));
  row.text2 = storedToWide(text(kNames[sSinger]));
  row.state = t.as_int(r.column_number(kNames[State]));
  // Integer division drops the last digit: a stored 987 is shown as 98.
  row.text3 = std::to_wstring(t.as_int(r.column_number("topscore")) / 10);
  row.text4 = storedToWide(text("topsingername"));
  if (row.state == 1000 && m_media) {
    // File paths as the song folder holds them; none for a refused name.
    row.text5 = storedToWide(songFilePath(*m_media, utf2mbcString(text(kNames[WmaName]))));
    row.text6 = storedToWide(songFilePath(*m_media, utf2mbcString(text(kNames[DatName]))));
  }
  song = row;
}

// Builds its conditions as the paged querySong does, so the two have to change together. count is
// assigned after the commit and is therefore 0 on failure.
int CDbSongTable::querySongCount(int, int, int set, const std::wstring& title, const std::wstring& singer, int category,
                                 int singerType, int langType, int subType, int& count) {
  count = 0;
  int counted = 0;
  const store::Outcome o = store::attempt(
      m_connection.get(), "querySongCountByCondition", "CDbSongTable::querySongCount error ",
      "CDbSongTable::querySongCount error: boost format error.", [&](sqlite3xx::transaction& tx) {
        store::Statement s = joined("COUNT(*)", m_searchIndex ? searchMatch(title, singer, category) : std::string());
        addConditions(s, title, singer, category, singerType, langType, subType);
        if (!addSet(s, set, 0, 1)) return;
        if (category == 1) s.text += " AND Recommend=1";
        const sqlite3xx::result r = s.exec(*m_connection, tx);
        if (r.size() > 0) counted = r[0].as_int(0);
      });
  if (o != store::Committed) return -1;
  // Category 5 is capped at 100, the bound querySong uses for it, so 250 matches count as 100.
  count = category == 5 && counted > 100 ? 100 : counted;
  return 0;
}

// The clauses have to be appended in this order: conditions, ORDER BY, then LIMIT and OFFSET.
// first and end are a half-open range of row positions. The list is emptied up front, so rows of
// an earlier page do not mix in.
int CDbSongTable::querySong(int first, int end, int total, int set, const std::wstring& title,
                            const std::wstring& singer, int category, int singerType, int langType, int subType,
                            Gui::_tUISongInfoList& songs) {
  songs.clear();
  const store::Outcome o = store::attempt(
      m_connection.get(), "querySongByCondition", "CDbSongTable::querySong error ",
      "CDbSongTable::querySong error: boost format error.", [&](sqlite3xx::transaction& tx) {
        store::Statement s = joined("*", m_searchIndex ? searchMatch(title, singer, category) : std::string());
        addConditions(s, title, singer, category, singerType, langType, subType);
        if (!addSet(s, set, 0, 1)) return;
        if (category == 1) s.text += " AND Recommend=1";
        s.text += songOrder(category, !title.empty() || !singer.empty());
        addRange(s, first, end, category == 4 || category == 5 ? 100 : total);
        const sqlite3xx::result r = s.exec(*m_connection, tx);
        for (size_t i = 0; i < r.size(); ++i) {
          Gui::_tUISongInfo row;
          readUISong(r, i, row);
          songs.insert(row);
        }
      });
  return o == store::Committed ? 0 : -1;
}

// An id without a row still gives 0, and song then stays as passed in.
int CDbSongTable::querySong(int songId, Gui::_tUISongInfo& song) {
  const store::Outcome o = store::attempt(
      m_connection.get(), "querySongByID3", "CDbSongTable::querySong querySongByID3 error ",
      "CDbSongTable::querySong querySongByID3 error: boost format error.", [&](sqlite3xx::transaction& tx) {
        store::Statement s{std::string("SELECT *") + kJoined, {}};
        s.add(" AND song.song_id=", store::Bound::of(songId));
        const sqlite3xx::result r = s.exec(*m_connection, tx);
        if (r.size() > 0) readUISong(r, 0, song);
      });
  return o == store::Committed ? 0 : -1;
}

// Tells whether one song belongs to a search and fills song if it does. It goes through the plain
// join without the search index, since the id condition already narrows the tables to one row at
// most. No set is applied, so State does not affect the answer.
bool CDbSongTable::querySong(int songId, int, int, const std::wstring& title, const std::wstring& singer, int category,
                             int singerType, int langType, int subType, Gui::_tUISongInfo& song) {
  bool found = false;
  const store::Outcome o = store::attempt(
      m_connection.get(), "isInSearchResult2", "CDbSongTable::querySong isInSearchResult2 error ",
      "CDbSongTable::querySong isInSearchResult2 error: boost format error.", [&](sqlite3xx::transaction& tx) {
        // Category 4 adds a SUM, which is why its query needs the GROUP BY below: an aggregate
        // without one returns a row even when nothing matches, and found would be set.
        store::Statement s{std::string("SELECT *") + (category == 4 ? ", SUM(totalclicknum) AS summed" : "") + kJoined,
                           {}};
        addConditions(s, title, singer, category, singerType, langType, subType);
        s.add(" AND song.song_id=", store::Bound::of(songId));
        if (category == 1) s.text += " AND Recommend=1";
        if (category == 5)
          s.text += " ORDER BY totalclicknum DESC LIMIT 100";
        else if (category == 4)
          s.text += " GROUP BY sSinger ORDER BY summed DESC, totalclicknum DESC LIMIT 100";
        else
          s.text += " ORDER BY sPYTitle ASC";
        const sqlite3xx::result r = s.exec(*m_connection, tx);
        if (r.size() > 0) {
          Gui::_tUISongInfo row;
          readUISong(r, 0, row);
          song = row;
          found = true;
        }
      });
  return o == store::Committed && found;
}
