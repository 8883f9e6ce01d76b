#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "SongCatalog.h"
#include "StoreFixture.h"
#include "clientkit/Doubles.h"
#include "lumora/stores/CSongStorageDb.h"
#include "lumora/stores/SongPages.h"

namespace {

Gui::_tUISongInfo row(int id, int state = 0) {
  Gui::_tUISongInfo r;
  r.id = id;
  r.name = L"song " + std::to_wstring(id);
  r.state = state;
  return r;
}

// The order of the members matters: the GUI double takes the address of the log, and the page
// cache that of the GUI double.
class SongPageTest : public ::testing::Test {
 public:
  kit::CallLog m_log;
  kit::RecIGuiMgr m_gui{&m_log};
  CSongPageCache m_pages{&m_gui};
};

}  // namespace

// Asking for a page that does not exist yet creates it. The four filters start at -1, the range
// and totals at 0, and no GUI call is made.
TEST_F(SongPageTest, APageIsMadeWithAnEmptyQuery) {
  const tSongPage& page = m_pages.getPage(3);
  EXPECT_EQ(page.first, 0);
  EXPECT_EQ(page.end, 0);
  EXPECT_EQ(page.songTotal, 0);
  EXPECT_EQ(page.singerTotal, 0);
  EXPECT_EQ(page.category, -1);
  EXPECT_EQ(page.singerType, -1);
  EXPECT_EQ(page.langType, -1);
  EXPECT_EQ(page.subType, -1);
  EXPECT_TRUE(page.songs.order.empty());
  EXPECT_TRUE(m_log.calls.empty());
}

TEST_F(SongPageTest, SetQueryKeepsTheResult) {
  tSongPage& page = m_pages.getPage(1);
  page.songTotal = 40;
  page.singerTotal = 3;
  page.songs.insert(row(5));
  // The numbers all differ, so two swapped arguments would show. Only the query changes: totals
  // and rows of the previous result stay, and the reference taken before still refers to the same
  // page.
  m_pages.setQuery(1, 14, 28, L"t", L"s", 2, 1, 3, 4);
  EXPECT_EQ(page.first, 14);
  EXPECT_EQ(page.end, 28);
  EXPECT_EQ(page.title, L"t");
  EXPECT_EQ(page.singer, L"s");
  EXPECT_EQ(page.category, 2);
  EXPECT_EQ(page.singerType, 1);
  EXPECT_EQ(page.langType, 3);
  EXPECT_EQ(page.subType, 4);
  EXPECT_EQ(page.songTotal, 40);
  EXPECT_EQ(page.singerTotal, 3);
  EXPECT_EQ(page.songs.order, std::vector<int>{5});
}

TEST_F(SongPageTest, SongStateOnTheAllSongsPage) {
  m_pages.getPage(1).songs.insert(row(7));
  m_pages.getPage(0).songs.insert(row(8));
  // Returns 0 when page 1 holds the song. The row in the cache is updated and the GUI is told to
  // redraw that row alone.
  EXPECT_EQ(m_pages.setSongState(7, 1000), 0);
  EXPECT_EQ(m_pages.getPage(1).songs.songs.at(7).state, 1000);
  ASSERT_EQ(m_log.count("IGuiSong"), 1u);
  const kit::Call c = m_log.of("IGuiSong")[0];
  // The window's redraw of one row.
  EXPECT_EQ(c.op, "refreshSong");
  EXPECT_EQ(c.arg<int>(0), 1);
  EXPECT_EQ(c.arg<const Gui::_tUISongInfo*>(1)->id, 7);
  EXPECT_EQ(c.arg<const Gui::_tUISongInfo*>(1)->state, 1000);

  m_log.clear();
  // A song that page 1 lacks gives -1, without a change to other pages and without a GUI call.
  EXPECT_EQ(m_pages.setSongState(8, 1000), -1);  // only on page 0
  EXPECT_EQ(m_pages.getPage(0).songs.songs.at(8).state, 0);
  EXPECT_EQ(m_log.count("IGuiSong"), 0u);
}

TEST_F(SongPageTest, StorageSongsJoinAndLeavePageZero) {
  m_pages.addStorageSong(row(3, 1000));
  m_pages.addStorageSong(row(4, 1000));
  Gui::_tUISongInfo newer = row(3, 1000);
  newer.name = L"newer";
  // Each add reaches the GUI, the repeated one too, so three adds make three calls although the
  // page ends with two rows.
  m_pages.addStorageSong(newer);
  const Gui::_tUISongInfoList& songs = m_pages.getPage(0).songs;
  // A song added again keeps its one place and takes the new row.
  EXPECT_EQ(songs.order, (std::vector<int>{3, 4}));
  EXPECT_EQ(songs.songs.at(3).name, L"newer");
  EXPECT_TRUE(m_pages.getPage(1).songs.order.empty());
  const auto adds = m_log.of("IGuiSong", "addOrUpdateSong");
  ASSERT_EQ(adds.size(), 3u);
  EXPECT_EQ(adds[0].arg<int>(0), 0);
  EXPECT_EQ(adds[2].arg<const Gui::_tUISongInfo*>(1)->name, L"newer");

  m_log.clear();
  m_pages.removeStorageSong(3);
  // A row lives in two places, its id in `order` and its data in `songs`, and a removal has to
  // clear both.
  EXPECT_EQ(songs.order, std::vector<int>{4});
  EXPECT_EQ(songs.songs.count(3), 0u);
  EXPECT_EQ(m_log.lines({"IGuiSong"}), std::vector<std::string>{"IGuiSong.removeSong(0, 3)"});
}

