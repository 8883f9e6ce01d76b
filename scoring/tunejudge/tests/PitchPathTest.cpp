// The real-time pitch path against its plain form: the same voice decisions, every pitch
// within a cent, on sung recordings and on frames of other lengths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PlainPitch.h"
#include "SungVoice.h"
#include "TestSupport.h"
#include "support/TempDir.h"
#include "tunejudge/CPitchTracker.h"
#include "tunejudge/Dsp.h"
#include "tunejudge/Engine.h"

using namespace tjtest;

namespace {

double cents(float a, float b) { return std::fabs(1200.0 * std::log2(static_cast<double>(a) / b)); }

const sungvoice::Recording& recording() {
  static const sungvoice::Recording r = [] {
    testsupport::TempDir dir("tunejudge-voice");
    return sungvoice::sing(sungvoice::shortLines(), dir.path());
  }();
  return r;
}

TEST(PitchPath, SungFramesMatchThePlainPathWithinACent) {
  initEngine();
  const sungvoice::Recording& r = recording();
  ASSERT_EQ(r.error, "") << "espeak-ng and sox come with scripts/install-deps";
  const size_t frames = r.samples.size() / sungvoice::kFrame;
  ASSERT_GT(frames, 40u);
  size_t voiced = 0, near = 0;
  for (size_t k = 0; k < frames; ++k) {
    const float* x = &r.samples[k * sungvoice::kFrame];
    const int voice = TJE_bfDetectSingingVoice(x, sungvoice::kFrame, sungvoice::kRate);
    ASSERT_EQ(voice, plainpitch::detectVoice(x, sungvoice::kFrame, sungvoice::kRate)) << "frame " << k;
    // Every frame through the tracker, voiced or not.
    const float hz = TJE_frTrackPitch(x, sungvoice::kFrame, sungvoice::kRate, 2);
    const float plain = plainpitch::trackPitch(x, sungvoice::kFrame, sungvoice::kRate);
    EXPECT_LE(cents(hz, plain), 1.0) << "frame " << k << ": " << hz << " Hz, plainly " << plain << " Hz";
    voiced += voice;
    if (r.knownHz[k] > 0.0f && cents(hz, r.knownHz[k]) < 50.0) ++near;
  }
  EXPECT_GT(voiced, frames / 2);
  EXPECT_GT(near, frames / 3) << "the recordings are sung on their measured pitch";
}

TEST(PitchPath, FramesOfOtherLengthsOneAfterAnother) {
  initEngine();
  const std::vector<float> sung = recording().samples;
  ASSERT_GT(sung.size(), 4000u);
  auto part = [&sung](size_t from, size_t n) {
    return std::vector<float>(sung.begin() + from, sung.begin() + from + n);
  };
  std::vector<float> swept(1500);
  for (size_t i = 0; i < swept.size(); ++i)
    swept[i] = static_cast<float>(60.0 * std::sin(2.0 * M_PI * (150.0 + 0.2 * i) * i / 11025));
  const std::vector<float> loud = sine(180.0, 3.0e4, 551);
  struct Case {
    const char* name;
    std::vector<float> frame;
  } cases[] = {
      {"a long sung stretch", part(1000, 3000)}, {"a few samples", part(2000, 7)},
      {"a short sung frame", part(1200, 120)},   {"a sweep", swept},
      {"a frame of 17 samples", part(3000, 17)}, {"noise", noise(40.0, 800, 5)},
      {"zeros", std::vector<float>(551, 0.0f)},  {"a loud tone", loud},
      {"a sung frame", part(551 * 3, 551)},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.frame.size());
    const float hz = TJE_frTrackPitch(c.frame.data(), n, 11025, 2);
    EXPECT_LE(cents(hz, plainpitch::trackPitch(c.frame.data(), n, 11025)), 1.0) << c.name;
    EXPECT_EQ(TJE_bfDetectSingingVoice(c.frame.data(), n, 11025), plainpitch::detectVoice(c.frame.data(), n, 11025))
        << c.name;
  }
}

// The plain filtered norm of a frame, as voice detection works it out.
double plainNorm(const std::vector<float>& frame) {
  std::vector<float> x = frame;
  plainpitch::preFilter(x.data(), static_cast<int>(x.size()), 11025, static_cast<float>(tj::mean(x.data(), x.size())));
  return tj::normL2(x.data(), x.size());
}

