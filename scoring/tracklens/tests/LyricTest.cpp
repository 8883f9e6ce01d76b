// Lyric files: results, sentence spans with their sentinels, scrambled times, limits.
#include <functional>

#include "LensTest.h"

using namespace lenstest;

namespace {

class Lyric : public LensTest {};

constexpr float kSentinel = 2147483648.0f;

// Bytes of 0x7F make a float near 3.4e38: finite, so equal to itself, and neither 0 nor the
// sentinel. An entry that a load left alone thus differs from one it zeroed or filled.
std::unique_ptr<LyricSentenceTable> table(unsigned char fill = 0x7F) {
  auto t = std::make_unique<LyricSentenceTable>();
  std::memset(t.get(), fill, sizeof(LyricSentenceTable));
  return t;
}

bool allZero(const LyricSentenceTable& t) {
  for (const auto& pair : t.fTime)
    if (pair[0] != 0.0f || pair[1] != 0.0f) return false;
  return true;
}

// The times are multiples of 1/8, exact in binary, so the spans can be compared without a
// tolerance.
const std::vector<std::vector<W>> kThree = {
    {{"1.5", "2", u8"你"}, {"2", "2.75", u8"好"}},
    {{"3.25", "4.5", "la"}},
    {{"10", "12.125", u8"歌"}},
};

TEST_F(Lyric, ThreeSentencesWriteFivePairs) {
  auto t = table();
  // A pair runs from the first word's begin to the last word's end, here 1.5 to 2.75 for the two
  // words of the first sentence; two sentinel pairs follow the three.
  ASSERT_EQ(loadLyric("three.xml", lyricXml(kThree), t.get()), 1);
  const float expected[5][2] = {
      {1.5f, 2.75f}, {3.25f, 4.5f}, {10.0f, 12.125f}, {kSentinel, kSentinel}, {kSentinel, kSentinel}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(t->fTime[i][0], expected[i][0]) << i;
    EXPECT_EQ(t->fTime[i][1], expected[i][1]) << i;
  }
  EXPECT_EQ(t->fTime[5][0], 0.0f) << "the rest of the table is zeroed";
  EXPECT_EQ(t->fTime[1023][1], 0.0f);
}

TEST_F(Lyric, Results) {
  auto t = table();
  EXPECT_EQ(SetLyricFile(nullptr, t.get()), 0);
  EXPECT_EQ(SetLyricFile("", t.get()), 0);
  EXPECT_EQ(SetLyricFile(m_dir.file("missing.xml").c_str(), t.get()), 2);
  EXPECT_EQ(t->fTime[0][0], t->fTime[0][0]) << "untouched";
  EXPECT_NE(t->fTime[0][0], 0.0f);

  // A lyric on screen, then an unreadable one: nothing is written and the old words go.
  loadTrack(std::vector<float>(100, 220.0f));
  ASSERT_EQ(loadLyric("good.xml", lyricXml(kThree)), 1);
  auto f = frame();
  // 640 pixels at 160 a second show 1.5 to 5.5 s, so the word at 10 s is out. The track is loaded
  // first because GetCurFrame answers false without one.
  ASSERT_TRUE(GetCurFrame(1500, f.get()));
  EXPECT_EQ(std::u16string(f->szText), u"你好la");
  const char* unreadable[] = {"", "<VelaLyric><lyric>", "not xml at all", "<VelaLyric>\xE4\xBD"};
  for (const char* text : unreadable) {
    SCOPED_TRACE(text);
    t = table();
    // An unreadable file that opens still answers 1. The table tells it apart: all zero here,
    // while a readable file without sentences gets two sentinels.
    EXPECT_EQ(loadLyric("bad.xml", text, t.get()), 1);
    EXPECT_TRUE(allZero(*t));
    ASSERT_TRUE(GetCurFrame(1500, f.get()));
    EXPECT_EQ(f->szText[0], u'\0');
  }

  // Well-formed but of another shape: only the two sentinels.
  for (const char* text : {"<Other><lyric><s><w b=\"1\" e=\"2\" ly=\"a\"/></s></lyric></Other>",
                           "<VelaLyric><lyric><s/><s><w/></s></lyric></VelaLyric>"}) {
    t = table();
    EXPECT_EQ(loadLyric("shape.xml", text, t.get()), 1);
    // The second text has two sentences but yields one pair, as a sentence without words takes no
    // entry, so its sentinels start at 1. The first text has another root element and yields none.
    const int firstSentinel = std::string(text).find("<w/>") != std::string::npos ? 1 : 0;
    EXPECT_EQ(t->fTime[firstSentinel][0], kSentinel) << text;
    EXPECT_EQ(t->fTime[firstSentinel + 1][1], kSentinel) << text;
  }
  EXPECT_EQ(loadLyric("nobuf.xml", lyricXml(kThree), nullptr), 1);
  EXPECT_EQ(SetLyricFile(m_dir.file("nobuf.xml").c_str(), nullptr), 1);
}

// Nested far deeper than the parser's stack allows: refused before it is parsed.
TEST_F(Lyric, AFileNestedTooDeepIsRefused) {
  std::string deep = "<VelaLyric><lyric>";
  for (int i = 0; i < 200000; ++i) deep += "<s>";
  auto t = table();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(loadLyric("deep.xml", deep, t.get()), 1);
  const std::string reports = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(allZero(*t));
  // The text is also unclosed, and a plain parse error would give the same answer and zeroed
  // table; only this line shows that the depth check stopped it.
  EXPECT_NE(reports.find("XML text refused: elements nested deeper than 256\n"), std::string::npos) << reports;
  EXPECT_NE(reports.find("tracklens: Cannot process the xml file.\n"), std::string::npos) << reports;
}

TEST_F(Lyric, ManySentencesFillTheTableAndNoMore) {
  std::vector<std::vector<W>> sentences;
  for (int i = 0; i < 1100; ++i) sentences.push_back({{std::to_string(i), std::to_string(i) + ".5", "a"}});
  auto t = table();
  ASSERT_EQ(loadLyric("long.xml", lyricXml(sentences), t.get()), 1);
  EXPECT_EQ(t->fTime[0][0], 0.0f);
  // Sentence i lands in entry i, so sentence 1023 is the last that fits; the 76 after it and the
  // two sentinels find no room.
  EXPECT_EQ(t->fTime[1023][0], 1023.0f);
  EXPECT_EQ(t->fTime[1023][1], 1023.5f);
}

// The clear twin's spans, read back from the scrambled file under each title.
TEST_F(Lyric, ScrambledTimesReadAsTheirClearTwin) {
  const std::vector<std::vector<W>> clear = {
      {{"0.5", "1.25", "a"}, {"1.25", "2", "b"}},
      {{"13.75", "20.5", "c"}},
      {{"107.0625", "200", "d"}},
  };
  auto expected = table();
  ASSERT_EQ(loadLyric("clear.xml", lyricXml(clear), expected.get()), 1);

  struct Case {
    const char* title;
    int key;
  };
  // The key is the title's leading number modulo 11 with its sign kept: 38 gives 5, 21abc gives
  // 10, -32 gives -10, and a title without a number gives 0. 99999999999 is clamped to 2147483647,
  // whose remainder is 1.
  const Case cases[] = {{"38", 5},     {"10", 10}, {"0", 0},     {"song", 0},
                        {"21abc", 10}, {"-7", -7}, {"-32", -10}, {"99999999999", 2147483647 % 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::vector<std::vector<W>> scrambled = clear;
    for (auto& s : scrambled)
      for (W& w : s) {
        w.b = scramble(w.b, c.key);
        w.e = scramble(w.e, c.key);
      }
    auto t = table();
    ASSERT_EQ(loadLyric(std::string(c.title) + ".xml", lyricXml(scrambled), t.get()), 1);
    EXPECT_EQ(std::memcmp(t.get(), expected.get(), sizeof(LyricSentenceTable)), 0);
    if (::testing::Test::HasFailure()) break;
  }

  // The same scrambled content under another title gives another key and other times.
  std::vector<std::vector<W>> scrambled = clear;
  for (auto& s : scrambled)
    for (W& w : s) {
      w.b = scramble(w.b, 5);
      w.e = scramble(w.e, 5);
    }
  auto right = table(), wrong = table();
  ASSERT_EQ(loadLyric("5.xml", lyricXml(scrambled), right.get()), 1);
  // Key 6 undoes one position more than the 5 that was applied, so the characters come out as
  // their neighbours in the clear alphabet.
  ASSERT_EQ(loadLyric("6.xml", lyricXml(scrambled), wrong.get()), 1);
  EXPECT_EQ(std::memcmp(right.get(), expected.get(), sizeof(LyricSentenceTable)), 0);
  EXPECT_NE(std::memcmp(wrong.get(), expected.get(), sizeof(LyricSentenceTable)), 0);
}

// Characters outside the alphabet and every position under the largest negative and
// positive keys stay inside the alphabet.
TEST_F(Lyric, ScrambledTextOutsideTheAlphabet) {
  std::string all(tracklens::kScrambledAlphabet);
  // Undoing a key of 10 or -10 takes a position from 0 to 64 to somewhere between -10 and 74, so
  // both ends of the alphabet have to wrap.
  for (const char* title : {"-10", "10", "-7"}) {
    SCOPED_TRACE(title);
    auto t = table();
    ASSERT_EQ(loadLyric(std::string(title) + ".xml", lyricXml({{{"Q" + all + "#!", "x", "a"}}}), t.get()), 1);
    EXPECT_EQ(t->fTime[1][0], kSentinel);
  }
}

}  // namespace

namespace {

// The library has no window: its reports are lines on standard error, in UTF-8.
TEST_F(LensTest, ReportsOnStandardError) {
  const std::string broken = m_dir.write("broken.fto", "0\n");
  const std::string badXml = m_dir.write("bad.xml", "<VelaLyric>");
  const std::string missing = m_dir.file("missing.fto");
  struct Case {
    std::function<void()> call;
    std::string line;
  };
  const Case cases[] = {
      {[] { SetFTOFile("", nullptr); }, u8"tracklens: 文件路径为空\n"},
      {[&] { SetFTOFile(missing.c_str(), nullptr); }, u8"tracklens: 文件无法打开\n"},
      {[&] { SetFTOFile(broken.c_str(), nullptr); }, u8"tracklens: 设定fto文件出错\n"},
      {[&] { SetLyricFile(badXml.c_str(), nullptr); }, "tracklens: Cannot process the xml file.\n"},
      {[] { SetLyricFile("", nullptr); }, ""},
      {[&] { SetLyricFile(missing.c_str(), nullptr); }, ""},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    c.call();
    // The whole captured text has to match, so an extra line fails too. An empty path or a missing
    // file is reported for a pitch track but stays silent for a lyric.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
  }
}

}  // namespace