TEST_F(SongPageTest, ShowingAPage) {
  tSongPage& songs = m_pages.getPage(0);
  songs.songTotal = 12;
  // The total that does not belong to the call is set to a different number, here 99 and below 98,
  // so passing the wrong one would be noticed.
  songs.singerTotal = 99;
  songs.songs.insert(row(1));
  tSongPage& singers = m_pages.getPage(3);
  singers.songTotal = 98;
  singers.singerTotal = 2;
  singers.singers.push_back(L"a");
  m_pages.showSongPage(0);
  m_pages.showSingerPage(3);
  const auto calls = m_log.of("IGuiSong");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].op, "loadSongList");
  EXPECT_EQ(calls[0].arg<int>(0), 0);
  EXPECT_EQ(calls[0].arg<int>(1), 12);
  // Compares addresses: the GUI gets the page's own list, not a copy of it.
  EXPECT_EQ(calls[0].arg<const Gui::_tUISongInfoList*>(2), &songs.songs);
  EXPECT_EQ(calls[1].op, "setNameList");
  EXPECT_EQ(calls[1].arg<int>(0), 3);
  EXPECT_EQ(calls[1].arg<int>(1), 2);
  EXPECT_EQ(calls[1].arg<const Gui::_tUISingerInfoList*>(2), &singers.singers);
}

namespace {

const int kSongs = 400;

class CategoryCountTest : public storetest::StoreFixture {
 public:
  void SetUp() override {
    // Has to run first, because the database path below is built from the m_media of the base
    // fixture.
    StoreFixture::SetUp();
    m_db.reset(new CSongStorageDb(
        nullptr, m_media->file(CFrameMedia::DirUserConfig, CFrameMedia::FileUserCfgSongStorageDb), *m_media));
    ASSERT_EQ(m_db->open(), 0);
    ASSERT_TRUE(songcatalog::write(*m_db, kSongs, kSongs - 1));
  }
  // Songs with statistics and a state of 0 or more that match.
  template <class F>
  static int model(F match) {
    int n = 0;
    // Runs from 1 to 399, which matches the kSongs - 1 given to the catalog writer in SetUp. The
    // two limits have to change together.
    for (int i = 1; i < kSongs; ++i) {
      const songcatalog::Song s = songcatalog::song(i, kSongs);
      // The condition adds 1 or 0. Songs with a negative state are left out before `match` is
      // asked.
      n += s.state >= 0 && match(s);
    }
    return n;
  }
  std::unique_ptr<CSongStorageDb> m_db;
};

}  // namespace

TEST_F(CategoryCountTest, EachCategoryFillsItsTable) {
  // Key 42 lies outside the key ranges used below, so its survival shows that counting replaces
  // single entries and does not clear the table first.
  const tSongCategoryCounts::Counts marker{{42, 42}};
  const int all = model([](const songcatalog::Song&) { return true; });
  const struct Case {
    int category;
    // A pointer to member, so that one loop can read the table under test and pick out the other
    // three, which must still hold just the marker.
    tSongCategoryCounts::Counts tSongCategoryCounts::*table;
    int firstKey, lastKey;
    std::function<int(const songcatalog::Song&)> key;
  } cases[] = {
      {2, &tSongCategoryCounts::langCounts, 1, 6, [](const songcatalog::Song& s) { return s.ltype; }},
      {3, &tSongCategoryCounts::singerTypeCounts, 1, 3, [](const songcatalog::Song& s) { return s.singertype; }},
      {6, &tSongCategoryCounts::motifCounts, 0, 4, [](const songcatalog::Song& s) { return s.subtype; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    tSongCategoryCounts counts;
    counts.langCounts = counts.singerTypeCounts = counts.motifCounts = counts.recommendCounts = marker;
    countSongCategories(m_db->songTable(), c.category, counts);
    tSongCategoryCounts::Counts want = marker;  // replaced entries only
    // Key -1 holds the total over all values of the category, beside one entry for each value.
    want[-1] = all;
    for (int k = c.firstKey; k <= c.lastKey; ++k)
      want[k] = model([&](const songcatalog::Song& s) { return c.key(s) == k; });
    EXPECT_EQ(counts.*c.table, want);
    for (auto table : {&tSongCategoryCounts::langCounts, &tSongCategoryCounts::singerTypeCounts,
                       &tSongCategoryCounts::motifCounts, &tSongCategoryCounts::recommendCounts})
      if (table != c.table) {
        EXPECT_EQ(counts.*table, marker);
      }
  }
  tSongCategoryCounts counts;
  countSongCategories(m_db->songTable(), 1, counts);
  // Category 1 yields just the total under -1, the number of songs with recommend equal to 1. The
  // tables started empty, so an extra entry would fail the comparison.
  EXPECT_EQ(counts.recommendCounts,
            (tSongCategoryCounts::Counts{{-1, model([](const songcatalog::Song& s) { return s.recommend == 1; })}}));
  EXPECT_TRUE(counts.langCounts.empty());
  // Any other category leaves the tables as they are.
  for (int category : {-1, 0, 4, 5, 7}) {
    // One table starts with the marker and three start empty, so both clearing and filling would
    // be noticed.
    tSongCategoryCounts other;
    other.langCounts = marker;
    countSongCategories(m_db->songTable(), category, other);
    EXPECT_EQ(other.langCounts, marker);
    EXPECT_TRUE(other.singerTypeCounts.empty() && other.motifCounts.empty() && other.recommendCounts.empty());
  }
  // Covers the whole test, so the categories without a table must not log an error either.
  EXPECT_EQ(errorLines(), 0u);
}