// Frames scaled to a filtered level just below, at and just above the threshold, far from it,
// and with samples that are not finite: the decisions of the plain path; bounds settle the
// frames far from the threshold and leave those at it to the whole filter.
TEST(PitchPath, VoiceDecisionsAtTheThresholdMatchThePlainPath) {
  initEngine();
  const sungvoice::Recording& r = recording();
  ASSERT_GT(r.samples.size(), 551u * 4);
  const std::vector<float> sung(r.samples.begin() + 551 * 3, r.samples.begin() + 551 * 4);
  std::vector<float> broken = sung, infinite = sung;
  broken[200] = std::nanf("");
  infinite[300] = INFINITY;
  EXPECT_EQ(TJE_bfDetectSingingVoice(broken.data(), 551, 11025), plainpitch::detectVoice(broken.data(), 551, 11025));
  EXPECT_EQ(TJE_bfDetectSingingVoice(infinite.data(), 551, 11025),
            plainpitch::detectVoice(infinite.data(), 551, 11025));
  const double threshold = 2.0 * std::sqrt(551.0);
  for (const std::vector<float>& shape : {sung, sine(220.0, 1.0, 551), noise(1.0, 551, 3)}) {
    const double norm = plainNorm(shape);
    ASSERT_GT(norm, 0.0);
    for (const double level : {0.01, 0.5, 0.999, 0.9999999, 1.0, 1.0000001, 1.001, 2.0, 40.0}) {
      std::vector<float> frame(shape);
      for (float& v : frame) v = static_cast<float>(v * threshold * level / norm);
      SCOPED_TRACE("level " + std::to_string(level));
      EXPECT_EQ(TJE_bfDetectSingingVoice(frame.data(), 551, 11025), plainpitch::detectVoice(frame.data(), 551, 11025));
    }
  }
  // The bounds themselves, on the frame's filtered norm as the plain filter works it out.
  const std::vector<double> taps = tj::firBandPass(80.0 / 11025, 900.0 / 11025, 128);
  const std::vector<float> floatTaps(taps.begin(), taps.end());
  double l1 = 0.0;
  for (const double t : taps) l1 += std::fabs(t);
  std::vector<float> centred(sung);
  const float mean = static_cast<float>(tj::mean(centred.data(), centred.size()));
  for (float& v : centred) v -= mean;
  const double norm = plainNorm(sung);
  if (tj::firNormAbove(floatTaps, l1, centred.data(), 551, 1.0) < 0) GTEST_SKIP() << "no 16-float vectors";
  EXPECT_EQ(tj::firNormAbove(floatTaps, l1, centred.data(), 551, norm * 0.99), 1);
  EXPECT_EQ(tj::firNormAbove(floatTaps, l1, centred.data(), 551, norm * 1.01), 0);
  EXPECT_EQ(tj::firNormAbove(floatTaps, l1, centred.data(), 551, norm), -1) << "at the norm the whole filter decides";
  EXPECT_EQ(tj::firNormAbove(floatTaps, l1, centred.data(), 551, norm * (1.0 - 1e-7)), -1);
  EXPECT_EQ(tj::firNormAbove(floatTaps, l1, centred.data(), 551, norm * (1.0 + 1e-7)), -1);
  EXPECT_EQ(tj::firNormAbove(floatTaps, l1, broken.data(), 551, 1.0), -1) << "samples that are not finite";
}

TEST(PitchPath, PreFilterMatchesThePlainFilter) {
  // Whole recordings too: quiet runs long enough for the gating between the tones.
  std::vector<float> x = recording().samples;
  const std::vector<float> quiet = noise(1.0, 6000, 9);
  x.insert(x.begin() + 5000, quiet.begin(), quiet.end());
  plainpitch::Settings narrow;
  narrow.lowHz = 150;
  narrow.highHz = 600;
  // The plug-in's band, another one, and the first again.
  for (const plainpitch::Settings& s : {plainpitch::Settings(), narrow, plainpitch::Settings()}) {
    EvalParams p = defaultParams("/nonexistent-tunejudge-folder/");
    p.nLowFreq = s.lowHz;
    p.nHighFreq = s.highHz;
    TJE_Init(&p);
    for (const int n : {1, 100, 551, static_cast<int>(x.size())}) {
      std::vector<float> fast(x.begin(), x.begin() + n), plain = fast;
      const float mean = static_cast<float>(tj::mean(fast.data(), fast.size()));
      ASSERT_EQ(tj::preFilter(fast.data(), n, 11025, mean), 1);
      plainpitch::preFilter(plain.data(), n, 11025, mean, s);
      EXPECT_EQ(fast, plain) << n << " samples, " << s.lowHz << " to " << s.highHz << " Hz";
    }
  }
}

TEST(PitchPath, StepByStepMatchesThePlainTracker) {
  const std::vector<float>& x = recording().samples;
  ASSERT_GT(x.size(), 2000u);
  // With four-float vectors, and with eight and sixteen where the processor has them.
  for (const int lanes : {4, 8, 16}) {
    if (!tj::CPitchTracker::hasVectors(lanes)) continue;
    SCOPED_TRACE(std::to_string(lanes) + " floats a vector");
    tj::CPitchTracker fast(lanes);
    plainpitch::Tracker plain;
    // Single steps, then the rest in one call, so its blocks start off their usual places.
    std::vector<float> values(x.size());
    size_t i = 0;
    for (; i < 1005; ++i) {
      float d = 0.0f, dn = 0.0f, value = 0.0f;
      int lag = 0;
      const float v = fast.processSample(&x[i], &d, &dn, &lag, &value);
      const plainpitch::Step p = plain.processSample(x[i]);
      ASSERT_EQ(lag, p.lag) << "sample " << i;
      ASSERT_EQ(v, value);
      ASSERT_EQ(value, p.value) << "sample " << i;
      ASSERT_EQ(dn, p.dn) << "sample " << i;
      ASSERT_EQ(d, p.d) << "sample " << i;
    }
    fast.processSamples(&x[i], static_cast<int>(x.size() - i), &values[i]);
    for (; i < x.size(); ++i) {
      ASSERT_EQ(values[i], plain.processSample(x[i]).value) << "sample " << i;
    }
    // After a reset nothing of the run before is left.
    fast.reset();
    plainpitch::Tracker fresh;
    const size_t from = x.size() / 2;
    fast.processSamples(&x[from], 600, values.data());
    for (size_t j = 0; j < 600; ++j) {
      ASSERT_EQ(values[j], fresh.processSample(x[from + j]).value) << "sample " << j << " after the reset";
    }
  }
}

