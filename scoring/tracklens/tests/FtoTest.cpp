// Loading pitch tracks: results, the summary, the held track and the reference copy.
#include <atomic>
#include <cstdlib>
#include <new>

#include "LensTest.h"

using namespace lenstest;

// The largest single request to operator new, to see that no count read from a file
// is allocated before its values are.
static std::atomic<size_t> g_largestNew{0};

// The replaced operators pair malloc with free; GCC sees only the default pairing of
// new and delete and warns at every inlined call.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
  // A failed exchange reloads seen with the current maximum, so the loop ends once n is stored or
  // another thread has stored something at least as large.
  size_t seen = g_largestNew.load();
  while (n > seen && !g_largestNew.compare_exchange_weak(seen, n)) {
  }
  // malloc(0) may return null, which would read as out of memory here, so a request for 0 bytes
  // takes 1.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

class FtoFile : public LensTest {};

// The answers are 0 for a null or empty path, 2 when a needed file is not there and 1 for a loaded
// track; a file that opens but does not parse gives 3, tested below. Until a load answers 1,
// GetCurFrame returns false.
TEST_F(FtoFile, Results) {
  FtoSummary s{};
  EXPECT_EQ(SetFTOFile(nullptr, &s), 0);
  EXPECT_EQ(SetFTOFile("", &s), 0);
  EXPECT_EQ(SetFTOFile(m_dir.file("missing.fto").c_str(), &s), 2);
  EXPECT_FALSE(GetCurFrame(0, frame().get())) << "nothing loaded yet";

  m_dir.write("song.mid", "MThd");
  EXPECT_EQ(SetFTOFile(m_dir.file("song.mid").c_str(), &s), 2) << "song.mid exists, song.fto does not";
  EXPECT_FALSE(GetCurFrame(0, frame().get()));

  m_dir.write("song.fto", ftoText({220.0f}));
  EXPECT_EQ(SetFTOFile(m_dir.file("song.mid").c_str(), &s), 1) << "the .fto beside the given path";
  EXPECT_TRUE(GetCurFrame(0, frame().get()));
  ClearFTOState();
  EXPECT_FALSE(GetCurFrame(0, frame().get()));
  EXPECT_EQ(SetFTOFile(m_dir.file("song.fto").c_str(), nullptr), 1) << "no summary record wanted";
}

// A broken file answers 3 and the track held before stays, frame by frame.
TEST_F(FtoFile, BrokenFilesKeepTheHeldTrack) {
  // ftoText writes the pitch values twice, as the first and the third vector. find therefore cuts
  // in the first one, after "10 ", leaving one value where the count says 3, and rfind removes
  // only the count of the fifth vector.
  const std::string whole = ftoText({10.0f, 100.0f, 1000.0f});
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"cut inside the pitch values", whole.substr(0, whole.find("100 1000"))},
      {"cut before the last vector", whole.substr(0, whole.rfind("0\r\n"))},
      {"text for a number", "0\r\n0\r\n1\r\nabc\r\n0\r\n0\r\n0\r\n0\r\n"},
      {"huge count", "0\r\n0\r\n0\r\n0\r\n2000000000\r\n1 2 3\r\n0\r\n0\r\n"},
      {"negative count", "0\r\n0\r\n0\r\n0\r\n-1\r\n0\r\n0\r\n"},
      {"kind out of range", "99999999999\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"},
  };
  const FtoSummary held = loadTrack({10.0f, 100.0f});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FtoSummary s{};
    // The curve is an absolute value, so -5 cannot come from a load and shows whether the summary
    // was written.
    s.fMax = -5.0f;
    // Set back before each load because the maximum only grows. 2000000000 floats would need
    // 8000000000 bytes in one request, far over the limit of 2^20.
    g_largestNew = 0;
    EXPECT_EQ(SetFTOFile(m_dir.write("bad.fto", c.text).c_str(), &s), 3);
    EXPECT_LT(g_largestNew.load(), size_t{1} << 20) << "no allocation sized by the count";
    EXPECT_EQ(s.fMax, -5.0f) << "no summary for a failed load";
    auto f = frame();
    ASSERT_TRUE(GetCurFrame(0, f.get()));
    EXPECT_FLOAT_EQ(f->fPitch[0], 20.0f);
    EXPECT_FLOAT_EQ(f->fPitch[1], 40.0f);
    // The held track has two frames; 60 in this column would mean that the 1000 Hz frame of a
    // broken text had come through.
    EXPECT_EQ(f->fPitch[2], 0.0f);
    SongOrigFeature copy;
    EXPECT_TRUE(GetFTOWavSet(&copy));
    EXPECT_EQ(copy.pitch, (std::vector<float>{10.0f, 100.0f}));
  }
  EXPECT_FLOAT_EQ(held.fMax, 40.0f);
}

