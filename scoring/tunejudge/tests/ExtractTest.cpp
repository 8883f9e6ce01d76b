// Feature extraction from samples.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "tunejudge/Engine.h"
#include "tunejudge/Features.h"

using namespace tjtest;

namespace {

// Checks how raw samples become frames of pitch and energy: the start difference first pads or
// trims the samples, then whole frames are analysed and leftover samples dropped. Sung features
// can be appended or started afresh, while the reference is written into the engine's shared
// record. The engine must be initialised and its global start difference set before each
// extraction, because both affect the result.
TEST(Extraction, StartShift) {
  // The shifts fit "add one half, then truncate toward zero": 100 ms is 1102.5 samples and gives
  // 1103, -100 ms gives -1102, and -1000 ms is -11025 and gives -11024.
  struct Case {
    int diffMs, rate, shift;
    size_t size;
  } cases[] = {{100, 11025, 1103, 1103 + 2000},
               {0, 11025, 0, 2000},
               {-100, 11025, -1102, 2000 - 1102},
               {-1000, 11025, -11024, 0},
               {250, 11025, 2756, 2756 + 2000}};
  for (const Case& c : cases) {
    std::vector<float> x(2000, 1.0f);
    // A start value that no case expects, so the call must store the shift even when it is 0.
    int shift = 12345;
    ASSERT_EQ(tj::startShift(x, c.diffMs, c.rate, &shift), 1);
    EXPECT_EQ(shift, c.shift) << c.diffMs;
    // A negative shift larger than the buffer empties it, yet the full shift is still reported.
    ASSERT_EQ(x.size(), c.size) << c.diffMs;
    if (c.shift > 0) {
      EXPECT_EQ(x[c.shift - 1], 0.0f);
      EXPECT_EQ(x[c.shift], 1.0f);
    }
  }
}

TEST(Extraction, ToneFramesAndTheCopies) {
  initEngine();
  TJE_SetglStartTimeDiff(0);
  SongSingFeature sung;
  const std::vector<float> tone = sine(220.0, 50.0, 11025);
  ASSERT_EQ(tj::extractSongFeatures(tone.data(), 11025, 11025, sung, 1, 1), 1);
  EXPECT_EQ(TJE_GetnFrameSampleNumber(), 551);
  // 11025 / 551 leaves 20 whole frames; the 5 remaining samples are dropped.
  ASSERT_EQ(sung.pitch.size(), 20u);
  for (size_t i = 1; i < sung.pitch.size(); ++i) EXPECT_NEAR(sung.pitch[i], 220.0f, 2.0f) << i;
  // The energy is a mean square: a sine of amplitude 50 gives 50 * 50 / 2 = 1250.
  EXPECT_NEAR(sung.energy[10], 50.0 * 50.0 / 2, 200.0) << "the band-pass passes 220 Hz at about unit gain";
  EXPECT_EQ(sung.pitchCopy, sung.pitch);
  EXPECT_EQ(sung.energyCopy, sung.energy);
  EXPECT_EQ(sung.shiftSamples, 0);

  // Appending without clear; a buffer shorter than a frame adds nothing but refreshes the copies.
  sung.pitchCopy.clear();
  ASSERT_EQ(tj::extractSongFeatures(tone.data(), 300, 11025, sung, 0, 1), 1);
  EXPECT_EQ(sung.pitch.size(), 20u);
  EXPECT_EQ(sung.pitchCopy, sung.pitch);
  // 1102 samples are exactly two frames, so 20 grows to 22. With the clear flag set below, 600
  // samples leave one frame.
  ASSERT_EQ(tj::extractSongFeatures(tone.data(), 1102, 11025, sung, 0, 1), 1);
  EXPECT_EQ(sung.pitch.size(), 22u);
  ASSERT_EQ(tj::extractSongFeatures(tone.data(), 600, 11025, sung, 1, 1), 1);
  EXPECT_EQ(sung.pitch.size(), 1u);
}

TEST(Extraction, SilentFramesHaveNoPitch) {
  initEngine();
  TJE_SetglStartTimeDiff(100);
  SongSingFeature sung;
  const std::vector<float> silence(11025, 0.0f);
  // Emptied first, so that any value found afterwards must come from this extraction.
  tj::engine().vSongSingRealTimePitch.clear();
  ASSERT_EQ(tj::extractSongFeatures(silence.data(), 11025, 11025, sung, 1, 2), 1);
  EXPECT_EQ(sung.shiftSamples, 1103);
  // The padding counts as signal: 12128 / 551 gives 22 frames, each with the value 1 for "no
  // pitch".
  EXPECT_EQ(sung.pitch.size(), (11025u + 1103u) / 551u);
  for (float p : sung.pitch) EXPECT_EQ(p, 1.0f);
  EXPECT_TRUE(tj::engine().vSongSingRealTimePitch.empty()) << "no tracker ran";
  TJE_SetglStartTimeDiff(0);
}

TEST(Extraction, ReferenceFromSamples) {
  initEngine();
  TJE_SetglStartTimeDiff(0);
  SongOrigFeature& ref = tj::engine().orig;
  ref = SongOrigFeature();
  ref.kind = 1;
  // The later checks need this value: the start difference survives an extraction that replaces
  // the kind and the pitch.
  ref.startTimeDiff = 3.5f;
  ref.pitch = {7.0f};
  const std::vector<float> tone = sine(330.0, 50.0, 5510);
  EXPECT_EQ(tj::extractOrigFeatures(tone.data(), 5510, 11025, 1, 1), 0);
  EXPECT_EQ(ref.kind, 1);
  EXPECT_EQ(ref.pitch, std::vector<float>{7.0f}) << "a non-zero last argument changes nothing";

  ASSERT_EQ(tj::extractOrigFeatures(tone.data(), 5510, 11025, 0, 0), 1);
  EXPECT_EQ(ref.kind, 0);
  EXPECT_EQ(ref.startTimeDiff, 3.5f);
  ASSERT_EQ(ref.pitch.size(), 10u);
  // 11025 / 330 is about 33.4, so the nearest whole lag is 33 and the reported pitch is about
  // 334.1 Hz, not 330.
  EXPECT_NEAR(ref.pitch[5], 11025.0f / 33, 0.01f) << "whole lags: 330 Hz is lag 33";
  EXPECT_EQ(ref.onsetPitch, ref.pitch);
  EXPECT_EQ(ref.corePitch, ref.pitch);
  EXPECT_EQ(ref.energyCopy, ref.energy);
}

}  // namespace
