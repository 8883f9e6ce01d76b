// Real-time evaluation: frame scores, sentence accumulation, ranks, combos, final score.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "tunejudge/Engine.h"

using namespace tjtest;

namespace {

// Fills the engine's fixed table of 1024 rows. The huge start time marks the end and is written
// only if a row is left, so a full table has no mark.
LyricSentenceTable table(const std::vector<std::pair<float, float>>& spans) {
  LyricSentenceTable t{};
  size_t i = 0;
  for (; i < spans.size() && i < 1024; ++i) {
    t.fTime[i][0] = spans[i].first;
    t.fTime[i][1] = spans[i].second;
  }
  if (i < 1024) t.fTime[i][0] = 2147483648.0f;
  return t;
}

struct Frame {
  float diff = 0, score = 0, accumulated = 0;
  int level = 0, sentence = 0;
};

Frame sing(float level, int timeMs) {
  Frame f;
  // The order matters: the accumulation is given neither time nor score, so it works on the frame
  // evaluated just before.
  TJE_RealTimePitchEval(level, timeMs, &f.diff, &f.score, &f.level);
  f.accumulated = TJE_RealTimeAccumulatedSentenceScore(&f.sentence, -1);
  return f;
}

class RealTime : public ::testing::Test {
 protected:
  // The engine is one shared object, so each test starts from a fresh setup and an empty
  // evaluation.
  void SetUp() override {
    initEngine();
    TJE_RealTimeEvalReset();
  }
};

TEST_F(RealTime, ScoreCurveAndFrameLevels) {
  setReferenceLevels(std::vector<float>(10, 40.0f));
  struct Case {
    float sung;
    float diff, score;
    int level;
  } cases[] = {{40.0f, 0.0f, 1000.0f, 3}, {40.5f, 0.5f, 937.5f, 3},  {41.0f, 1.0f, 807.7f, 3},
               {38.5f, 1.5f, 437.5f, 1},  {42.0f, 2.0f, 159.3f, 1},  {43.0f, 3.0f, 0.0f, 1},
               {0.0f, 1000.0f, 0.0f, 1},  {41.25f, 1.25f, 625.0f, 2}};
  // The curve is made of straight pieces: a difference of 0.5 scores 1000 - 125 * 0.5 = 937.5, and
  // 1.5 scores 1562.5 - 750 * 1.5 = 437.5. An unsung frame, level 0, reports a difference of 1000
  // instead of 40.
  for (const Case& c : cases) {
    Frame f = sing(c.sung, 100);
    EXPECT_FLOAT_EQ(f.diff, c.diff) << c.sung;
    EXPECT_NEAR(f.score, c.score, 0.01) << c.sung;
    EXPECT_EQ(f.level, c.level) << c.sung;
  }
  EXPECT_EQ(tj::scoreCurve(2.716678), 0.0f);
  EXPECT_GT(tj::scoreCurve(2.7166), 0.0f);
  EXPECT_EQ(tj::scoreCurve(-0.1), 0.0f);
  EXPECT_EQ(tj::scoreCurve(0.0005), 1000.0f);
  EXPECT_NEAR(tj::scoreCurve(0.8), 900.0f, 0.1);
  const tj::CTuneEngine& e = tj::engine();
  // One entry for each of the eight frames; the direct calls of scoreCurve record nothing.
  ASSERT_EQ(e.vRealTimeScore.size(), 8u);
  EXPECT_EQ(e.vRealTimeScoreFrMS.back(), 100.0f);
  EXPECT_EQ(e.vRealTimeRank[4], 1);
  EXPECT_EQ(e.vSongOrigRealTimePitch.back(), 40.0f);
}

TEST_F(RealTime, OneSentenceSungPerfectly) {
  std::vector<float> levels(30, 0.0f);
  // Frames of 50 ms put the span from 1.0 to 1.15 s on frames 20 to 22, the three voiced frames by
  // which the sentence score is divided.
  for (int k = 20; k <= 22; ++k) levels[k] = 45.0f;
  setReferenceLevels(levels);
  TJE_SetLyricSentenceInfo(table({{1.0f, 1.15f}}));
  ASSERT_EQ(tj::engine().sentences.size(), 1u);
  EXPECT_EQ(tj::engine().sentences[0].voicedFrames, 3);

  // 990 ms rounds to frame 20 but lies before the start, so nothing is accumulated yet and -1 is
  // returned. At 1040 ms the frame is 21, and frames 20 and 21 are both credited: 2 / 3 of 1000.
  Frame f = sing(45.0f, 990);
  EXPECT_FLOAT_EQ(f.accumulated, -1.0f);
  EXPECT_EQ(f.sentence, 0);
  EXPECT_NEAR(sing(45.0f, 1040).accumulated, 666.667f, 0.01);
  f = sing(45.0f, 1090);
  EXPECT_NEAR(f.accumulated, 1000.0f, 0.01);
  EXPECT_EQ(TJE_GetRealTimeSentenceRank(0), 5);
  // The stored end is one frame before the given one, 1100 ms, so 1140 is already past the
  // sentence. The accumulated value goes back to -1 while the sentence keeps its score.
  f = sing(45.0f, 1140);
  EXPECT_FLOAT_EQ(f.accumulated, -1.0f);
  EXPECT_EQ(f.sentence, -1) << "after the last sentence";
  EXPECT_NEAR(TJE_GetRealTimeSentenceScore(0), 1000.0f, 0.01);
  EXPECT_FLOAT_EQ(TJE_GetRealTimeFinalScore(), TJE_GetRealTimeSentenceScore(0));
}

// Frames that fall exactly on the sentence start: each reference frame counts once, so a
// perfectly sung sentence reaches 1000 and rank 5, never more.
TEST_F(RealTime, FramesOnTheSentenceStartCountOnce) {
  struct Case {
    int firstMs;  // the first frame's time; frames follow every 50 ms
    float start, end;
    std::vector<float> accumulated;
  } cases[] = {
      {950, 1.0f, 1.15f, {-1.0f, 333.333f, 666.667f, 1000.0f}},
      {0, 0.0f, 0.15f, {333.333f, 666.667f, 1000.0f}},
      {1000, 1.0f, 1.15f, {333.333f, 666.667f, 1000.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstMs);
    // Without the reset, the second case would begin with the cursor and the last counted frame of
    // the first.
    TJE_RealTimeEvalReset();
    setReferenceLevels(std::vector<float>(40, 45.0f));
    TJE_SetLyricSentenceInfo(table({{c.start, c.end}}));
    ASSERT_EQ(tj::engine().sentences[0].voicedFrames, 3);
    // A frame at exactly 1000 ms is credited with itself alone, a third of the score. Together
    // with the frame at 950, which is before the start, the sum still ends at 1000.
    for (size_t i = 0; i < c.accumulated.size(); ++i)
      EXPECT_NEAR(sing(45.0f, c.firstMs + 50 * static_cast<int>(i)).accumulated, c.accumulated[i], 0.01) << i;
    EXPECT_NEAR(TJE_GetRealTimeSentenceScore(0), 1000.0f, 0.01);
    EXPECT_EQ(TJE_GetRealTimeSentenceRank(0), 5);
  }
}

TEST_F(RealTime, AfterTheLastSentenceTheCursorStaysOnIt) {
  setReferenceLevels(std::vector<float>(80, 45.0f));
  TJE_SetLyricSentenceInfo(table({{1.0f, 1.15f}, {2.0f, 2.15f}}));
  // Going straight to 2040 ms moves the cursor past the first sentence, which therefore stays
  // unsung with a score of -1. The cursor does not go back, even when the time does.
  sing(45.0f, 2040);
  EXPECT_EQ(sing(45.0f, 2200).sentence, -1);
  // A frame back inside the first sentence: the cursor is on the last one, which has not begun.
  Frame f = sing(45.0f, 1040);
  EXPECT_EQ(f.sentence, 1);
  EXPECT_FLOAT_EQ(f.accumulated, -1.0f);
  EXPECT_EQ(TJE_GetRealTimeSentenceScore(0), -1.0f);
}

TEST_F(RealTime, TheNextSentenceIsReported) {
  std::vector<float> levels(60, 45.0f);
  setReferenceLevels(levels);
  TJE_SetLyricSentenceInfo(table({{1.0f, 1.15f}, {2.0f, 2.5f}}));
  sing(45.0f, 1040);
  // 1140 ms is past the first sentence's end at 1100, so the next one is reported at once, long
  // before it starts at 2000 ms.
  Frame f = sing(45.0f, 1140);
  EXPECT_FLOAT_EQ(f.accumulated, -1.0f);
  EXPECT_EQ(f.sentence, 1);
  f = sing(45.0f, 2040);
  EXPECT_EQ(f.sentence, 1);
  EXPECT_GT(f.accumulated, 0.0f);
}

TEST_F(RealTime, FramesWithoutReferencePitchCountInNoMean) {
  // Sentence 1000 to 1200 ms over frames 20..24, frame 21 without reference pitch.
  std::vector<float> levels(30, 0.0f);
  for (int k : {20, 22, 23, 24}) levels[k] = 45.0f;
  setReferenceLevels(levels);
  TJE_SetLyricSentenceInfo(table({{1.0f, 1.25f}}));
  // Only voiced reference frames divide the score, so each of the four is worth up to 250 and the
  // gap at frame 21 costs the singer nothing.
  EXPECT_EQ(tj::engine().sentences[0].voicedFrames, 4);
  EXPECT_FLOAT_EQ(sing(45.0f, 990).accumulated, -1.0f);
  EXPECT_FLOAT_EQ(sing(45.0f, 1040).accumulated, -1.0f) << "frame 21 counts in no mean";
  EXPECT_EQ(tj::engine().vRealTimeWeight.back(), -1.0f);
  // The span from 1000 ms covers frames 20 to 22: two voiced frames, the mean of one frame.
  EXPECT_NEAR(sing(45.0f, 1090).accumulated, 500.0f, 0.01);
  EXPECT_NEAR(sing(0.0f, 1140).accumulated, 500.0f, 0.01) << "unsung counts with 0";
  // Three of the four voiced frames are credited with 1000 and one with 0, so the sentence ends at
  // 3000 / 4 = 750.
  EXPECT_NEAR(sing(45.0f, 1190).accumulated, 750.0f, 0.01);
  EXPECT_EQ(TJE_GetRealTimeSentenceRank(0), 4);
}

// The sung level whose difference from 40 scores s.
float levelForScore(double s) {
  // Inverts each straight piece of the score curve, for scores from 0 to 1000. A score of 600
  // falls in the third piece: (1562.5 - 600) / 750 = 1.283, so level 41.283. The result fits only
  // a reference level of 40.
  double x;
  if (s >= 900.0)
    x = (1000.0 - s) / 125.0;
  else if (s > 800.0)
    x = (1270.4 - s) / 462.7;
  else if (s > 200.0)
    x = (1562.5 - s) / 750.0;
  else
    x = (603.7 - s) / 222.2;
  return static_cast<float>(40.0 + x);
}

TEST_F(RealTime, CombosAndFinalScore) {
  struct Case {
    std::vector<float> scores;
    float combo2;
  } cases[] = {{{800, 760, 770}, 1.3f}, {{800, 650, 770}, 1.1f}, {{800, 500, 770}, 1.0f}};
  for (const Case& c : cases) {
    TJE_RealTimeEvalReset();
    // One reference frame per sentence, sung at the level that gives the wanted score.
    setReferenceLevels(std::vector<float>(200, 40.0f));
    // Each span is one frame long, so one sung frame completes a sentence and its score is the
    // sentence score.
    TJE_SetLyricSentenceInfo(table({{1.0f, 1.05f}, {2.0f, 2.05f}, {3.0f, 3.05f}}));
    for (int s = 0; s < 3; ++s) {
      sing(levelForScore(c.scores[s]), 1000 * (s + 1));
    }
    for (int s = 0; s < 3; ++s) EXPECT_NEAR(TJE_GetRealTimeSentenceScore(s), c.scores[s], 0.05);
    EXPECT_EQ(TJE_GetRealTimeSentenceComboFactor(0), 1.0f);
    EXPECT_EQ(TJE_GetRealTimeSentenceComboFactor(1), 1.0f);
    // The cases differ only in the middle score, so that is what moves the factor of the third
    // sentence: 760 gives 1.3, 650 gives 1.1 and 500 breaks the combo.
    EXPECT_EQ(TJE_GetRealTimeSentenceComboFactor(2), c.combo2);
    // The factor multiplies its own sentence, and the sum is divided by the number of sentences:
    // (800 + 760 + 770 * 1.3) / 3 = 853.7 in the first case.
    EXPECT_NEAR(TJE_GetRealTimeFinalScore(), (c.scores[0] + c.scores[1] + c.scores[2] * c.combo2) / 3, 0.1);
  }
  // An index without a sentence gets a neutral answer: factor 1, rank 0, score -1.
  EXPECT_EQ(TJE_GetRealTimeSentenceComboFactor(7), 1.0f);
  EXPECT_EQ(TJE_GetRealTimeSentenceRank(-1), 0);
  EXPECT_EQ(TJE_GetRealTimeSentenceScore(3), -1.0f);

  TJE_RealTimeEvalReset();
  setReferenceLevels(std::vector<float>(200, 40.0f));
  TJE_SetLyricSentenceInfo(table({{1.0f, 1.05f}, {2.0f, 2.05f}, {3.0f, 3.05f}}));
  sing(levelForScore(900.0), 1000);
  sing(levelForScore(600.0), 3000);  // sentence 1 unsung
  EXPECT_NEAR(TJE_GetRealTimeSentenceScore(0), 900.0f, 0.05);
  EXPECT_EQ(TJE_GetRealTimeSentenceScore(1), -1.0f);
  // The unsung sentence reports -1 but enters the final score as 0 and still counts in the
  // divisor: (900 + 0 + 600) / 3 = 500.
  EXPECT_NEAR(TJE_GetRealTimeFinalScore(), 500.0f, 0.05);
}

TEST_F(RealTime, SentenceTables) {
  setReferenceLevels(std::vector<float>(300, 40.0f));
  TJE_SetLyricSentenceInfo(table({}));
  EXPECT_TRUE(tj::engine().sentences.empty());
  EXPECT_FLOAT_EQ(sing(40.0f, 100).accumulated, -1.0f);

  TJE_SetLyricSentenceInfo(table({{10.0f, 12.0f}, {13.0f, 13.0f}, {14.0f, 13.5f}, {1.0f, 1.02f}}));
  // A reference to the engine's own list, so after the second table is set below it shows the new
  // sentences.
  const auto& s = tj::engine().sentences;
  ASSERT_EQ(s.size(), 2u) << "entries with end <= start are skipped";
  EXPECT_EQ(s[0].startMs, 10000);
  // One frame of 50 ms is taken off the given end: 12000 becomes 11950. Counting both ends, that
  // is 1950 / 50 + 1 = 40 frames.
  EXPECT_EQ(s[0].endMs, 11950);
  EXPECT_EQ(s[0].lengthMs, 1950);
  EXPECT_EQ(s[0].voicedFrames, 40);
  // Skipped rows leave no gap, so the fourth row becomes sentence 1. Rows keep their order and are
  // not sorted by time.
  EXPECT_EQ(s[1].startMs, 1000);
  // 1020 - 50 = 970 would lie before the start, so the end is raised to 1000.
  EXPECT_EQ(s[1].endMs, 1000) << "never before the start";
  EXPECT_EQ(tj::engine().vRealTimeSentenceScore, (std::vector<float>{-1.0f, -1.0f}));

  LyricSentenceTable full{};
  // Fills all 1024 rows and so leaves no end mark; reading must stop at the table's size.
  for (int i = 0; i < 1024; ++i) {
    full.fTime[i][0] = i * 0.1f;
    full.fTime[i][1] = i * 0.1f + 0.09f;
  }
  TJE_SetLyricSentenceInfo(full);
  EXPECT_EQ(s.size(), 1024u);
}

TEST_F(RealTime, WithoutReferenceOrSentences) {
  tj::engine().orig = SongOrigFeature();
  TJE_SetLyricSentenceInfo(table({{0.0f, 2.0f}}));
  EXPECT_EQ(tj::engine().sentences[0].voicedFrames, 0);
  for (int t = 0; t < 500; t += 50) {
    Frame f = sing(45.0f, t);
    EXPECT_EQ(f.score, 0.0f);
    EXPECT_EQ(f.diff, 1000.0f);
    EXPECT_FLOAT_EQ(f.accumulated, -1.0f);
  }
  EXPECT_EQ(TJE_GetRealTimeSentenceScore(0), -1.0f);
  // With a sentence in the table the final score is 0, even if nothing could be scored. Without
  // any sentence, as below, it is -1.
  EXPECT_FLOAT_EQ(TJE_GetRealTimeFinalScore(), 0.0f);

  TJE_RealTimeEvalReset();
  setReferenceLevels(std::vector<float>(20, 45.0f));
  Frame f = sing(45.0f, 100);
  EXPECT_EQ(f.score, 1000.0f);
  EXPECT_FLOAT_EQ(f.accumulated, -1.0f);
  EXPECT_EQ(f.sentence, -1);
  EXPECT_FLOAT_EQ(TJE_GetRealTimeFinalScore(), -1.0f);
}

TEST_F(RealTime, SungLengthRate) {
  std::vector<float> levels(700, 0.0f);
  for (int k = 100; k <= 599; ++k) levels[k] = 45.0f;
  setReferenceLevels(levels);
  // The length runs to the end of the last pitched frame, (599 + 1) * 50 = 30000 ms, with the
  // silent frames before frame 100 included. Counting just the 500 pitched frames would give 120.
  EXPECT_FLOAT_EQ(TJE_CalSingLenRate(30000.0f), 100.0f);
  EXPECT_FLOAT_EQ(TJE_CalSingLenRate(15000.0f), 50.0f);
  tj::engine().orig.pitch.resize(650, 1.05f);
  EXPECT_FLOAT_EQ(TJE_CalSingLenRate(30000.0f), 100.0f) << "values up to 1.1 Hz are no pitch here";
  setReferenceLevels(std::vector<float>(5, 0.0f));
  // With no pitch anywhere the length is that of frame 0 alone, 50 ms, so 100 ms make 200 percent.
  EXPECT_FLOAT_EQ(TJE_CalSingLenRate(100.0f), 200.0f) << "frame 0 is taken without pitch";
  tj::engine().orig.pitch.clear();
  EXPECT_FLOAT_EQ(TJE_CalSingLenRate(30000.0f), -1.0f);
  // The reference is filled again first, since an empty one answers -1 and would hide the -2 for a
  // frame interval of 0.
  setReferenceLevels(std::vector<float>(5, 45.0f));
  TJE_SetnFrameTimeInterval(0);
  EXPECT_FLOAT_EQ(TJE_CalSingLenRate(30000.0f), -2.0f);
}

TEST_F(RealTime, ResetEmptiesTheSong) {
  setReferenceLevels(std::vector<float>(40, 45.0f));
  TJE_SetLyricSentenceInfo(table({{0.0f, 1.0f}}));
  // Singing a frame and shifting by two half tones first puts something into the state, so that
  // finding it empty afterwards proves the reset.
  sing(45.0f, 100);
  TJE_AddHalfTone(2);
  TJE_RealTimeEvalReset();
  const tj::CTuneEngine& e = tj::engine();
  EXPECT_TRUE(e.vRealTimeScore.empty() && e.sentences.empty() && e.vRealTimeSentenceScore.empty() &&
              e.vRealTimeWeight.empty() && e.vSongOrigRealTimePitch.empty());
  EXPECT_EQ(e.halfToneOffset, 0.0f);
  EXPECT_EQ(e.currentSentence, 0);
  // -1 stands for no frame yet, as 0 is a real frame number.
  EXPECT_EQ(e.lastAccumulatedFrame, -1);
}

}  // namespace
