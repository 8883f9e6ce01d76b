// Frames in and out: the argument checks, row order and byte order, scaling of the
// input, the layout of a new output size, the background layers, progress and the
// score bar.
#include "ViewTest.h"

namespace meterpane_test {
namespace {

// Both draws use the same arguments, so the first -1 can only come from the missing init.
TEST(GradeViewCalls, DrawBeforeInitAnswersMinusOne) {
  auto* view = new meterpane::CGradeView();
  Frame in(64, 48), out(64, 48);
  const _tAvGradeRecord g = grade(0, 0);
  EXPECT_EQ(-1, view->draw(&g, &in.image, &out.image));
  ASSERT_TRUE(view->init());
  EXPECT_EQ(0, view->draw(&g, &in.image, &out.image));
  view->release();
}

TEST_F(ViewTest, UnusableArgumentsAnswerMinusOne) {
  const _tAvGradeRecord g = grade(0, 0);
  // A case names one defect and applies it to a pair of images that is otherwise usable.
  struct Case {
    const char* name;
    void (*spoil)(_tGradeViewImage& in, _tGradeViewImage& out);
  };
  // Making both sides negative matters: -4 x -4 is 16, so a check of the product alone would let
  // it pass. The wider output claims 65 columns while holding the bytes for 64.
  const Case cases[] = {
      {"input one byte short", [](_tGradeViewImage& in, _tGradeViewImage&) { in.size -= 1; }},
      {"output one byte short", [](_tGradeViewImage&, _tGradeViewImage& out) { out.size -= 1; }},
      {"input without data", [](_tGradeViewImage& in, _tGradeViewImage&) { in.data = nullptr; }},
      {"output without data", [](_tGradeViewImage&, _tGradeViewImage& out) { out.data = nullptr; }},
      {"output of width 0", [](_tGradeViewImage&, _tGradeViewImage& out) { out.width = 0; }},
      {"input of negative size", [](_tGradeViewImage& in, _tGradeViewImage&) { in.width = in.height = -4; }},
      {"output wider than its bytes", [](_tGradeViewImage&, _tGradeViewImage& out) { out.width += 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh frames for each case keep one defect from hiding the next.
    Frame in(64, 48), out(64, 48);
    c.spoil(in.image, out.image);
    EXPECT_EQ(-1, draw(g, in, out));
  }
  Frame in(64, 48), out(64, 48);
  EXPECT_EQ(-1, view->draw(nullptr, &in.image, &out.image));
  EXPECT_EQ(-1, view->draw(&g, nullptr, &out.image));
  EXPECT_EQ(-1, view->draw(&g, &in.image, nullptr));
  // Spare bytes at the end are allowed.
  in.image.size += 7;
  EXPECT_EQ(0, draw(g, in, out));
}

TEST_F(ViewTest, RowsAndBytesKeepTheirPlaces) {
  // Red and blue differ widely in both colours, so swapped bytes would show as clearly as swapped
  // rows.
  const Rgb top{200, 40, 10}, bottom{10, 90, 220};
  Frame in(kW, kH), out(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) in.set(x, y, y < kH / 2 ? top : bottom);
  ASSERT_EQ(0, draw(grade(0, 0), in, out));
  // With input and output of one size and nothing drawn here, the pixels must come through
  // exactly, hence the tolerance of 0. The second sample lies inside the note area, which stays
  // empty without a song.
  EXPECT_TRUE(near(out.pixel(0.25 * kW, 0.3 * kH), top, 0)) << out.pixel(0.25 * kW, 0.3 * kH);
  EXPECT_TRUE(near(out.pixel(0.25 * kW, 0.65 * kH), bottom, 0)) << out.pixel(0.25 * kW, 0.65 * kH);
  // Below the note area the lyric panel lies over the frame.
  EXPECT_TRUE(near(out.pixel(0.5 * kW, 0.9 * kH), over(bottom, {54, 114, 199}, 48 / 255.0)));
}

TEST_F(ViewTest, InputOfAnotherSizeIsScaledToTheOutput) {
  const Rgb left{200, 40, 10}, right{10, 90, 220};
  // Columns 0 and 1 are left, 2 and 3 right. At 0.2 W the source position is 0.8, between the
  // centres of two left columns, and at 0.7 W it is 2.8, between two right ones, so blending does
  // not alter either sample. At 0.5 W it is 2.0, halfway between unlike columns, which gives the
  // even mix checked last.
  Frame in(4, 4), out(kW, kH);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) in.set(x, y, x < 2 ? left : right);
  ASSERT_EQ(0, draw(grade(0, 0), in, out));
  EXPECT_TRUE(near(out.pixel(0.2 * kW, 0.3 * kH), left)) << out.pixel(0.2 * kW, 0.3 * kH);
  EXPECT_TRUE(near(out.pixel(0.7 * kW, 0.3 * kH), right)) << out.pixel(0.7 * kW, 0.3 * kH);
  EXPECT_TRUE(near(out.pixel(0.7 * kW, 0.7 * kH), right)) << out.pixel(0.7 * kW, 0.7 * kH);
  // Between the two input columns the scaled frame blends them.
  EXPECT_TRUE(near(out.pixel(0.5 * kW, 0.3 * kH), over(left, right, 0.5), 3)) << out.pixel(0.5 * kW, 0.3 * kH);
}

TEST_F(ViewTest, OutputOfANewSizeRebuildsTheLayout) {
  // The sizes include a tall frame and a return to 640 x 480, so a layout left over from an
  // earlier size would be noticed.
  const struct { int width, height; } sizes[] = {{320, 240}, {640, 480}, {200, 600}, {640, 480}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    Frame in(64, 48), out(s.width, s.height);
    ASSERT_EQ(0, draw(grade(0, 0), in, out));
    EXPECT_FLOAT_EQ(0.8f * s.height, view->layout().lyric.y);
    EXPECT_FLOAT_EQ(0.96f * s.width, view->layout().scoreBar.x);
    // The lyric panel starts at 0.8 H.
    EXPECT_TRUE(near(out.pixel(0.5 * s.width, 0.79 * s.height), kBlack));
    // Together with the sample at 0.79 H this brackets the panel's upper edge at 0.8 H.
    EXPECT_TRUE(near(out.pixel(0.5 * s.width, 0.81 * s.height), kPanelOverBlack));
    EXPECT_TRUE(near(out.pixel(0.5 * s.width, s.height - 1.0), kPanelOverBlack));
  }
}

TEST_F(ViewTest, LogoSitsInItsRectangle) {
  Frame& out = drawBlack(grade(0, 0));
  const meterpane::RectF& logo = view->layout().logo;
  EXPECT_TRUE(near(out.pixel(logo.x + logo.w / 2, logo.y + logo.h / 2), kSolid[6]));
  EXPECT_TRUE(near(out.pixel(logo.x + logo.w / 2, logo.y + logo.h + 2), kBlack));
}

TEST_F(ViewTest, ProgressLineFollowsTheSongTime) {
  // The expected colours are built up in drawing order: the lyric panel, the grey strip across the
  // full width, then the blue part already played.
  const Rgb back = over(kPanelOverBlack, {228, 228, 228}, 128 / 255.0);
  const Rgb fore = over(back, {0, 0, 255}, 128 / 255.0);
  // The middle of the strip, which is 0.015 H high and ends at the bottom edge.
  const double y = kH - 0.0075 * kH;
  {
    SongBuilder song;
    // The only sentence starts long after the drawn time; it is there because a song without
    // sentences is refused. With a duration of 0 there is no fraction to show, so not even the
    // grey strip appears.
    ASSERT_TRUE(view->setSongData(song.duration(0).sentence(100000, 101000).build()));
    Frame& out = drawBlack(grade(5000, 0));
    EXPECT_TRUE(near(out.pixel(0.25 * kW, y), kPanelOverBlack)) << out.pixel(0.25 * kW, y);
    EXPECT_TRUE(near(out.pixel(0.75 * kW, y), kPanelOverBlack)) << out.pixel(0.75 * kW, y);
  }
  {
    SongBuilder song;
    ASSERT_TRUE(view->setSongData(song.duration(10000).sentence(100000, 101000).build()));
    // 5000 of 10000 puts the end of the blue part at W / 2; the samples two pixels before it and
    // one after pin it down.
    Frame& out = drawBlack(grade(5000, 0));
    EXPECT_TRUE(near(out.pixel(0.25 * kW, y), fore)) << out.pixel(0.25 * kW, y);
    EXPECT_TRUE(near(out.pixel(kW / 2 - 2.0, y), fore)) << out.pixel(kW / 2 - 2.0, y);
    EXPECT_TRUE(near(out.pixel(kW / 2 + 1.0, y), back)) << out.pixel(kW / 2 + 1.0, y);
    EXPECT_TRUE(near(out.pixel(0.75 * kW, y), back)) << out.pixel(0.75 * kW, y);
    // Above the strip the panel shows.
    EXPECT_TRUE(near(out.pixel(0.25 * kW, kH - 0.02 * kH), kPanelOverBlack));
  }
  {
    // Past the end the line stops at the right edge.
    SongBuilder song;
    ASSERT_TRUE(view->setSongData(song.duration(10000).sentence(100000, 101000).build()));
    // This time is beyond the range of a signed 32-bit integer, so it also shows a conversion that
    // would turn it negative.
    Frame& out = drawBlack(grade(4000000000u, 0));
    EXPECT_TRUE(near(out.pixel(kW - 1.0, y), fore)) << out.pixel(kW - 1.0, y);
  }
}

TEST_F(ViewTest, ScoreBarFillsWithTheAccumulatedScore) {
  const Rgb filled = over(kBlack, kSolid[7], 0.8);
  // Values outside 0 to 1000 leave the bar empty instead of being clamped: 1000.5 draws nothing,
  // not a full bar. The upper sample lies a quarter of the way down, so only scores above 750
  // reach it.
  const struct {
    float accumulated;
    bool lower, upper;
  } cases[] = {
      {500, true, false},      {1000, true, true}, {0, false, false},
      {1000.5f, false, false}, {-1, false, false}, {250, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.accumulated);
    Frame& out = drawBlack(grade(0, 0, -1, c.accumulated));
    const meterpane::RectF& bar = view->layout().scoreBar;
    const double x = bar.x + bar.w / 2;
    EXPECT_TRUE(near(out.pixel(x, bar.y + bar.h - 2), c.lower ? filled : kBlack)) << out.pixel(x, bar.y + bar.h - 2);
    EXPECT_TRUE(near(out.pixel(x, bar.y + 0.25 * bar.h), c.upper ? filled : kBlack))
        << out.pixel(x, bar.y + 0.25 * bar.h);
  }
  // Half a score fills exactly the lower half.
  Frame& out = drawBlack(grade(0, 0, -1, 500));
  const meterpane::RectF& bar = view->layout().scoreBar;
  const double x = bar.x + bar.w / 2, middle = bar.y + bar.h / 2;
  // Samples three pixels to either side of the middle stay clear of a blended edge row.
  EXPECT_TRUE(near(out.pixel(x, middle + 3), filled)) << out.pixel(x, middle + 3);
  EXPECT_TRUE(near(out.pixel(x, middle - 3), kBlack)) << out.pixel(x, middle - 3);
  EXPECT_TRUE(near(out.pixel(x, bar.y + 0.75 * bar.h), filled));
}

TEST_F(ViewTest, ScoreBarOutlineIsACapsule) {
  Frame& out = drawBlack(grade(0, 0));
  const meterpane::RectF& bar = view->layout().scoreBar;
  // White at 51 / 255 over black gives 51 in each channel.
  const Rgb line = over(kBlack, {255, 255, 255}, 51 / 255.0);
  // The straight sides at x and x + w, the round top reaching the middle of the top edge.
  EXPECT_GT(out.pixel(bar.x, bar.y + bar.h / 2).r, 10);
  EXPECT_GT(out.pixel(bar.x + bar.w - 1, bar.y + bar.h / 2).r, 10);
  // The line may cover its pixel only in part, so the brightness is held between limits: above 10,
  // and no more than a fully covered pixel plus 2.
  EXPECT_LE(out.pixel(bar.x, bar.y + bar.h / 2).r, line.r + 2);
  // The middle stays black because an accumulated score of 0 draws the outline without a filling.
  EXPECT_TRUE(near(out.pixel(bar.x + bar.w / 2, bar.y + bar.h / 2), kBlack));
  EXPECT_TRUE(near(out.pixel(bar.x + 0.5, bar.y + 0.5), kBlack)) << "the corners are round";
}

}  // namespace
}  // namespace meterpane_test
