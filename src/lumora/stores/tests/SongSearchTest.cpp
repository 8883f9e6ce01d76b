/*
 * Checks that the full-text index over the songs gives the same counts, ids and order as the plain
 * LIKE scan. fill() builds a database of generated songs; search() runs one search with the index
 * switched on or off, and expectSameAsScan() does both and compares them, so the scan is the
 * reference and no expected ids are written down. Other tests empty the index to see which texts
 * use it, change songs while the triggers are in place, and reopen files whose index or triggers
 * were dropped. The last test covers the two helper functions alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StoreFixture.h"
#include "lumora/stores/CSongStorageDb.h"
#include "lumora/stores/SongSearchIndex.h"

namespace {

// Songs 401 to 420 get no statistics row, so the comparisons also cover songs that have to stay
// out of the results with and without the index.
const int kCatalogue = 420;
const int kCatalogueWithStats = 400;

// Title heads and tails, singers, each with its pinyin initials: Chinese, ASCII in both
// cases, Greek and full-width letters in both cases (GBK has them; LIKE folds ASCII
// only), quotes and the LIKE wildcards.
const wchar_t* const kHeads[][2] = {
    {L"\u6708\u5149", L"YG"},  // yue guang
    {L"\u661f\u661f", L"XX"},  // xing xing
    {L"\u665a\u98ce", L"WF"},  // wan feng
    {L"\u6d77\u8fb9", L"HB"},  // hai bian
    {L"Song", L"S"},
    {L"song", L"s"},
    {L"ROAD", L"R"},
    {L"Love", L"L"},
    {L"\u0391\u039b\u03a6\u0391", L"A"},  // upper-case alpha
    {L"\u03b1\u03bb\u03c6\u03b1", L"a"},  // lower-case alpha
    {L"\uff21\uff22\uff23", L"ABC"},      // full-width
    {L"\uff41\uff42\uff43", L"abc"},
    {L"100%", L"1"},
    {L"a_b", L"ab"},
    {L"say \"hi\"", L"sh"},
    {L"it's", L"i"},
};
const wchar_t* const kTails[][2] = {
    {L"", L""},
    {L"\u5c0f\u6cb3", L"XH"},  // xiao he
    {L"\u7684\u6b4c", L"DG"},  // de ge
    {L" road", L"r"},
    {L"\u661f", L"X"},
    {L" 12", L"12"},
    {L"Mix", L"M"},
};
const wchar_t* const kSingers[][2] = {
    {L"\u6797\u6653", L"LX"},  // lin xiao
    {L"\u9648\u9ed8", L"CM"},  // chen mo
    {L"\u5468\u626c", L"ZY"},  // zhou yang
    {L"Anna Lee", L"AL"},       {L"ANNA", L"A"},
    {L"\u6797a\u6653", L"LaX"}, {L"\u661f\u661f\u4e50\u961f", L"XXYD"},  // xing xing yue dui
};
const int kHeadCount = sizeof kHeads / sizeof kHeads[0];
const int kTailCount = sizeof kTails / sizeof kTails[0];
const int kSingerCount = sizeof kSingers / sizeof kSingers[0];

// Builds song n from its number alone, so a test can make the same row again later. Head, tail and
// singer come from n % 16, n / 16 % 7 and n / 3 % 7, and multiples of 5 get a number at the end.
// Song 20 has head 4 ("Song"), tail 1 and the suffix "20", with singer 6; song 50 ends in "0",
// since 50 % 50 is 0.
tSongInfo catalogueSong(int n) {
  tSongInfo s;
  s.song_id = n;
  const int head = n % kHeadCount, tail = n / kHeadCount % kTailCount, singer = n / 3 % kSingerCount;
  s.sSongTitle = std::wstring(kHeads[head][0]) + kTails[tail][0] + (n % 5 == 0 ? std::to_wstring(n % 50) : L"");
  s.sPYTitle = std::wstring(kHeads[head][1]) + kTails[tail][1];
  s.sSinger = kSingers[singer][0];
  s.sPYSinger = kSingers[singer][1];
  s.singertype = n % 3 + 1;
  s.LType = n % 6 + 1;
  const int states[] = {1000, 0, -1, 500};
  // Adding n / 16 shifts the states from one round of heads to the next. With n % 4 alone each
  // head would keep a single state, because 16 is a multiple of 4. Head 1 gets State 0 in song 1
  // and State -1 in song 17, where (17 + 1) % 4 is 2.
  s.State = states[(n + n / kHeadCount) % 4];
  s.WmaName = std::to_wstring(n) + L".mp3";
  s.DatName = std::to_wstring(n) + L".dat";
  return s;
}

// Searches of the song window as the table runs them, each with its title or singer text.
struct Search {
  const char* label;
  int set, category, singerType;
  bool title, singer;  // the text is the title text, the singer text or both
};
const Search kSearches[] = {
    {"title, all, pinyin order", 1, -1, -1, true, false}, {"title, downloaded, id order", 0, 0, -1, true, false},
    {"title, most clicked", 1, 5, -1, true, false},       {"singer, all, pinyin order", 1, -1, -1, false, true},
    {"singer, singer type", 1, 3, 2, false, true},        {"singer named exactly", 1, 7, -1, false, true},
    {"title and singer", 1, -1, -1, true, true},
};

// The texts: one and two characters, GBK, mixed, letter case, initials, non-ASCII case,
// wildcards, quotes, spaces, a text outside GBK and one that matches nothing.
struct Text {
  const char* label;
  std::wstring text;
};
// The order matters at the end: IndexedSearchesGiveTheScansRows expects rows for all texts but
// two, and these two stand last. A new text that finds songs goes before them, and one that finds
// none changes the number in that test.
const Text kTexts[] = {
    {"one GBK character", L"\u661f"},
    {"one letter", L"s"},
    {"one wildcard", L"%"},
    {"two GBK characters", L"\u661f\u661f"},
    {"two GBK characters of a tail", L"\u7684\u6b4c"},
    {"two-letter initials", L"YG"},
    {"two letters", L"so"},
    {"two digits", L"12"},
    {"three GBK characters", L"\u661f\u661f\u5c0f"},
    {"four GBK characters", L"\u6708\u5149\u7684\u6b4c"},
    {"GBK singer", L"\u661f\u661f\u4e50"},
    {"mixed", L"ve\u661f"},
    {"mixed singer", L"\u6797a\u6653"},
    {"upper case", L"SONG"},
    {"lower case", L"song"},
    {"mixed case", L"Road"},
    {"a word inside", L"oad"},
    {"three-letter initials", L"YGX"},
    {"initials in lower case", L"ygx"},
    {"four-letter initials", L"XXDG"},
    {"singer initials", L"xxyd"},
    {"lower-case Greek", L"\u03b1\u03bb\u03c6"},
    {"upper-case Greek", L"\u0391\u039b\u03a6"},
    {"full-width upper case", L"\uff21\uff22\uff23"},
    {"full-width lower case", L"\uff41\uff42\uff43"},
    {"underscore wildcard", L"a_b"},
    {"percent wildcard", L"00%"},
    {"wildcard inside", L"S_ng"},
    {"wildcards around", L"%\u661f%"},
    {"double quotes", L"\"hi\""},
    {"a quote inside", L"y \"h"},
    {"apostrophe", L"it's"},
    {"a space inside", L"g 1"},
    {"a leading space", L" road"},
    {"a whole singer", L"Anna Lee"},
    {"outside GBK", L"\U0001F3B5 12"},
    {"nothing matches", L"\u65e0\u6b64\u6b4c"},
};

class SongSearchTest : public storetest::StoreFixture {
 public:
  void SetUp() override {
    StoreFixture::SetUp();
    fill();
  }

  // A new song database with the catalogue.
  void fill() {
    // Closes the connection before its files are deleted. Tests call fill() again while a database
    // from the round before is still open.
    m_db.reset();
    // SQLite may leave a write-ahead log and its shared-memory file beside the database, and an
    // old log must not meet a new database file. remove() just returns false for a file that does
    // not exist.
    for (const char* tail : {"", "-wal", "-shm"}) std::filesystem::remove(dbPath() + tail);
    m_db = openDb();
    // Without the index the comparisons below would prove nothing, so the set-up stops here.
    ASSERT_TRUE(m_db->songTable().searchIndex());
    // One transaction for the whole catalogue; SQLite would otherwise commit each insert on its
    // own, which is far slower.
    sqlite3xx::transaction tx(*m_db->getConnection(), "batch_trans");
    for (int n = 1; n <= kCatalogue; ++n) {
      ASSERT_EQ(m_db->songTable().insertRow(tx, catalogueSong(n)), 0);
      if (n > kCatalogueWithStats) continue;
      tSongExInfo ex = CDbSongExTable::emptyRow(n);
      // 37 and 1000 share no factor, so the 400 songs get 400 different click numbers and the
      // order of category 5 has no ties. Song 27 gets 999, song 28 gets 1036 % 1000 = 36.
      ex.totalclicknum = n * 37 % 1000;
      ASSERT_EQ(m_db->songExTable().insertRowNotCommit(tx, ex), 0);
    }
    tx.commit();
  }

  std::string dbPath() const {
    return m_media->file(CFrameMedia::DirUserConfig, CFrameMedia::FileUserCfgSongStorageDb);
  }
  std::unique_ptr<CSongStorageDb> openDb() {
    std::unique_ptr<CSongStorageDb> db(new CSongStorageDb(nullptr, dbPath(), *m_media));
    // EXPECT and not ASSERT, because ASSERT_EQ returns without a value and does not compile in a
    // function that returns one.
    EXPECT_EQ(db->open(), 0);
    return db;
  }
  void exec(const std::string& sql) {
    sqlite3xx::transaction tx(*m_db->getConnection(), "edit");
    tx.exec(sql);
    tx.commit();
  }

  // The count and the rows of pages [0, count) and [2, 7) of a search.
  struct Rows {
    int count = -1;
    std::vector<int> all, page;
  };
  // Runs the count first and uses it as both the end and the total of the full list, so r.all
  // holds all matches except where the category has its own bound. The page [2, 7) then shows
  // whether an offset and a limit give the same slice both ways.
  Rows search(const Search& s, const std::wstring& text, bool index) {
    CDbSongTable& songs = m_db->songTable();
    songs.setSearchIndex(index);
    const std::wstring title = s.title ? text : L"", singer = s.singer ? text : L"";
    Rows r;
    EXPECT_EQ(songs.querySongCount(0, 0, s.set, title, singer, s.category, s.singerType, -1, -1, r.count), 0);
    Gui::_tUISongInfoList list;
    EXPECT_EQ(songs.querySong(0, r.count, r.count, s.set, title, singer, s.category, s.singerType, -1, -1, list), 0);
    r.all = list.order;
    EXPECT_EQ(songs.querySong(2, 7, r.count, s.set, title, singer, s.category, s.singerType, -1, -1, list), 0);
    r.page = list.order;
    // Back on for the callers: count() does not set the switch and relies on finding the index in
    // use.
    songs.setSearchIndex(true);
    return r;
  }
  // The indexed searches give today's scan's rows; the number of searches with rows.
  int expectSameAsScan(const std::wstring& text) {
    int found = 0;
    for (const Search& s : kSearches) {
      SCOPED_TRACE(s.label);
      // Each pair runs on the same unchanged database, so a difference can only come from the way
      // the search was carried out.
      const Rows indexed = search(s, text, true), scanned = search(s, text, false);
      EXPECT_EQ(indexed.count, scanned.count);
      EXPECT_EQ(indexed.all, scanned.all);
      EXPECT_EQ(indexed.page, scanned.page);
      found += scanned.count > 0;
    }
    return found;
  }
  // Matches of a title text among the songs with State 0 or more. It uses the index if the text
  // allows it, which the tests below exploit to see whether the index is up to date.
  int count(const std::wstring& title) {
    int n = -1;
    EXPECT_EQ(m_db->songTable().querySongCount(0, 0, 1, title, L"", -1, -1, -1, -1, n), 0);
    return n;
  }

  std::unique_ptr<CSongStorageDb> m_db;
};

}  // namespace

TEST_F(SongSearchTest, IndexedSearchesGiveTheScansRows) {
  int withRows = 0;
  for (const Text& t : kTexts) {
    SCOPED_TRACE(t.label);
    // Adds at most one for each text, however many of the searches found songs.
    withRows += expectSameAsScan(t.text) > 0;
  }
  // The table compares real results: all but the last two texts find songs.
  EXPECT_EQ(withRows, int(sizeof kTexts / sizeof kTexts[0]) - 2);
  EXPECT_EQ(errorLines(), 0u);
}

TEST_F(SongSearchTest, TextsOfThreeCharactersGoThroughTheIndex) {
  // With the index emptied behind the table's back, only the texts the index answers
  // lose their rows; shorter texts and texts with a wildcard still scan.
  const struct Case {
    const char* label;
    std::wstring text;
    bool indexed;
  } cases[] = {
      {"one character", L"\u661f", false},     {"two characters", L"\u661f\u661f", false},
      {"two-letter initials", L"YG", false},   {"three characters", L"\u661f\u661f\u5c0f", true},
      {"three-letter initials", L"YGX", true}, {"mixed", L"ve\u661f", true},
      {"a wildcard", L"S_ng", false},          {"a wildcard at the end", L"ong%", false},
  };
  // Each text has to find songs beforehand; otherwise a count of 0 after the index is emptied
  // would say nothing.
  for (const Case& c : cases) EXPECT_GT(count(c.text), 0) << c.label;
  // The song table itself stays as it is, so a search that still scans finds the same songs as
  // before.
  exec("DELETE FROM song_search");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.indexed)
      EXPECT_EQ(count(c.text), 0);
    else
      EXPECT_GT(count(c.text), 0);
  }
}

TEST_F(SongSearchTest, TriggersKeepTheIndexInStep) {
  // "新歌曲", "改名字"
  const std::wstring fresh = L"\u65b0\u6b4c\u66f2", renamed = L"\u6539\u540d\u5b57";
  CDbSongTable& songs = m_db->songTable();
  // The steps build on each other and all but the last work on song 421, so their order must be
  // kept. The two counts are the songs found for each text after the step has been committed.
  const struct Step {
    const char* label;
    std::function<void(sqlite3xx::transaction&)> write;
    int freshCount, renamedCount;
  } steps[] = {
      {"insert",
       [&](sqlite3xx::transaction& tx) {
         tSongInfo s = catalogueSong(kCatalogue + 1);
         s.sSongTitle = fresh + L" one";
         ASSERT_EQ(songs.insertRow(tx, s), 0);
         // The song needs its statistics row as well, or the searches would not find it.
         ASSERT_EQ(m_db->songExTable().insertRowNotCommit(tx, CDbSongExTable::emptyRow(kCatalogue + 1)), 0);
       },
       1, 0},
      {"update of the title",
       [&](sqlite3xx::transaction& tx) {
         // The row is made anew from its number, so this title replaces the one from the insert
         // and the old text must vanish from the index.
         tSongInfo s = catalogueSong(kCatalogue + 1);
         s.sSongTitle = renamed;
         ASSERT_EQ(songs.updateRow(tx, s), 0);
       },
       0, 1},
      {"update of the pinyin title",
       [&](sqlite3xx::transaction& tx) {
         tSongInfo s = catalogueSong(kCatalogue + 1);
         s.sSongTitle = renamed;
         // The title keeps the renamed text and the pinyin title now holds the first one, so the
         // same song answers both searches.
         s.sPYTitle = L"XGQ " + fresh;
         ASSERT_EQ(songs.updateRow(tx, s), 0);
       },
       1, 1},
      {"state alone", [&](sqlite3xx::transaction&) { ASSERT_EQ(songs.updateState(kCatalogue + 1, 1000, 1, 1), 0); }, 1,
       1},
      {"delete",
       [&](sqlite3xx::transaction& tx) {
         ASSERT_EQ(songs.deleteRow(tx, kCatalogue + 1), 0);
         ASSERT_EQ(m_db->songExTable().deleteRowNotCommit(tx, kCatalogue + 1), 0);
       },
       0, 0},
      {"insert again", [&](sqlite3xx::transaction& tx) { ASSERT_EQ(songs.insertRow(tx, catalogueSong(7)), -1); }, 0, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.label);
    {
      sqlite3xx::transaction tx(*m_db->getConnection(), "step");
      s.write(tx);
      // A write that fails can leave the transaction closed, as the refused insert may do, and a
      // closed one must not be committed.
      if (tx.is_open()) tx.commit();
    }
    EXPECT_EQ(count(fresh), s.freshCount);
    EXPECT_EQ(count(renamed), s.renamedCount);
    expectSameAsScan(fresh);
    expectSameAsScan(renamed);
    // A text that none of the steps writes: the entries of the other songs must survive the
    // changes.
    expectSameAsScan(L"\u661f\u661f\u5c0f");
  }
  // The refused insert of an existing id was the only failure.
  EXPECT_EQ(errorLines(), 1u);
}

TEST_F(SongSearchTest, OlderFilesGetTheIndexOnOpening) {
  // The same three characters as the wide text searched for below, here as UTF-8 bytes because
  // they go into an SQL string.
  const char* const rename = "UPDATE song SET sSongTitle='\xe6\x94\xb9\xe5\x90\x8d\xe5\xad\x97' WHERE song_id<=20";
  const struct Case {
    const char* label;
    std::vector<const char*> drop;   // what the file lacks
    std::vector<const char*> edits;  // changes of the songs made meanwhile
  } cases[] = {
      {"no index",
       {"TABLE song_search", "TRIGGER song_search_insert", "TRIGGER song_search_delete", "TRIGGER song_search_update"},
       {rename, "DELETE FROM song WHERE song_id>400"}},
      {"the index table alone", {"TABLE song_search"}, {}},
      {"the update trigger", {"TRIGGER song_search_update"}, {rename}},
      {"the insert trigger",
       {"TRIGGER song_search_insert"},
       {"INSERT INTO song(song_id, sSongTitle, sPYTitle, State) VALUES (500, '\xe6\x94\xb9\xe5\x90\x8d\xe5\xad\x97', "
        "'GMZ', 0)",
        "INSERT INTO songEx(song_id, totalclicknum) VALUES (500, 0)"}},
      {"the delete trigger", {"TRIGGER song_search_delete"}, {"DELETE FROM song WHERE song_id<=20"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fill();
    for (const char* object : c.drop) exec(std::string("DROP ") + object);
    // The edits come after the drop, so the missing trigger cannot record them and the index goes
    // stale. The case that drops only the table has no edits: the triggers left on song still
    // refer to that table, and a change to song would fail.
    for (const char* edit : c.edits) exec(edit);
    // The old connection is closed first; opening the file again is the step that has to notice
    // the damage and bring the index up to date.
    m_db.reset();
    m_db = openDb();
    EXPECT_TRUE(m_db->songTable().searchIndex());
    // Expects the table and its three triggers. A full-text table in SQLite also creates shadow
    // tables whose names begin with its own; they match the LIKE pattern, and the last condition
    // keeps them out of the count.
    EXPECT_EQ(rawOn(dbPath(),
                    "SELECT name FROM sqlite_master WHERE name LIKE 'song_search%' AND type IN "
                    "('table', 'trigger') AND (tbl_name='song' OR name='song_search')")
                  .size(),
              4u);
    // The result is not checked for rows, since the case without edits has no song of this title.
    // Only the agreement with the scan counts.
    expectSameAsScan(L"\u6539\u540d\u5b57");  // "改名字"
    const Text texts[] = {{"three GBK characters", L"\u661f\u661f\u5c0f"},
                          {"four GBK characters", L"\u6708\u5149\u7684\u6b4c"},
                          {"initials", L"YGX"},
                          {"a word", L"Road"}};
    for (const Text& t : texts) {
      SCOPED_TRACE(t.label);
      EXPECT_GT(expectSameAsScan(t.text), 0);
    }
  }
  EXPECT_EQ(errorLines(), 0u);
}

TEST(SongSearchIndex, IndexableTextsAndMatches) {
  EXPECT_FALSE(songSearchIndexable(""));
  EXPECT_FALSE(songSearchIndexable("ab"));
  EXPECT_FALSE(songSearchIndexable("\xe6\x98\x9f\xe6\x98\x9f"));  // two characters, six bytes
  EXPECT_TRUE(songSearchIndexable("abc"));
  // The literal is split because a hex escape takes in as many hex digits as follow: written in
  // one piece, the b would become part of the last escape.
  EXPECT_TRUE(
      songSearchIndexable("a\xe6\x98\x9f"
                          "b"));
  // Long enough with four characters, but a LIKE wildcard has to match other characters, while a
  // quoted index phrase would take it as plain text.
  EXPECT_FALSE(songSearchIndexable("ab%c"));
  EXPECT_FALSE(songSearchIndexable("abc_"));
  // The text becomes one quoted phrase, with each quote inside it doubled, so that it cannot be
  // read as query syntax. The part in braces limits the match to the title columns, or to the
  // singer columns when the flag is true.
  EXPECT_EQ(songSearchMatch("say \"hi\"", false), "{title pinyinTitle} : \"say \"\"hi\"\"\"");
  EXPECT_EQ(songSearchMatch("abc", true), "{singer pinyinSinger} : \"abc\"");
}