// A run in one call keeps only the rows of d the next block reads: single steps after it give
// the plain tracker's lag, dn and value at once, and its d once their centre is a sample they
// worked out themselves (before that d is NaN, not a stale row).
TEST(PitchPath, SingleStepsAfterARunInOneCall) {
  const std::vector<float>& x = recording().samples;
  ASSERT_GT(x.size(), 1400u);
  constexpr int kRun = 1000;  // ends inside a block
  for (const int lanes : {4, 8, 16}) {
    if (!tj::CPitchTracker::hasVectors(lanes)) continue;
    SCOPED_TRACE(std::to_string(lanes) + " floats a vector");
    tj::CPitchTracker fast(lanes);
    plainpitch::Tracker plain;
    std::vector<float> values(kRun);
    fast.processSamples(x.data(), kRun, values.data());
    for (int i = 0; i < kRun; ++i) plain.processSample(x[i]);
    const int rowsFrom = kRun - kRun % tj::CPitchTracker::kBlock;
    for (int i = kRun; i < kRun + 400; ++i) {
      float d = 0.0f, dn = 0.0f, value = 0.0f;
      int lag = 0;
      fast.processSample(&x[i], &d, &dn, &lag, &value);
      const plainpitch::Step p = plain.processSample(x[i]);
      ASSERT_EQ(lag, p.lag) << "sample " << i;
      ASSERT_EQ(value, p.value) << "sample " << i;
      ASSERT_EQ(dn, p.dn) << "sample " << i;
      if (i - tj::CPitchTracker::S / 2 < rowsFrom)
        ASSERT_TRUE(std::isnan(d)) << "sample " << i;
      else
        ASSERT_EQ(d, p.d) << "sample " << i;
    }
  }
}

// Frame by frame as the engine tracks them, with every vector width: each frame's values and
// its pitch are the plain tracker's to the bit.
TEST(PitchPath, FramesGiveThePlainPitchesExactly) {
  const std::vector<float>& sung = recording().samples;
  ASSERT_GT(sung.size(), 4000u);
  struct Case {
    std::string name;
    std::vector<float> frame;
    std::vector<float> plainValues = {};
    float plainPitch = 0.0f;
  };
  std::vector<Case> cases = {
      {"220 Hz", sine(220.0, 50.0, 551)},
      {"zeros", std::vector<float>(551, 0.0f)},
      {"noise", noise(40.0, 551, 11)},
      {"a loud low tone", sine(90.0, 120.0, 551)},
      {"a short frame", sine(330.0, 50.0, 120)},
      {"a long sung stretch", std::vector<float>(sung.begin() + 800, sung.begin() + 3800)},
  };
  for (size_t k = 0; k + sungvoice::kFrame <= sung.size(); k += sungvoice::kFrame)
    cases.push_back({"sung frame " + std::to_string(k / sungvoice::kFrame),
                     std::vector<float>(sung.begin() + k, sung.begin() + k + sungvoice::kFrame)});
  for (Case& c : cases) {
    plainpitch::Tracker plain;
    for (const float x : c.frame) c.plainValues.push_back(plain.processSample(x).value);
    c.plainPitch = plainpitch::trackPitch(c.frame.data(), static_cast<int>(c.frame.size()), 11025);
  }
  for (const int lanes : {4, 8, 16}) {
    if (!tj::CPitchTracker::hasVectors(lanes)) continue;
    SCOPED_TRACE(std::to_string(lanes) + " floats a vector");
    tj::CPitchTracker fast(lanes);
    for (const Case& c : cases) {
      const int n = static_cast<int>(c.frame.size());
      std::vector<float> values(c.frame.size());
      fast.reset();
      fast.processSamples(c.frame.data(), n, values.data());
      EXPECT_EQ(values, c.plainValues) << c.name;
      std::sort(values.begin(), values.end());
      EXPECT_EQ(std::max(1.0f, 11025.0f * values[n / 2]), c.plainPitch) << c.name;
    }
  }
  initEngine();
  for (const Case& c : cases)
    EXPECT_EQ(TJE_frTrackPitch(c.frame.data(), static_cast<int>(c.frame.size()), 11025, 2), c.plainPitch) << c.name;
}

}  // namespace
