// Whole-song comparison and the shown score.
#include "tunejudge/Compare.h"

#include <newmat/newmat.h>

#include <algorithm>
#include <cmath>

#include "tunejudge/Dsp.h"
#include "tunejudge/Engine.h"

namespace tj {
namespace {

std::vector<double> toDouble(const std::vector<float>& v) { return std::vector<double>(v.begin(), v.end()); }

// An index past the end gives the caller's neutral value, so a track shorter than the pitch track
// can still be read frame by frame.
double valueAt(const std::vector<float>& v, size_t k, double fallback) { return k < v.size() ? v[k] : fallback; }

double meanOf(const std::vector<double>& v) {
  if (v.empty()) return 0.0;
  double sum = 0.0;
  for (double x : v) sum += x;
  return sum / static_cast<double>(v.size());
}

// Sample standard deviation (n - 1); 0 for fewer than two values.
double spreadOf(const std::vector<double>& v) {
  if (v.size() < 2) return 0.0;
  const double m = meanOf(v);
  double sum = 0.0;
  for (double x : v) sum += (x - m) * (x - m);
  return std::sqrt(sum / static_cast<double>(v.size() - 1));
}

void toLevels(std::vector<double>& v) {
  for (double& x : v) x = levelOf(x);
}

void filterTwice(std::vector<double>& v, const EvalParams& p) {
  medianFilter(v, p.nMedianLen1);
  medianFilter(v, p.nMedianLen2);
}

// Truncation means a level must reach the next whole number: with a voiced level of 30, 30.9 is
// not voiced here, yet voicedMean and silenceUnvoiced, which compare untruncated, still keep it.
bool voiced(double level, int voicedLevel) { return std::trunc(level) > voicedLevel; }

// Mean of the values above the voiced level; 0 when there are none.
double voicedMean(const std::vector<double>& v, int voicedLevel) {
  double sum = 0.0;
  size_t n = 0;
  for (double x : v)
    if (x > voicedLevel) {
      sum += x;
      ++n;
    }
  return n ? sum / static_cast<double>(n) : 0.0;
}

void silenceUnvoiced(std::vector<double>& v, int voicedLevel) {
  for (double& x : v)
    if (x <= voicedLevel) x = 0.0;
}

// Shifts the sung levels above the voiced level onto the reference key when the means
// differ by more than the limit; answers the absolute key difference.
double matchKey(double mr, double ms, std::vector<double>& sung, const EvalParams& p) {
  // mr is the reference mean and ms the sung one, so the signed mr - ms moves the singer towards
  // the reference: means 50 and 44 with a limit of 3 answer 6 and lift a sung 44 to 50.
  const double key = std::fabs(mr - ms);
  if (key > p.nKeyShiftLimit)
    for (double& x : sung)
      if (x > p.nVoicedLevel) x += mr - ms;
  return key;
}

// LU decomposition; a singular matrix answers 0 directly because its determinant has no logarithm
// to convert back.
double determinant(const NEWMAT::Matrix& m) {
  NEWMAT::CroutMatrix lu(m);
  return lu.IsSingular() ? 0.0 : lu.LogDeterminant().Value();
}

}  // namespace

// This is 20 * log10(hz): 100 Hz gives 40 and an octave adds about 6.02. Non-positive input gives
// 0 instead of an infinity or NaN, and so does the 1 Hz filler used for rejected or missing
// frames.
double levelOf(double hz) { return hz > 0.0 ? std::log(hz) * (20.0 / std::log(10.0)) : 0.0; }

// Mean and spread are taken before anything is replaced, so the result does not depend on the
// order of frames. Nine values of 200 and one of 800 have mean 260 and spread about 190; 800 lies
// 540 away, over the limit of about 379, and becomes 1 Hz, which is level 0.
void outlierRule(std::vector<double>& hz) {
  if (hz.size() < 2) return;
  const double m = meanOf(hz);
  const double s = spreadOf(hz);
  for (double& x : hz)
    if (std::fabs(x - m) > 2.0 * s) x = 1.0;
}

// The means are not subtracted, so overall loudness cancels out (b = 2a gives 1) but a constant
// offset does not. The longer track's tail is ignored, and a nearly zero norm on either side
// counts as a full match.
double normalisedCorrelation(const std::vector<double>& a, const std::vector<double>& b) {
  const size_t n = std::min(a.size(), b.size());
  double ab = 0.0, aa = 0.0, bb = 0.0;
  for (size_t i = 0; i < n; ++i) {
    ab += a[i] * b[i];
    aa += a[i] * a[i];
    bb += b[i] * b[i];
  }
  const double norms = std::sqrt(aa) * std::sqrt(bb);
  return norms > 1e-8 ? ab / norms : 1.0;
}

void failDiff(SongDiff& out) {
  out.dDiff = out.dVolDif = out.dKeyDif = out.dPitDif = out.dTempDif = out.dTimbDif = 1000.0;
}

// Frames are paired by index. The outlier rule and the first median work on hertz, so they must
// run before toLevels.
int compareWithAudioReference(const SongOrigFeature& ref, const SongSingFeature& sung, SongDiff& out) {
  const EvalParams& p = engine().params;
  std::vector<double> r = toDouble(ref.pitch);
  std::vector<double> s = toDouble(sung.pitch);
  outlierRule(r);
  outlierRule(s);
  medianFilter(r, p.nMedianLen1);
  medianFilter(s, p.nMedianLen1);
  toLevels(r);
  toLevels(s);
  // Taken over the whole reference track, unvoiced frames included, before the selection below.
  out.dDiff = spreadOf(r);

  std::vector<double> refEnergy, refLevel, sungEnergy, sungLevel;
  const size_t n = std::min(ref.pitch.size(), sung.pitch.size());
  for (size_t k = 0; k < n; ++k) {
    // Only the singer decides which frames count: singing over a silent reference stays in as a
    // large difference, while notes the singer leaves out are dropped.
    if (!voiced(s[k], p.nVoicedLevel)) continue;
    refEnergy.push_back(valueAt(ref.energy, k, 0.0));
    refLevel.push_back(r[k]);
    sungEnergy.push_back(valueAt(sung.energy, k, 0.0));
    sungLevel.push_back(s[k]);
  }
  const size_t count = sungLevel.size();
  if (count == 0) {
    failDiff(out);
    return 0;
  }

  filterTwice(refEnergy, p);
  filterTwice(sungEnergy, p);
  out.dVolDif = 1.0 - normalisedCorrelation(refEnergy, sungEnergy);

  const double mr = meanOf(refLevel), ms = meanOf(sungLevel);
  out.dKeyDif = std::fabs(mr - ms);
  // No voiced test is needed as in matchKey, since each level kept above has already passed
  // voiced().
  if (out.dKeyDif > p.nKeyShiftLimit)
    for (double& x : sungLevel) x += mr - ms;

  std::vector<double> d(count);
  double matched = 0.0;
  size_t matches = 0;
  for (size_t k = 0; k < count; ++k) {
    d[k] = std::fabs(refLevel[k] - sungLevel[k]);
    if (d[k] <= p.nPitchDiffLimit) {
      matched += d[k];
      ++matches;
    }
  }
  out.dPitDif = matches ? matched / static_cast<double>(matches) : 0.0;

  // The filter works in place, so it must come after dPitDif has read the raw differences. Short
  // spikes are smoothed away before the unmatched frames are counted.
  medianFilter(d, p.nDiffMedianLen);
  const size_t unmatched =
      static_cast<size_t>(std::count_if(d.begin(), d.end(), [&p](double x) { return x > p.nPitchDiffLimit; }));
  out.dTempDif = static_cast<double>(unmatched) / static_cast<double>(count);
  out.dTimbDif = out.dVolDif;
  return 1;
}

// Answers the share of frames lying in long runs of pitch mismatch, or 1000 for an empty track.
// Both tracks come in hertz and by value, because they are filtered and converted here; core is
// cut or padded with 1 Hz to the sung length.
double runRule(std::vector<double> core, std::vector<double> sung) {
  const EvalParams& p = engine().params;
  const size_t n = sung.size();
  if (n == 0) return 1000.0;
  core.resize(n, 1.0);
  outlierRule(sung);
  filterTwice(core, p);
  filterTwice(sung, p);
  toLevels(core);
  toLevels(sung);
  silenceUnvoiced(core, p.nVoicedLevel);
  silenceUnvoiced(sung, p.nVoicedLevel);
  matchKey(voicedMean(core, p.nVoicedLevel), voicedMean(sung, p.nVoicedLevel), sung, p);

  size_t counter = 0, run = 0;
  // The extra pass at k == n closes a run that lasts to the final frame; the k < n test keeps that
  // pass from reading beyond the tracks.
  for (size_t k = 0; k <= n; ++k) {
    if (k < n && std::fabs(core[k] - sung[k]) > p.nPitchDiffLimit) {
      ++run;
      continue;
    }
    // Only runs longer than the limit count, and then in full: with a limit of 5, a run of 5 adds
    // nothing and a run of 6 adds 6, or 0.1 of 60 frames. The clamp keeps a negative limit from
    // turning into a huge unsigned one.
    if (run > static_cast<size_t>(std::max(p.nDiffMedianLen, 0))) counter += run;
    run = 0;
  }
  return static_cast<double>(counter) / static_cast<double>(n);
}

int compareWithMidiReference(const SongOrigFeature& ref, const SongSingFeature& sung, SongDiff& out) {
  const EvalParams& p = engine().params;
  const size_t n = sung.pitch.size();
  out.nSampleShift = sung.shiftSamples;
  if (n == 0) {
    failDiff(out);
    return 0;
  }

  // Padding is done on a copy, so the caller's reference stays as it was. Missing frames get 1 Hz,
  // which becomes level 0, and pitch then has at least n entries for the loops below.
  SongOrigFeature padded = ref;
  while (padded.pitch.size() < n) {
    padded.onsetPitch.push_back(1.0f);
    padded.energy.push_back(0.0f);
    padded.pitch.push_back(1.0f);
    padded.energyCopy.push_back(0.0f);
    padded.corePitch.push_back(1.0f);
  }

  std::vector<double> r = toDouble(padded.pitch);
  std::vector<double> s = toDouble(sung.pitch);
  // Only the sung track goes through the outlier rule here; the reference pitches are just median
  // filtered.
  outlierRule(s);
  filterTwice(r, p);
  filterTwice(s, p);
  toLevels(r);
  toLevels(s);

  // Singing before the reference's first voiced frame is not judged. If there is no such frame,
  // first reaches n, nothing is collected and the comparison fails below.
  size_t first = 0;
  while (first < n && r[first] < p.nVoicedLevel) ++first;
  std::vector<double> refLevel, sungLevel, refEnergy, sungEnergy, core, pitchCopy;
  for (size_t k = first; k < n; ++k) {
    // A frame stays when either side is voiced, so both missed notes and extra singing count; only
    // shared silence is dropped.
    if (!voiced(s[k], p.nVoicedLevel) && !voiced(r[k], p.nVoicedLevel)) continue;
    refLevel.push_back(r[k]);
    sungLevel.push_back(s[k]);
    refEnergy.push_back(valueAt(padded.energy, k, 0.0));
    core.push_back(valueAt(padded.corePitch, k, 1.0));
    sungEnergy.push_back(valueAt(sung.energy, k, 0.0));
    pitchCopy.push_back(valueAt(sung.pitchCopy, k, 1.0));
  }
  if (refLevel.empty()) {
    failDiff(out);
    return 0;
  }

  silenceUnvoiced(refLevel, p.nVoicedLevel);
  silenceUnvoiced(sungLevel, p.nVoicedLevel);
  const double mr = voicedMean(refLevel, p.nVoicedLevel);
  const double ms = voicedMean(sungLevel, p.nVoicedLevel);

  // Unlike spreadOf, this covers only the voiced reference levels and divides by their number, not
  // by one less.
  double spread = 0.0;
  size_t voicedRef = 0;
  for (double x : refLevel)
    if (x > p.nVoicedLevel) {
      spread += (x - mr) * (x - mr);
      ++voicedRef;
    }
  out.dDiff = voicedRef ? std::sqrt(spread / static_cast<double>(voicedRef)) : 0.0;

  filterTwice(refEnergy, p);
  filterTwice(sungEnergy, p);
  out.dVolDif = 1.0 - normalisedCorrelation(refEnergy, sungEnergy);

  out.dKeyDif = matchKey(mr, ms, sungLevel, p);

  double matched = 0.0;
  size_t matches = 0;
  for (size_t k = 0; k < refLevel.size(); ++k) {
    const double d = std::fabs(refLevel[k] - sungLevel[k]);
    if (d <= p.nPitchDiffLimit) {
      matched += d;
      ++matches;
    }
  }
  out.dPitDif = matches ? matched / static_cast<double>(matches) : 1000.0;

  const double key = out.dKeyDif;
  // The target depends on the key difference before the shift, and is 12.5 whenever dPitDif is 100
  // or more. With key 4.7 and dPitDif 1 the target is 6.7, 2.0 away, so 0.4 is added; key 6.0 is
  // only 0.7 away and adds nothing.
  const double target = key < 3.0 && out.dPitDif < 100.0 ? 0.6 : key < 10.0 && out.dPitDif < 100.0 ? 6.7 : 12.5;
  if (std::fabs(key - target) > 0.9) out.dPitDif += 0.2 * std::fabs(key - target);

  out.dTempDif = runRule(std::move(core), std::move(pitchCopy));
  out.dTimbDif = out.dVolDif;
  return 1;
}

// Finds the k nearest training records and the weights that best rebuild the query from them. The
// two vectors are meant for use only when the answer is 1.
int showScoreWeights(const SongDiff& diff, std::vector<size_t>& neighbours, std::vector<double>& weights) {
  const EvalParams& p = engine().params;
  const std::vector<TrainRecord>& set = p.vTrainSet;
  // The upper bound matches the five entries of x and of the array in feature().
  const int features = std::clamp(p.nFeatureCount, 0, 5);
  const int k = p.nNeighbourCount;
  if (set.empty() || k < 1) return 0;

  const float x[5] = {static_cast<float>(diff.dVolDif), static_cast<float>(diff.dKeyDif),
                      static_cast<float>(diff.dPitDif), static_cast<float>(diff.dTempDif),
                      static_cast<float>(diff.dTimbDif)};
  auto feature = [](const TrainRecord& r, int j) {
    const double f[5] = {r.dVolDif, r.dKeyDif, r.dPitDif, r.dTempDif, r.dTimbDif};
    return f[j];
  };
  auto weighted = [&](const TrainRecord& r, int j) { return (feature(r, j) - x[j]) * p.dFeatureWeight[j]; };

  std::vector<double> distance(set.size());
  for (size_t i = 0; i < set.size(); ++i) {
    double sum = 0.0;
    for (int j = 0; j < features; ++j) sum += weighted(set[i], j) * weighted(set[i], j);
    distance[i] = std::sqrt(sum);
  }
  // A chosen record gets ten times the largest distance so the next search passes over it:
  // distances 2, 5, 3 give far = 50 and the order 0, 2, 1.
  const double far = 10.0 * *std::max_element(distance.begin(), distance.end());
  neighbours.clear();
  for (int t = 0; t < k; ++t) {
    const size_t i = static_cast<size_t>(std::min_element(distance.begin(), distance.end()) - distance.begin());
    neighbours.push_back(i);
    distance[i] = far;
  }

  // Each column is one neighbour's weighted offset from the query. NEWMAT counts from 1, hence the
  // + 1, and at least one row is kept when no features are in use.
  NEWMAT::Matrix a(std::max(features, 1), k);
  a = 0.0;
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < features; ++j) a(j + 1, i + 1) = weighted(set[neighbours[i]], j);
  NEWMAT::Matrix g = a.t() * a;
  NEWMAT::IdentityMatrix identity(k);
  const double trace = g.Trace();
  // With fewer features than neighbours g cannot have full rank, so a tiny share of its trace goes
  // on the diagonal to make it solvable. The determinant test does the same for nearly dependent
  // offsets.
  if (features < k) g = g + 1e-15 * trace * identity;
  if (determinant(g) < 1e-15) g = g + 1e-15 * trace * identity;
  NEWMAT::CroutMatrix lu(g);
  if (lu.IsSingular()) return 0;
  NEWMAT::ColumnVector ones(k);
  ones = 1.0;
  // Solves g * v = ones, then scales v to sum to 1. Offsets (1, 0) and (0, 2) give g = diag(1, 4),
  // v = (1, 0.25) and weights 0.8 and 0.2, so the nearer record counts more.
  NEWMAT::ColumnVector v = lu.i() * ones;

