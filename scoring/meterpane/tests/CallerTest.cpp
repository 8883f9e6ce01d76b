// A caller of the library's exports: the life of a view over the delivered pictures,
// a sung song of three sentences, and one composed frame written as
// "meterpane_frame.png" into the build tree's test output.
#include <cairo.h>

#include <cmath>
#include <string>

#include "ViewFixture.h"
#include "support/TempDir.h"

namespace meterpane_test {
namespace {

constexpr int kW = 640, kH = 480;

// A stand-in for the singer's video: a dusk gradient with two soft discs.
Frame videoFrame(int width, int height) {
  Frame f(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Positions as fractions of the frame, so the picture looks alike at any size.
      const double u = double(x) / width, v = double(y) / height;
      double r = 40 + 90 * v + 30 * u, g = 30 + 40 * v, b = 90 + 80 * (1 - v);
      const double d1 = std::hypot(u - 0.3, v - 0.35), d2 = std::hypot(u - 0.62, v - 0.5);
      // Each disc is brightest at its centre and fades to nothing at its radius, so it leaves no
      // hard edge.
      if (d1 < 0.18) r += 60 * (1 - d1 / 0.18), g += 40 * (1 - d1 / 0.18);
      if (d2 < 0.12) b += 50 * (1 - d2 / 0.12);
      f.set(x, y, {int(std::min(r, 255.0)), int(std::min(g, 255.0)), int(std::min(b, 255.0))});
    }
  return f;
}

// The sentences differ in how notes meet syllables: one note each in the first, two notes under
// the last syllable of the second, and a single note under both syllables of the third. A pause
// from 7500 to 8500 separates the last two.
SongBuilder& threeSentences(SongBuilder& song) {
  return song.range(60, 45)
      .duration(15000)
      .sentence(
          1000, 4000,
          {{1000, 1500, L"我"}, {1500, 2000, L"们"}, {2000, 2500, L"一"}, {2500, 3000, L"起"}, {3000, 4000, L"唱"}},
          {{1000, 1500, 52}, {1500, 2000, 52}, {2000, 2500, 55}, {2500, 3000, 57}, {3000, 4000, 55}})
      .sentence(4000, 7500, {{4000, 4800, L"快"}, {4800, 5600, L"乐"}, {5600, 6400, L"的"}, {6400, 7500, L"歌"}},
                {{4000, 4800, 50}, {4800, 5600, 53}, {5600, 6400, 53}, {6400, 7000, 58}, {7000, 7500, 56}})
      .sentence(8500, 12000, {{8500, 10000, L"明"}, {10000, 12000, L"天"}}, {{8500, 12000, 48}});
}

// The reference pitch at a time, with a little wobble: what a fair singer gives.
float sungPitch(uint32_t t) {
  // Neighbouring notes of equal pitch are joined here: 1000 to 2000 covers the first two notes at
  // 52.
  const struct {
    uint32_t begin, end;
    float pitch;
  } notes[] = {{1000, 2000, 52}, {2000, 2500, 55}, {2500, 3000, 57}, {3000, 4000, 55}, {4000, 4800, 50},
               {4800, 6400, 53}, {6400, 7000, 58}, {7000, 7500, 56}, {8500, 12000, 48}};
  // The end is exclusive, so t = 2000 already belongs to the note at 55. The wobble stays within
  // 0.6 of the pitch.
  for (const auto& n : notes)
    if (t >= n.begin && t < n.end) return n.pitch + 0.6f * float(std::sin(t / 90.0));
  // Outside the notes the pitch is 46, below the lowest reference note of 48.
  return 46;
}

// Runs each test between the library's start and stop, using only its exported functions. The view
// is made after the fonts are started and released before they are stopped.
class Caller : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGradeViewDll();
    view = CreateGradeViewObject();
    ASSERT_NE(nullptr, view);
  }
  void TearDown() override {
    // TearDown also runs when the assertion in SetUp fails, hence the check for null.
    if (view) view->release();
    UnInitGradeViewDll();
  }
  IGradeView* view = nullptr;
};

// Follows one view through refused calls, two inits and a good draw. The same images give -1
// before init and 0 after it, so the first refusal is due to the missing init alone.
TEST_F(Caller, ViewAnswersOnlyOnceInitialised) {
  Frame in(kW, kH), out(kW, kH);
  const _tAvGradeRecord g = grade(0, 0);
  EXPECT_EQ(-1, view->draw(&g, &in.image, &out.image));
  EXPECT_FALSE(view->setSongData(nullptr));
  _tSongInfo empty{};
  EXPECT_FALSE(view->setSongData(&empty)) << "a song without sentences";
  ASSERT_TRUE(view->init());
  ASSERT_TRUE(view->init()) << "a second init keeps the pictures";
  EXPECT_EQ(0, view->draw(&g, &in.image, &out.image));
  // One byte less than the frame needs is enough for a refusal.
  out.image.size -= 1;
  EXPECT_EQ(-1, view->draw(&g, &in.image, &out.image));
}

