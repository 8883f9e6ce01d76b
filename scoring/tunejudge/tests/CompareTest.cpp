// Whole-song comparison, the median filter, the outlier rule and the shown-score model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "TestSupport.h"
#include "tunejudge/Compare.h"
#include "tunejudge/Dsp.h"
#include "tunejudge/Engine.h"

using namespace tjtest;

namespace {

TEST(MedianFilter, Lengths) {
  const std::vector<double> x = {1, 9, 2, 8, 3, 7, 4, 6, 5, 0};
  // A window of 3 over the untouched input: sample 2 is the median of 9 2 8, so 8. A filter that
  // read its own output would see 2 2 8 there and give 2.
  const std::vector<double> three = {1, 2, 8, 3, 7, 4, 6, 5, 5, 0};
  const std::vector<double> five = {1, 2, 3, 7, 4, 6, 5, 5, 4, 0};
  struct Case {
    int length;
    std::vector<double> expected;
  } cases[] = {{-3, x}, {0, x}, {1, x}, {2, x}, {3, three}, {4, three}, {5, five}, {6, five}};
  for (const Case& c : cases) {
    std::vector<double> y = x;
    tj::medianFilter(y, c.length);
    EXPECT_EQ(y, c.expected) << c.length;
  }
  // Even lengths act as the odd length below.
  for (int even : {8, 10}) {
    std::vector<double> a = x, b = x;
    tj::medianFilter(a, even);
    tj::medianFilter(b, even - 1);
    EXPECT_EQ(a, b) << even;
  }
  std::vector<double> seven = x, nine = x;
  tj::medianFilter(seven, 8);
  tj::medianFilter(nine, 10);
  EXPECT_EQ(seven[3], 4.0) << "median of 1 9 2 8 3 7 4";
  EXPECT_EQ(nine[4], 5.0) << "median of 1 .. 9";
  EXPECT_EQ(nine[0], 1.0) << "the ends repeat the end samples";
  EXPECT_EQ(nine[9], 0.0);

  for (std::vector<double> shortTrack : {std::vector<double>{}, std::vector<double>{4}, std::vector<double>{4, 1}}) {
    const std::vector<double> before = shortTrack;
    tj::medianFilter(shortTrack, 9);
    EXPECT_EQ(shortTrack, before) << "tracks under 3 samples stay";
  }
}

// Worked for six values: the mean is 200, the squared distances sum to 300000, over 5 that is
// 60000, a deviation of 244.9, and 500 / 244.9 = 2.04 passes the limit of two. With five values
// 400 / 223.6 = 1.79 does not. A lone value has no deviation and stays.
TEST(OutlierRule, TwoSampleDeviations) {
  // One spike among n values lies (n - 1) / sqrt(n) sample deviations from the mean.
  std::vector<double> five = {100, 100, 100, 100, 600};
  tj::outlierRule(five);
  EXPECT_EQ(five.back(), 600.0) << "1.79 deviations stay";
  std::vector<double> six = {100, 100, 100, 100, 100, 700};
  tj::outlierRule(six);
  EXPECT_EQ(six.back(), 1.0) << "2.04 deviations become no pitch";
  EXPECT_EQ(six.front(), 100.0);
  std::vector<double> one = {300};
  tj::outlierRule(one);
  EXPECT_EQ(one.front(), 300.0);
}

// The dot product over the product of the norms: 28 / sqrt(14 * 56) = 1 in the first case. With
// zero energy that quotient does not exist, and the answer is set to 1.0.
TEST(NormalisedCorrelation, Cases) {
  EXPECT_DOUBLE_EQ(tj::normalisedCorrelation({1, 2, 3}, {2, 4, 6}), 1.0);
  EXPECT_DOUBLE_EQ(tj::normalisedCorrelation({1, 0}, {0, 1}), 0.0);
  EXPECT_DOUBLE_EQ(tj::normalisedCorrelation({1, 1}, {-1, -1}), -1.0);
  EXPECT_DOUBLE_EQ(tj::normalisedCorrelation({0, 0}, {1, 1}), 1.0) << "no energy counts as equal";
  EXPECT_DOUBLE_EQ(tj::normalisedCorrelation({1e-5, 0}, {1e-5, 0}), 1.0) << "norms of 1e-10";
}

// A melody of four notes, ten frames each, with `lead` silent frames in front.
std::vector<float> melody(int frames, int lead = 0, double factor = 1.0) {
  const double notes[4] = {220.0, 247.0, 262.0, 294.0};
  std::vector<float> v;
  // Notes follow the frame number, not the end of the lead: a lead of 20 silences the first two
  // notes instead of moving them. Silent frames stay 1.0 whatever the factor.
  for (int i = 0; i < frames; ++i) v.push_back(i < lead ? 1.0f : static_cast<float>(notes[(i / 10) % 4] * factor));
  return v;
}

std::vector<float> energyTrack(int frames, int seed) {
  std::vector<float> v;
  // Swings between 500 and 1500, so the energy stays positive; seed sets the speed of the swing,
  // so seeds 1 and 3 give differently shaped tracks.
  for (int i = 0; i < frames; ++i) v.push_back(static_cast<float>(1000.0 + 500.0 * std::sin(0.05 * i * seed)));
  return v;
}

void expectFailed(const SongDiff& d) {
  // 1000 marks a failed comparison in the six differences; nSampleShift is not part of the mark.
  for (double v : {d.dDiff, d.dVolDif, d.dKeyDif, d.dPitDif, d.dTempDif, d.dTimbDif}) EXPECT_EQ(v, 1000.0);
}

TEST(AudioComparison, IdenticalTake) {
  initEngine();
  SongOrigFeature ref;
  ref.pitch = melody(200, 20);
  ref.energy = energyTrack(200, 1);
  SongSingFeature sung;
  sung.pitch = ref.pitch;
  sung.energy = ref.energy;
  sung.shiftSamples = 77;
  SongDiff d;
  d.nSampleShift = -5;
  ASSERT_EQ(tj::compareWithAudioReference(ref, sung, d), 1);
  EXPECT_NEAR(d.dKeyDif, 0.0, 1e-12);
  EXPECT_NEAR(d.dPitDif, 0.0, 1e-12);
  EXPECT_EQ(d.dTempDif, 0.0);
  EXPECT_NEAR(d.dVolDif, 0.0, 1e-12);
  EXPECT_EQ(d.dTimbDif, d.dVolDif);
  EXPECT_EQ(d.nSampleShift, -5) << "not set by this comparison";
  // 20 of 200 frames at level 0 against notes near level 48 spread by about 48 * sqrt(0.1 * 0.9) =
  // 14.4.
  EXPECT_GT(d.dDiff, 10.0) << "the silent lead spreads the reference levels";

  sung.energy = energyTrack(200, 3);
  ASSERT_EQ(tj::compareWithAudioReference(ref, sung, d), 1);
  EXPECT_GT(d.dVolDif, 0.01);
  EXPECT_EQ(d.dTimbDif, d.dVolDif);
}

// 220 Hz is level 46.85, and 30 silent frames of 200 lower the reference's mean by 46.85 * 0.15 =
// 7.03. Under a limit of 100 the take is not shifted, and just the 30 frames are unmatched. With
// limit 0 it is shifted by 7.03, which puts the 170 sounding frames off as well, so all 200 count.
TEST(AudioComparison, KeyAndRhythm) {
  initEngine();
  tj::CTuneEngine& e = tj::engine();
  const double level220 = 20.0 * std::log10(220.0);
  struct Case {
    const char* name;
    int keyShiftLimit;
    double key, pit, temp;
  } cases[] = {
      // 30 of 200 reference frames silent under a take held on 220 Hz.
      {"no key shift: the silent frames are unmatched", 100, level220 * 30 / 200, 0.0, 0.15},
      {"key shift: every frame is off by the mean difference", 0, level220 * 30 / 200, 0.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e.params.nKeyShiftLimit = c.keyShiftLimit;
    SongOrigFeature ref;
    ref.pitch.assign(200, 220.0f);
    std::fill(ref.pitch.begin() + 100, ref.pitch.begin() + 130, 1.0f);
    ref.energy.assign(200, 1.0f);
    SongSingFeature sung;
    sung.pitch.assign(200, 220.0f);
    sung.energy.assign(200, 1.0f);
    SongDiff d;
    ASSERT_EQ(tj::compareWithAudioReference(ref, sung, d), 1);
    EXPECT_NEAR(d.dKeyDif, c.key, 1e-4);
    EXPECT_NEAR(d.dPitDif, c.pit, 1e-9);
    EXPECT_NEAR(d.dTempDif, c.temp, 1e-12);
    EXPECT_NEAR(d.dDiff, level220 * std::sqrt(170.0 * 30 / (200.0 * 199)), 1e-4) << "the reference's spread";
  }
  // The half-tone case below needs the shift, which a limit of 0 allows for a difference of 0.5
  // levels.
  e.params.nKeyShiftLimit = 0;

  // A half tone up is shifted back onto the key.
  SongOrigFeature ref;
  ref.pitch = melody(120);
  ref.energy.assign(120, 1.0f);
  SongSingFeature sung;
  sung.pitch = melody(120, 0, std::pow(2.0, 1.0 / 12));
  sung.energy = ref.energy;
  SongDiff d;
  ASSERT_EQ(tj::compareWithAudioReference(ref, sung, d), 1);
  EXPECT_NEAR(d.dKeyDif, 6.0206 / 12, 1e-4);
  EXPECT_NEAR(d.dPitDif, 0.0, 1e-4);
  EXPECT_EQ(d.dTempDif, 0.0);
}

// Two frames at each of the 9 note changes make 18 of 200 unmatched, 0.09, unless the filter
// removes such short runs. 110 and 440 Hz lie 12.04 levels apart, and the late take has two low
// frames in place of two high ones, so the means differ by 0.12; the bound of 0.2 leaves room for
// a shift by that much.
TEST(AudioComparison, ShortRunsOfTheDifferenceAreFiltered) {
  initEngine();
  // Notes of 20 frames, alternating an octave and a fifth apart; the take is 2 frames late,
  // so every note change leaves 2 unmatched frames.
  SongOrigFeature ref;
  for (int k = 0; k < 200; ++k) ref.pitch.push_back((k / 20) % 2 ? 440.0f : 110.0f);
  ref.energy.assign(200, 1.0f);
  SongSingFeature sung;
  for (int k = 0; k < 200; ++k) sung.pitch.push_back(ref.pitch[std::max(0, k - 2)]);
  sung.energy = ref.energy;
  SongDiff d;
  ASSERT_EQ(tj::compareWithAudioReference(ref, sung, d), 1);
  EXPECT_EQ(d.dTempDif, 0.0);
  EXPECT_LT(d.dPitDif, 0.2);
}

TEST(AudioComparison, NoVoicedFrameFails) {
  initEngine();
  SongOrigFeature ref;
  ref.pitch = melody(50);
  SongSingFeature sung;
  sung.pitch.assign(50, 60.0f);  // level 35.6, below the voiced level
  SongDiff d;
  EXPECT_EQ(tj::compareWithAudioReference(ref, sung, d), 0);
  expectFailed(d);
  sung.pitch.clear();
  // Reset, so the 1000s of the first failure cannot satisfy the second check.
  d = SongDiff();
  EXPECT_EQ(tj::compareWithAudioReference(ref, sung, d), 0);
  expectFailed(d);
}

struct MidiTake {
  SongOrigFeature ref;
  SongSingFeature sung;
};

// Builds a take equal to its reference but for the factor. The copies match their tracks, and a
// test that changes one track must keep them in step. The energies are the same, so the volume
// difference is 0.
MidiTake midiTake(int frames, int lead, double factor) {
  MidiTake t;
  t.ref.kind = 1;
  t.ref.pitch = melody(frames, lead);
  t.ref.corePitch = t.ref.pitch;
  t.ref.onsetPitch = t.ref.pitch;
  t.ref.energy = energyTrack(frames, 1);
  t.ref.energyCopy = t.ref.energy;
  t.sung.pitch = melody(frames, lead, factor);
  t.sung.pitchCopy = t.sung.pitch;
  t.sung.energy = t.ref.energy;
  t.sung.energyCopy = t.sung.energy;
  t.sung.shiftSamples = 1103;
  return t;
}

TEST(MidiComparison, KeyPenalty) {
  initEngine();
  struct Case {
    const char* name;
    double factor, key, pit;
  } cases[] = {
      {"the same melody", 1.0, 0.0, 0.0},
      {"an octave higher: no penalty", 2.0, 6.0206, 0.0},
      {"a key difference of 2.0: target 0.6, 0.28 added", std::pow(10.0, 2.0 / 20), 2.0, 0.28},
      {"a key difference of 2.8: target 0.6, 0.44 added", std::pow(10.0, 2.8 / 20), 2.8, 0.44},
      {"a key difference of 4.0: target 6.7, 0.54 added", std::pow(10.0, 4.0 / 20), 4.0, 0.54},
      {"a key difference of 11.0: target 12.5, 0.3 added", std::pow(10.0, 11.0 / 20), 11.0, 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MidiTake t = midiTake(200, 10, c.factor);
    SongDiff d;
    ASSERT_EQ(tj::compareWithMidiReference(t.ref, t.sung, d), 1);
    EXPECT_NEAR(d.dKeyDif, c.key, 1e-3);
    EXPECT_NEAR(d.dPitDif, c.pit, 1e-3);
    EXPECT_NEAR(d.dTempDif, 0.0, 1e-12);
    EXPECT_NEAR(d.dVolDif, 0.0, 1e-12);
    EXPECT_EQ(d.dTimbDif, d.dVolDif);
    EXPECT_EQ(d.nSampleShift, 1103);
    EXPECT_GT(d.dDiff, 0.5) << "the melody's spread";
    // The 10 silent lead frames would raise the spread above 10, so this bound shows that they are
    // left out.
    EXPECT_LT(d.dDiff, 2.0);
  }
}

// Unmatched frames count when they form a run of 9 or more: runs of 12 and 5 in 100 frames give 12
// / 100 = 0.12, and two runs of 8 give 0.
TEST(MidiComparison, RunRule) {
  initEngine();
  struct Case {
    const char* name;
    int runA, runB;
    bool inReference;  // the first run is in the reference too
    double temp, pit;
  } cases[] = {{"a run of 9 counts, 8 does not", 9, 8, false, 0.09, 0.0},
               {"runs of 12 and 5", 12, 5, false, 0.12, 0.0},
               {"short runs", 8, 8, false, 0.0, 0.0},
               // The high notes are outliers of the take only: it loses them, the reference keeps them.
               {"outliers are taken from the take alone", 12, 0, true, 0.12, 1.2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MidiTake t = midiTake(100, 0, 1.0);
    t.ref.pitch.assign(100, 220.0f);
    t.sung.pitch = t.ref.pitch;
    // Off by 10 levels on two runs.
    for (int k = 20; k < 20 + c.runA; ++k) t.sung.pitch[k] = 695.7f;
    for (int k = 60; k < 60 + c.runB; ++k) t.sung.pitch[k] = 695.7f;
    // The reference keeps its 12 high frames, so its mean lies 12 * 10 / 100 = 1.2 levels above
    // the take's, and shifting by that puts the matched frames 1.2 off.
    if (c.inReference) t.ref.pitch = t.sung.pitch;
    t.ref.corePitch = t.ref.pitch;
    t.sung.pitchCopy = t.sung.pitch;
    SongDiff d;
    ASSERT_EQ(tj::compareWithMidiReference(t.ref, t.sung, d), 1);
    EXPECT_NEAR(d.dTempDif, c.temp, 1e-12);
    EXPECT_NEAR(d.dPitDif, c.pit, 1e-3);
  }
  EXPECT_EQ(tj::runRule({}, {}), 1000.0);
}

TEST(MidiComparison, ShortReferenceIsPaddedAndLeadSkipped) {
  initEngine();
  MidiTake t = midiTake(120, 15, 1.0);
  std::fill(t.sung.pitch.begin() + 15, t.sung.pitch.end(), 220.0f);
  t.sung.pitchCopy = t.sung.pitch;
  std::fill(t.ref.pitch.begin() + 15, t.ref.pitch.end(), 247.0f);
  t.ref.corePitch = t.ref.pitch;
  t.ref.pitch.resize(80);
  t.ref.corePitch.resize(60);
  t.ref.energy.resize(70);
  SongDiff d;
  // The 15 lead frames are dropped first, so 120 - 15 = 105 frames are compared. Frames 15 to 59
  // match once the key is shifted, and the 60 after them do not.
  ASSERT_EQ(tj::compareWithMidiReference(t.ref, t.sung, d), 1);
  // The key comes from the sung frames against the reference's own 65, not its padding.
  EXPECT_NEAR(d.dKeyDif, 20.0 * std::log10(247.0 / 220.0), 1e-4);
  EXPECT_NEAR(d.dPitDif, 0.0, 1e-4);
  // Frames 60 .. 119 have no core pitch (padded, then missing): one long unmatched run.
  EXPECT_NEAR(d.dTempDif, 60.0 / 105.0, 1e-12);
  EXPECT_EQ(t.ref.pitch.size(), 80u) << "the comparison works on copies";
}

TEST(MidiComparison, Failures) {
  initEngine();
  MidiTake t = midiTake(50, 0, 1.0);
  t.sung.pitch.clear();
  SongDiff d;
  EXPECT_EQ(tj::compareWithMidiReference(t.ref, t.sung, d), 0);
  expectFailed(d);
  // The sample shift is passed on even when the comparison fails.
  EXPECT_EQ(d.nSampleShift, 1103);

  t = midiTake(50, 0, 1.0);
  t.ref.pitch.assign(50, 1.0f);  // no voiced reference frame
  d = SongDiff();
  EXPECT_EQ(tj::compareWithMidiReference(t.ref, t.sung, d), 0);
  expectFailed(d);
}

TrainRecord example(double vol, double key, double pit, double temp, double timb, double bril, double chr,
                    double fina) {
  TrainRecord r;
  r.dVolDif = vol;
  r.dKeyDif = key;
  r.dPitDif = pit;
  r.dTempDif = temp;
  r.dTimbDif = timb;
  r.dBril = bril;
  r.dChar = chr;
  r.dFina = fina;
  return r;
}

SongDiff diffOf(double vol, double key, double pit, double temp, double timb) {
  SongDiff d;
  d.dDiff = 3.25;
  d.dVolDif = vol;
  d.dKeyDif = key;
  d.dPitDif = pit;
  d.dTempDif = temp;
  d.dTimbDif = timb;
  return d;
}

ShowScore sentinel() {
  ShowScore s;
  // No mapping in these tests yields 7, so a 7 left in the output proves that it was not written.
  s.dDiff = s.dBril = s.dChar = s.dFina = 7.0;
  return s;
}

TEST(ShowScoreModel, SmallSets) {
  initEngine();
  std::vector<TrainRecord>& set = tj::engine().params.vTrainSet;
  // Values a float holds exactly, as the training file's values are.
  const SongDiff diff = diffOf(0.5, 0.25, 1.0, 0.25, 0.5);

  set.clear();
  ShowScore out = sentinel();
  EXPECT_EQ(TJE_Diff2ShowScore(&diff, &out), 0);
  EXPECT_EQ(out.dFina, 7.0) << "an empty set leaves the output";

  struct Case {
    const char* name;
    double bril, chr, fina;
    double expBril, expChar, expFina;
  } cases[] = {{"one example gives its targets", 300, 400, 500, 300, 400, 500},
               {"predictions are clipped", 1500, -200, 1000.5, 1000, 0, 1000}};
  // The weights sum to 1, so a lone record has weight 1 and returns its own targets, cut to 0 ..
  // 1000: 1500 becomes 1000 and -200 becomes 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set = {example(0.5, 0.25, 3.0, 0.5, 0.5, c.bril, c.chr, c.fina)};
    out = sentinel();
    ASSERT_EQ(TJE_Diff2ShowScore(&diff, &out), 1);
    EXPECT_EQ(out.dDiff, 3.25);
    EXPECT_NEAR(out.dBril, c.expBril, 1e-6);
    EXPECT_NEAR(out.dChar, c.expChar, 1e-6);
    EXPECT_NEAR(out.dFina, c.expFina, 1e-6);
  }

  // Equal in every weighted feature (pitch and tempo); the unweighted ones differ.
  set = {example(0.9, 5.0, 1.0, 0.25, 0.7, 100, 100, 100), example(0.3, 1.0, 1.0, 0.25, 0.2, 200, 200, 200)};
  out = sentinel();
  // Each record's weighted offset from the diff is 0, which leaves nothing to solve the weights
  // from, so the call fails and the output is left.
  EXPECT_EQ(TJE_Diff2ShowScore(&diff, &out), 0);
  EXPECT_EQ(out.dBril, 7.0);
  EXPECT_EQ(TJE_Diff2ShowScore(nullptr, &out), 0);
  EXPECT_EQ(TJE_Diff2ShowScore(&diff, nullptr), 0);
  set.clear();
}

// Solves g v = 1 by Gaussian elimination with partial pivoting.
std::vector<double> solveOnes(std::vector<std::vector<double>> g) {
  const size_t n = g.size();
  std::vector<double> b(n, 1.0);
  for (size_t c = 0; c < n; ++c) {
    size_t pivot = c;
    // The largest remaining value in the column becomes the pivot, which keeps the division below
    // away from zero; g must be invertible.
    for (size_t r = c + 1; r < n; ++r)
      if (std::fabs(g[r][c]) > std::fabs(g[pivot][c])) pivot = r;
    std::swap(g[c], g[pivot]);
    std::swap(b[c], b[pivot]);
    for (size_t r = c + 1; r < n; ++r) {
      const double f = g[r][c] / g[c][c];
      for (size_t k = c; k < n; ++k) g[r][k] -= f * g[c][k];
      b[r] -= f * b[c];
    }
  }
  std::vector<double> v(n);
  // Back substitution from the last row. Testing before the decrement lets the unsigned index stop
  // after 0.
  for (size_t i = n; i-- > 0;) {
    double s = b[i];
    for (size_t k = i + 1; k < n; ++k) s -= g[i][k] * v[k];
    v[i] = s / g[i][i];
  }
  return v;
}

TEST(ShowScoreModel, NearestNeighboursAndWeights) {
  initEngine();
  EvalParams& p = tj::engine().params;
  // With all five weights set the offsets span five dimensions, so four neighbours can be
  // independent and the 4 x 4 system below has one solution.
  const double w[5] = {1.0, 0.5, 1.0, 5.0, 2.0};
  std::copy(w, w + 5, p.dFeatureWeight);
  p.vTrainSet = {
      example(0.30, 1.0, 2.0, 0.10, 0.2, 610, 620, 630),  // far
      example(0.12, 0.4, 1.3, 0.12, 0.1, 700, 710, 720), example(0.05, 0.1, 0.6, 0.02, 0.3, 800, 810, 820),
      example(0.20, 0.9, 1.1, 0.05, 0.0, 500, 510, 520), example(0.90, 3.0, 4.0, 0.90, 0.9, 100, 110, 120),  // farthest
      example(0.15, 0.2, 0.8, 0.15, 0.2, 650, 660, 670),
  };
  const SongDiff diff = diffOf(0.1, 0.3, 1.0, 0.08, 0.15);
  const float x[5] = {0.1f, 0.3f, 1.0f, 0.08f, 0.15f};
  auto features = [](const TrainRecord& r) {
    return std::vector<double>{r.dVolDif, r.dKeyDif, r.dPitDif, r.dTempDif, r.dTimbDif};
  };

  std::vector<double> distance;
  for (const TrainRecord& r : p.vTrainSet) {
    double s = 0.0;
    const std::vector<double> f = features(r);
    // The weight scales the offset before squaring, so a weight of 5 counts 25 times. The
    // distances come to about 1.09, 0.38, 0.59, 0.47, 5.53 and 0.42, so the neighbours are records
    // 1, 5, 3 and 2.
    for (int j = 0; j < 5; ++j) s += std::pow((f[j] - x[j]) * w[j], 2);
    distance.push_back(std::sqrt(s));
  }
  std::vector<size_t> order = {0, 1, 2, 3, 4, 5};
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return distance[a] < distance[b]; });

  std::vector<size_t> neighbours;
  std::vector<double> weights;
  ASSERT_EQ(tj::showScoreWeights(diff, neighbours, weights), 1);
  EXPECT_EQ(neighbours, std::vector<size_t>(order.begin(), order.begin() + 4));

  // Dot products of the neighbours' weighted offsets from the diff. Solving g v = 1 and dividing
  // by the sum gives the weights that add up to 1 and rebuild the diff from its neighbours most
  // closely.
  std::vector<std::vector<double>> g(4, std::vector<double>(4, 0.0));
  for (size_t a = 0; a < 4; ++a)
    for (size_t b = 0; b < 4; ++b)
      for (int j = 0; j < 5; ++j)
        g[a][b] += (features(p.vTrainSet[neighbours[a]])[j] - x[j]) * w[j] *
                   (features(p.vTrainSet[neighbours[b]])[j] - x[j]) * w[j];
  std::vector<double> v = solveOnes(g);
  double sum = 0.0;
  for (double vi : v) sum += vi;
  ASSERT_EQ(weights.size(), 4u);
  double fina = 0.0;
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(weights[i], v[i] / sum, 1e-9 * std::max(1.0, std::fabs(v[i] / sum))) << i;
    fina += weights[i] * p.vTrainSet[neighbours[i]].dFina;
  }

