// Band-pass pre-filter, voice detection, the two pitch trackers and post-processing.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "tunejudge/CPitchTracker.h"
#include "tunejudge/Dsp.h"
#include "tunejudge/Engine.h"

namespace tj {

namespace {

// The band-pass of the engine's edges at a rate, as doubles, as floats and the sum of their
// magnitudes. The design depends on the edges only: kept until they change.
struct BandPass {
  double low = -1.0, high = -1.0;
  std::vector<double> taps;
  std::vector<float> floatTaps;
  double l1 = 0.0;
};

const BandPass& bandPass(int rate) {
  static BandPass design;
  const EvalParams& p = engine().params;
  const double low = static_cast<double>(p.nLowFreq) / rate, high = static_cast<double>(p.nHighFreq) / rate;
  if (design.taps.empty() || design.low != low || design.high != high) {
    design.taps = firBandPass(low, high, 128);
    design.floatTaps.assign(design.taps.begin(), design.taps.end());
    design.l1 = 0.0;
    for (const double t : design.taps) design.l1 += std::fabs(t);
    design.low = low;
    design.high = high;
  }
  return design;
}

// The gating clears a quiet run only when it is longer than this many samples.
double silenceMinSamples(int rate) { return engine().params.nSilenceMinLen * rate * 0.001; }

}  // namespace

int preFilter(float* samples, int n, int rate, float mean) {
  try {
    if (!samples || n <= 0 || rate <= 0) return 0;
    const EvalParams& p = engine().params;
    for (int i = 0; i < n; ++i) samples[i] -= mean;
    firFilter(bandPass(rate).taps, samples, static_cast<size_t>(n));

    // Silence gating: a run below the threshold longer than nSilenceMinLen is cleared.
    const int step = std::max(1, static_cast<int>(rate * 0.01));
    const double longest = silenceMinSamples(rate);
    const float threshold = p.fVoiceThreshold;
    int i = 0;
    while (i < n) {
      while (i < n && samples[i] >= threshold) i += step;
      if (i >= n) break;
      int j = i + 1;
      while (j < n && samples[j] < threshold) j += step;
      if (longest < j - i) std::fill(samples + i, samples + std::min(j, n), 0.0f);
      i = j;
    }
    return 1;
  } catch (...) {
    return 0;
  }
}

namespace {

float autocorrelationPitch(const float* x, int n, int rate) {
  if (n < 2) return 1.0f;
  std::vector<double> r(static_cast<size_t>(n - 1));
  for (int k = 0; k <= n - 2; ++k) {
    double sum = 0.0;
    for (int j = 0; j < n - k; ++j) sum += static_cast<double>(x[j + k]) * x[j];
    r[k] = sum;
  }
  int i = 0;
  while (i <= n - 2 && r[i] > 0.0) ++i;
  if (i > n - 2) return 1.0f;
  double c = std::trunc(r[i]);
  int lag = i;
  for (int j = i + 1; j <= n - 2; ++j) {
    if (r[j] > c) {
      lag = j;
      c = std::trunc(r[j]);
    }
  }
  if (lag == 0) return 1.0f;
  float pitch = static_cast<float>(rate) / static_cast<float>(lag);
  if (pitch > 1000.0f) pitch = 1.0f;
  engine().vSongSingRealTimePitch.push_back(pitch);
  return pitch;
}

float yinPitch(const float* x, int n, int rate) {
  if (n <= 0) return 1.0f;
  // One tracker for every frame, reset to the state of a fresh one.
  static CPitchTracker tracker;
  static std::vector<float> values;
  tracker.reset();
  if (values.size() < static_cast<size_t>(n)) values.resize(static_cast<size_t>(n));
  // The values are 1 / period, which never rises with the period: the median value is that of
  // the median period counted from the longest, one division instead of one a sample. A period
  // that is not a number keeps the values' own order.
  tracker.processPeriods(x, n, values.data());
  const auto end = values.begin() + n;
  float median = 0.0f;
  if (std::none_of(values.begin(), end, [](float p) { return std::isnan(p); })) {
    std::nth_element(values.begin(), values.begin() + n / 2, end, std::greater<float>());
    median = 1.0f / values[n / 2];
  } else {
    for (auto v = values.begin(); v != end; ++v) *v = 1.0f / *v;
    std::nth_element(values.begin(), values.begin() + n / 2, end);
    median = values[n / 2];
  }
  float pitch = static_cast<float>(rate) * median;
  if (pitch < 1.0f) pitch = 1.0f;
  engine().vSongSingRealTimePitch.push_back(pitch);
  return pitch;
}

// Moves a sung level by an octave when that brings it closer to the reference.
float octaveCorrect(float level, int timeMs) {
  const CTuneEngine& e = engine();
  if (level < kMinLevel) return level;
  if (!refHasPitch(e.orig, frameIndex(timeMs, e.params.nFrameTimeInterval))) return level;
  const float up = level + kOctave;
  const float down = level - kOctave;
  const float d0 = pitchDifference(level, timeMs, false);
  const float dUp = pitchDifference(up, timeMs, false);
  const float dDown = pitchDifference(down, timeMs, false);
  float candidate = level;
  float dc = d0;
  if (!(d0 < dUp)) {
    candidate = up;
    dc = dUp;
  }
  return dDown < dc ? down : candidate;
}

}  // namespace
}  // namespace tj

