/*
 * Exercises CSongStorageDb against a real SQLite file: its tables and prepared statements, row
 * round trips, and the two updates that feed it from XML. updateLocalSongStorage() merges the song
 * list into both tables and deletes files of dropped or changed songs, while updateSongDbEx()
 * fills the statistics rows. Tests write XML, partly with the SongXml builder, run an update and
 * look at the result through raw SQL, the song folder and the captured log. The log matters
 * because both updates return 0 even when they gave up, so tests that count error lines clear them
 * first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "StoreFixture.h"
#include "basekit/testing/DeepXml.h"
#include "lumora/stores/CSongStorageDb.h"
#include "lumora/stores/SongFiles.h"

namespace {

// Song id and flags, as updateLocalSongStorage() hands them back: {1, 0x20} for an unfinished song
// 1 with unchanged data, {1, 0x28} when its data changed too.
typedef std::vector<std::pair<int, int>> Reports;

// "等你来唱"
const std::wstring kNobody = L"\u7b49\u4f60\u6765\u5531";

// One Song element of the song list; attrs go on Song, the file parts as given.
struct SongXml {
  int id;
  std::string attrs = "sSongTitle=\"title\" sPYTitle=\"py\" state=\"0\"";
  std::string wma = "a.mp3";
  std::string wmaMd5 = "m1";
  std::string dat = "a.dat";
  std::string datMd5 = "d1";
  std::string singer = "sSinger=\"singer\" sPYSinger=\"spy\" singertype=\"2\"";
  std::string extra;  // more of files
  bool files = true;

  // Values are pasted in unescaped, so they must already be valid inside an XML attribute. An
  // empty singer or dat drops that element, and files = false drops the whole files part.
  std::string text() const {
    std::string out = "<Song id=\"" + std::to_string(id) + "\" " + attrs + ">";
    if (!singer.empty()) out += "<singer " + singer + "/>";
    if (files) {
      out +=
          "<files><music name=\"" + wma + "\" md5=\"" + wmaMd5 + "\" size=\"100\" address=\"http://h/" + wma + "\"/>";
      if (!dat.empty())
        out += "<dat name=\"" + dat + "\" md5=\"" + datMd5 + "\" size=\"20\" address=\"http://h/" + dat + "\"/>";
      out += extra + "</files>";
    }
    return out + "</Song>";
  }
};

// File names follow the id so a test can tell whose file was deleted; the MD5 values are the same
// for all songs until a test changes one.
SongXml song(int id) {
  SongXml s;
  s.id = id;
  s.wma = std::to_string(id) + ".mp3";
  s.dat = std::to_string(id) + ".dat";
  return s;
}

std::string list(const std::vector<SongXml>& songs) {
  std::string out;
  for (const SongXml& s : songs) out += s.text();
  return out;
}

class SongDbTest : public storetest::StoreFixture {
 public:
  std::string dbPath() const {
    return m_media->file(CFrameMedia::DirUserConfig, CFrameMedia::FileUserCfgSongStorageDb);
  }
  std::string songListPath() const { return m_media->file(CFrameMedia::DirUserConfig, CFrameMedia::FileUserCfgSong); }
  std::string statsPath() const { return m_media->file(CFrameMedia::DirUserConfig, CFrameMedia::FileUserCfgSongEx); }
  std::string songFile(const std::string& name) const { return m_media->path(CFrameMedia::DirUserSong) + "/" + name; }
  void touch(const std::string& name) { std::ofstream(songFile(name)) << "x"; }
  bool has(const std::string& name) const { return std::filesystem::exists(songFile(name)); }
  void writeList(const std::string& body, const std::string& root = "SongStorage") {
    std::ofstream(songListPath(), std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?><" << root << ">" << body << "</" << root << ">";
  }
  void writeStats(const std::string& body) {
    std::ofstream(statsPath(), std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?><SongStorage>" << body << "</SongStorage>";
  }
  // Goes to the file by path and not through a CSongStorageDb, so a test can also prepare an old
  // file before one is opened.
  sqlite3xx::result raw(const std::string& sql) { return rawOn(dbPath(), sql); }
  // The caller owns the object. A failed open is only recorded as a test failure and the object
  // still comes back, since ASSERT cannot be used in a function that returns a value.
  std::unique_ptr<CSongStorageDb> openDb() {
    std::unique_ptr<CSongStorageDb> db(new CSongStorageDb(nullptr, dbPath(), *m_media));
    EXPECT_EQ(db->open(), 0);
    return db;
  }
  // Column names of a table.
  std::vector<std::string> columns(const std::string& table) {
    const sqlite3xx::result r = raw("PRAGMA table_info(" + table + ")");
    std::vector<std::string> out;
    for (size_t i = 0; i < r.size(); ++i) out.push_back(r[i].as_string(r.column_number("name")));
    return out;
  }
  // Every row of both tables as text, in id order.
  std::string dump() {
    std::string out;
    for (const char* table : {"song", "songEx"}) {
      const sqlite3xx::result r = raw(std::string("SELECT * FROM ") + table + " ORDER BY song_id");
      for (size_t i = 0; i < r.size(); ++i) {
        for (int c = 0; c < int(columns(table).size()); ++c) {
          // SQLite type codes: 1 integer, 2 float, 3 text; anything else, such as NULL, becomes
          // "-". Doubles print with six decimals, so a smaller change would not show when two
          // dumps are compared.
          const int type = r.column_type(i, c);
          out += type == 1   ? std::to_string(r[i].as_int(c))
                 : type == 2 ? std::to_string(r[i].as_double(c))
                 : type == 3 ? r[i].as_string(c)
                             : "-";
          out += "|";
        }
        out += "\n";
      }
    }
    return out;
  }
  int intOf(const std::string& sql) {
    const sqlite3xx::result r = raw(sql);
    // -999 means no row, kept apart from 0 and -1, which are real State values here.
    return r.size() ? r[0].as_int(0) : -999;
  }
  std::string textOf(const std::string& sql) {
    const sqlite3xx::result r = raw(sql);
    return r.size() ? r[0].as_string(0) : "<none>";
  }
};

// The apostrophes would break the SQL if text were spliced into it instead of bound. State and the
// down sizes are non-zero so a test can see which of them a write keeps.
tSongInfo record(int id) {
  tSongInfo s;
  s.song_id = id;
  s.sSongTitle = L"It's mine";
  s.sSinger = L"O'Neil \u5e3d";  // "帽"
  s.sPYTitle = L"py";
  s.WmaName = L"w.mp3";
  s.DatName = L"w.dat";
  s.WmaSize = 12.5;
  s.State = 1000;
  s.DownWmaSize = 7;
  s.DownDatSize = 8;
  s.subType = 3;
  return s;
}

// A failed ASSERT leaves this helper but not the calling test, and the batch is then never
// committed. withStats = false makes a song row without its songEx partner.
void insert(CSongStorageDb& db, const tSongInfo& s, bool withStats = true) {
  sqlite3xx::transaction tx(*db.getConnection(), "batch_trans");
  ASSERT_EQ(db.songTable().insertRow(tx, s), 0);
  if (withStats) {
    ASSERT_EQ(db.songExTable().insertRowNotCommit(tx, CDbSongExTable::emptyRow(s.song_id)), 0);
  }
  tx.commit();
}

}  // namespace

TEST_F(SongDbTest, ANewFileGetsBothTablesAndTheSevenStatements) {
  auto db = openDb();
  EXPECT_EQ(columns("song"),
            (std::vector<std::string>{"song_id", "sSongTitle", "sPYTitle",    "LType",      "mucspeed",   "lrbc",
                                      "sSinger", "singertype", "sPYSinger",   "WmaName",    "WmaAddress", "WmaMD5",
                                      "WmaSize", "DatName",    "DatAddress",  "DatMD5",     "DatSize",    "Recommend",
                                      "subType", "State",      "DownWmaSize", "DownDatSize"}));
  EXPECT_EQ(columns("songEx"), (std::vector<std::string>{"song_id", "dayclicknum", "weekclicknum", "monthclicknum",
                                                         "totalclicknum", "topscore", "topidx", "topsingername"}));
  EXPECT_EQ(textOf("SELECT sql FROM sqlite_master WHERE name='songEx'"),
            "CREATE TABLE songEx( song_id INTEGER PRIMARY KEY, dayclicknum INTEGER, weekclicknum INTEGER, "
            "monthclicknum INTEGER, totalclicknum INTEGER, topscore INTEGER, topidx INTEGER, topsingername TEXT)");
  const sqlite3xx::connection& c = *db->getConnection();
  const struct {
    const char* name;
    size_t params;
    const char* text;  // whole, or its start and end around "..."
  } statements[] = {
      {"QueryBySongID", 1, "SELECT * FROM song WHERE song_id=$1"},
      {"InsertSong", 22,
       "INSERT INTO song( song_id, sSongTitle, ...DownWmaSize, DownDatSize ) VALUES( $1, $2, $3, $4, $5, $6, $7, $8, "
       "$9, $10, $11, $12, $13, $14, $15, $16, $17, $18, $19, $20, $21, $22)"},
      {"DeleteSong", 1, "DELETE FROM song WHERE song_id=$1"},
      {"UpdateSong", 19, "UPDATE song SET sSongTitle=$1, sPYTitle=$2, ...Recommend=$17, subType=$18 WHERE song_id=$19"},
      {"UpdateState", 4, "UPDATE song SET State=$1, DownWmaSize=$2, DownDatSize=$3 WHERE song_id=$4"},
      {"InsertSongEx", 8,
       "INSERT INTO songEx( song_id, dayclicknum, weekclicknum, monthclicknum, totalclicknum, topscore, topidx, "
       "topsingername ) VALUES( $1, $2, $3, $4, $5, $6, $7, $8)"},
      {"UpdateSongEx", 8, "UPDATE songEx SET dayclicknum=$1, ...topsingername=$7 WHERE song_id=$8"},
  };
  for (const auto& s : statements) {
    SCOPED_TRACE(s.name);
    const sqlite3xx::prepare::declaration* d = c.declared(s.name);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->size(), s.params);
    const std::string want = s.text;
    const size_t dots = want.find("...");
    if (dots == std::string::npos) {
      EXPECT_EQ(d->statement(), want);
    } else {
      EXPECT_EQ(d->statement().substr(0, dots), want.substr(0, dots));
      const std::string tail = want.substr(dots + 3);
      // Guards the subtraction below: with a shorter statement size_t would wrap and substr()
      // would throw.
      ASSERT_GE(d->statement().size(), tail.size());
      EXPECT_EQ(d->statement().substr(d->statement().size() - tail.size()), tail);
    }
  }
  // type() counts from 0, so 1 is $2, DownWmaSize.
  EXPECT_EQ(c.declared("UpdateState")->type(1), "DOUBLE");
  EXPECT_EQ(c.declared("UpdateSong")->type(11), "DOUBLE");  // WmaSize
  // Index 18 is $19, the song_id of the WHERE clause. State and the two down sizes are not set by
  // this statement: 22 columns less those three and the id leaves 18.
  EXPECT_EQ(c.declared("UpdateSong")->type(18), "INTEGER");
  EXPECT_EQ(c.declared("InsertSongEx")->type(7), "TEXT");
}

// The column check must ignore case, because SQLite treats SUBTYPE and subType as the same name
// and would refuse to add it.
TEST_F(SongDbTest, OlderFilesGetSubTypeOnce) {
  const struct {
    const char* label;
    const char* column;  // the old file's last column, empty for none
    size_t columns;      // after opening
  } cases[] = {
      {"without subType", "", 22},
      {"SUBTYPE", ", SUBTYPE INTEGER", 22},
      {"SubType", ", SubType INTEGER", 22},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The -wal and -shm files go too, or SQLite could apply a leftover log of the last case to the
    // new file.
    for (const char* tail : {"", "-wal", "-shm"}) std::filesystem::remove(dbPath() + tail);
    raw(std::string("create table song( song_id INTEGER PRIMARY KEY, sSongTitle TEXT, sPYTitle TEXT, LType INTEGER, "
                    "mucspeed INTEGER, lrbc INTEGER, sSinger TEXT, singertype INTEGER, sPYSinger TEXT, WmaName TEXT, "
                    "WmaAddress TEXT, WmaMD5 TEXT, WmaSize DOUBLE, DatName TEXT, DatAddress TEXT, DatMD5 TEXT, "
                    "DatSize DOUBLE, Recommend INTEGER, State INTEGER, DownWmaSize DOUBLE, DownDatSize DOUBLE") +
        c.column + ")");
    raw("INSERT INTO song(song_id, sSongTitle) VALUES(1, 'a'), (2, 'b')");
    m_log.lines().clear();
    // The second round opens the file the first one upgraded and must leave it alone.
    for (int round = 0; round < 2; ++round) {
      auto db = openDb();
      EXPECT_EQ(columns("song").size(), c.columns);
    }
    EXPECT_EQ(errorLines(), 0u);  // no column was added twice
    if (!*c.column) {
      EXPECT_EQ(columns("song").back(), "subType");
      // Old rows must hold 0 and not NULL, since NULL would not match subType=0.
      EXPECT_EQ(intOf("SELECT COUNT(*) FROM song WHERE subType=0"), 2);
    }
  }
}

TEST_F(SongDbTest, AFileThatCannotBeOpenedLeavesTheObjectWithoutOperations) {
  std::filesystem::create_directories(dbPath());  // a folder where the file belongs
  CSongStorageDb db(nullptr, dbPath(), *m_media);
  EXPECT_EQ(db.open(), -1);
  EXPECT_FALSE(db.isOpen());
  tSongInfo s;
  // Without a connection the query gives -2, unlike the -1 of a song that is not found.
  EXPECT_EQ(db.querySongFromDB(1, s), -2);
  EXPECT_EQ(db.updateState(1, 1000, 1, 1), -1);
  tSongInfoMap all;
  EXPECT_EQ(db.songTable().queryAllSong(all), -1);
  writeList(list({song(1)}));
  EXPECT_EQ(db.updateLocalSongStorage(), 0);
  writeStats("");
  EXPECT_EQ(db.updateSongDbEx(), 0);
  EXPECT_FALSE(db.isExistTable("song"));
}

TEST_F(SongDbTest, RowsRoundTrip) {
  auto db = openDb();
  tSongInfo written = record(5);
  written.sPYSinger = L"\U0001F600x";  // GBK lacks the first
  insert(*db, written);

  // UTF-8 in the file; the down sizes start at 0 whatever the record held.
  EXPECT_EQ(textOf("SELECT sSinger FROM song"), "O'Neil \xe5\xb8\xbd");
  EXPECT_EQ(intOf("SELECT COUNT(*) FROM song WHERE DownWmaSize=0 AND DownDatSize=0"), 1);

  raw("UPDATE songEx SET topscore=123, topsingername='me'");
  tSongInfo back;
  ASSERT_EQ(db->querySongFromDB(5, back), 0);
  EXPECT_EQ(back.song_id, 5);
  EXPECT_EQ(back.sSongTitle, written.sSongTitle);
  EXPECT_EQ(back.sSinger, written.sSinger);
  EXPECT_EQ(back.sPYSinger, L"?x");
  EXPECT_EQ(back.WmaSize, 12.5);
  EXPECT_EQ(back.subType, 3);
  EXPECT_EQ(back.State, 1000);
  EXPECT_EQ(back.DownWmaSize, 0);
  // A song query divides the stored score by ten and drops the rest: 123 gives 12, and -15 below
  // gives -1, cut toward zero rather than down to -2.
  EXPECT_EQ(back.topscore, 12);
  EXPECT_EQ(back.topsingername, L"me");
  raw("UPDATE songEx SET topscore=-15");
  ASSERT_EQ(db->querySongFromDB(5, back), 0);
  EXPECT_EQ(back.topscore, -1);

  // updateRow keeps State and the down sizes.
  ASSERT_EQ(db->updateState(5, 500, 3.5, 4.5), 0);
  // This record asks for State 0 and down sizes 7 and 8; none of them may reach the row, which
  // holds 500, 3.5 and 4.5.
  tSongInfo changed = record(5);
  changed.sSongTitle = L"new";
  changed.State = 0;
  {
    sqlite3xx::transaction tx(*db->getConnection(), "batch_trans");
    ASSERT_EQ(db->songTable().updateRow(tx, changed), 0);
    tx.commit();
  }
  tSongInfoMap all;
  ASSERT_EQ(db->songTable().queryAllSong(all), 0);
  EXPECT_EQ(all.at(5).sSongTitle, L"new");
  EXPECT_EQ(all.at(5).State, 500);
  EXPECT_EQ(all.at(5).DownWmaSize, 3.5);
  EXPECT_EQ(all.at(5).DownDatSize, 4.5);

  // An id without a row.
  m_log.lines().clear();
  // An update that matches no row counts as success: SQLite reports no error for it.
  EXPECT_EQ(db->updateState(404, 1000, 1, 1), 0);
  EXPECT_EQ(errorLines(), 0u);

  // Without its statistics row a song is not found.
  insert(*db, record(6), false);
  tSongInfo missing;
  EXPECT_EQ(db->querySongFromDB(6, missing), -1);
  EXPECT_EQ(missing.song_id, -1);

  tSongExInfoMap stats;
  ASSERT_EQ(db->songExTable().queryAllSong(stats), 0);
  ASSERT_EQ(stats.size(), 1u);
  // queryAllSong() of songEx gives the stored score, not the tenth that querySongFromDB() returns.
  EXPECT_EQ(stats.at(5).topscore, -15);
  EXPECT_EQ(stats.at(5).topsingername, L"me");
}

// One failed write ends the whole transaction, not just its own row, so the delete and the insert
// that returned 0 before it are undone as well. A 0 from a row call is final only after the
// commit.
TEST_F(SongDbTest, AFailedWriteAbortsItsBatch) {
  auto db = openDb();
  insert(*db, record(5));
  m_log.lines().clear();
  sqlite3xx::transaction tx(*db->getConnection(), "batch_trans");
  ASSERT_EQ(db->songTable().deleteRow(tx, 5), 0);
  EXPECT_EQ(db->songTable().insertRow(tx, record(7)), 0);
  EXPECT_EQ(db->songTable().insertRow(tx, record(7)), -1);
  EXPECT_EQ(errorLinesWith("CDbSongTable::insertRow SongID=7"), 1u);
  EXPECT_FALSE(tx.is_open());
  EXPECT_EQ(intOf("SELECT COUNT(*) FROM song WHERE song_id=5"), 1);
  EXPECT_EQ(intOf("SELECT COUNT(*) FROM song WHERE song_id=7"), 0);
}

// Each case gets a new database, an optional first list and a setup step, then the list under test
// is applied; the reports, the check and an empty error log decide.
TEST_F(SongDbTest, SongList) {
  struct Case {
    const char* label;
    std::vector<SongXml> before;  // a first list, applied before the setup
    std::function<void(SongDbTest&, CSongStorageDb&)> setup;
    std::string list;  // the list under test
    Reports reports;
    std::function<void(SongDbTest&, CSongStorageDb&)> check;
  };
  auto state = [](int id) { return "SELECT State FROM song WHERE song_id=" + std::to_string(id); };
  // New MD5, new file name and state -1 in one song. The row must take all three and lose its down
  // sizes.
  auto changedMd5 = song(1);
  changedMd5.wmaMd5 = "m2";
  changedMd5.wma = "new.mp3";
  changedMd5.attrs = "sSongTitle=\"title\" sPYTitle=\"py\" state=\"-1\"";
  auto otherTitle = song(1);
  otherTitle.attrs = "sSongTitle=\"other\" sPYTitle=\"py\" state=\"0\"";
  // Unlike the title, a changed pinyin alone does not lead to an update, so the stored "py" stays.
  auto otherPinyin = song(1);
  otherPinyin.attrs = "sSongTitle=\"title\" sPYTitle=\"changed\" state=\"0\"";
  // An entry without its files part counts as absent, so a song already stored is removed.
  auto noFiles = song(2);
  noFiles.files = false;
  // A missing dat has the same effect, and the song after it in the list must still be read.
  auto noDat = song(2);
  noDat.dat = "";
  auto noPinyin = song(3);
  noPinyin.attrs = "sSongTitle=\"third\"";
  auto firstPinyin = song(2);
  // The numbers test lenient parsing: " 12abc" is read as 12, "-3" as -3 and "x" as 0. Song 3 then
  // lacks these attributes and takes over the pinyin and LType.
  firstPinyin.attrs = "sSongTitle=\"second\" sPYTitle=\"erge\" LType=\" 12abc\" mucspeed=\"-3\" lrbc=\"x\"";
  auto at = [](int stateValue) {
    // Captured by value, because the returned function outlives the parameter. The down sizes 5
    // and 6 are non-zero so that a reset to 0 would show.
    return [stateValue](SongDbTest&, CSongStorageDb& db) { ASSERT_EQ(db.updateState(1, stateValue, 5, 6), 0); };
  };
  auto none = [](SongDbTest&, CSongStorageDb&) {};
  const std::vector<Case> cases = {
      {"new songs and their states",
       {},
       none,
       list({[] {
               auto s = song(1);
               s.attrs = "state=\"5\"";
               return s;
             }(),
             [] {
               auto s = song(2);
               s.attrs = "state=\"-1\"";
               return s;
             }(),
             [] {
               auto s = song(3);
               s.attrs = "state=\"1000\"";
               return s;
             }()}),
       {},
       [&](SongDbTest& t, CSongStorageDb&) {
         // A new song does not keep state 5 but starts at 0; -1 and 1000 are taken as listed.
         EXPECT_EQ(t.intOf(state(1)), 0);
         EXPECT_EQ(t.intOf(state(2)), -1);
         EXPECT_EQ(t.intOf(state(3)), 1000);
         EXPECT_EQ(t.intOf("SELECT COUNT(*) FROM songEx WHERE dayclicknum=0 AND topidx=0 AND topsingername='"
                           "\xe7\xad\x89\xe4\xbd\xa0\xe6\x9d\xa5\xe5\x94\xb1'"),
                   3);
       }},
      {"new files",
       {song(1)},
       [](SongDbTest& t, CSongStorageDb& db) {
         ASSERT_EQ(db.updateState(1, 1000, 5, 6), 0);
         for (const char* f : {"1.mp3", "1.dat", "new.mp3"}) t.touch(f);
       },
       list({changedMd5}),
       {},
       [&](SongDbTest& t, CSongStorageDb&) {
         EXPECT_FALSE(t.has("new.mp3"));  // the listed names
         EXPECT_FALSE(t.has("1.dat"));
         EXPECT_TRUE(t.has("1.mp3"));
         EXPECT_EQ(t.intOf(state(1)), -1);
         EXPECT_EQ(t.intOf("SELECT COUNT(*) FROM song WHERE DownWmaSize=0 AND DownDatSize=0 AND WmaName='new.mp3'"), 1);
       }},
      {"unfinished, same data", {song(1)}, at(500), list({song(1)}), {{1, 0x20}}, none},
      {"unfinished, data changed",
       {song(1)},
       at(500),
       list({otherTitle}),
       {{1, 0x28}},
       [&](SongDbTest& t, CSongStorageDb&) {
         EXPECT_EQ(t.textOf("SELECT sSongTitle FROM song"), "other");
         EXPECT_EQ(t.intOf(state(1)), 500);
       }},
      {"state 0 is never reported", {song(1)}, at(0), list({otherTitle}), {}, none},
      {"state 1000 is never reported",
       {song(1)},
       at(1000),
       list({song(1)}),
       {},
       [&](SongDbTest& t, CSongStorageDb&) { EXPECT_EQ(t.intOf(state(1)), 1000); }},
      {"only the pinyin changed",
       {song(1)},
       at(1000),
       list({otherPinyin}),
       {},
       [&](SongDbTest& t, CSongStorageDb&) { EXPECT_EQ(t.textOf("SELECT sPYTitle FROM song"), "py"); }},
      {"a song gone",
       {song(1), song(2)},
       [](SongDbTest& t, CSongStorageDb&) {
         for (const char* f : {"1.mp3", "1.dat", "2.mp3", "2.dat"}) t.touch(f);
       },
       list({song(1)}),
       {},
       [&](SongDbTest& t, CSongStorageDb&) {
         EXPECT_TRUE(t.has("1.mp3"));
         EXPECT_TRUE(t.has("1.dat"));
         EXPECT_FALSE(t.has("2.mp3"));
         EXPECT_FALSE(t.has("2.dat"));
         EXPECT_EQ(t.intOf("SELECT COUNT(*) FROM song"), 1);
         EXPECT_EQ(t.intOf("SELECT COUNT(*) FROM songEx"), 1);
       }},
      {"without files",
       {song(1), song(2)},
       none,
       list({song(1), noFiles}),
       {},
       [&](SongDbTest& t, CSongStorageDb&) { EXPECT_EQ(t.intOf("SELECT COUNT(*) FROM song WHERE song_id=2"), 0); }},
      {"without dat",
       {song(1), song(2)},
       none,
       list({song(1), noDat, song(3)}),
       {},
       [&](SongDbTest& t, CSongStorageDb&) {
         EXPECT_EQ(t.intOf("SELECT COUNT(*) FROM song WHERE song_id=2"), 0);
         EXPECT_EQ(t.intOf("SELECT COUNT(*) FROM song WHERE song_id=3"), 1);
       }},
      {"attributes carried from the song before",
       {},
       none,
       list({firstPinyin, noPinyin}),
       {},
       [&](SongDbTest& t, CSongStorageDb&) {
         EXPECT_EQ(t.textOf("SELECT sPYTitle FROM song WHERE song_id=3"), "erge");
         EXPECT_EQ(t.textOf("SELECT sSongTitle FROM song WHERE song_id=3"), "third");
         EXPECT_EQ(t.intOf("SELECT LType FROM song WHERE song_id=3"), 12);
         EXPECT_EQ(t.intOf("SELECT mucspeed FROM song WHERE song_id=2"), -3);
         EXPECT_EQ(t.intOf("SELECT lrbc FROM song WHERE song_id=2"), 0);
         EXPECT_EQ(t.textOf("SELECT sSinger FROM song WHERE song_id=3"), "singer");
         EXPECT_EQ(t.intOf("SELECT singertype FROM song WHERE song_id=3"), 2);
       }},
      {"no root",
       {song(1)},
       at(1000),
       "<Other>" + list({song(2)}) + "</Other>",
       {},
       [&](SongDbTest& t, CSongStorageDb&) {
         // Without the root nothing in the list counts, so song 1 is not taken for a dropped song.
         EXPECT_EQ(t.intOf(state(1)), 1000);
         EXPECT_EQ(t.intOf("SELECT COUNT(*) FROM song"), 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (const char* tail : {"", "-wal", "-shm"}) std::filesystem::remove(dbPath() + tail);
    auto db = openDb();
    if (!c.before.empty()) {
      writeList(list(c.before));
      ASSERT_EQ(db->updateLocalSongStorage(), 0);
    }
    // Setup runs after the first list, since updateState() on song 1 needs its row.
    c.setup(*this, *db);
    // writeList() wraps its body in the usual root, so the case without one has to write the file
    // itself.
    if (c.label == std::string("no root"))
      std::ofstream(songListPath()) << "<?xml version=\"1.0\"?>" << c.list;
    else
      writeList(c.list);
    // The call has to append to what the caller holds: were it to clear the list, erasing the
    // first entry below would take a real report.
    Reports reports{{-7, -7}};
    m_log.lines().clear();
    EXPECT_EQ(db->updateLocalSongStorage(reports), 0);
    reports.erase(reports.begin());
    EXPECT_EQ(reports, c.reports);
    c.check(*this, *db);
    EXPECT_EQ(errorLines(), 0u);
    std::filesystem::remove_all(m_media->path(CFrameMedia::DirUserSong));
    std::filesystem::create_directories(m_media->path(CFrameMedia::DirUserSong));
  }
}

TEST_F(SongDbTest, SongListValues) {
  auto db = openDb();
  auto s = song(9);
  s.attrs = "sSongTitle=\"\xe5\xb8\xbd it's\" LType=\"3\" recommend=\"1\" subType=\"4\"";
  s.extra = "";
  std::string text = s.text();
  // A long address with escapes: cut to whole escapes within 511 characters.
  const std::string longAddress = "http://h/" + std::string(300, ' ');
  const size_t at = text.find("address=\"http://h/9.dat\"");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, std::string("address=\"http://h/9.dat\"").size(), "address=\"" + longAddress + "\"");
  // Finds the music size, since the dat uses 20. The new value " 1.5e2kb" must read as 150:
  // leading space skipped, exponent honoured, trailing letters ignored.
  const size_t size = text.find("size=\"100\"");
  text.replace(size, 10, "size=\" 1.5e2kb\"");
  // Every sibling after the first Song counts as a song, whatever its name.
  writeList("<Head id=\"11\"><files><dat name=\"h.dat\"/></files></Head>" + text +
            "<Item id=\"12\"><files><dat name=\"q.dat\"/></files></Item>");
  ASSERT_EQ(db->updateLocalSongStorage(), 0);
  tSongExInfoMap ids;
  ASSERT_EQ(db->songExTable().queryAllSong(ids), 0);
  // Ids 9 and 12: Head stands before the first Song and is passed over, while Item 12 has a dat
  // but no music element and still gets in.
  EXPECT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids.count(12), 1u);
  tSongInfo back;
  ASSERT_EQ(db->querySongFromDB(9, back), 0);
  EXPECT_EQ(back.sSongTitle, L"\u5e3d it's");
  EXPECT_EQ(back.LType, 3);
  EXPECT_EQ(back.Recommend, 1);
  EXPECT_EQ(back.subType, 4);
  EXPECT_EQ(back.WmaSize, 150);
  EXPECT_EQ(back.DatSize, 20);
  EXPECT_EQ(back.WmaAddress, L"http://h/9.mp3");
  EXPECT_EQ(back.DatAddress.size(), 9u + 3 * 167);
  EXPECT_EQ(back.DatAddress.substr(0, 12), L"http://h/%20");
  EXPECT_EQ(back.topsingername, kNobody);
}

// The row changes of one list stand or fall together, and song files may be deleted only once the
// rows have gone through. Deleting first would lose files of songs whose rows come back with the
// rollback.
TEST_F(SongDbTest, AFailedRowWriteKeepsRowsAndFiles) {
  auto db = openDb();
  writeList(list({song(1), song(2), song(3)}));
  ASSERT_EQ(db->updateLocalSongStorage(), 0);
  ASSERT_EQ(db->updateState(1, 1000, 5, 6), 0);
  for (const char* f : {"1.mp3", "1.dat", "2.mp3", "2.dat", "3.mp3", "3.dat"}) touch(f);
  const std::string before = dump();
  // The trigger makes SQLite refuse only id 4, while the changes to songs 1 and 2 would succeed on
  // their own.
  raw("CREATE TRIGGER refuse BEFORE INSERT ON song WHEN NEW.song_id = 4 BEGIN SELECT RAISE(ABORT, 'no'); END");

  // Song 1's files change, song 2 goes, song 4 is refused.
  auto one = song(1);
  one.wmaMd5 = "other";
  writeList(list({one, song(3), song(4)}));
  m_log.lines().clear();
  EXPECT_EQ(db->updateLocalSongStorage(), 0);
  EXPECT_EQ(errorLinesWith("CDbSongTable::insertRow SongID=4"), 1u);
  EXPECT_EQ(dump(), before);
  for (const char* f : {"1.mp3", "1.dat", "2.mp3", "2.dat", "3.mp3", "3.dat"}) EXPECT_TRUE(has(f)) << f;

  // Without the refused song the same list goes through.
  writeList(list({one, song(3)}));
  EXPECT_EQ(db->updateLocalSongStorage(), 0);
  EXPECT_FALSE(has("1.mp3"));
  EXPECT_FALSE(has("2.dat"));
  EXPECT_TRUE(has("3.dat"));
}

// A file name from the list must be a plain name. One with a path separator, or made of dots
// alone, is refused with a log line, and the update goes on without touching a file outside the
// song folder.
TEST_F(SongDbTest, SongFileNamesStayInsideTheSongFolder) {
  auto db = openDb();
  auto evil = song(1);
  evil.dat = "../x.dat";
  evil.wma = "..\\y.mp3";
  writeList(list({evil}));
  ASSERT_EQ(db->updateLocalSongStorage(), 0);
  const std::string outside = m_media->path(CFrameMedia::DirUserSong) + "/../x.dat";
  std::ofstream(outside) << "keep";
  std::ofstream(m_media->path(CFrameMedia::DirUserSong) + "/../y.mp3") << "keep";
  // The first list only inserted the row; the changed MD5 is what makes this update try to delete
  // both files, which gives one refusal for each name.
  evil.datMd5 = "changed";
  writeList(list({evil}));
  m_log.lines().clear();
  ASSERT_EQ(db->updateLocalSongStorage(), 0);
  EXPECT_TRUE(std::filesystem::exists(outside));
  EXPECT_TRUE(std::filesystem::exists(m_media->path(CFrameMedia::DirUserSong) + "/../y.mp3"));
  EXPECT_EQ(errorLinesWith("song file name refused"), 2u);

  // Two dots inside a name, as in a..b, are accepted; a backslash counts as a separator like a
  // slash.
  const struct {
    const char* name;
    bool accepted;
  } names[] = {{"a.dat", true},    {"\xc3\xb1.dat", true}, {"", false},       {".", false},   {"..", false},
               {"a/b.dat", false}, {"a\\b", false},        {"/etc/x", false}, {"...", false}, {"a..b", true}};
  for (const auto& n : names) {
    const std::string path = songFilePath(*m_media, n.name);
    EXPECT_EQ(!path.empty(), n.accepted) << n.name;
    if (n.accepted) {
      EXPECT_EQ(path.rfind(m_media->path(CFrameMedia::DirUserSong) + "/", 0), 0u) << path;
    }
  }
  // The name comes in as GBK and the path goes out as UTF-8, so the two name bytes before ".dat"
  // become three.
  EXPECT_EQ(songFilePath(*m_media, "\xc3\xb1.dat"), m_media->path(CFrameMedia::DirUserSong) + "/\xe5\xb8\xbd.dat");
  // A folder of that name is never deleted.
  std::filesystem::create_directories(songFile("folder.dat"));
  EXPECT_FALSE(deleteSongFile(*m_media, "folder.dat"));
  EXPECT_TRUE(std::filesystem::exists(songFile("folder.dat")));
  // A file that is already gone counts as deleted.
  EXPECT_TRUE(deleteSongFile(*m_media, "absent.dat"));
}

// A missing list and a broken one are logged with different messages, but both return 0 and leave
// the rows as they were. A list that does not load must not be taken for an empty one, which would
// drop the stored songs.
TEST_F(SongDbTest, ListFilesThatDoNotLoad) {
  auto db = openDb();
  writeList(list({song(1)}));
  ASSERT_EQ(db->updateLocalSongStorage(), 0);
  const std::string before = dump();
  std::filesystem::remove(songListPath());
  m_log.lines().clear();
  EXPECT_EQ(db->updateLocalSongStorage(), 0);
  EXPECT_EQ(errorLinesWith("update local song storage() doc.LoadFile() "), 1u);
  std::ofstream(songListPath()) << "<SongStorage><Song id=\"2\">";
  m_log.lines().clear();
  EXPECT_EQ(db->updateLocalSongStorage(), 0);
  EXPECT_EQ(errorLinesWith("Update local song storage error."), 1u);
  EXPECT_EQ(dump(), before);
}

// Nested far deeper than the parser's stack allows: refused with a log line, nothing changed.
TEST_F(SongDbTest, ListsNestedTooDeepChangeNothing) {
  auto db = openDb();
  writeList(list({song(1)}));
  ASSERT_EQ(db->updateLocalSongStorage(), 0);
  const std::string before = dump();
  const std::string deep = "<SongStorage>" + testxml::deepXml();
  std::ofstream(songListPath()) << deep;
  m_log.lines().clear();
  // Returns 0 like the other load failures; the log line is what proves that the depth limit
  // stopped it.
  EXPECT_EQ(db->updateLocalSongStorage(), 0);
  EXPECT_EQ(errorLinesWith("elements nested deeper than 256"), 1u);
  std::ofstream(statsPath()) << deep;
  m_log.lines().clear();
  EXPECT_EQ(db->updateSongDbEx(), 0);
  EXPECT_EQ(errorLinesWith("elements nested deeper than 256"), 1u);
  EXPECT_EQ(dump(), before);
}

// Each update first drops songEx rows without a song, resets the rest and adds reset rows where a
// song has none, then applies the entries in order. Attributes an entry lacks keep the value read
// last.
TEST_F(SongDbTest, Statistics) {
  auto db = openDb();
  writeList(list({song(1), song(2), song(3)}));
  ASSERT_EQ(db->updateLocalSongStorage(), 0);
  // Old values in every row, so that the reset shows.
  raw("UPDATE songEx SET dayclicknum=9, topidx=4, topsingername='old'");
  writeStats(
      "<Song id=\"1\"><clickNum dclicknum=\"1\" wclicknum=\"2\" mclicknum=\"3\" tclicknum=\"4\"/>"
      "<topscore score=\"957\" topidx=\"77\" topName=\"\xe5\xb8\xbd\"/></Song>"
      "<Song id=\"2\"><topscore topidx=\"0\"/></Song>"
      "<Song id=\"3\"><clickNum dclicknum=\"5\"/><topscore topidx=\"8\"/></Song>"
      "<Song id=\"50\"><topscore topidx=\"9\"/></Song>");
  m_log.lines().clear();
  ASSERT_EQ(db->updateSongDbEx(), 0);
  tSongExInfoMap stats;
  ASSERT_EQ(db->songExTable().queryAllSong(stats), 0);
  ASSERT_EQ(stats.size(), 4u);
  auto row = [&](int id) {
    const tSongExInfo& r = stats.at(id);
    return std::vector<int>{r.dayclicknum, r.weekclicknum, r.monthclicknum, r.totalclicknum, r.topscore, r.topidx};
  };
  EXPECT_EQ(row(1), (std::vector<int>{1, 2, 3, 4, 957, 77}));
  EXPECT_EQ(stats.at(1).topsingername, L"\u5e3d");
  EXPECT_EQ(row(2), (std::vector<int>{0, 0, 0, 0, 0, 0}));  // topidx 0: the reset row
  EXPECT_EQ(stats.at(2).topsingername, kNobody);
  // Only 5 and 8 are song 3's own; 2, 3, 4 and 957 come from song 1, and so does the singer name.
  EXPECT_EQ(row(3), (std::vector<int>{5, 2, 3, 4, 957, 8}));  // the values before carried over
  EXPECT_EQ(stats.at(3).topsingername, L"\u5e3d");
  // Pruning comes before the entries are applied, so the row inserted for 50 lasts until the next
  // update.
  EXPECT_EQ(row(50), (std::vector<int>{5, 2, 3, 4, 957, 9}));  // no row of any kind: inserted
  EXPECT_EQ(errorLines(), 0u);

  // The next update prunes the row of a song that does not exist.
  writeStats("");
  ASSERT_EQ(db->updateSongDbEx(), 0);
  stats.clear();
  ASSERT_EQ(db->songExTable().queryAllSong(stats), 0);
  EXPECT_EQ(stats.size(), 3u);
  EXPECT_EQ(stats.count(50), 0u);

  // A song row without statistics gets its reset row, and an entry of it updates that row.
  raw("DELETE FROM songEx WHERE song_id=2");
  // Two entries for one id: the second must update the row and not insert it again, which the
  // primary key would refuse. topidx ends as 7.
  writeStats(
      "<Song id=\"2\"><topscore score=\"5\" topidx=\"6\"/></Song><Song id=\"2\"><topscore topidx=\"7\"/></Song>");
  ASSERT_EQ(db->updateSongDbEx(), 0);
  EXPECT_EQ(intOf("SELECT topidx FROM songEx WHERE song_id=2"), 7);
  EXPECT_EQ(errorLines(), 0u);

  // A missing file is logged and changes nothing; a broken one changes nothing quietly.
  const std::string before = dump();
  std::filesystem::remove(statsPath());
  m_log.lines().clear();
  ASSERT_EQ(db->updateSongDbEx(), 0);
  EXPECT_EQ(errorLinesWith("CSongStorage::updateSongDbEx() doc.LoadFile() "), 1u);
  // Cut off inside a tag. Unlike the missing file this leaves no error line, so the dump is what
  // shows that the rows stayed.
  std::ofstream(statsPath()) << "<SongStorage><Song id=";
  m_log.lines().clear();
  ASSERT_EQ(db->updateSongDbEx(), 0);
  EXPECT_EQ(errorLines(), 0u);
  EXPECT_EQ(dump(), before);

  // No root: the reset is kept.
  std::ofstream(statsPath()) << "<Other/>";
  // The file itself loads, so the reset goes ahead although there is no root to read entries from:
  // song 2's topidx of 7 drops to 0.
  ASSERT_EQ(db->updateSongDbEx(), 0);
  EXPECT_EQ(intOf("SELECT SUM(topidx) FROM songEx"), 0);
}