  ShowScore out;
  ASSERT_EQ(TJE_Diff2ShowScore(&diff, &out), 1);
  EXPECT_NEAR(out.dFina, std::clamp(fina, 0.0, 1000.0), 1e-9);
  p.vTrainSet.clear();
}

TEST(ShowScoreModel, DistanceIsEuclidean) {
  initEngine();
  EvalParams& p = tj::engine().params;
  // One neighbour makes the pick itself the result: summed offsets would choose record 0, the
  // Euclidean distance chooses record 1.
  p.nNeighbourCount = 1;
  // One weighted feature off by 1.0 against two off by 0.6 each: 1.0 against 0.85 (1.2 summed).
  p.vTrainSet = {example(0, 0, 2.0, 0.25, 0, 100, 100, 100), example(0, 0, 1.6, 0.375, 0, 900, 900, 900)};
  const SongDiff diff = diffOf(0, 0, 1.0, 0.25, 0);
  std::vector<size_t> neighbours;
  std::vector<double> weights;
  ASSERT_EQ(tj::showScoreWeights(diff, neighbours, weights), 1);
  EXPECT_EQ(neighbours, std::vector<size_t>{1});
  p.vTrainSet.clear();
  p.nNeighbourCount = 4;
}

TEST(ShowScoreModel, FewerRecordsThanNeighboursRepeatPicks) {
  initEngine();
  EvalParams& p = tj::engine().params;
  p.vTrainSet = {example(0, 0, 2.0, 0.1, 0, 300, 300, 300), example(0, 0, 3.0, 0.1, 0, 900, 900, 900)};
  const SongDiff diff = diffOf(0, 0, 1.0, 0.1, 0);
  std::vector<size_t> neighbours;
  std::vector<double> weights;
  ASSERT_EQ(tj::showScoreWeights(diff, neighbours, weights), 1);
  // Records 0 and 1 come first, 1.0 and 2.0 off in pitch. With none left for the other two places,
  // record 0 is taken again, and the repeats must not make the weights fail.
  EXPECT_EQ(neighbours, (std::vector<size_t>{0, 1, 0, 0}));
  p.vTrainSet.clear();
}

