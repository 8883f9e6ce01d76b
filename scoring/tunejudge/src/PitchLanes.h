// The pitch tracker's vector loops, written once for a vector kind V (V::L floats) and
// included once per instruction set, each time into its own namespace TJ_LANES. Every loop
// does, lane by lane, the float operations of the plain form in their order.
// NOLINT(build/header_guard): included once per instruction set on purpose.

namespace TJ_LANES {

using F = V::F;
using M = V::M;
using I = V::I;
constexpr int L = V::L;
constexpr int W = CPitchTracker::W;
constexpr int S = CPitchTracker::S;
constexpr int kBlock = CPitchTracker::kBlock;

// d[tau] = pd[tau] + (a - newest[tau - W])^2 - (old - newest[tau - 2W])^2 for tau 1 to W - 1
// and on to the end of the last vector.
inline void difference(const float* newest, float a, float old, const float* pd, float* d) {
  const F va = V::set1(a), vo = V::set1(old);
  for (int tau = 1; tau < W; tau += L) {
    const F e1 = V::sub(va, V::load(newest - (W - tau)));
    const F e2 = V::sub(vo, V::load(newest - (2 * W - tau)));
    const F v = V::add(V::load(pd + tau), V::mul(e1, e1));
    V::store(d + tau, V::sub(v, V::mul(e2, e2)));
  }
}

// One block's functions, rows[j] the d row of lane j: the transposed d and dn (entry tau of
// lane j at [tau * kBlock + j]), each lane's smallest minimum and its minima under the
// threshold (bit k % 32 of underT[k / 32 * kBlock + j] for lag k).
inline void block(const float* const* rows, float* dT, float* dnT, uint32_t* underT, CPitchTracker::BlockLags* out) {
  const F threshold = V::set1(CPitchTracker::kThreshold);
  for (int lane = 0; lane < kBlock; lane += L) {
    F sum = V::set1(1.0f), best = V::set1(10000.0f), bestLag = V::set1(0.0f);
    F before = V::set1(0.0f), here = V::set1(0.0f);  // dn at k - 1 and k
    I under = V::zeros();                              // bits of the lags of this word
    // Lag k is a minimum when dn[k - 1] >= dn[k] < dn[k + 1]: the smallest (the first of
    // them) and, bit by bit, those under the threshold.
    auto minimum = [&](int k, F after) {
      const M isMin = V::andm(V::ge(before, here), V::lt(here, after));
      const M smaller = V::andm(isMin, V::lt(here, best));
      best = V::select(smaller, here, best);
      bestLag = V::select(smaller, V::set1(static_cast<float>(k)), bestLag);
      under = V::orBit(under, V::andm(isMin, V::lt(here, threshold)), k % 32);
      if (k % 32 == 31 || k == W - 1) {
        V::store(&underT[k / 32 * kBlock + lane], under);
        under = V::zeros();
      }
    };
    for (int tau0 = 1; tau0 < W; tau0 += L) {
      F c[L];
      for (int j = 0; j < L; ++j) c[j] = V::load(rows[lane + j] + tau0);
      V::transpose(c);
      for (int i = 0; i < L && tau0 + i < W; ++i) {
        const int tau = tau0 + i;
        sum = V::add(sum, c[i]);
        const F dn = V::div(V::mul(c[i], V::set1(static_cast<float>(tau))), sum);
        V::store(dT + tau * kBlock + lane, c[i]);
        V::store(dnT + tau * kBlock + lane, dn);
        if (tau >= 3) minimum(tau - 1, dn);
        before = here;
        here = dn;
      }
    }
    // The last lag against the sentinel.
    minimum(W - 1, V::set1(-1.0f));
    float lags[L];
    V::store(lags, bestLag);
    V::store(&out->dn[lane], best);
    for (int j = 0; j < L; ++j) out->lag[lane + j] = static_cast<int>(lags[j]);
  }
}

// The smallest of the S values (the last vector overlaps the ones before).
inline float windowMin(const float* x) {
  F m = V::load(x + S - L);
  for (int i = 0; i + L <= S; i += L) m = V::min(m, V::load(x + i));
  return V::lowest(m);
}

// Index of the first of the S values equal to v; one of them is.
inline int firstEqual(const float* x, float v) {
  const F vv = V::set1(v);
  for (int i = 0; i + L <= S; i += L) {
    const unsigned hit = V::bits(V::eq(V::load(x + i), vv));
    if (hit) return i + __builtin_ctz(hit);
  }
  const unsigned hit = V::bits(V::eq(V::load(x + S - L), vv));
  return S - L + __builtin_ctz(hit);
}

}  // namespace TJ_LANES
