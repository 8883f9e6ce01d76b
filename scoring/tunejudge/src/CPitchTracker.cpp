#include "tunejudge/CPitchTracker.h"

#include <algorithm>

namespace tj {
namespace {
constexpr float kNone = 3.0e38f;
}

CPitchTracker::CPitchTracker()
    : m_ring(4 * W, 0.0f),
      m_d(static_cast<size_t>(S) * W, 0.0f),
      m_dn(static_cast<size_t>(S) * (W + 1), 0.0f),
      m_states(S),
      m_bestDn(S, kNone) {
  for (int i = 0; i < S; ++i) {
    m_states[i].d = &m_d[static_cast<size_t>(i) * W];
    m_states[i].dn = &m_dn[static_cast<size_t>(i) * (W + 1)];
  }
  reset();
}

void CPitchTracker::reset() {
  std::fill(m_ring.begin(), m_ring.end(), 0.0f);
  m_write = 0;
  m_current = 0;
  std::fill(m_d.begin(), m_d.end(), 0.0f);
  std::fill(m_dn.begin(), m_dn.end(), 0.0f);
  std::fill(m_bestDn.begin(), m_bestDn.end(), kNone);
  for (PitchLagState& s : m_states) {
    s.bestLag = 0;
    s.value = 0.0f;
    s.dn[0] = 1.0f;
    s.dn[W] = -1.0f;
  }
}

float CPitchTracker::processSample(const float* sample, float* dOut, float* dnOut, int* lagOut, float* valueOut) {
  m_current = (m_current + 1) % S;
  PitchLagState& cur = at(S - 1);
  const PitchLagState& prev = at(S - 2);
  setBestLag(cur, 0);
  cur.value = 0.0f;
  updateDifference(*sample, cur, prev);
  searchLag(cur, 0, W);
  PitchLagState& h = bestLocalEstimate();
  if (dOut) *dOut = h.bestLag < W ? h.d[h.bestLag] : 0.0f;
  if (dnOut) *dnOut = h.dn[h.bestLag];
  if (lagOut) *lagOut = h.bestLag;
  if (valueOut) *valueOut = h.value;
  return h.value;
}

void CPitchTracker::updateDifference(float x, PitchLagState& cur, const PitchLagState& prev) {
  const float old = m_ring[m_write];
  m_ring[m_write] = x;
  m_ring[m_write + 2 * W] = x;
  m_write = (m_write + 1) % (2 * W);
  // newest[-j] is the sample j positions back from the newest one.
  const float* newest = &m_ring[m_write + 2 * W - 1];
  const float a = newest[-W];
  float* d = cur.d;
  const float* pd = prev.d;
  for (int tau = 1; tau < W; ++tau) {
    const float e1 = a - newest[-(W - tau)];
    const float e2 = old - newest[-(2 * W - tau)];
    d[tau] = pd[tau] + e1 * e1 - e2 * e2;
  }
  float* dn = cur.dn;
  float sum = 1.0f;
  for (int tau = 1; tau < W; ++tau) {
    sum += d[tau];
    dn[tau] = d[tau] * static_cast<float>(tau) / sum;
  }
}

void CPitchTracker::searchLag(PitchLagState& state, int lo, int hi) {
  const int lag = findThresholdMinimum(state, lo, hi);
  if (lag != 0) setBestLag(state, lag);
}

void CPitchTracker::setBestLag(PitchLagState& state, int lag) {
  state.bestLag = lag;
  m_bestDn[&state - m_states.data()] = lag != 0 ? state.dn[lag] : kNone;
}

int CPitchTracker::findThresholdMinimum(const PitchLagState& state, int lo, int hi) const {
  lo = std::max(lo, 2);
  hi = std::min(hi, W - 1);
  const float* dn = state.dn;
  float best = 10000.0f;
  int lag = 0;
  for (int k = lo; k <= hi; ++k) {
    if (dn[k - 1] >= dn[k] && dn[k] < dn[k + 1] && dn[k] < best) {
      best = dn[k];
      lag = k;
      if (best < kThreshold) return k;
    }
  }
  return lag;
}

float CPitchTracker::refinePeriod(const PitchLagState& state, int lag) const {
  const float* dn = state.dn;
  int k = lag;
  if (k < 1 || k >= W - 1) return 0.0f;
  for (int steps = 0;;) {
    if (dn[k - 1] < dn[k])
      --k;
    else if (dn[k + 1] <= dn[k])
      ++k;
    else
      break;
    if (++steps > 4 || k >= W - 1 || k < 1) return 0.0f;
  }
  const float a = dn[k] - dn[k - 1];
  const float b = dn[k] - dn[k + 1];
  if (a + b == 0.0f) return 1.0f / static_cast<float>(k);
  return 1.0f / (static_cast<float>(k) - (b - a) / (2.0f * (a + b)));
}

PitchLagState& CPitchTracker::bestLocalEstimate() {
  PitchLagState& centre = at(S / 2);
  PitchLagState* best = &centre;
  float v = centre.dn[centre.bestLag];
  // Ring order from the current index: the first of equal states wins.
  auto scan = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      if (m_bestDn[i] < v) {
        best = &m_states[i];
        v = m_bestDn[i];
      }
    }
  };
  scan(m_current, S);
  scan(0, m_current);
  if (best != &centre) {
    const int r = findThresholdMinimum(centre, best->bestLag - S / 5, best->bestLag + S / 5);
    if (r != 0 && (centre.bestLag == 0 || centre.dn[r] < centre.dn[centre.bestLag])) setBestLag(centre, r);
  }
  centre.value = centre.bestLag != 0 ? refinePeriod(centre, centre.bestLag) : 0.0f;
  return centre;
}

}  // namespace tj