TEST(EvaluateSongSing, Paths) {
  initEngine();
  tj::CTuneEngine& e = tj::engine();
  e.orig = SongOrigFeature();
  e.orig.pitch = melody(100);
  e.orig.energy.assign(100, 1.0f);
  e.sing = SongSingFeature();
  e.sing.pitch = e.orig.pitch;
  e.sing.energy = e.orig.energy;

  e.params.vTrainSet = {example(0, 0, 2.0, 0.3, 0, 300, 400, 500)};
  ShowScore out = sentinel();
  ASSERT_EQ(TJE_EvaluateSongSing(&out), 1);
  EXPECT_NEAR(out.dFina, 500.0, 1e-6);
  EXPECT_GT(out.dDiff, 0.0) << "the reference's spread";

  e.params.vTrainSet.clear();
  out = sentinel();
  EXPECT_EQ(TJE_EvaluateSongSing(&out), 0);
  EXPECT_EQ(out.dFina, 7.0) << "a failed mapping leaves the output";

  e.params.vTrainSet = {example(0, 0, 2.0, 0.3, 0, 300, 400, 500)};
  // Unlike a failed mapping, a comparison that fails or does not exist for the kind sets the four
  // scores to 0.
  for (int kind : {0, 2}) {
    SCOPED_TRACE(kind);
    e.orig.kind = kind;
    // Kind 2 gets a voiced take, so the kind alone causes its failure.
    e.sing.pitch.assign(100, kind == 0 ? 1.0f : 220.0f);  // kind 0: not one voiced frame
    out = sentinel();
    EXPECT_EQ(TJE_EvaluateSongSing(&out), 0);
    EXPECT_EQ(out.dDiff, 0.0);
    EXPECT_EQ(out.dBril, 0.0);
    EXPECT_EQ(out.dChar, 0.0);
    EXPECT_EQ(out.dFina, 0.0);
  }
  e.orig.kind = 1;
  e.sing.pitch = e.orig.pitch;
  // Kind 1 also needs pitchCopy and corePitch, which the audio comparison above did without.
  e.sing.pitchCopy = e.sing.pitch;
  e.orig.corePitch = e.orig.pitch;
  out = sentinel();
  EXPECT_EQ(TJE_EvaluateSongSing(&out), 1);
  EXPECT_EQ(TJE_EvaluateSongSing(nullptr), 0);
  e.params.vTrainSet.clear();
  // The engine outlives the test, so its tracks are emptied for the next one.
  e.orig = SongOrigFeature();
  e.sing = SongSingFeature();
}

