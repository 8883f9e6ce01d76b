// Song and singer lists: the map of songs and the order in which ids came.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/GuiRecords.h"

namespace {

Gui::_tUISongInfo song(int id, const wchar_t* name) {
  Gui::_tUISongInfo s;
  s.id = id;
  s.name = name;
  return s;
}

// Three inserts over two ids: the order becomes 5, 9, 5 while the map holds one song for 5 and one
// for 9.
class SongList : public ::testing::Test {
 protected:
  void SetUp() override {
    m_list.insert(song(5, L"first"));
    m_list.insert(song(9, L"second"));
    m_list.insert(song(5, L"again"));
  }
  Gui::_tUISongInfoList m_list;
};

// A repeated id is appended to the order but does not replace the mapped song, so song 5 is still
// named "first" after the third insert.
TEST_F(SongList, InsertKeepsTheFirstSongAndListsTheIdTwice) {
  EXPECT_EQ(m_list.order, (std::vector<int>{5, 9, 5}));
  ASSERT_EQ(m_list.songs.size(), 2u);
  EXPECT_EQ(m_list.songs.at(5).name, L"first");
}

struct EraseCase {
  const char* name;
  int id;
  std::vector<int> order;
  size_t songs;
};

class SongListErase : public SongList, public ::testing::WithParamInterface<EraseCase> {};

// For id 5 the map entry goes, but just the first of its two places in the order: 5, 9, 5 becomes
// 9, 5.
TEST_P(SongListErase, ById) {
  const EraseCase& c = GetParam();
  m_list.erase(c.id);
  EXPECT_EQ(m_list.order, c.order) << c.name;
  EXPECT_EQ(m_list.songs.size(), c.songs) << c.name;
  EXPECT_EQ(m_list.songs.count(c.id), 0u) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Gui, SongListErase,
                         ::testing::Values(EraseCase{"twice listed", 5, {9, 5}, 1},
                                           EraseCase{"once listed", 9, {5, 5}, 1},
                                           EraseCase{"absent", 7, {5, 9, 5}, 2}),
                         [](const ::testing::TestParamInfo<EraseCase>& info) {
                           // Googletest accepts letters, digits and underscores in a test name, so
                           // "twice listed" becomes twice_listed.
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

// The argument is an element of the vector being changed. Read again after the removal, that slot
// would hold 5, and the wrong song would leave the map.
TEST_F(SongList, EraseByAnIdHeldInTheOrderItself) {
  m_list.erase(m_list.order[1]);  // 9, then the order moves under the reference
  EXPECT_EQ(m_list.order, (std::vector<int>{5, 5}));
  EXPECT_EQ(m_list.songs.count(9), 0u);
  EXPECT_EQ(m_list.songs.count(5), 1u);
}

TEST_F(SongList, EraseByIteratorRemovesTheFirstEntryOfItsId) {
  m_list.insert(song(9, L"late"));
  m_list.erase(m_list.songs.find(9));
  EXPECT_EQ(m_list.order, (std::vector<int>{5, 5, 9}));
  EXPECT_EQ(m_list.songs.count(9), 0u);
  // The end iterator must change nothing here, whereas erasing it from a plain std::map is
  // undefined.
  m_list.erase(m_list.songs.end());
  EXPECT_EQ(m_list.order.size(), 3u);
}

// Each source is cleared after it was copied, so storage shared between copies would show up as an
// empty list.
TEST_F(SongList, ClearAndCopies) {
  Gui::_tUISongInfoList copy(m_list);
  m_list.clear();
  EXPECT_TRUE(m_list.order.empty());
  EXPECT_TRUE(m_list.songs.empty());
  EXPECT_EQ(copy.order.size(), 3u);
  EXPECT_EQ(copy.songs.at(9).name, L"second");
  Gui::_tUISongInfoList assigned;
  assigned = copy;
  copy.clear();
  EXPECT_EQ(assigned.songs.size(), 2u);
}

TEST(SingerList, PushBackAppendsInOrder) {
  Gui::_tUISingerInfoList singers;
  singers.push_back(L"甲");
  singers.push_back(L"乙");
  singers.push_back(L"甲");
  EXPECT_EQ(singers.singers, (std::vector<std::wstring>{L"甲", L"乙", L"甲"}));
}

}  // namespace