TEST_F(FtoFile, SummaryOfEachTrackAlone) {
  // Curve |20 log10 v|: 1 Hz gives 0, 0.5 and 2 the same 6.0206.
  FtoSummary s = loadTrack({1.0f, 0.5f, 100.0f, 1000.0f}, 1.5f);
  EXPECT_FLOAT_EQ(s.fMax, 60.0f);
  // The 0 of the 1 Hz frame is no candidate: fMinPos takes the smallest value above 0.
  EXPECT_NEAR(s.fMinPos, 6.0206f, 1e-4);
  EXPECT_FLOAT_EQ(s.fStartMs, 1500.0f);
  EXPECT_FLOAT_EQ(s.fEndMs, 1500.0f + 4 * 50.0f);
  EXPECT_EQ(s.fReserved, 0.0f);

  s = loadTrack({10.0f, 2.0f});
  EXPECT_FLOAT_EQ(s.fMax, 20.0f) << "the largest value starts afresh";
  EXPECT_NEAR(s.fMinPos, 6.0206f, 1e-4);
  s = loadTrack({100.0f});
  EXPECT_FLOAT_EQ(s.fMinPos, 40.0f) << "the smallest value starts afresh";
  EXPECT_FLOAT_EQ(s.fEndMs, 50.0f);

  s = loadTrack({1.0f, 1.0f});
  EXPECT_EQ(s.fMax, 0.0f);
  EXPECT_EQ(s.fMinPos, 4294967296.0f) << "no positive value";
  s = loadTrack({});
  EXPECT_EQ(s.fEndMs, 0.0f);
}

TEST_F(FtoFile, ReferenceCopyAsTheFileHoldsIt) {
  SongOrigFeature copy;
  copy.kind = 42;
  EXPECT_TRUE(GetFTOWavSet(&copy));
  EXPECT_EQ(copy.kind, 42) << "nothing loaded: untouched";

  // Lines end in a bare newline here, unlike those of ftoText. After the kind and the start time
  // in seconds come five vectors, each a count and its values: 2 for onsetPitch, 1 for energy, 3
  // for pitch, 1 for energyCopy and 2 for corePitch.
  m_dir.write("r.fto", "1\n-2.7\n2\n0.5 220\n1\n7\n3\n0.5 1 0.000001\n1\n8\n2\n9 10\n");
  FtoSummary s{};
  ASSERT_EQ(SetFTOFile(m_dir.file("r.fto").c_str(), &s), 1);
  ASSERT_TRUE(GetFTOWavSet(&copy));
  EXPECT_EQ(copy.kind, 1);
  EXPECT_FLOAT_EQ(copy.startTimeDiff, -2.7f);
  EXPECT_EQ(copy.onsetPitch, (std::vector<float>{0.5f, 220.0f}));
  EXPECT_EQ(copy.energy, (std::vector<float>{7.0f}));
  EXPECT_EQ(copy.pitch, (std::vector<float>{0.5f, 1.0f, 0.000001f})) << "onset marks stay as read";
  EXPECT_EQ(copy.energyCopy, (std::vector<float>{8.0f}));
  EXPECT_EQ(copy.corePitch, (std::vector<float>{9.0f, 10.0f}));
  EXPECT_FLOAT_EQ(s.fStartMs, -2700.0f);

  ClearFTOState();
  SongOrigFeature after;
  EXPECT_TRUE(GetFTOWavSet(&after));
  EXPECT_TRUE(after.pitch.empty()) << "cleared: nothing handed out";
  EXPECT_TRUE(GetFTOWavSet(nullptr));
}

}  // namespace

namespace {

// Paths come in GBK; the file system sees their UTF-8 form.
TEST_F(LensTest, GbkPaths) {
  m_dir.write(u8"歌曲.fto", ftoText({100.0f}));
  FtoSummary s{};
  // The given .mid has to exist as well as the .fto beside it: here only the .fto does, the
  // reverse of the case in Results.
  EXPECT_EQ(SetFTOFile((m_dir.path() + "/歌曲.mid").c_str(), &s), 2) << "no GBK-named .mid there";
  m_dir.write(u8"歌曲.mid", "MThd");
  EXPECT_EQ(SetFTOFile((m_dir.path() + "/歌曲.mid").c_str(), &s), 1);
  EXPECT_FLOAT_EQ(s.fMax, 40.0f);

  // The title "12歌" gives the key 12 % 11 = 1.
  m_dir.write(u8"12歌.xml", lyricXml({{{scramble("3.5", 1), scramble("4", 1), "a"}}}));
  LyricSentenceTable t;
  ASSERT_EQ(SetLyricFile((m_dir.path() + "/12歌.xml").c_str(), &t), 1);
  EXPECT_EQ(t.fTime[0][0], 3.5f);
  EXPECT_EQ(t.fTime[0][1], 4.0f);
}

}  // namespace