TEST(SampleExtractionExports, ReferenceAndSung) {
  initEngine();
  TJE_SetglStartTimeDiff(0);
  SongOrigFeature& ref = tj::engine().orig;
  ref = SongOrigFeature();
  ref.kind = 1;
  ref.pitch = {7.0f};
  const std::vector<float> tone = sine(330.0, 50.0, 5510);
  // The last argument 1 makes the call refuse and leave the reference; with 0 it extracts and sets
  // kind 0.
  EXPECT_EQ(TJE_bfExtractSongOrigFeature(tone.data(), 5510, 11025, 1, 1), 0);
  EXPECT_EQ(ref.kind, 1);
  EXPECT_EQ(ref.pitch, std::vector<float>{7.0f}) << "the reference is left";
  EXPECT_EQ(TJE_bfExtractSongOrigFeature(tone.data(), 5510, 11025, 1, 0), 1);
  EXPECT_EQ(ref.kind, 0);
  // 5510 samples give 10 frames, one per 551 samples. With 0 as the fourth argument the sung track
  // below gets twice as many.
  EXPECT_EQ(ref.pitch.size(), 10u);

  EXPECT_EQ(TJE_bfExtractSongSingFeature(tone.data(), 5510, 11025, 1, 1), 1);
  EXPECT_EQ(TJE_GetSongSingFeature()->pitch.size(), 10u);
  EXPECT_EQ(TJE_bfExtractSongSingFeature(tone.data(), 5510, 11025, 0, 1), 1);
  EXPECT_EQ(TJE_GetSongSingFeature()->pitch.size(), 20u);
  ref = SongOrigFeature();
  *TJE_GetSongSingFeature() = SongSingFeature();
}

}  // namespace
