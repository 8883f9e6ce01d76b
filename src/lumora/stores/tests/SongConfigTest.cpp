/*
 * Checks how tSongStorageCfg turns the song storage XML into its database path and name tables.
 * Each test writes a config through the fixture, loads it into a new tSongStorageCfg and reads the
 * getters. A load that returns -1 must leave path and tables empty, while one that returns 0 has
 * set the path even when the expected root is missing.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "StoreFixture.h"
#include "basekit/testing/DeepXml.h"
#include "lumora/stores/SongStorageCfg.h"

namespace {

class SongConfigTest : public storetest::StoreFixture {
 public:
  std::string path() const { return m_media->file(CFrameMedia::DirConfig, CFrameMedia::FileCfgSongStorage); }
  // The temporary stream closes at the end of the statement, so the whole text is on disk before
  // load() reads it.
  void write(const std::string& text) { std::ofstream(path(), std::ios::binary) << text; }
};

}  // namespace

TEST_F(SongConfigTest, AFileThatDoesNotLoadLeavesEverythingEmpty) {
  const std::string deep = "<SongStorageCFG>" + testxml::deepXml();  // deeper than the parser's stack allows
  for (const char* text : {"", "<SongStorageCFG><SingerType>", deep.c_str()}) {
    SCOPED_TRACE(text);
    // The empty text stands for a missing file: nothing is written, so this case has to run before
    // the others create one.
    if (*text) write(text);
    tSongStorageCfg cfg;
    EXPECT_EQ(cfg.load(*m_media), -1);
    EXPECT_TRUE(cfg.databasePath.empty());
    EXPECT_TRUE(cfg.getSingerTypes().empty());
    EXPECT_TRUE(cfg.getSongLevels().empty());
  }
}

TEST_F(SongConfigTest, Tables) {
  write(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><SongStorageCFG>"
      "<SingerType><Other value=\"9\" name=\"before\"/><Type value=\"1\" name=\"\xe7\x94\xb7\"/>"
      "<Type value=\"-2\" name=\"skipped\"/><Item value=\"2\"/><Type name=\"no value\"/>"
      "<Type value=\"1\" name=\"second\"/></SingerType>"
      "<LangType><Type value=\"3\"/><Type value=\" 4x\" name=\"four\"/></LangType>"
      "<SongMotif><Type value=\"0\" name=\"m\"/></SongMotif><SongMotif><Type value=\"7\" name=\"later\"/></SongMotif>"
      "<SongRecommend><Type value=\"1\" name=\"r\"/></SongRecommend>"
      "<SongLevel><Type value=\"5\" name=\"l\"/></SongLevel><SongType><Type value=\"6\" name=\"t\"/></SongType>"
      "</SongStorageCFG>");
  tSongStorageCfg cfg;
  ASSERT_EQ(cfg.load(*m_media), 0);
  EXPECT_EQ(cfg.databasePath, m_media->file(CFrameMedia::DirUserConfig, CFrameMedia::FileUserCfgSongStorageDb));
  // From the first Type on, every sibling; -2 skipped; the first name of a value kept; an
  // entry without a name takes the last one read.
  EXPECT_EQ(cfg.getSingerTypes(), (tSongStorageCfg::Names{{1, L"\u7537"}, {2, L"skipped"}}));
  // The entry for 3 has no name and shows "second", left over from SingerType, so the last name
  // read carries across tables; " 4x" parses as 4.
  EXPECT_EQ(cfg.getLangTypes(), (tSongStorageCfg::Names{{3, L"second"}, {4, L"four"}}));
  // The first SongMotif element alone is read; the 7 in the second one does not show up.
  EXPECT_EQ(cfg.getSongMotifs(), (tSongStorageCfg::Names{{0, L"m"}}));
  EXPECT_EQ(cfg.getSongRecommends(), (tSongStorageCfg::Names{{1, L"r"}}));
  EXPECT_EQ(cfg.getSongLevels(), (tSongStorageCfg::Names{{5, L"l"}}));
  EXPECT_EQ(cfg.getSongTypes(), (tSongStorageCfg::Names{{6, L"t"}}));
}

TEST_F(SongConfigTest, WithoutTheRootOnlyThePathIsSet) {
  write("<Other><SingerType><Type value=\"1\" name=\"a\"/></SingerType></Other>");
  tSongStorageCfg cfg;
  EXPECT_EQ(cfg.load(*m_media), 0);
  EXPECT_FALSE(cfg.databasePath.empty());
  EXPECT_TRUE(cfg.getSingerTypes().empty());
}