using tj::engine;

TUNEJUDGE_API int TJE_bfDetectSingingVoice(const float* samples, int n, int rate) {
  try {
    if (!samples || n <= 0) return 0;
    // A real-time frame is filtered in a copy on the stack.
    constexpr int kOnStack = 2048;
    float onStack[kOnStack];
    std::vector<float> large;
    float* copy = onStack;
    if (n > kOnStack) {
      large.resize(static_cast<size_t>(n));
      copy = large.data();
    }
    std::copy(samples, samples + n, copy);
    const size_t count = static_cast<size_t>(n);
    const float mean = static_cast<float>(tj::mean(copy, count));
    const double threshold = engine().params.fVoiceThreshold;
    // Most frames are far from the threshold: bounds of the filtered norm settle them, when the
    // gating cannot clear anything (a quiet run is at most the frame and a step longer).
    const int step = std::max(1, static_cast<int>(rate * 0.01));
    if (rate > 0 && n + step <= tj::silenceMinSamples(rate)) {
      for (int i = 0; i < n; ++i) copy[i] -= mean;
      const tj::BandPass& band = tj::bandPass(rate);
      const int above =
          tj::firNormAbove(band.floatTaps, band.l1, copy, count, threshold * std::sqrt(static_cast<double>(n)));
      if (above >= 0) return above;
      // The mean is already taken off.
      tj::preFilter(copy, n, rate, 0.0f);
    } else {
      tj::preFilter(copy, n, rate, mean);
    }
    const double norm = tj::normL2(copy, count);
    const double rms = std::sqrt(norm * norm / n);
    return rms > threshold ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

TUNEJUDGE_API float TJE_frTrackPitch(const float* samples, int n, int rate, int type) {
  try {
    switch (type) {
      case 0: engine().vSongSingRealTimePitch.push_back(1.0f); return 1.0f;
      case 1: return samples ? tj::autocorrelationPitch(samples, n, rate) : 1.0f;
      case 2: return samples ? tj::yinPitch(samples, n, rate) : 1.0f;
      default: return 1.0f;
    }
  } catch (...) {
    return 1.0f;
  }
}

TUNEJUDGE_API float TJE_frTrackPitchPostProcess(float pitchHz, int timeMs) {
  try {
    float level = pitchHz > 0.0f ? static_cast<float>(20.0 * std::log10(static_cast<double>(pitchHz))) : 0.0f;
    if (timeMs >= 0 && engine().autoTone != 0) level = tj::octaveCorrect(level, timeMs);
    engine().vSongSingRealTimePitchPostProcessed.push_back(level);
    return level;
  } catch (...) {
    return 0.0f;
  }
}