TEST_F(Caller, SongCopyOutlivesTheCallersRecord) {
  ASSERT_TRUE(view->init());
  {
    // The builder ends with this block, before the first draw, so a view that kept pointers into
    // its record would read freed memory below.
    SongBuilder song;
    ASSERT_TRUE(view->setSongData(threeSentences(song).build()));
  }
  // The record is gone; drawing its sentences reads only the copy.
  Frame in = videoFrame(kW, kH), out(kW, kH);
  for (uint32_t t = 0; t < 5000; t += 200) {
    // The sentence index moves to 1 at 4000, so both the first and the second sentence are drawn
    // from the copy.
    const _tAvGradeRecord g = grade(t, t < 4000 ? 0 : 1, -1, 400, sungPitch(t));
    ASSERT_EQ(0, view->draw(&g, &in.image, &out.image));
  }
}

// Writes the caller's frame as a PNG.
bool writePng(Frame& f, const std::string& path) {
  // RGB24 stores each pixel in a 32-bit word of the machine's own byte order. Packing by shifts
  // into a uint32_t therefore suits either order, and rows are stepped by cairo's stride, not by
  // the width.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, f.image.width, f.image.height);
  unsigned char* pixels = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < f.image.height; ++y)
    for (int x = 0; x < f.image.width; ++x) {
      const Rgb c = f.pixel(x, y);
      reinterpret_cast<uint32_t*>(pixels + y * stride)[x] = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
    }
  // Cairo must be told that the pixels were changed behind its back before it reads them again.
  cairo_surface_mark_dirty(s);
  const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

// Counts the pixels that differ by more than a tolerance of 8; x1 and y1 are exclusive.
int differing(Frame& a, Frame& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += !near(a.pixel(x, y), b.pixel(x, y), 8);
  return n;
}

TEST_F(Caller, ComposedFrameOfASungSong) {
  ASSERT_TRUE(view->init());
  SongBuilder song;
  ASSERT_TRUE(view->setSongData(threeSentences(song).build()));
  Frame in = videoFrame(kW, kH), out(kW, kH);
  // 25 frames a second; the first sentence's score arrives with the second's index.
  const uint32_t shot = 4160;
  for (uint32_t t = 0; t <= shot; t += 40) {
    const int sentence = t < 4000 ? 0 : 1;
    // The score is given on one frame only; -1 on the others means that none has arrived.
    const float score = t == 4000 ? 920.0f : -1.0f;
    // Climbs towards 900 within a sentence and starts again from 0 with the next: 888 at t = 3960,
    // 0 at 4000, about 41 at the last frame.
    const float accumulated = sentence == 0 ? (t < 1000 ? 0.0f : 0.9f * (t - 1000) / 3.0f) : 0.9f * (t - 4000) / 3.5f;
    const _tAvGradeRecord g = grade(t, sentence, score, accumulated, sungPitch(t));
    ASSERT_EQ(0, view->draw(&g, &in.image, &out.image));
  }
  const std::string path = testsupport::outputFile("meterpane_frame.png");
  ASSERT_TRUE(writePng(out, path)) << path;
  // A plain sign that a real picture was written; its content is judged by the comparisons below.
  EXPECT_GT(testsupport::readFile(path).size(), 1000u);
  std::printf("composed frame: %s\n", path.c_str());

  // The delivered pictures show: the logo, the grade of the first sentence, one star.
  EXPECT_GT(differing(in, out, 4, int(0.01 * kH), int(4 + 0.05 * kH), int(0.06 * kH)), 100) << "logo";
  EXPECT_GT(differing(in, out, int(0.74 * kW), int(0.3 * kH - 0.02 * kH * 4), int(0.94 * kW), int(0.4 * kH)), 3000)
      << "grade picture";
  EXPECT_GT(differing(in, out, int(kW - 0.32 * kH), int(0.01 * kH), int(kW - 0.27 * kH), int(0.06 * kH)), 50)
      << "combo mark";
  // One good score earns one mark. The region starts two pixels to the right so that the blurred
  // edge of the first mark is not counted.
  EXPECT_EQ(0, differing(in, out, int(kW - 0.27 * kH) + 2, int(0.01 * kH), int(kW - 0.22 * kH), int(0.06 * kH)))
      << "a second combo mark";
  // The lyric line and the note bars of the second sentence.
  EXPECT_GT(differing(in, out, 0, int(0.58 * kH), kW, int(0.78 * kH)), 2000) << "notes";
}

// Reads the picture files directly, without a view, and holds them to fixed pixel sizes. GradeTest
// relies on the same 153 x 76 and 153 x 222 proportions.
TEST(DeliveredPictures, EightPicturesAreStagedBesideTheLibraries) {
  const struct {
    const char* file;
    int width, height;
  } pictures[] = {{"miss.png", 153, 76},     {"Poor.png", 153, 76}, {"Good.png", 153, 76}, {"Great.png", 153, 222},
                  {"Perfect.png", 153, 222}, {"Star.png", 32, 32},  {"Logo.png", 64, 64},  {"ScoreBar.png", 16, 256}};
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.file);
    const std::string path = std::string(METERPANE_STAGED_PICTURES) + "/" + p.file;
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    // Cairo reports a missing or broken file through the status of the surface it returns, not
    // through a null pointer, so the status is checked before the sizes.
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(s)) << path;
    EXPECT_EQ(p.width, cairo_image_surface_get_width(s));
    EXPECT_EQ(p.height, cairo_image_surface_get_height(s));
    cairo_surface_destroy(s);
  }
}

}  // namespace
}  // namespace meterpane_test
