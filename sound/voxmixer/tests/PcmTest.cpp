/*
 * Checks the sample arithmetic with numbers worked out by hand: ring copies, the weighted mix with
 * its limiter, resampling, the 8-bit conversion and the level spectrum. Everything is called
 * directly and answers at once, so nothing has to be waited for. CPcmProcessor carries its gains
 * and its work arrays from call to call, so cases that need a fresh start make their own object
 * while others depend on what the last call left. The spectrum test needs a CSoundProcess, but
 * without init().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "CPcmProcessor.h"
#include "CSoundProcess.h"

namespace {

using namespace voxmixer;

TEST(Ring, CopiesWrapAndRefuseWhatDoesNotFit) {
  constexpr int kSize = 10;
  // Valid indexes are 0 to 9. A copy that ends exactly at the end leaves index 0, not 10, and an
  // index of 10 is refused and not wrapped. A refused call leaves the index as it was.
  struct Case {
    const char* name;
    int index, n, result, indexAfter;
  } cases[] = {
      {"up to the end", 4, 6, 0, 0},
      {"inside", 2, 3, 0, 5},
      {"across the end", 7, 5, 0, 2},
      {"the whole ring", 3, 10, 0, 3},
      {"nothing", 6, 0, 0, 6},
      {"one byte more than the ring", 0, 11, -1, 0},
      {"a negative count", 1, -1, -1, 1},
      {"an index past the ring", 12, 2, -1, 12},
      {"an index at the ring size", 10, 2, -1, 10},
      {"a negative index", -3, 2, -1, -3},
  };
  // The values 1 to 16 contain no zero, so a copied byte differs from an untouched one.
  unsigned char src[16];
  std::iota(src, src + 16, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned char ring[kSize] = {};
    int index = c.index;
    EXPECT_EQ(ringWrite(ring, kSize, &index, src, c.n), c.result);
    EXPECT_EQ(index, c.indexAfter);
    // Builds the expected ring with a modulo. For index 7 and five bytes, 1, 2, 3 land in slots 7
    // to 9 and 4, 5 in slots 0 and 1.
    unsigned char want[kSize] = {};
    if (c.result == 0)
      for (int k = 0; k < c.n; ++k) want[(c.index + k) % kSize] = src[k];
    EXPECT_EQ(std::memcmp(ring, want, kSize), 0) << "a refused write copies nothing";

    unsigned char back[16] = {};
    index = c.index;
    // Reads from the expected ring and not from the written one, so an error in ringWrite() cannot
    // hide one in ringRead().
    EXPECT_EQ(ringRead(want, kSize, &index, back, c.n), c.result);
    EXPECT_EQ(index, c.indexAfter);
    if (c.result == 0) {
      EXPECT_EQ(std::memcmp(back, src, size_t(c.n)), 0);
    } else {
      EXPECT_EQ(std::count(back, back + 16, 0), 16) << "a refused read copies nothing";
    }
  }
  int index = 0;
  unsigned char ring[kSize];
  EXPECT_EQ(ringWrite(nullptr, kSize, &index, src, 1), -1);
  EXPECT_EQ(ringWrite(ring, kSize, nullptr, src, 1), -1);
  EXPECT_EQ(ringRead(ring, kSize, &index, nullptr, 1), -1);
}

TEST(Mixing, TheLimiterGainsFallAtClippedSamplesAndRiseBack) {
  {
    CPcmProcessor pcm;
    std::vector<int16_t> a(2304, 32767), b(2304, 32767);
    // Two full-scale inputs at half weight add up to exactly 32767. That is not clipping, so the
    // gains stay at 1.
    EXPECT_EQ(pcm.mixWeighted(a.data(), 0.5f, b.data(), 0.5f, 2304, 0.0625f), 0);
    EXPECT_EQ(std::count(a.begin(), a.end(), int16_t(32767)), 2304);
    EXPECT_EQ(pcm.gainLeft(), 1.0f);
    EXPECT_EQ(pcm.gainRight(), 1.0f);
  }
  {
    CPcmProcessor pcm;
    // Frame by frame, to see the gain after each.
    std::vector<float> gains;
    for (int f = 0; f < 14; ++f) {
      int16_t a[2] = {32767, 32767}, b[2] = {32767, 32767};
      pcm.mixWeighted(a, 1.0f, b, 1.0f, 2, 0.0625f);
      EXPECT_EQ(a[0], 32767) << f;
      EXPECT_EQ(a[1], 32767) << f;
      gains.push_back(pcm.gainLeft());
      EXPECT_EQ(pcm.gainRight(), pcm.gainLeft());
    }
    // The sum is 65534 times the gain. Each clipped frame lowers the gain by 0.0625 for the next
    // one, until 0.5 gives exactly 32767; that frame does not clip, so the gain rises to 0.5625,
    // clips again, and swings between the two. All values are sixteenths, so the floats compare
    // exactly.
    const std::vector<float> want = {0.9375f, 0.875f,  0.8125f, 0.75f,   0.6875f, 0.625f,  0.5625f,
                                     0.5f,    0.5625f, 0.5f,    0.5625f, 0.5f,    0.5625f, 0.5f};
    EXPECT_EQ(gains, want);
  }
  {
    // The channels keep gains of their own, across calls; negative clipping lowers them too.
    CPcmProcessor pcm;
    // Left clips at -65536 in both frames and its gain goes from 1 to 0.75 to 0.5. Right adds up
    // to 200, and its gain is already at the upper limit of 1.
    int16_t a[4] = {-32768, 100, -32768, 100}, b[4] = {-32768, 100, -32768, 100};
    pcm.mixWeighted(a, 1.0f, b, 1.0f, 4, 0.25f);
    EXPECT_EQ(a[0], -32768);
    EXPECT_EQ(a[1], 200);
    EXPECT_EQ(pcm.gainLeft(), 0.5f);
    EXPECT_EQ(pcm.gainRight(), 1.0f);
    int16_t c[2] = {1000, 0}, d[2] = {0, 0};
    pcm.mixWeighted(c, 1.0f, d, 0.0f, 2, 0.25f);
    // The gain is applied before it is adjusted: 1000 x 0.5 = 500, and since that does not clip,
    // the gain then rises to 0.75.
    EXPECT_EQ(c[0], 500) << "the gain carried over from the last call";
    EXPECT_EQ(pcm.gainLeft(), 0.75f);
    // A gain at its step no longer falls.
    CPcmProcessor low;
    // At these weights the sum still clips at a gain of 0.0625 (655340 x 0.0625 is about 40959),
    // so the gain would reach zero if it were not held at one step.
    for (int i = 0; i < 40; ++i) {
      int16_t x[2] = {32767, 32767}, y[2] = {32767, 32767};
      low.mixWeighted(x, 10.0f, y, 10.0f, 2, 0.0625f);
    }
    EXPECT_EQ(low.gainLeft(), 0.0625f);
  }
}

TEST(Resampling, EightHundredFramesBecome551AndTheArraysGrowOnce) {
  CPcmProcessor pcm;
  std::vector<int16_t> block(1600, 1000);
  int frames = 0;
  const int16_t* out = pcm.resample(block.data(), 16000, 11025, 800, &frames);
  ASSERT_NE(out, nullptr);
  // 800 x 11025 / 16000 = 551.25, and the fraction is dropped.
  EXPECT_EQ(frames, 551);
  EXPECT_EQ(std::count(out, out + 2 * frames, int16_t(1000)), 2 * frames) << "a constant stays constant";
  EXPECT_EQ(pcm.growths(), 2);
  for (int i = 0; i < 3; ++i) ASSERT_NE(pcm.resample(block.data(), 16000, 11025, 800, &frames), nullptr);
  EXPECT_EQ(pcm.growths(), 2) << "a fixed block size grows the arrays once";

  // A ramp: output frame k is source position k x 640 / 441.
  std::vector<int16_t> ramp(1600);
  for (int f = 0; f < 800; ++f) ramp[2 * f] = ramp[2 * f + 1] = int16_t(f * 10);
  out = pcm.resample(ramp.data(), 16000, 11025, 800, &frames);
  for (int k : {0, 1, 100, 550}) {
    const int at = k * 640;
    // For k = 100 the position is 64000 / 441, which is source frame 145 with remainder 55, so the
    // result is 1450 + 550 / 441 = 1451. The largest k tested, 550, lies between frames 798 and
    // 799, still inside the block.
    const int i = at / 441, j = at % 441;
    EXPECT_EQ(out[2 * k], int16_t(i * 10 + 10 * j / 441)) << k;
  }

  struct Refused {
    int src, dst, frames;
  } refused[] = {{0, 11025, 800}, {16000, 0, 800}, {16000, 11025, 0}};
  for (const auto& r : refused) EXPECT_EQ(pcm.resample(block.data(), r.src, r.dst, r.frames, &frames), nullptr);
}

TEST(Resampling, InterpolationStaysBetweenItsTwoSamples) {
  // Rates 1 and 441: every intermediate sample comes out.
  struct Case {
    int16_t from, to;
  } cases[] = {{10, 0}, {-10, 0}, {0, 10}, {-7, 7}};
  for (const auto& c : cases) {
    CPcmProcessor pcm;
    const int16_t src[4] = {c.from, c.from, c.to, c.to};
    int frames = 0;
    const int16_t* out = pcm.resample(src, 1, 441, 2, &frames);
    // Each of the two source frames yields 441 output frames.
    ASSERT_EQ(frames, 882);
    EXPECT_EQ(out[0], c.from);
    const int lo = std::min(c.from, c.to), hi = std::max(c.from, c.to);
    for (int j = 0; j < 441; ++j) {
      const int v = out[2 * j];
      ASSERT_TRUE(v >= lo && v <= hi) << c.from << "->" << c.to << " j " << j << " " << v;
      // Besides staying in range, the values must not turn back on the way from one sample to the
      // other.
      if (j) {
        ASSERT_TRUE(c.to >= c.from ? v >= out[2 * (j - 1)] : v <= out[2 * (j - 1)]);
      }
    }
    // At j = 440 the step is cut short: from 10 to 0 it is 10 - 4400 / 441 = 10 - 9 = 1, so the
    // target itself is not reached before the next source frame.
    EXPECT_NE(out[2 * 440], c.to) << "truncated toward the first sample";
    // The last source frame ramps toward silence.
    EXPECT_EQ(out[2 * 441], c.to);
    EXPECT_EQ(out[2 * 881], c.to == 0 ? 0 : int16_t(c.to - c.to * 440 / 441));
  }
}

TEST(EightBitValues, LeftSamplesOfTheLastFramesShiftedByEight) {
  const int16_t frames[8] = {256, 1, -256, 2, 32767, 3, -32768, 4};
  // The 9 marks places the call has not written: with two values asked for, the last two stay 9,
  // and a refused call leaves all four.
  float out[4] = {9, 9, 9, 9};
  struct Case {
    int frameCount, valueCount, result;
    std::vector<float> want;
  } cases[] = {
      {4, 4, 4, {1, -1, 127, -128}}, {4, 2, 2, {127, -128, 9, 9}}, {4, 0, 0, {9, 9, 9, 9}},
      {4, 5, -1, {9, 9, 9, 9}},      {2, 3, -1, {9, 9, 9, 9}},
  };
  for (const auto& c : cases) {
    std::fill(out, out + 4, 9.0f);
    EXPECT_EQ(Trans16BitTo8BitStereoToMonoSub128LastByte(frames, c.frameCount, out, c.valueCount), c.result);
    EXPECT_EQ(std::vector<float>(out, out + 4), c.want) << c.valueCount;
  }
  // -1 shifted right by eight stays -1, whereas a division by 256 would give 0.
  const int16_t small[2] = {-1, 0};
  EXPECT_EQ(Trans16BitTo8BitStereoToMonoSub128LastByte(small, 1, out, 1), 1);
  EXPECT_EQ(out[0], -1.0f) << "an arithmetic shift";
  EXPECT_EQ(Trans16BitTo8BitStereoToMonoSub128LastByte(nullptr, 4, out, 1), -1);
  EXPECT_EQ(Trans16BitTo8BitStereoToMonoSub128LastByte(frames, 4, nullptr, 1), -1);
}

TEST(LevelSpectrum, SixteenLevelsFromTheFirstSixtyFourFrames) {
  auto* vox = new CSoundProcess();
  struct Case {
    int16_t sample;
    int level;
  } cases[] = {{-32767, 100}, {-32768, 100}, {32767, 99}, {0, 0}, {16384, 50}, {-16384, 50}, {327, 0}, {328, 1}};
  // The levels fit sample x 100 / 32768 rounded down, with the sign then dropped. So 327 gives 0
  // and 328 gives 1, and -32767 reaches 100 while 32767 stops at 99.
  for (const auto& c : cases) {
    std::vector<int16_t> block(2304, 0);
    // The last sample used is 8 x 15 = 120, the left one of frame 60, so the levels come from the
    // start of the block.
    for (int i = 0; i < 16; ++i) block[8 * i] = c.sample;
    vox->updateVolumeSpectrum(block.data(), 2304);
    const unsigned char* s = vox->getVolumeSpectrum();
    for (int i = 0; i < 16; ++i) ASSERT_EQ(s[i], c.level) << c.sample << " byte " << i;
  }
  // Only sample 8 x i counts, and only while it lies in the block.
  std::vector<int16_t> block(24, 32767);
  // Samples 0, 8 and 16 give level 50; the 32767 around them would give 99 if it were read. Level
  // 3 would need sample 24, just past the end, so it keeps the 1 from the last row of the table
  // above, which makes the order of those rows matter.
  for (int i = 0; i < 24; i += 8) block[i] = 16384;
  vox->updateVolumeSpectrum(block.data(), 24);
  const unsigned char* s = vox->getVolumeSpectrum();
  EXPECT_EQ(s[0], 50);
  EXPECT_EQ(s[2], 50);
  EXPECT_EQ(s[3], 1) << "left from the last call";
  vox->release();
}

}  // namespace
