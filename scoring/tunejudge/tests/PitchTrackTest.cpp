// Band-pass pre-filter, voice detection, pitch trackers and the octave correction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "TestSupport.h"
#include "tunejudge/CPitchTracker.h"
#include "tunejudge/Dsp.h"
#include "tunejudge/Engine.h"

using namespace tjtest;

namespace {

// An empty range gives 0 instead of dividing by zero. Otherwise the norm over sqrt(n) is a level
// per sample, so ranges of different lengths can be compared.
double rms(const float* x, size_t n) { return n ? tj::normL2(x, n) / std::sqrt(static_cast<double>(n)) : 0.0; }

TEST(PreFilter, BandPassTapsAreSymmetricWithUnitGainAtTheCentre) {
  const std::vector<double> taps = tj::firBandPass(80.0 / 11025, 900.0 / 11025, 128);
  ASSERT_EQ(taps.size(), 128u);
  // Equal taps at k and 127 - k make the phase linear, so the filter delays a tone of any
  // frequency by 127 / 2 = 63.5 samples. GatingLooksAtSignedSamples builds its phase on that
  // delay.
  for (size_t k = 0; k < 64; ++k) EXPECT_NEAR(taps[k], taps[127 - k], 1e-15) << k;
  // 490 Hz is the middle of the band, (80 + 900) / 2, the point where the gain is 1.
  EXPECT_NEAR(tj::firGain(taps, 490.0 / 11025), 1.0, 1e-9);
  EXPECT_LT(tj::firGain(taps, 3000.0 / 11025), 0.01);
  // The Blackman window vanishes at both ends.
  EXPECT_NEAR(taps[0], 0.0, 1e-15);
  EXPECT_NEAR(taps[127], 0.0, 1e-15);
}

TEST(PreFilter, PassesTheVoiceBandAndStopsHighTones) {
  initEngine();
  struct Case {
    double hz;
    double minDb, maxDb;
  } cases[] = {{490.0, -0.5, 0.5}, {220.0, -1.0, 1.0}, {3000.0, -400.0, -40.0}};
  for (const Case& c : cases) {
    std::vector<float> x = sine(c.hz, 100.0, 2048);
    // The first 128 samples are left out before and after filtering, because 128 taps have a full
    // history only from sample 127 on. The 2048 samples last about 186 ms, less than the 300 ms
    // run that GatingClearsOnlyLongQuietRuns finds kept, so the weak 3 kHz output is not zeroed
    // and its logarithm stays finite.
    const double in = rms(x.data() + 128, x.size() - 128);
    ASSERT_EQ(
        tj::preFilter(x.data(), static_cast<int>(x.size()), 11025, static_cast<float>(tj::mean(x.data(), x.size()))),
        1);
    const double db = 20.0 * std::log10(rms(x.data() + 128, x.size() - 128) / in);
    EXPECT_GE(db, c.minDb) << c.hz << " Hz";
    EXPECT_LE(db, c.maxDb) << c.hz << " Hz";
  }
}

TEST(PreFilter, StartsFromAZeroDelayLineOnEveryCall) {
  initEngine();
  std::vector<float> a = sine(300.0, 50.0, 600);
  std::vector<float> b = a;
  tj::preFilter(a.data(), 600, 11025, 0.0f);
  std::vector<float> other = sine(700.0, 80.0, 600);
  tj::preFilter(other.data(), 600, 11025, 0.0f);
  // Same input as the first call, with another tone filtered in between: history left over from
  // that tone would change the first 127 outputs of b. The comparison is therefore exact, with no
  // tolerance.
  tj::preFilter(b.data(), 600, 11025, 0.0f);
  EXPECT_EQ(a, b);
  EXPECT_NEAR(a[0], 50.0 * 0.0, 1e-3) << "the first output sees only the first input";
}

TEST(PreFilter, GatingClearsOnlyLongQuietRuns) {
  initEngine();
  const int rate = 11025;
  const int tone = rate / 2;
  const int longQuiet = rate / 2;        // 500 ms
  const int shortQuiet = rate * 3 / 10;  // 300 ms
  std::vector<float> x;
  auto append = [&x](const std::vector<float>& part) { x.insert(x.end(), part.begin(), part.end()); };
  append(sine(220.0, 50.0, tone));
  const size_t longStart = x.size();
  append(noise(1.0, longQuiet, 1));
  append(sine(220.0, 50.0, tone));
  const size_t shortStart = x.size();
  append(noise(1.0, shortQuiet, 2));
  append(sine(220.0, 50.0, tone));
  ASSERT_EQ(tj::preFilter(x.data(), static_cast<int>(x.size()), rate, static_cast<float>(tj::mean(x.data(), x.size()))),
            1);

  // Gating writes exact zeros, so counting the samples that differ from 0 tells a cleared run from
  // one that is merely quiet.
  auto nonZero = [&x](size_t from, size_t to) {
    return std::count_if(x.begin() + from, x.begin() + to, [](float v) { return v != 0.0f; });
  };
  // The margin of 250 covers two delays: the tone before rings on for up to 127 samples in the
  // filter, and the gating looks at one sample in 110 (10 ms), so it may notice the quiet up to a
  // step later, 237 samples in all. What is left of the 5512 still exceeds 400 ms, or 4410
  // samples.
  EXPECT_EQ(nonZero(longStart + 250, longStart + longQuiet), 0) << "a 500 ms quiet run is cleared";
  // 300 ms are 3307 samples, under the 4410 needed for clearing. The nine tenths leave room for a
  // stray exact zero; for the tones below they also allow a cleared run to reach a little past its
  // edges.
  EXPECT_GT(nonZero(shortStart + 250, shortStart + shortQuiet), (shortQuiet - 250) * 9 / 10) << "a 300 ms run stays";
  EXPECT_GT(nonZero(200, tone), (tone - 200) * 9 / 10) << "the tone stays";
  EXPECT_GT(nonZero(x.size() - tone + 200, x.size()), (tone - 200) * 9 / 10);
}

TEST(PreFilter, GatingLooksAtSignedSamples) {
  initEngine();
  // A tone of rate / 55 Hz (two periods per step of the gating) whose every checked sample
  // lies in a trough after the filter's delay of 63.5 samples: loud, yet below the threshold.
  // At this level no sample of the tone lies within the threshold of 0.
  const int rate = 11025;
  // After the delay the tone at sample k is sin(2 pi (k - 1) / 55 - pi / 2), which is -1 at k = 1.
  // The gating starts its run at sample 0 and then checks 1, 111, 221 and so on, two whole periods
  // apart, so it meets a trough each time.
  const double phase = -M_PI / 2 + 2 * M_PI * 62.5 / 55;
  std::vector<float> trough = sine(rate / 55.0, 120.0, rate, rate, phase);
  std::vector<float> crest = sine(rate / 55.0, 120.0, rate, rate, phase + M_PI);
  for (std::vector<float>* x : {&trough, &crest})
    tj::preFilter(x->data(), rate, rate, static_cast<float>(tj::mean(x->data(), x->size())));
  // The trough tone counts as one quiet run over the whole second and is zeroed, although its
  // peaks are near 120. The crest tone, half a period later, ends its run at sample 111 and is
  // kept. Gating on absolute values would keep both.
  EXPECT_EQ(std::count(trough.begin() + 300, trough.end(), 0.0f), rate - 300);
  EXPECT_EQ(std::count(crest.begin() + 300, crest.end(), 0.0f), 0);
}

TEST(PitchTracking, FramesAsATable) {
  initEngine();
  tj::CTuneEngine& e = tj::engine();
  const std::vector<float> voice = sine(220.0, 50.0, 551);
  const std::vector<float> quiet = sine(220.0, 2.0, 551);
  const std::vector<float> quietNoise = noise(2.0, 551, 3);
  const std::vector<float> zeros(551, 0.0f);
  const std::vector<float> positive(551, 1.0f);
  const std::vector<float> shortTone = sine(220.0, 50.0, 120);
  const std::vector<float> high = sine(4410.0, 50.0, 551, 11025, 0.3);

  struct Case {
    const char* name;
    const std::vector<float>* frame;
    int type;
    float expected;
    float tolerance;
    bool records;
  } cases[] = {
      {"silence, no tracking", &quiet, 0, 1.0f, 0.0f, true},
      {"220 Hz, sliding YIN", &voice, 2, 220.0f, 1.0f, true},
      {"220 Hz, autocorrelation", &voice, 1, 220.5f, 0.01f, true},
      {"zeros, sliding YIN: no lag at all", &zeros, 2, 1.0f, 0.0f, true},
      {"short frame, sliding YIN: most samples without a lag", &shortTone, 2, 1.0f, 0.0f, true},
      {"autocorrelation never reaches 0", &positive, 1, 1.0f, 0.0f, false},
      {"autocorrelation of zeros", &zeros, 1, 1.0f, 0.0f, false},
      {"unknown tracker", &voice, 3, 1.0f, 0.0f, false},
      {"negative tracker", &voice, -1, 1.0f, 0.0f, false},
      {"autocorrelation above 1000 Hz", &high, 1, 1.0f, 0.0f, true},
  };
  // A result of 1.0 can mean no pitch found or a tracker that gave up, and only the history tells
  // them apart, so its growth is checked too. Autocorrelation answers with a whole lag: 220 Hz has
  // a period of 50.1 samples, lag 50, and 11025 / 50 = 220.5. The sliding tracker refines between
  // lags and comes closer to 220.
  for (const Case& c : cases) {
    const size_t before = e.vSongSingRealTimePitch.size();
    const float hz = TJE_frTrackPitch(c.frame->data(), static_cast<int>(c.frame->size()), 11025, c.type);
    EXPECT_NEAR(hz, c.expected, c.tolerance) << c.name;
    // This check has to pass before back() is read, which would be undefined on an empty history.
    ASSERT_EQ(e.vSongSingRealTimePitch.size(), before + (c.records ? 1 : 0)) << c.name;
    if (c.records) {
      EXPECT_EQ(e.vSongSingRealTimePitch.back(), hz) << c.name;
    }
  }
}

TEST(PitchTracking, VoiceDetection) {
  initEngine();
  const std::vector<float> voice = sine(220.0, 50.0, 551);
  const std::vector<float> quiet = sine(220.0, 2.0, 551);
  const std::vector<float> quietNoise = noise(2.0, 551, 3);
  const std::vector<float> high = sine(3000.0, 50.0, 551);
  const std::vector<float> offset(551, 100.0f);
  struct Case {
    const char* name;
    const std::vector<float>* frame;
    int voiced;
  } cases[] = {{"220 Hz at 50", &voice, 1},
               {"220 Hz at 2", &quiet, 0},
               {"noise within 2", &quietNoise, 0},
               {"3 kHz outside the band", &high, 0},
               {"a constant level", &offset, 0}};
  // The level is judged after the filter as a root mean square against 2: amplitude 50 gives about
  // 35, amplitude 2 only about 1.4. The constant frame is loud, but subtracting its mean leaves
  // nothing to filter.
  for (const Case& c : cases) {
    const std::vector<float> copy = *c.frame;
    EXPECT_EQ(TJE_bfDetectSingingVoice(c.frame->data(), 551, 11025), c.voiced) << c.name;
    EXPECT_EQ(*c.frame, copy) << "the caller's samples stay";
  }
  // A null pointer and a length of 0 both answer "no voice" instead of failing.
  EXPECT_EQ(TJE_bfDetectSingingVoice(nullptr, 551, 11025), 0);
  EXPECT_EQ(TJE_bfDetectSingingVoice(voice.data(), 0, 11025), 0);
}

TEST(PitchTracking, RealTimeSequenceOfAVoicedFrame) {
  initEngine();
  tj::CTuneEngine& e = tj::engine();
  // Without a reference the octave correction has nothing to compare with, so the level is plainly
  // 20 log10(220) = 46.85.
  e.orig.pitch.clear();
  const std::vector<float> voice = sine(220.0, 50.0, 551);
  ASSERT_EQ(TJE_bfDetectSingingVoice(voice.data(), 551, 11025), 1);
  const float hz = TJE_frTrackPitch(voice.data(), 551, 11025, 2);
  const float level = TJE_frTrackPitchPostProcess(hz, 0);
  EXPECT_NEAR(level, 46.85f, 0.05f);
  EXPECT_EQ(e.vSongSingRealTimePitchPostProcessed.back(), level);
  EXPECT_EQ(TJE_frTrackPitchPostProcess(1.0f, 0), 0.0f) << "no pitch is level 0";
}

TEST(PitchTracking, YinFindsTonesAcrossTheRange) {
  initEngine();
  // The periods run from 137.8 samples at 80 Hz down to 15.75 at 700 Hz, all within the tracker's
  // lags. The error may be 1 % of the tone, so 0.8 Hz at the bottom and 7 Hz at the top.
  for (double hz : {80.0, 110.0, 147.0, 262.0, 392.0, 523.0, 700.0}) {
    const std::vector<float> x = sine(hz, 60.0, 551, 11025, 0.7);
    EXPECT_NEAR(TJE_frTrackPitch(x.data(), 551, 11025, 2), hz, hz * 0.01) << hz;
  }
}

TEST(PitchTracker, ThresholdMinimumAndParabolicRefinement) {
  tj::CPitchTracker t;
  const int W = tj::CPitchTracker::W;
  std::vector<float> d(W, 0.0f);
  std::vector<float> dn(W + 1, 1.0f);
  // The extra entry past the last lag is lower than any real value, so a search that compares with
  // the right neighbour can read it but never finds a minimum beside it.
  dn[W] = -1.0f;
  tj::PitchLagState s;
  s.d = d.data();
  s.dn = dn.data();
  // Two dips: the first stays above the threshold, the second falls below it.
  dn[20] = 0.5f;
  dn[40] = 0.3f;
  dn[41] = 0.05f;
  dn[42] = 0.2f;
  dn[60] = 0.01f;
  // Lag 20 is met first, but 0.5 is not under the threshold, so the search goes on. Lag 41 ends it
  // at 0.05, before the deeper dip at 60 is seen.
  EXPECT_EQ(t.findThresholdMinimum(s, 0, W), 41) << "the first minimum under 0.1 wins";
  EXPECT_EQ(t.findThresholdMinimum(s, 0, 30), 20) << "else the smallest minimum";
  // An upper bound of 300 lies beyond the last lag and is cut down to it.
  EXPECT_EQ(t.findThresholdMinimum(s, 45, 300), 60);
  EXPECT_EQ(t.findThresholdMinimum(s, 61, 300), 0);
  dn[W - 1] = 0.0f;
  EXPECT_EQ(t.findThresholdMinimum(s, 61, 300), 0) << "the sentinel keeps the last lag from being a minimum";
  // Flat again for the refinement. In the next check b - a = 0.1 and 2 (a + b) = -0.8, so the
  // vertex is 41 + 0.125 = 41.125, drawn towards the lower neighbour at 42. The result is the
  // reciprocal, in cycles per sample.
  dn[W - 1] = 1.0f;
  // a = 0.05 - 0.3, b = 0.05 - 0.2: vertex at 41 - (b - a) / (2 (a + b)).
  EXPECT_NEAR(t.refinePeriod(s, 41), 1.0f / (41.0f - (-0.15f + 0.25f) / (2.0f * -0.4f)), 1e-7);
  EXPECT_NEAR(t.refinePeriod(s, 42), t.refinePeriod(s, 41), 1e-9) << "walks downhill to the minimum";
  // Lags 20 and 21 now tie. The walk moves to 21, where a = 0 and b = -0.5, and the vertex falls
  // at 21 - 0.5 = 20.5.
  dn[21] = 0.5f;
  EXPECT_NEAR(t.refinePeriod(s, 20), 1.0f / (20.0f + 0.5f), 1e-7) << "a flat pair refines to its midpoint";
  // A ramp falling from 0.5 at lag 50 to 0.1 at lag 60: the walk from 56 needs four steps to the
  // bottom, from 55 five.
  for (int k = 50; k <= 60; ++k) dn[k] = 0.5f - 0.04f * (k - 50);
  EXPECT_GT(t.refinePeriod(s, 56), 0.0f) << "four steps are allowed";
  EXPECT_EQ(t.refinePeriod(s, 55), 0.0f) << "a fifth step gives up";
}

TEST(OctaveCorrection, AgainstAReferenceAtLevel40) {
  initEngine();
  setReferenceLevels({40.0f, 0.0f, 40.0f});
  // Inverts the engine's level, 20 log10(hz), so that the cases can be written as levels. An
  // octave is 20 log10(2), about 6.02.
  auto hzOf = [](double level) { return static_cast<float>(std::pow(10.0, level / 20.0)); };
  struct Case {
    const char* name;
    int autoTone;
    double sung;
    int timeMs;
    double expected;
  } cases[] = {
      {"an octave high comes down", 1, 46.02, 0, 40.0},
      {"an octave low goes up", 1, 34.0, 0, 40.02},
      {"close stays", 1, 41.0, 0, 41.0},
      {"auto tone off", 0, 46.02, 0, 46.02},
      {"negative time", 1, 46.02, -1, 46.02},
      {"frame without reference pitch", 1, 46.02, 50, 46.02},
      {"after the reference", 1, 46.02, 150, 46.02},
      {"frame 2 by rounding", 1, 46.02, 76, 40.0},
  };
  // Frames are 50 ms long and the time is rounded: 76 / 50 = 1.52 means frame 2 with its reference
  // of 40. Cutting off would pick frame 1, which has no pitch, and leave 46.02. Time 150 means
  // frame 3, past the three reference levels.
  for (const Case& c : cases) {
    TJE_SetIfAutoTone(c.autoTone);
    EXPECT_NEAR(TJE_frTrackPitchPostProcess(hzOf(c.sung), c.timeMs), c.expected, 1e-3) << c.name;
  }
  TJE_SetIfAutoTone(1);
}

TEST(OctaveCorrection, ATieGoesUp) {
  initEngine();
  setReferenceLevels({40.0f});
  // A level as far below the reference as one octave above it lies above it, in the
  // engine's float arithmetic.
  float tie = 0.0f;
  // The tie lies half an octave under 40, near 40 - 3.0103 = 36.9897. Trying each float around it
  // finds one where both distances are equal after rounding.
  for (float l = 36.9896f; l < 36.9898f && tie == 0.0f; l = std::nextafter(l, 100.0f))
    if (std::fabs(l - 40.0f) == std::fabs((l + tj::kOctave) - 40.0f)) tie = l;
  ASSERT_NE(tie, 0.0f);
  // A frequency whose level is exactly that value.
  float hz = 0.0f;
  // Near 70.7 Hz one float step moves the level by about 9e-7, while neighbouring float levels are
  // about 4e-6 apart, so several frequencies share a level and the scan does not jump over the
  // wanted one.
  for (float f = static_cast<float>(std::pow(10.0, tie / 20.0)) * 0.9999f; f < 71.0f && hz == 0.0f;
       f = std::nextafter(f, 100.0f))
    if (static_cast<float>(20.0 * std::log10(static_cast<double>(f))) == tie) hz = f;
  ASSERT_NE(hz, 0.0f);
  // At equal distance the octave above is taken. The next check raises the level by less than
  // 0.0001, which makes the sung level the nearer one.
  EXPECT_EQ(TJE_frTrackPitchPostProcess(hz, 0), tie + tj::kOctave);
  EXPECT_EQ(TJE_frTrackPitchPostProcess(std::nextafter(hz, 100.0f) * 1.00001f, 0),
            static_cast<float>(20.0 * std::log10(static_cast<double>(std::nextafter(hz, 100.0f) * 1.00001f))))
      << "just above the tie the level stays";
}

}  // namespace
