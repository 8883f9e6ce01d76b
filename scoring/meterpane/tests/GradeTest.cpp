// Sentence scores: the total with its combo weight, levels and combo, the fading
// grade picture with its points, the combo marks, and when no grade is drawn.
#include "ViewTest.h"

namespace meterpane_test {
namespace {

using meterpane::CGradeView;

// One sentence score and the state expected right after it is drawn.
struct Step {
  float score;
  int total, combo, level;
  const wchar_t* points;  // nullptr: not checked
};

// The grade's sentence index 1 lies past the end of the (empty) song: no notes or
// lyrics are drawn, the grade is.
void run(ViewTest& t, const std::vector<Step>& steps) {
  // Feeds the scores to one view in order, so total and combo carry over from step to step. The
  // frame counter must be back at 0 after each, since each frame brings a score.
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("score " + std::to_string(n++) + ": " + std::to_string(s.score));
    t.drawBlack(grade(1000, 1, s.score));
    EXPECT_EQ(s.total, t.view->totalScore());
    EXPECT_EQ(s.combo, t.view->combo());
    EXPECT_EQ(s.level, t.view->gradeLevel());
    EXPECT_EQ(0, t.view->framesSinceScore());
    if (s.points) {
      EXPECT_EQ(std::wstring(s.points), t.view->pointsText());
    }
  }
}

TEST_F(ViewTest, ScoresAddWithTheComboBeforeTheirOwnStep) {
  // The total uses the combo from before the step, the text the combo after it. The second 950
  // counts x1.1, giving 1045, but reads x1.2. The 700 keeps the combo at 2 and adds 840; the 500
  // still counts x1.2, adds 600 and lowers the combo to 1. The last score loses its fraction:
  // 450.7 adds 450.
  run(*this, {{950, 950, 1, 5, L"+ 950x1.1"},
              {950, 950 + 1045, 2, 5, L"+ 950x1.2"},
              {700, 1995 + 840, 2, 3, L"+ 700x1.2"},
              {500, 2835 + 600, 1, 2, L"+ 500x1.1"},
              {100, 3435 + 110, 0, 1, L"+ 100"},
              {450.7f, 3545 + 450, 0, 2, L"+ 450"}});
}

TEST_F(ViewTest, LevelsTurnAboveTheirBounds) {
  // A bound belongs to the level below it: 900 is still level 4, and 900.01 is level 5.
  const struct {
    float score;
    int level;
  } cases[] = {{1000, 5},    {900.01f, 5}, {900, 4},     {800.01f, 4}, {800, 3},
               {600.01f, 3}, {600, 2},     {400.01f, 2}, {400, 1},     {0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.score);
    // A new view for each score, so that the count of its level must be exactly 1.
    auto* fresh = new CGradeView();
    ASSERT_TRUE(fresh->init());
    Frame in(64, 48), out(64, 48);
    const _tAvGradeRecord g = grade(0, 1, c.score);
    ASSERT_EQ(0, fresh->draw(&g, &in.image, &out.image));
    EXPECT_EQ(c.level, fresh->gradeLevel());
    EXPECT_EQ(1, fresh->levelCount(c.level));
    fresh->release();
  }
}

TEST_F(ViewTest, ComboStopsAtFiveFallsByOneAndDropsToZero) {
  // Level 4 raises the combo up to 5, where it stays: the sixth 850 counts x1.5 and adds 1275. The
  // 500 still counts x1.5, adding 750, and takes one step off. The 300 counts x1.4, adding 420,
  // and clears all four remaining steps at once.
  run(*this, {{850, 850, 1, 4, L"+ 850x1.1"},
              {850, 850 + 935, 2, 4, nullptr},
              {850, 1785 + 1020, 3, 4, nullptr},
              {850, 2805 + 1105, 4, 4, nullptr},
              {850, 3910 + 1190, 5, 4, L"+ 850x1.5"},
              {850, 5100 + 1275, 5, 4, L"+ 850x1.5"},
              {500, 6375 + 750, 4, 2, L"+ 500x1.4"},
              {300, 7125 + 420, 0, 1, L"+ 300"}});
  // The counts cover the whole song, 6 + 1 + 1 for the eight scores, and are not reset when the
  // combo breaks.
  EXPECT_EQ(6, view->levelCount(4));
  EXPECT_EQ(1, view->levelCount(2));
  EXPECT_EQ(1, view->levelCount(1));
  EXPECT_EQ(0, view->levelCount(5));
}

TEST_F(ViewTest, FramesWithoutScoreCountAndKeepTheTotal) {
  drawBlack(grade(0, 1, 950));
  for (int i = 1; i <= 3; ++i) {
    drawBlack(grade(40u * i, 1, -1.0f));
    EXPECT_EQ(i, view->framesSinceScore());
  }
  EXPECT_EQ(950, view->totalScore());
  // Anything from -0.1 up is a score.
  drawBlack(grade(200, 1, -0.05f));
  // The slightly negative score restarts the frame count and is graded at the lowest level.
  EXPECT_EQ(0, view->framesSinceScore());
  EXPECT_EQ(1, view->gradeLevel());
}

TEST_F(ViewTest, GradePictureFadesAndRisesForTenFrames) {
  const struct {
    float score;
    int picture;
    float aspect;  // height / width
  } levels[] = {
      {100, 0, 76 / 153.f}, {500, 1, 76 / 153.f}, {700, 2, 76 / 153.f}, {850, 3, 222 / 153.f}, {950, 4, 222 / 153.f}};
  for (const auto& level : levels) {
    SCOPED_TRACE(level.score);
    // A new song clears the grade and combo left by the previous level.
    ASSERT_TRUE(view->setSongData(SongBuilder().sentence(0, 0).build()));
    // x is the middle of the picture, which spans 0.74 W to 0.94 W; its height follows from the
    // width and the picture's proportions.
    const double x = 0.84 * kW, w = 0.2 * kW, h = w * level.aspect;
    for (int k = 0; k <= 10; ++k) {
      SCOPED_TRACE("frame " + std::to_string(k));
      Frame& out = drawBlack(grade(1000 + 40 * k, 1, k == 0 ? level.score : -1.0f));
      const double top = 0.3 * kH - 0.02 * kH * k;
      // Each frame takes off 0.05, from 1 at k = 0 to 0.55 at k = 9. At k = 10 the picture is gone
      // at once; it does not fade down to nothing.
      const Rgb inside = k < 10 ? over(kBlack, kSolid[level.picture], 1 - 0.05 * k) : kBlack;
      // The picture's edges can fall between pixel rows, so the samples are rounded inwards here,
      // and outwards for the black ones below.
      EXPECT_TRUE(near(out.pixel(x, std::ceil(top) + 1), inside)) << out.pixel(x, std::ceil(top) + 1);
      EXPECT_TRUE(near(out.pixel(x, std::floor(top + h) - 2), inside)) << out.pixel(x, std::floor(top + h) - 2);
      EXPECT_TRUE(near(out.pixel(x, std::floor(top) - 2), kBlack)) << out.pixel(x, std::floor(top) - 2);
      EXPECT_TRUE(near(out.pixel(x, std::ceil(top + h) + 2), kBlack)) << out.pixel(x, std::ceil(top + h) + 2);
      EXPECT_TRUE(near(out.pixel(0.74 * kW - 3, top + h / 2), kBlack));
      EXPECT_TRUE(near(out.pixel(0.94 * kW + 3, top + h / 2), kBlack));
    }
  }
}

// Whether anything is drawn in the points' place, below the total score.
bool pointsShown(CGradeView* view, Frame& out) {
  // Starts a little below the total's own line, so that its digits are not taken for points. With
  // a tolerance of 0 even a faint pixel counts.
  const meterpane::RectF& st = view->layout().scoreText;
  for (int y = int(st.y + st.h * 1.1); y < int(st.y + st.h * 3); ++y)
    for (int x = int(st.x); x < int(st.x + st.w); ++x)
      if (!near(out.pixel(x, y), kBlack, 0)) return true;
  return false;
}

// One pixel decides: the middle column of the grade picture, five rows below its starting edge.
bool gradeShown(Frame& out) { return !near(out.pixel(0.84 * kW, 0.3 * kH + 5), kBlack); }

TEST_F(ViewTest, NoGradeOrPointsWhileTheSentenceIndexIsZeroOrBelow) {
  for (int index : {0, -1, -100}) {
    SCOPED_TRACE(index);
    ASSERT_TRUE(view->setSongData(SongBuilder().sentence(0, 0).build()));
    Frame& out = drawBlack(grade(1000, index, 950));
    EXPECT_EQ(950, view->totalScore()) << "the score still counts";
    EXPECT_FALSE(gradeShown(out));
    EXPECT_FALSE(pointsShown(view, out));
  }
  // The next frame brings no new score but a positive index, and the grade appears: the index had
  // only hidden it.
  Frame& out = drawBlack(grade(1040, 1));
  EXPECT_TRUE(gradeShown(out));
  EXPECT_TRUE(pointsShown(view, out));
}

TEST_F(ViewTest, NoPointsForAScoreOfZero) {
  // 0.5 is a score and gets a grade, but its whole points are 0, so no text is written for it.
  Frame& out = drawBlack(grade(1000, 1, 0.5f));
  EXPECT_TRUE(gradeShown(out));
  EXPECT_FALSE(pointsShown(view, out));
}

TEST_F(ViewTest, NoGradeBeforeTheFirstSentenceScore) {
  // A view started mid-song: the record names sentence 2 but no score has come.
  Frame& out = drawBlack(grade(5000, 2));
  EXPECT_EQ(0, view->gradeLevel());
  EXPECT_FALSE(gradeShown(out));
  EXPECT_FALSE(pointsShown(view, out));
}

TEST_F(ViewTest, NewSongForgetsTheLastGrade) {
  Frame& first = drawBlack(grade(1000, 1, 950));
  EXPECT_TRUE(gradeShown(first));
  SongBuilder song;
  // Both sentences start long after the drawn time, so neither notes nor lyrics can disturb the
  // samples.
  ASSERT_TRUE(view->setSongData(song.sentence(100000, 101000).sentence(102000, 103000).build()));
  EXPECT_EQ(0, view->totalScore());
  EXPECT_EQ(0, view->combo());
  EXPECT_EQ(0, view->gradeLevel());
  EXPECT_EQ(0, view->levelCount(5));
  // The index is positive here, so the grade is missing because the new song cleared it, not
  // because of the index.
  Frame& out = drawBlack(grade(0, 2));
  EXPECT_FALSE(gradeShown(out));
  EXPECT_FALSE(pointsShown(view, out));
}

TEST_F(ViewTest, ComboMarksOnePerStep) {
  for (int i = 0; i < 3; ++i) drawBlack(grade(1000 + 40 * i, 1, 950));
  // A frame without a score leaves the combo at 3, and the marks must still be drawn.
  Frame& out = drawBlack(grade(2000, 1));
  ASSERT_EQ(3, view->combo());
  // A copy, because the loop moves it along from mark to mark.
  meterpane::RectF mark = view->layout().combo;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Each mark from its left edge to its right edge, one pixel after the last.
    for (double x : {mark.x + 1.5, mark.x + mark.w / 2.0, mark.x + mark.w - 1.5}) {
      // The fourth place must stay black, which shows that there is no mark too many.
      const Rgb at = out.pixel(x, mark.y + mark.h / 2);
      EXPECT_TRUE(near(at, i < 3 ? kSolid[5] : kBlack)) << at << " at " << x;
    }
    mark.x += mark.w + 1;
  }
}

TEST_F(ViewTest, TotalScoreIsWrittenAtTheTop) {
  const meterpane::RectF& st = view->layout().scoreText;
  Frame& out = drawBlack(grade(0, 0));
  // No score has come yet, so the total is 0 and must be written all the same. The shapes depend
  // on the font, so lit pixels are counted instead of compared.
  int lit = 0;
  for (int y = 0; y < int(st.h); ++y)
    for (int x = int(st.x); x < int(st.x + st.w); ++x) lit += !near(out.pixel(x, y), kBlack, 0);
  EXPECT_GT(lit, 20);
  // The brush is half-transparent white.
  for (int y = 0; y < int(st.h); ++y)
    for (int x = int(st.x); x < int(st.x + st.w); ++x) ASSERT_LE(out.pixel(x, y).g, 130);
}

}  // namespace
}  // namespace meterpane_test
