/*
 * Gives reference results for voice detection and pitch tracking, one frame at a time. Detection
 * filters a copy of the frame and compares its root mean square with a threshold. Tracking feeds
 * the unfiltered samples one by one to a new Tracker and takes the median of its values. Each step
 * of the Tracker derives the newest lag state from the one before it, then reports the state in
 * the middle of its window, 92 steps behind the newest sample, so samples must come in order.
 */
#pragma once
// The real-time pitch path written out plainly, the way it was first built: a fresh tracker
// with its 185 lag states per frame, every scan one state or one lag at a time, the filter
// on a copy of its input. The engine's fast path is held to these results.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tunejudge/Dsp.h"

namespace plainpitch {

// Lags run from 1 to W - 1 = 183, which at 11025 Hz reaches down to about 60 Hz. S is odd, so the
// centre state has 92 states on either side.
constexpr int W = 184;
constexpr int S = 185;
constexpr float kThreshold = 0.1f;

struct Settings {
  int lowHz = 80, highHz = 900;
  // Used twice: as the signed level for gating and as the root mean square a voiced frame must
  // exceed.
  float voiceThreshold = 2.0f;
  int silenceMinMs = 400;
};

// The band-pass pre-filter with its silence gating, in place.
inline void preFilter(float* x, int n, int rate, float mean, const Settings& s = Settings()) {
  for (int i = 0; i < n; ++i) x[i] -= mean;
  const std::vector<double> taps =
      tj::firBandPass(static_cast<double>(s.lowHz) / rate, static_cast<double>(s.highHz) / rate, 128);
  // The output overwrites x, yet each output needs up to 127 earlier inputs, hence the copy.
  // Inputs before the frame count as 0.
  const std::vector<double> in(x, x + n);
  for (int k = 0; k < n; ++k) {
    double acc = 0.0;
    for (int j = 0; j <= k && j < 128; ++j) acc += taps[j] * in[k - j];
    x[k] = static_cast<float>(acc);
  }
  // The step of 10 ms is 110 samples at 11025 Hz. At least 1 keeps the loops moving at rates below
  // 100.
  const int step = std::max(1, static_cast<int>(rate * 0.01));
  const double longest = s.silenceMinMs * rate * 0.001;
  int i = 0;
  while (i < n) {
    while (i < n && x[i] >= s.voiceThreshold) i += step;
    if (i >= n) break;
    int j = i + 1;
    while (j < n && x[j] < s.voiceThreshold) j += step;
    // j can run past n by less than a step. The length is compared with that overshoot, so only
    // the fill is cut to n.
    if (longest < j - i) std::fill(x + i, x + std::min(j, n), 0.0f);
    i = j;
  }
}

inline int detectVoice(const float* samples, int n, int rate, const Settings& s = Settings()) {
  std::vector<float> copy(samples, samples + n);
  preFilter(copy.data(), n, rate, static_cast<float>(tj::mean(copy.data(), copy.size())), s);
  const double norm = tj::normL2(copy.data(), copy.size());
  // The comparison is strict, so a level of exactly 2 is not voice, and neither is a NaN.
  return std::sqrt(norm * norm / n) > s.voiceThreshold ? 1 : 0;
}

struct LagState {
  std::vector<float> d = std::vector<float>(W, 0.0f);
  std::vector<float> dn = std::vector<float>(W + 1, 0.0f);
  int bestLag = 0;
  float value = 0.0f;
};

// What one step reports: the picked state's d and dn at its lag, the lag and the value.
struct Step {
  float d, dn;
  int lag;
  float value;
};

class Tracker {
 public:
  Tracker() : m_ring(2 * W, 0.0f), m_states(S) {
    for (LagState& s : m_states) {
      // A state without a lag has bestLag 0 and so reads 1 here, which a real dip below 1 beats.
      // The -1 at W keeps lag W - 1 from counting as a minimum.
      s.dn[0] = 1.0f;
      s.dn[W] = -1.0f;
    }
  }

  Step processSample(float x) {
    // Moving on first makes at(S - 1) the oldest slot, which is then overwritten as the newest
    // state.
    m_current = (m_current + 1) % S;
    LagState& cur = at(S - 1);
    const LagState& prev = at(S - 2);
    cur.bestLag = 0;
    cur.value = 0.0f;
    updateDifference(x, cur, prev);
    const int lag = findThresholdMinimum(cur, 0, W);
    if (lag != 0) cur.bestLag = lag;
    LagState& h = bestLocalEstimate();
    return {h.bestLag < W ? h.d[h.bestLag] : 0.0f, h.dn[h.bestLag], h.bestLag, h.value};
  }

