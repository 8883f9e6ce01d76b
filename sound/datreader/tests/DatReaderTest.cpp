/*
 * Writes small song packages to a temporary directory, loads them with InitDATInfo and checks what
 * the reader's getters hand out. Good songs must come back whole from either container form;
 * damaged ones must answer -1 and leave nothing to read. The getters take no handle, so the loaded
 * song is state shared by the tests, and the fixture clears it after each one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "SongFixture.h"
#include "scoring/TuneJudge.h"
#include "sound/DatReader.h"
#include "support/TempDir.h"

namespace {

using datreader::Point;
using datreader::SongSections;
using datreader::Word;

// A song that keeps every rule of SongSections::decode: two words start before the end at 2000 and
// one before the end at 4000. The refusal cases each damage a copy of it.
SongSections twoSentences() {
  SongSections s;
  s.words = {{1000, "我"}, {1500, "们"}, {3000, "la"}};
  s.sentenceEnds = {2000, 4000};
  s.groups = {{{1000, 220.0f}, {1800, 220.0f}}, {{3000, 440.0f}, {3900, 440.0f}}};
  return s;
}

class DatReaderTest : public testing::Test {
 protected:
  void TearDown() override { ClearDatInfo(); }
  // The file name is fixed, so a second call within a test overwrites the first package.
  std::string write(const SongSections& s, bool marked = true) {
    const std::string path = m_dir.file("song.dat");
    datreadertest::writePackage(path, s, marked);
    return path;
  }
  std::string writeRaw(const std::string& bytes) {
    const std::string path = m_dir.file("raw.dat");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  testsupport::TempDir m_dir{"datreader"};
};

TEST_F(DatReaderTest, AGoodPackageHandsOutItsArraysAndSentenceTable) {
  for (bool marked : {true, false}) {
    SCOPED_TRACE(marked ? "marked" : "unmarked");
    ASSERT_EQ(InitDATInfo(write(twoSentences(), marked).c_str(), 0), 0);
    const _tDatLyricWord* words = nullptr;
    int n = 0;
    ASSERT_TRUE(GetSongLyric(&words, &n));
    ASSERT_EQ(n, 3);
    EXPECT_EQ(words[1].time, 1500);
    EXPECT_EQ(std::string(words[1].text, size_t(words[1].length)), "们");
    EXPECT_EQ(words[1].length, 2) << "GBK bytes";
    const _tDatPitchGroup* groups = nullptr;
    ASSERT_TRUE(GetSongPitch(&groups, &n));
    ASSERT_EQ(n, 2);
    ASSERT_EQ(groups[1].count, 2);
    EXPECT_EQ(groups[1].points[1].time, 3900);
    EXPECT_FLOAT_EQ(groups[1].points[1].value, 440.0f);
    const int32_t* ends = nullptr;
    ASSERT_TRUE(GetSongSentenceLine(&ends, &n));
    ASSERT_EQ(n, 2);
    EXPECT_EQ(ends[1], 4000);
    LyricSentenceTable table;
    ASSERT_EQ(GetLyricStruct(&table), 0);
    // The table is in seconds and pairs the start of a sentence's first word with the sentence
    // end: the word at 3000 ms, the first after the end at 2000, gives row 1 its start of 3.0.
    EXPECT_FLOAT_EQ(table.fTime[0][0], 1.0f);
    EXPECT_FLOAT_EQ(table.fTime[0][1], 2.0f);
    EXPECT_FLOAT_EQ(table.fTime[1][0], 3.0f);
    EXPECT_FLOAT_EQ(table.fTime[1][1], 4.0f);
    // The row after the last sentence closes the table; the limit of 1023 sentences leaves room
    // for it.
    EXPECT_FLOAT_EQ(table.fTime[2][0], 2147483648.0f);
    ClearDatInfo();
    EXPECT_FALSE(GetSongLyric(&words, &n));
    EXPECT_EQ(GetLyricStruct(&table), -1);
  }
}

// Copies the host's byte order, so it matches the section layout on a little-endian host.
std::string u32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

TEST_F(DatReaderTest, InconsistentSongsAreRefused) {
  struct Case {
    const char* name;
    std::string lyric, pitch;
  };
  // Takes a plain function pointer, so the lambdas passed in cannot capture; each call starts from
  // a fresh song.
  auto edit = [](void (*change)(SongSections&)) {
    SongSections s = twoSentences();
    change(s);
    return std::make_pair(s.encodeLyric(), s.encodePitch());
  };
  std::vector<Case> cases;
  auto add = [&](const char* name, std::pair<std::string, std::string> sections) {
    cases.push_back({name, sections.first, sections.second});
  };
  add("word times out of order", edit([](SongSections& s) { s.words[2].time = 1200; }));
  add("sentence ends out of order", edit([](SongSections& s) { s.sentenceEnds = {4000, 2000}; }));
  // 900 lies before 1800, the last point of the group before, so this tests the order across
  // groups.
  add("point times out of order", edit([](SongSections& s) { s.groups[1][0].time = 900; }));
  add("more sentences than words", edit([](SongSections& s) { s.sentenceEnds.push_back(5000); }));
  add("an empty group", edit([](SongSections& s) { s.groups.push_back({}); }));
  add("a point value of 0", edit([](SongSections& s) { s.groups[0][1].value = 0.0f; }));
  add("a negative point value", edit([](SongSections& s) { s.groups[0][0].value = -220.0f; }));
  const SongSections good = twoSentences();
  add("a word count beyond its section", {u32(1000) + good.encodeLyric().substr(4), good.encodePitch()});
  // The last 12 bytes are the sentence count and both ends. The ends are put back behind a count
  // of 70000, while 8 bytes hold only two.
  add("a sentence count beyond its section",
      {good.encodeLyric().substr(0, good.encodeLyric().size() - 12) + u32(70000) + u32(2000) + u32(4000),
       good.encodePitch()});
  // Four bytes for each of 0x40000000 groups make 2^32, which would wrap to 0 in 32 bits; decode
  // divides the bytes left instead of multiplying the count.
  add("a group count beyond its section", {good.encodeLyric(), u32(0x40000000) + good.encodePitch().substr(4)});
  // One group claims 3 points, 24 bytes, with 16 left.
  add("a point count beyond its section", {good.encodeLyric(), u32(1) + u32(3) + std::string(16, '\x01')});
  // After the count 10 bytes are left, enough for one word of at least 8 bytes, so the count of 3
  // is refused.
  add("a cut word", {good.encodeLyric().substr(0, 14), good.encodePitch()});
  add("no sections", {"", ""});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = writeRaw(datreadertest::packageBytes(c.lyric, c.pitch));
    EXPECT_EQ(InitDATInfo(path.c_str(), 0), -1);
    const _tDatLyricWord* words = nullptr;
    int n = 0;
    EXPECT_FALSE(GetSongLyric(&words, &n)) << "nothing held";
  }
}

TEST_F(DatReaderTest, FilesThatAreNoSongPackageAreRefused) {
  const SongSections s = twoSentences();
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"another version", datreadertest::packageBytes(s.encodeLyric(), s.encodePitch(), true, "1.1")},
      {"random bytes", std::string(300, '\x5a')},
      {"empty", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(InitDATInfo(writeRaw(c.bytes).c_str(), 0), -1) << c.name;
  EXPECT_EQ(InitDATInfo(m_dir.file("missing.dat").c_str(), 0), -1);
  EXPECT_EQ(InitDATInfo(nullptr, 0), -1);
  EXPECT_EQ(GetLyricStruct(nullptr), -1);
}

// The second song has no pitch groups, so a count of 0 shows that the two groups of the first are
// gone. Having no groups is valid: GetSongPitch still succeeds.
TEST_F(DatReaderTest, ANewSongReplacesTheLastOne) {
  ASSERT_EQ(InitDATInfo(write(twoSentences()).c_str(), 0), 0);
  SongSections one;
  one.words = {{500, "a"}};
  one.sentenceEnds = {900};
  ASSERT_EQ(InitDATInfo(write(one).c_str(), 0), 0);
  const int32_t* ends = nullptr;
  int n = 0;
  ASSERT_TRUE(GetSongSentenceLine(&ends, &n));
  EXPECT_EQ(n, 1);
  const _tDatPitchGroup* groups = nullptr;
  ASSERT_TRUE(GetSongPitch(&groups, &n));
  EXPECT_EQ(n, 0);
}

}  // namespace