  double sum = 0.0;
  for (int i = 1; i <= k; ++i) sum += v(i);
  weights.assign(static_cast<size_t>(k), 0.0);
  for (int i = 0; i < k; ++i) weights[i] = std::fabs(sum) > 1e-15 ? v(i + 1) / sum : v(i + 1);
  return 1;
}

int diffToShowScore(const SongDiff& diff, ShowScore& out) {
  std::vector<size_t> neighbours;
  std::vector<double> weights;
  if (!showScoreWeights(diff, neighbours, weights)) return 0;
  const std::vector<TrainRecord>& set = engine().params.vTrainSet;
  double bril = 0.0, chr = 0.0, fina = 0.0;
  for (size_t i = 0; i < neighbours.size(); ++i) {
    bril += weights[i] * set[neighbours[i]].dBril;
    chr += weights[i] * set[neighbours[i]].dChar;
    fina += weights[i] * set[neighbours[i]].dFina;
  }
  // Weights can be negative or above 1, so a blend may leave the range of the training scores;
  // each score is held to 0 to 1000.
  auto clip = [](double v) { return v > 1000.0 ? 1000.0 : v < 0.0 ? 0.0 : v; };
  out.dDiff = diff.dDiff;
  out.dBril = clip(bril);
  out.dChar = clip(chr);
  out.dFina = clip(fina);
  return 1;
}

}  // namespace tj

// Exceptions are turned into 0 here so that none crosses the exported interface; a null pointer
// also answers 0.
TUNEJUDGE_API int TJE_Diff2ShowScore(const SongDiff* diff, ShowScore* out) {
  try {
    return diff && out ? tj::diffToShowScore(*diff, *out) : 0;
  } catch (...) {
    return 0;
  }
}

TUNEJUDGE_API int TJE_EvaluateSongSing(ShowScore* out) {
  try {
    if (!out) return 0;
    const tj::CTuneEngine& e = tj::engine();
    SongDiff diff;
    int compared = 0;
    if (e.orig.kind == 0)
      compared = tj::compareWithAudioReference(e.orig, e.sing, diff);
    else if (e.orig.kind == 1)
      compared = tj::compareWithMidiReference(e.orig, e.sing, diff);
    // A failed comparison, or a reference kind other than 0 or 1, clears the caller's score before
    // answering 0.
    if (!compared) {
      *out = ShowScore();
      return 0;
    }
    return TJE_Diff2ShowScore(&diff, out) != 0 ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