 private:
  LagState& at(int offset) { return m_states[(m_current + offset) % S]; }
  // The sample j positions before the newest one.
  float back(int j) const { return m_ring[(m_write - 1 - j + 4 * W) % (2 * W)]; }

  void updateDifference(float x, LagState& cur, const LagState& prev) {
    // Must be read before the write: this sample, 2 W positions back, is about to leave the ring.
    // Each lag adds the pair that enters the window of W pairs and subtracts the one that leaves.
    const float old = m_ring[m_write];
    m_ring[m_write] = x;
    m_write = (m_write + 1) % (2 * W);
    const float a = back(W);
    for (int tau = 1; tau < W; ++tau) {
      const float e1 = a - back(W - tau);
      const float e2 = old - back(2 * W - tau);
      cur.d[tau] = prev.d[tau] + e1 * e1 - e2 * e2;
    }
    // Starting from 1 makes silence give 0 / 1 = 0 instead of 0 / 0.
    float sum = 1.0f;
    for (int tau = 1; tau < W; ++tau) {
      sum += cur.d[tau];
      cur.dn[tau] = cur.d[tau] * static_cast<float>(tau) / sum;
    }
  }

  static int findThresholdMinimum(const LagState& s, int lo, int hi) {
    // The bounds keep k - 1 and k + 1 inside dn, whose last entry is the -1. A result of 0 means
    // no minimum.
    lo = std::max(lo, 2);
    hi = std::min(hi, W - 1);
    float best = 10000.0f;
    int lag = 0;
    for (int k = lo; k <= hi; ++k) {
      if (s.dn[k - 1] >= s.dn[k] && s.dn[k] < s.dn[k + 1] && s.dn[k] < best) {
        best = s.dn[k];
        lag = k;
        if (best < kThreshold) return k;
      }
    }
    return lag;
  }

  static float refinePeriod(const LagState& s, int lag) {
    int k = lag;
    if (k < 1 || k >= W - 1) return 0.0f;
    for (int steps = 0;;) {
      if (s.dn[k - 1] < s.dn[k])
        --k;
      else if (s.dn[k + 1] <= s.dn[k])
        ++k;
      else
        break;
      // The walk to the bottom may take four steps; a fifth, or reaching either edge, gives 0 for
      // no pitch.
      if (++steps > 4 || k >= W - 1 || k < 1) return 0.0f;
    }
    const float a = s.dn[k] - s.dn[k - 1];
    const float b = s.dn[k] - s.dn[k + 1];
    if (a + b == 0.0f) return 1.0f / static_cast<float>(k);
    return 1.0f / (static_cast<float>(k) - (b - a) / (2.0f * (a + b)));
  }

  LagState& bestLocalEstimate() {
    LagState& centre = at(S / 2);
    LagState* best = &centre;
    float v = centre.dn[centre.bestLag];
    for (int i = 0; i < S; ++i) {
      LagState& s = at(i);
      if (s.bestLag != 0 && s.dn[s.bestLag] < v) {
        best = &s;
        v = s.dn[s.bestLag];
      }
    }
    if (best != &centre) {
      // The state with the deepest dip guides the centre to search within 37 lags of it: for lag
      // 50 that is 13 to 87, which excludes the double period at 100. The centre takes the new lag
      // only if its own dn is lower there.
      const int r = findThresholdMinimum(centre, best->bestLag - S / 5, best->bestLag + S / 5);
      if (r != 0 && (centre.bestLag == 0 || centre.dn[r] < centre.dn[centre.bestLag])) centre.bestLag = r;
    }
    centre.value = centre.bestLag != 0 ? refinePeriod(centre, centre.bestLag) : 0.0f;
    return centre;
  }

  std::vector<float> m_ring;
  int m_write = 0;
  std::vector<LagState> m_states;
  int m_current = 0;
};

// The sliding YIN tracker with its median: the pitch in Hz, 1.0 when none.
inline float trackPitch(const float* x, int n, int rate) {
  // The first 92 values are 0, as the centre is still an unused state. In a frame of 120 samples
  // they outnumber the rest, so the median is 0 and the result 1. The frame must not be empty.
  Tracker t;
  std::vector<float> values(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) values[i] = t.processSample(x[i]).value;
  std::sort(values.begin(), values.end());
  const float pitch = static_cast<float>(rate) * values[n / 2];
  return pitch < 1.0f ? 1.0f : pitch;
}

}  // namespace plainpitch
