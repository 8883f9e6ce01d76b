/*
 * Runs the song and singer queries of a CSongStorageDb against a plain C++ model of the same
 * catalogue. SetUp() writes the generated songs to the database and keeps the same songs in
 * m_songs; expected() filters, sorts and pages that vector, and the ids are compared with those
 * the SQL returned. The remaining tests pin down the page bounds, single rows, the order among
 * equal keys and the singer lists. A change to a query's filter, order or bound has to be made in
 * the model as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "SongCatalog.h"
#include "StoreFixture.h"
#include "lumora/stores/CSongStorageDb.h"

namespace {

// Also the id of the last song, the one the queries must not find. It is well above 100, so the
// bound of categories 4 and 5 comes into play.
const int kSongs = 400;

// The generated catalogue; song 400 has no statistics row.
typedef songcatalog::Song Song;
Song make(int n) { return songcatalog::song(n, kSongs); }

class SongQueryTest : public storetest::StoreFixture {
 public:
  void SetUp() override {
    StoreFixture::SetUp();
    m_db.reset(new CSongStorageDb(
        nullptr, m_media->file(CFrameMedia::DirUserConfig, CFrameMedia::FileUserCfgSongStorageDb), *m_media));
    ASSERT_EQ(m_db->open(), 0);
    ASSERT_TRUE(songcatalog::write(*m_db, kSongs, kSongs - 1));
    // Filled in id order, which expected() relies on for rows with equal keys.
    for (int n = 1; n <= kSongs; ++n) m_songs.push_back(make(n));
  }

  // The ids the model gives for a song page.
  std::vector<int> expected(std::function<bool(const Song&)> match, int category, int first, int end, int total) {
    std::vector<Song> rows;
    // Song kSongs is dropped whatever the filter says, since the queries find no song without a
    // statistics row.
    for (const Song& s : m_songs)
      if (s.id != kSongs && match(s)) rows.push_back(s);
    auto by = [&](const Song& a, const Song& b) {
      switch (category) {
        case -1:
        case 2:
        case 6: return a.py < b.py;
        case 3:
        case 4: return a.clicks < b.clicks;
        case 5: return a.clicks > b.clicks;
        default: return a.id < b.id;
      }
    };
    // Stable, so rows with equal keys stay in id order, the order the SQL has to give too. A plain
    // std::sort could swap them and make the comparison fail by chance.
    std::stable_sort(rows.begin(), rows.end(), by);
    // Categories 4 and 5 page within 100 rows even when total is larger. With category 5, first
    // 100, end 120 and total 300 the bound is 100, so first falls back to 0 and end to 100: the
    // result is the first hundred rows and not an empty page.
    const int bound = category == 4 || category == 5 ? 100 : total;
    if (first < 0 || first >= bound) first = 0;
    if (end < 0 || end > bound) end = bound;
    std::vector<int> ids;
    // The size check covers a bound that is larger than the number of matching rows.
    for (int i = first; i < end && i < int(rows.size()); ++i) ids.push_back(rows[i].id);
    return ids;
  }

  std::unique_ptr<CSongStorageDb> m_db;
  std::vector<Song> m_songs;
};

// The sequence of the rows is what the tests check, so they compare order and not the rows
// themselves.
std::vector<int> ids(const Gui::_tUISongInfoList& list) { return list.order; }

}  // namespace

// Each case runs the count query first and hands its result to the page query as the total, so a
// wrong count also shows up as a wrong page.
TEST_F(SongQueryTest, SongPages) {
  auto all = [](const Song& s) { return s.state >= 0; };
  const struct Case {
    const char* label;
    int set, category, singerType, langType, subType;
    std::wstring title, singer;
    // The model's version of the filter. It has to test State itself, because expected() leaves
    // out nothing but song kSongs on its own.
    std::function<bool(const Song&)> match;
    // Half-open range of rows: 14 to 28 asks for rows 14 to 27.
    int first, end;
  } cases[] = {
      {"set 0", 0, 0, -1, -1, -1, L"", L"", [](const Song& s) { return s.state == 1000; }, 0, 1000},
      {"set 1", 1, 0, -1, -1, -1, L"", L"", all, 0, 1000},
      {"another set", 2, 0, -1, -1, -1, L"", L"", [](const Song&) { return false; }, 0, 1000},
      {"category -1", 1, -1, -1, -1, -1, L"", L"", all, 0, 1000},
      {"category 1", 1, 1, -1, -1, -1, L"", L"", [](const Song& s) { return s.state >= 0 && s.recommend; }, 0, 1000},
      {"category 2", 1, 2, -1, 3, -1, L"", L"", [](const Song& s) { return s.state >= 0 && s.ltype == 3; }, 0, 1000},
      {"category 2 without value", 1, 2, -1, -1, -1, L"", L"", all, 0, 1000},
      {"category 3", 1, 3, 2, -1, -1, L"", L"", [](const Song& s) { return s.state >= 0 && s.singertype == 2; }, 0,
       1000},
      {"category 4", 1, 4, -1, -1, -1, L"", L"", all, 0, 1000},
      {"category 5", 1, 5, -1, -1, -1, L"", L"", all, 0, 1000},
      {"category 5, second page", 1, 5, -1, -1, -1, L"", L"", all, 90, 110},
      {"category 6", 1, 6, -1, -1, 4, L"", L"", [](const Song& s) { return s.state >= 0 && s.subtype == 4; }, 0, 1000},
      {"category 7", 1, 7, -1, -1, -1, L"", L"singer 2",
       [](const Song& s) { return s.state >= 0 && s.singer == "singer 2"; }, 0, 1000},
      {"singer text", 1, 0, -1, -1, -1, L"", L"singer 3",
       [](const Song& s) { return s.state >= 0 && s.singer.find("singer 3") != std::string::npos; }, 0, 1000},
      {"title or pinyin", 1, 0, -1, -1, -1, L"py01", L"",
       [](const Song& s) { return s.state >= 0 && s.py.find("py01") != std::string::npos; }, 0, 1000},
      {"a quote", 1, 0, -1, -1, -1, L"t's", L"", [](const Song& s) { return s.id == 5; }, 0, 1000},
      {"a text in pinyin order", 1, -1, -1, -1, -1, L"song 1", L"",
       [](const Song& s) { return s.state >= 0 && s.title.find("song 1") != std::string::npos; }, 2, 9},
      {"a singer text in pinyin order", 0, 6, -1, -1, 1, L"", L"singer 1",
       [](const Song& s) {
         return s.state == 1000 && s.subtype == 1 && s.singer.find("singer 1") != std::string::npos;
       },
       0, 1000},
      {"a page", 1, -1, -1, -1, -1, L"", L"", all, 14, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    int count = -1;
    ASSERT_EQ(m_db->songTable().querySongCount(c.first, c.end, c.set, c.title, c.singer, c.category, c.singerType,
                                               c.langType, c.subType, count),
              0);
    int matching = 0;
    for (const Song& s : m_songs) matching += s.id != kSongs && c.match(s);
    // The count is cut to 100 for category 5 alone. Category 4 reports all its matches, although
    // its pages stop at 100 as well.
    EXPECT_EQ(count, c.category == 5 ? std::min(matching, 100) : matching);
    Gui::_tUISongInfoList list;
    list.insert(Gui::_tUISongInfo());  // cleared first
    ASSERT_EQ(m_db->songTable().querySong(c.first, c.end, count, c.set, c.title, c.singer, c.category, c.singerType,
                                          c.langType, c.subType, list),
              0);
    EXPECT_EQ(ids(list), expected(c.match, c.category, c.first, c.end, count));
  }
  // More than 250 matches: category 5 counts 100 and never pages past them.
  int count = 0;
  ASSERT_EQ(m_db->songTable().querySongCount(0, 0, 1, L"", L"", 5, -1, -1, -1, count), 0);
  EXPECT_EQ(count, 100);
  Gui::_tUISongInfoList beyond;
  // The total of 300 passed here must not widen the bound of 100.
  ASSERT_EQ(m_db->songTable().querySong(100, 120, 300, 1, L"", L"", 5, -1, -1, -1, beyond), 0);
  // Row 100 lies outside the bound: from row 0 to the bound.
  EXPECT_EQ(beyond.order.size(), 100u);
  EXPECT_EQ(ids(beyond), expected(all, 5, 100, 120, 300));
}

TEST_F(SongQueryTest, RangesAndRows) {
  // first 30 with a count of 20 restarts at row 0; end 1000 reads to row 20.
  Gui::_tUISongInfoList list;
  ASSERT_EQ(m_db->songTable().querySong(30, 40, 20, 0, L"", L"", -1, -1, -1, -1, list), 0);
  EXPECT_EQ(list.order.size(), 20u);
  EXPECT_EQ(ids(list), expected([](const Song& s) { return s.state == 1000; }, -1, 30, 40, 20));
  ASSERT_EQ(m_db->songTable().querySong(5, 1000, 20, 0, L"", L"", -1, -1, -1, -1, list), 0);
  // Rows 5 to 19; the 20 rows of the call before are gone from the list.
  EXPECT_EQ(list.order.size(), 15u);

  Gui::_tUISongInfo row;
  ASSERT_EQ(m_db->songTable().querySong(9, row), 0);
  EXPECT_EQ(row.id, 9);
  EXPECT_EQ(row.name, L"song 9");
  EXPECT_EQ(row.text2, L"singer 9");
  EXPECT_EQ(row.state, 0);
  EXPECT_EQ(row.text3, L"95");
  EXPECT_EQ(row.text4, L"\u7b49\u4f60\u6765\u5531");
  EXPECT_TRUE(row.text5.empty());  // not downloaded
  EXPECT_TRUE(row.text6.empty());
  ASSERT_EQ(m_db->songTable().querySong(8, row), 0);
  // Widened byte by byte below, which gives the right text only for an ASCII path.
  const std::string folder = m_media->path(CFrameMedia::DirUserSong);
  EXPECT_EQ(row.text5, std::wstring(folder.begin(), folder.end()) + L"/8.mp3");
  EXPECT_EQ(row.text6, std::wstring(folder.begin(), folder.end()) + L"/8.dat");
  EXPECT_EQ(row.text3, L"8");

  // Without statistics: never found.
  Gui::_tUISongInfo untouched;
  // A marker: the call reports success and leaves the row as it was, so the return value does not
  // tell a caller that no song was found.
  untouched.id = 77;
  ASSERT_EQ(m_db->songTable().querySong(kSongs, untouched), 0);
  EXPECT_EQ(untouched.id, 77);

  // Search results: the texts and the category decide, not the set.
  EXPECT_TRUE(m_db->songTable().querySong(10, 0, 0, L"song 1", L"", 0, -1, -1, -1, row));
  // Found although the set passed is 0, the downloaded songs, and song 10 is not one of them: 10 %
  // 4 is 2.
  EXPECT_EQ(row.id, 10);
  EXPECT_FALSE(m_db->songTable().querySong(10, 0, 0, L"song 2", L"", 0, -1, -1, -1, row));
  EXPECT_FALSE(m_db->songTable().querySong(10, 0, 0, L"", L"", 2, -1, 1, -1, row));  // LType of 10 is 5
  EXPECT_TRUE(m_db->songTable().querySong(10, 0, 0, L"", L"", 2, -1, 5, -1, row));
  EXPECT_TRUE(m_db->songTable().querySong(6, 0, 0, L"", L"", 4, -1, -1, -1, row));  // State -1 too
  EXPECT_FALSE(m_db->songTable().querySong(kSongs, 0, 0, L"", L"", 0, -1, -1, -1, row));
  EXPECT_EQ(errorLines(), 0u);
}

TEST_F(SongQueryTest, EqualKeysPageInSongIdOrder) {
  // Songs 1 to 8 share a pinyin title and their clicks; their titles run against their ids.
  {
    sqlite3xx::transaction tx(*m_db->getConnection(), "ties");
    // The titles run from 'tie 99' for song 1 down to 'tie 92' for song 8, so an order by title
    // would come out reversed. 'py tie' sorts before a pinyin title such as 'py01' because a space
    // comes before the digits, and the 5000 clicks set below lift the group to the top of category
    // 5.
    tx.exec("UPDATE song SET sPYTitle='py tie', sSongTitle='tie ' || (100 - song_id) WHERE song_id<=8");
    tx.exec("UPDATE songEx SET totalclicknum=5000 WHERE song_id<=8");
    tx.commit();
  }
  // Songs 2 and 6 have a negative State, which set 1 leaves out. The six that remain fill the page
  // [0, 6) exactly.
  const std::vector<int> tied = {1, 3, 4, 5, 7, 8};  // State 0 or more
  const struct Case {
    const char* label;
    int category;
    std::wstring title;
  } cases[] = {
      {"pinyin order, a text", -1, L"tie"}, {"pinyin order", -1, L""}, {"most clicked", 5, L""}, {"no order", 0, L""},
      {"no order, a text", 0, L"tie"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Gui::_tUISongInfoList list;
    ASSERT_EQ(m_db->songTable().querySong(0, 6, 300, 1, c.title, L"", c.category, -1, -1, -1, list), 0);
    EXPECT_EQ(ids(list), tied);
  }
}

TEST_F(SongQueryTest, Singers) {
  // Pinyin starting with Z on set 3; the same text on set 2 is not used.
  Gui::_tUISingerInfoList singers;
  int count = -1;
  ASSERT_EQ(m_db->querySingerCount(0, 0, 3, -1, -1, L"Z", count), 0);
  EXPECT_EQ(count, 1);  // n % 30 == 25
  ASSERT_EQ(m_db->querySinger(0, 100, count, 3, -1, -1, L"Z", singers), 0);
  EXPECT_EQ(singers.singers, (std::vector<std::wstring>{L"singer 25"}));
  ASSERT_EQ(m_db->querySingerCount(0, 0, 2, -1, -1, L"Z", count), 0);
  EXPECT_EQ(count, 15);  // the downloaded songs: n % 4 == 0, so even n % 30
  ASSERT_EQ(m_db->querySinger(0, 100, count, 2, -1, -1, L"Z", singers), 0);
  EXPECT_EQ(singers.singers.size(), 15u);

  // Category 3: the singer type's singers by name, in pinyin order.
  ASSERT_EQ(m_db->querySingerCount(0, 0, 3, 3, 1, L"", count), 0);
  EXPECT_EQ(count, 10);  // n % 3 == 0: n % 30 in 0, 3, ..., 27
  ASSERT_EQ(m_db->querySinger(0, 100, count, 3, 3, 1, L"", singers), 0);
  std::vector<std::pair<std::string, std::wstring>> want;
  for (int k = 0; k < 30; k += 3) {
    // There is no song 0, so song 30 stands in for the singer with remainder 0.
    const Song s = make(k == 0 ? 30 : k);
    want.emplace_back(s.pySinger, std::wstring(s.singer.begin(), s.singer.end()));
  }
  // Pairs compare the pinyin first and the name second, which gives the order the query has to
  // return.
  std::sort(want.begin(), want.end());
  std::vector<std::wstring> names;
  for (const auto& w : want) names.push_back(w.second);
  EXPECT_EQ(singers.singers, names);

  // Category 4: by summed clicks, at most 100.
  ASSERT_EQ(m_db->querySinger(0, 1000, 1000, 3, 4, -1, L"", singers), 0);
  // All singers fit, since 30 is below the limit of 100.
  ASSERT_EQ(singers.singers.size(), 30u);
  std::vector<std::pair<int, std::wstring>> sums;
  for (int k = 0; k < 30; ++k) {
    int sum = 0;
    for (const Song& s : m_songs)
      if (s.id != kSongs && s.state >= 0 && s.id % 30 == k) sum += s.clicks;
    // The sum is negated so that the ascending sort puts the most clicked singer first.
    sums.emplace_back(-sum, std::wstring(L"singer ") + std::to_wstring(k));
  }
  std::sort(sums.begin(), sums.end());
  // Only the two ends are compared; the order of the singers between them is not tested here.
  EXPECT_EQ(singers.singers.front(), sums.front().second);
  EXPECT_EQ(singers.singers.back(), sums.back().second);
  // Set 5 gives success with an empty list, and the 30 singers of the call before are cleared.
  ASSERT_EQ(m_db->querySinger(0, 1000, 1000, 5, 4, -1, L"", singers), 0);
  EXPECT_TRUE(singers.singers.empty());
  EXPECT_EQ(errorLines(), 0u);
}
