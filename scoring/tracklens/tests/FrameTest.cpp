// The frame of one playback time: window, columns, words, sentence ends, types, limits.
#include <limits>

#include "LensTest.h"

using namespace lenstest;

namespace {

class Frame : public LensTest {};

TEST_F(Frame, DefaultWindowAt1025Ms) {
  loadTrack(rampTrack(300));
  ASSERT_EQ(
      loadLyric(
          "w.xml",
          lyricXml({{{"0.5", "1.0", "d"}}, {{"0.95", "1.2", "a"}}, {{"5.05", "5.5", "b"}}, {{"5.06", "5.5", "c"}}})),
      1);
  auto f = frame();
  ASSERT_TRUE(GetCurFrame(1025, f.get()));
  EXPECT_EQ(f->nShift, -4) << "t / 50 = 20.5 rounds to F = 21";
  EXPECT_NEAR(f->fPitch[0], 22.0f, 1e-3) << "column 0 shows frame 21";
  EXPECT_NEAR(f->fPitch[79], 101.0f, 1e-3) << "80 columns";
  EXPECT_EQ(f->fPitch[80], 0.0f);
  EXPECT_EQ(f->nType[0], 1);
  EXPECT_EQ(f->nType[79], 1);
  EXPECT_EQ(f->nType[80], 0x55555555) << "columns past the screen are not written";

  // L = 1.05 s, R = 5.05 s: a word that ended before L is skipped, the word from 0.95 s
  // reaches in with x = -15, a word at exactly R is seen, the walk stops after R.
  EXPECT_EQ(std::u16string(f->szText), u"ab");
  EXPECT_EQ(f->nWordX[0], -15);
  EXPECT_EQ(f->nWordX[1], 640);
  EXPECT_EQ(f->nWordX[2], 0);
  EXPECT_EQ(f->nSentenceEnd[0], 24) << "(1.2 - 1.05) x 160";
  EXPECT_EQ(f->nSentenceEnd[1], 0) << "5.5 lies past R";
}

TEST_F(Frame, StartLineAndEarlyColumns) {
  loadTrack(rampTrack(100));
  SetStartLinePosInPixels(160);
  auto f = frame();
  ASSERT_TRUE(GetCurFrame(1000, f.get()));
  EXPECT_EQ(f->nShift, 0);
  EXPECT_NEAR(f->fPitch[0], 1.0f, 1e-4) << "t = 0: the first column shows frame 0";

  // At 0 ms t = -1000, F = -19: columns of negative frames keep 0 and their type.
  f = frame(0x55);
  ASSERT_TRUE(GetCurFrame(0, f.get()));
  EXPECT_EQ(f->nShift, -8) << "t / 50 = -20 gives F = -19";
  for (int col = 0; col < 19; ++col) {
    EXPECT_EQ(f->fPitch[col], 0.0f) << col;
    EXPECT_EQ(f->nType[col], 0x55555555) << col;
  }
  EXPECT_NEAR(f->fPitch[19], 1.0f, 1e-4);
  EXPECT_EQ(f->nType[19], 1);

  // A short track: columns past its end keep 0.
  SetStartLinePosInPixels(0);
  f = frame();
  ASSERT_TRUE(GetCurFrame(4000, f.get()));
  EXPECT_NEAR(f->fPitch[19], 100.0f, 1e-3);
  EXPECT_EQ(f->fPitch[20], 0.0f);
}

TEST_F(Frame, AtMostTenSentenceEnds) {
  loadTrack(rampTrack(10));
  std::vector<std::vector<W>> sentences;
  for (int i = 0; i < 15; ++i) sentences.push_back({{fmt(0.125 + 0.25 * i), fmt(0.25 + 0.25 * i), "x"}});
  ASSERT_EQ(loadLyric("ends.xml", lyricXml(sentences)), 1);
  auto g = guardedFrame();
  PitchFrame* f = &g->frame;
  ASSERT_TRUE(GetCurFrame(0, f));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(f->nSentenceEnd[i], 40 + 40 * i) << i;
  EXPECT_TRUE(g->tailIntact()) << "an 11th end was stored past the record";
  EXPECT_EQ(std::u16string(f->szText), u"xxxxxxxxxxxxxxx");
}

TEST_F(Frame, LettersShareTheirWordsTime) {
  loadTrack(rampTrack(400));
  ASSERT_EQ(loadLyric("love.xml", lyricXml({{{"10.0", "10.4", "love"}, {"10.5", "11", u8"你好"}}})), 1);
  auto f = frame();
  ASSERT_TRUE(GetCurFrame(10000, f.get()));
  EXPECT_EQ(std::u16string(f->szText), u"love你") << "a double-byte word keeps its first character";
  const int expected[] = {0, 16, 32, 48, 80, 0};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(f->nWordX[k], expected[k], 1) << k;

  // 0.1 s each: at L = 10.15 s the first letter (ending at 10.1) is gone.
  ASSERT_TRUE(GetCurFrame(10150, f.get()));
  EXPECT_EQ(std::u16string(f->szText), u"ove你");
}

// GetFTOType against the note columns 0, 10 and 20 of the last frame, call after call.
TEST_F(Frame, TypeFollowsTheNoteColumns) {
  loadTrack(rampTrack(100));
  ASSERT_EQ(loadLyric("n.xml", lyricXml({{{"0", "0.3", u8"一"}, {"0.5", "0.8", u8"二"}, {"1.0", "1.2", u8"三"}}})), 1);
  auto f = frame();
  ASSERT_TRUE(GetCurFrame(0, f.get()));
  ASSERT_EQ(f->nWordX[1], 80);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Step {
    int column;
    float value;
    int type;
  };
  const Step steps[] = {
      {5, 1.0f, 1},   {5, 0.0f, 1},   {5, nan, 1},    {5, -1.0f, 2},  {10, -1.0f, 2}, {11, -1.0f, 0},
      {12, -1.0f, 2}, {19, -1.0f, 2}, {20, -1.0f, 0}, {21, -1.0f, 2}, {1, -1.0f, 2},
  };
  for (const Step& s : steps) EXPECT_EQ(GetFTOType(s.column, s.value), s.type) << s.column << " " << s.value;

  // A first word left of the edge starts the cursor at the second note column.
  ASSERT_EQ(loadLyric("m.xml", lyricXml({{{"0.9", "1.1", "a"}, {"1.5", "1.6", "b"}}})), 1);
  ASSERT_TRUE(GetCurFrame(1025, f.get()));
  ASSERT_LT(f->nWordX[0], -8);
  ASSERT_EQ(f->nWordX[1], 72);
  EXPECT_EQ(GetFTOType(-1, -1.0f), 2) << "measured against note column 9, not -2";
  EXPECT_EQ(GetFTOType(10, -1.0f), 0);
}

TEST_F(Frame, RecordLimits) {
  loadTrack(rampTrack(3000));
  // A screen of 20000 pixels fills 1024 columns and nothing beyond the record.
  SetScreenWidth(20000);
  auto g = guardedFrame();
  PitchFrame* f = &g->frame;
  ASSERT_TRUE(GetCurFrame(0, f));
  EXPECT_NEAR(f->fPitch[1023], 124.0f, 1e-3);
  EXPECT_EQ(f->nType[1023], 1);
  EXPECT_EQ(f->nShift, 0);
  EXPECT_TRUE(g->tailIntact());

  // 200 visible words keep 128 positions; the text is cut at 127 units.
  SetScreenWidth(640);
  std::vector<W> words;
  for (int i = 0; i < 200; ++i) words.push_back({fmt(0.01 * i), fmt(0.01 * i + 0.01), u8"歌"});
  ASSERT_EQ(loadLyric("many.xml", lyricXml({words})), 1);
  g = guardedFrame();
  f = &g->frame;
  ASSERT_TRUE(GetCurFrame(0, f));
  EXPECT_EQ(f->nWordX[127], static_cast<int>(1.27f * 160 + 0.5f));
  EXPECT_NEAR(f->fPitch[0], 1.0f, 1e-4) << "the positions stop before the curve";
  EXPECT_EQ(std::u16string(f->szText), std::u16string(127, u'歌'));
  EXPECT_EQ(f->szText[127], u'\0');
  EXPECT_TRUE(g->tailIntact());

  // Settings that leave no window draw nothing and break nothing.
  SetPixelPerUnit(0);
  EXPECT_FALSE(GetCurFrame(0, f));
  SetPixelPerUnit(-3);
  EXPECT_FALSE(GetCurFrame(0, f));
  SetPixelPerUnit(8);
  SetScreenWidth(-100);
  ASSERT_TRUE(GetCurFrame(0, f));
  EXPECT_EQ(f->fPitch[0], 0.0f);
  SetScreenWidth(640);
  ASSERT_TRUE(GetCurFrame(std::numeric_limits<int>::min(), f));
  ASSERT_TRUE(GetCurFrame(std::numeric_limits<int>::max(), f));
  EXPECT_FALSE(GetCurFrame(0, nullptr));
}

TEST_F(Frame, SettingsAnswerTheirArgument) {
  EXPECT_EQ(SetPixelPerUnit(12), 12);
  EXPECT_EQ(SetScreenWidth(800), 800);
  EXPECT_EQ(SetStartLinePosInPixels(-40), -40);
}

}  // namespace
