// The note area and the lyric panel: bars of the prepared sentence, the singer's
// trail, the karaoke fill of the lyric line with its cue mark, the next line, and
// sentences without length, songs of one pitch and a first sentence at 0 ms.
#include <cmath>

#include "ViewTest.h"

namespace meterpane_test {
namespace {

using meterpane::Bar;

// Note area of the test size and the x and y of the view's mapping for a sentence [0, 1000]
// over pitches 60 to 40.
const double kAreaY = 0.58 * kH, kAreaH = 0.2 * kH, kBarH = 0.1 * kAreaH;
double xAt(double t, double begin = 0, double end = 1000) { return (t - begin) * kW * 0.8 / (end - begin) + kW * 0.1; }
double yAt(double p) { return (60 - p) * kAreaH / 20 + kAreaY; }

void expectBar(const Bar& bar, double x0, double x1, double y) {
  EXPECT_NEAR(x0, bar.x0, 1e-3);
  EXPECT_NEAR(x1, bar.x1, 1e-3);
  EXPECT_NEAR(y, bar.y, 1e-3);
}

TEST_F(ViewTest, TouchingNotesOfOnePitchFormOneBar) {
  const struct {
    const char* name;
    std::vector<_tAvNote> notes;
    std::vector<_tAvNote> bars;  // begin, end and pitch of each bar
  } cases[] = {
      {"touching, one pitch", {{0, 500, 50}, {500, 1000, 50}}, {{0, 1000, 50}}},
      {"a gap of 1 ms", {{0, 500, 50}, {501, 1000, 50}}, {{0, 500, 50}, {501, 1000, 50}}},
      {"touching, another pitch", {{0, 500, 50}, {500, 1000, 50.5f}}, {{0, 500, 50}, {500, 1000, 50.5f}}},
      {"three notes, two joined", {{0, 300, 50}, {300, 600, 50}, {700, 1000, 50}}, {{0, 600, 50}, {700, 1000, 50}}},
      {"one note", {{200, 800, 50}}, {{200, 800, 50}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SongBuilder song;
    ASSERT_TRUE(view->setSongData(song.sentence(0, 1000, {}, c.notes).build()));
    Frame& out = drawBlack(grade(0, 0, -1, -1, 40));
    ASSERT_EQ(c.bars.size(), view->bars().size());
    for (size_t i = 0; i < c.bars.size(); ++i)
      expectBar(view->bars()[i], xAt(c.bars[i].begin), xAt(c.bars[i].end), yAt(c.bars[i].pitch));
    // The first bar is drawn: grey, half transparent, inside its capsule.
    const Rgb mid = out.pixel(xAt(c.bars[0].begin) + kBarH, yAt(50) + kBarH / 2);
    EXPECT_TRUE(mid.r == mid.g && mid.g == mid.b && mid.r > 75 && mid.r < 105) << mid;
    EXPECT_TRUE(near(out.pixel(xAt(c.bars[0].begin) + kBarH, yAt(50) - 3), kBlack));
  }
}

TEST_F(ViewTest, NextSentenceIsPreparedThreeSecondsAheadOnceTheLastHasEnded) {
  SongBuilder song;
  song.sentence(0, 1000, {}, {{0, 1000, 50}})
      .sentence(5000, 6000, {}, {{5000, 5500, 55}})
      .sentence(6500, 9000, {}, {{7000, 9000, 45}});
  ASSERT_TRUE(view->setSongData(song.build()));
  const struct {
    uint32_t time;
    double barStart;  // x of the first bar
    double y;
  } steps[] = {
      {0, xAt(0), yAt(50)},
      {1500, xAt(0), yAt(50)},
      {2000, xAt(0), yAt(50)},
      {2001, xAt(5000, 5000, 6000), yAt(55)},
      {3600, xAt(5000, 5000, 6000), yAt(55)},
      {5999, xAt(5000, 5000, 6000), yAt(55)},
      {6001, xAt(7000, 6500, 9000), yAt(45)},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.time);
    drawBlack(grade(s.time, 0, -1, -1, 40));
    ASSERT_EQ(1u, view->bars().size());
    EXPECT_NEAR(s.barStart, view->bars()[0].x0, 1e-3);
    EXPECT_NEAR(s.y, view->bars()[0].y, 1e-3);
  }
}

TEST_F(ViewTest, OneSentenceIsPreparedPerFrame) {
  SongBuilder song;
  song.sentence(0, 1000, {}, {{0, 1000, 50}}).sentence(2000, 3000, {}, {{2000, 2500, 55}});
  ASSERT_TRUE(view->setSongData(song.build()));
  drawBlack(grade(10000, 1));
  EXPECT_NEAR(xAt(0), view->bars()[0].x0, 1e-3);
  drawBlack(grade(10040, 1));
  EXPECT_NEAR(yAt(55), view->bars()[0].y, 1e-3);
}

TEST_F(ViewTest, TrailFollowsTheSingerAndClearsWithTheSentenceScore) {
  SongBuilder song;
  ASSERT_TRUE(view->setSongData(song.sentence(0, 1000).build()));
  const struct {
    uint32_t time;
    float pitch;
    float score;
    std::vector<Bar> trail;
  } steps[] = {
      {0, 50, -1, {{float(xAt(0)), float(xAt(0)), float(yAt(50))}}},
      {100, 50, -1, {{float(xAt(0)), float(xAt(100)), float(yAt(50))}}},
      {200, 50.9f, -1, {{float(xAt(0)), float(xAt(200)), float(yAt(50))}}},
      {300,
       55,
       -1,
       {{float(xAt(0)), float(xAt(300)), float(yAt(50))}, {float(xAt(300)), float(xAt(300)), float(yAt(55))}}},
      {400,
       55,
       -1,
       {{float(xAt(0)), float(xAt(300)), float(yAt(50))}, {float(xAt(300)), float(xAt(400)), float(yAt(55))}}},
      // 1.5 pitch units are 0.75 bar heights: more than half a bar, a new segment.
      {450,
       56.5f,
       -1,
       {{float(xAt(0)), float(xAt(300)), float(yAt(50))},
        {float(xAt(300)), float(xAt(450)), float(yAt(55))},
        {float(xAt(450)), float(xAt(450)), float(yAt(56.5))}}},
      {500, 45, 700, {{float(xAt(500)), float(xAt(500)), float(yAt(45))}}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.time);
    drawBlack(grade(s.time, 0, s.score, -1, s.pitch));
    ASSERT_EQ(s.trail.size(), view->trail().size());
    for (size_t i = 0; i < s.trail.size(); ++i) expectBar(view->trail()[i], s.trail[i].x0, s.trail[i].x1, s.trail[i].y);
  }
}

TEST_F(ViewTest, NewSongStartsWithoutTheLastSongsNotesAndTrail) {
  SongBuilder first;
  ASSERT_TRUE(view->setSongData(first.sentence(0, 1000, {}, {{0, 1000, 50}}).build()));
  drawBlack(grade(500, 0, -1, -1, 50));
  ASSERT_EQ(1u, view->bars().size());
  ASSERT_EQ(1u, view->trail().size());
  SongBuilder second;
  ASSERT_TRUE(view->setSongData(second.sentence(2000, 3000, {}, {{2000, 3000, 55}}).build()));
  EXPECT_TRUE(view->bars().empty());
  EXPECT_TRUE(view->trail().empty());
  // Its first sentence is prepared afresh.
  drawBlack(grade(0, 0, -1, -1, 50));
  ASSERT_EQ(1u, view->bars().size());
  EXPECT_NEAR(yAt(55), view->bars()[0].y, 1e-3);
  EXPECT_TRUE(view->trail().empty());
}

TEST_F(ViewTest, TrailStartsTwoHundredMillisecondsBeforeTheSentence) {
  SongBuilder song;
  ASSERT_TRUE(view->setSongData(song.sentence(1000, 2000).build()));
  drawBlack(grade(800, 0));
  EXPECT_TRUE(view->trail().empty());
  drawBlack(grade(801, 0, -1, -1, 50));
  ASSERT_EQ(1u, view->trail().size());
  EXPECT_NEAR(xAt(801, 1000, 2000), view->trail()[0].x0, 1e-3);
  // The segment reaches the singer's time, drawn in the trail's blue.
  Frame& out = drawBlack(grade(1200, 0, -1, -1, 50));
  ASSERT_EQ(1u, view->trail().size());
  EXPECT_NEAR(xAt(1200, 1000, 2000), view->trail()[0].x1, 1e-3);
  const Rgb dot = out.pixel(xAt(1100, 1000, 2000), yAt(50) + kBarH / 2);
  EXPECT_GT(dot.b, dot.r + 20) << dot;
  EXPECT_TRUE(near(out.pixel(xAt(1200, 1000, 2000) + kBarH, yAt(50) + kBarH / 2), kBlack));
}

TEST_F(ViewTest, SentenceWithoutLengthAndSongOfOnePitchStayInTheMiddle) {
  SongBuilder song;
  song.range(50, 50).sentence(1000, 1000, {}, {{1000, 1000, 50}});
  ASSERT_TRUE(view->setSongData(song.build()));
  Frame& out = drawBlack(grade(1000, 0, -1, -1, 50));
  const double middleX = 0.5 * kW, middleY = kAreaY + kAreaH / 2;
  ASSERT_EQ(1u, view->bars().size());
  expectBar(view->bars()[0], middleX, middleX, middleY);
  ASSERT_EQ(1u, view->trail().size());
  expectBar(view->trail()[0], middleX, middleX, middleY);
  EXPECT_FALSE(near(out.pixel(middleX, middleY + kBarH / 2), kBlack));
}

TEST_F(ViewTest, LeadInRunsFromThreeSecondsBeforeTheSentence) {
  const struct {
    const char* name;
    int sentence;
    uint32_t time;
    float lead;
  } cases[] = {
      {"first sentence at 0 ms", 0, 0, 1.0f},
      {"first sentence at 0 ms, later", 0, 500, 1.0f},
      {"first sentence at 1 s, lead-in from 0", 1, 350, 0.5f},
      {"half-way through a lead-in of 3 s", 2, 4850, 0.5f},
      {"lead-in after the previous sentence's end", 3, 13350, 0.5f},
      {"past the sentence's start", 2, 6350, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SongBuilder song;
    if (c.sentence == 0) song.sentence(0, 1000);
    if (c.sentence == 1) song.sentence(1000, 2000);
    if (c.sentence == 2) song.sentence(6500, 8000, {{6500, 8000, L"啦"}});
    if (c.sentence == 3) song.sentence(0, 13000).sentence(14000, 15000);
    ASSERT_TRUE(view->setSongData(song.build()));
    drawBlack(grade(c.time, c.sentence == 3 ? 1 : 0));
    EXPECT_TRUE(std::isfinite(view->lead()));
    EXPECT_NEAR(c.lead, view->lead(), 1e-4);
  }
}

// Pixels of one kind in a band of rows.
struct Span {
  int count = 0, minX = 1 << 30, maxX = -1;
};
template <class Pred>
Span find(Frame& f, int y0, int y1, Pred pred) {
  Span s;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < kW; ++x)
      if (pred(f.pixel(x, y))) {
        ++s.count;
        s.minX = std::min(s.minX, x);
        s.maxX = std::max(s.maxX, x);
      }
  return s;
}
bool yellow(const Rgb& c) { return c.r > 150 && c.g > 150 && c.b < 80; }
bool blue(const Rgb& c) { return c.b > 150 && c.r < 60 && c.g < 60; }

TEST_F(ViewTest, LyricLineFillsWithTheSungWords) {
  SongBuilder song;
  song.sentence(0, 2000, {{0, 1000, L"你好"}, {1000, 2000, L"世界"}}).sentence(4000, 5000, {{4000, 5000, L"再见"}});
  ASSERT_TRUE(view->setSongData(song.build()));
  const int top = int(0.8 * kH), line = top + int(0.5 * 0.2 * kH) + 4;
  int lastSplit = -1;
  for (uint32_t time : {350u, 850u, 1350u}) {
    SCOPED_TRACE(time);
    Frame& out = drawBlack(grade(time, 0));
    const Span sung = find(out, top, line, yellow), unsung = find(out, top, line, blue);
    ASSERT_GT(sung.count, 0);
    ASSERT_GT(unsung.count, 0);
    EXPECT_LT(sung.maxX, unsung.maxX);
    EXPECT_GT(sung.maxX, lastSplit);
    lastSplit = sung.maxX;
    // Sung and unsung parts meet at one column.
    EXPECT_LE(sung.maxX, unsung.minX);
  }
  // Past the last word the whole line is sung.
  Frame& out = drawBlack(grade(1850, 0));
  EXPECT_GT(find(out, top, line, yellow).count, 0);
  EXPECT_EQ(0, find(out, top, line, blue).count);
  // The next line, 3 s after the end at the latest, stands below in blue.
  const int next = top + int(0.55 * 0.2 * kH) + 8;
  EXPECT_GT(find(out, next, kH - 4, blue).count, 0);
  EXPECT_EQ(0, find(out, next, kH - 4, yellow).count);
}

TEST_F(ViewTest, NextLineOnlyWhenItFollowsWithinThreeSeconds) {
  const int next = int(0.8 * kH) + int(0.55 * 0.2 * kH) + 8;
  for (int gap : {3000, 3001}) {
    SCOPED_TRACE(gap);
    SongBuilder song;
    song.sentence(0, 2000, {{0, 2000, L"你好"}}).sentence(2000 + gap, 9000, {{2000 + gap, 9000, L"再见"}});
    ASSERT_TRUE(view->setSongData(song.build()));
    Frame& out = drawBlack(grade(500, 0));
    EXPECT_EQ(gap <= 3000, find(out, next, kH - 4, blue).count > 0);
  }
}

// The cue mark's gradient at t of its width: from transparent black to (196, 196, 255),
// colours and alpha interpolated apart.
Rgb cue(double t) {
  return over(kPanelOverBlack, {int(std::lround(196 * t)), int(std::lround(196 * t)), int(std::lround(255 * t))}, t);
}

TEST_F(ViewTest, CueMarkLeadsIntoTheLine) {
  // An empty line is centred: its cue mark ends at 0.5 W x lead - 0.5 m + 0.5.
  const double m = 0.55 * 0.2 * kH, y = 0.8 * kH + m / 2;
  const struct {
    int begin;
    uint32_t time;
    double lead;
  } cases[] = {{0, 0, 1.0}, {4000, 2350, 0.5}, {4000, 1600, 0.25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.begin + c.time);
    SongBuilder song;
    ASSERT_TRUE(view->setSongData(song.sentence(c.begin, c.begin + 1000).build()));
    Frame& out = drawBlack(grade(c.time, 0));
    ASSERT_NEAR(c.lead, view->lead(), 1e-4);
    const double x = 0.5 * kW * c.lead - 1.5 * m;
    const double at = std::floor(x + 1.5 * m) - 2;
    EXPECT_TRUE(near(out.pixel(at, y), cue((at + 0.5 - x) / (1.5 * m)), 3)) << out.pixel(at, y);
    EXPECT_TRUE(near(out.pixel(x + 1.5 * m + 3, y), kPanelOverBlack)) << out.pixel(x + 1.5 * m + 3, y);
    const double inside = std::floor(x + 0.4 * m);
    EXPECT_TRUE(near(out.pixel(inside, y), cue((inside + 0.5 - x) / (1.5 * m)), 3)) << out.pixel(inside, y);
  }
}

TEST_F(ViewTest, NothingOfASentenceMoreThanThreeSecondsAhead) {
  SongBuilder song;
  song.sentence(10000, 11000, {{10000, 11000, L"你好"}}, {{10000, 11000, 50}});
  ASSERT_TRUE(view->setSongData(song.build()));
  Frame& out = drawBlack(grade(7000, 0, -1, -1, 50));
  EXPECT_TRUE(view->bars().empty());
  EXPECT_TRUE(view->trail().empty());
  EXPECT_EQ(0, find(out, int(0.8 * kH), kH - 12, blue).count);
  drawBlack(grade(7001, 0, -1, -1, 50));
  EXPECT_EQ(1u, view->bars().size());
}

}  // namespace
}  // namespace meterpane_test
