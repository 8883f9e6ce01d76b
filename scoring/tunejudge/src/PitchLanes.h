// The pitch tracker's vector loops, written once for a vector kind V (V::L floats) and
// included once per instruction set, each time into its own namespace TJ_LANES. Every loop
// does, lane by lane, the float operations of the plain form in their order.
// No include guard: it is meant to be included more than once.

namespace TJ_LANES {

using F = V::F;
using M = V::M;
using I = V::I;
constexpr int L = V::L;
constexpr int W = CPitchTracker::W;
constexpr int S = CPitchTracker::S;
constexpr int kBlock = CPitchTracker::kBlock;

// One block's functions. newest[j] is lane j's newest sample in the ring, newest[j - i] the
// one i samples before it; pd the row of the sample before the block. Out: the rows of d
// (rows[j] of lane j; with keepRows false only those the block's next lanes and the next
// block read: each lane group's last), the transposed dn (entry tau of lane j at [tau * kBlock + j]), each
// lane's smallest minimum and its minima under the threshold (bit k % 32 of
// underT[k / 32 * kBlock + j] for lag k).
// Past is how far back the ring holds samples since a reset, for every sample of the block:
// kFresh when the samples W and 2W back are still the ring's zeros (then e1 is -x[tau - W]
// and e2 is 0), kYoung when only those 2W back are (e2 is -x[tau - 2W]); the same values as
// the whole update.
enum Past { kFresh, kYoung, kOld };
// With kFresh, d is 0 in every lane at the lags below zeroLags (the samples they read are the
// ring's zeros): whole vectors of them are stored as 0 without working them out, as are the
// words of lags none of which can be a minimum.
template <bool keepRows, Past past>
inline void block(const float* newest, const float* pd, float* const* rows, float* dnT, uint32_t* underT,
                  CPitchTracker::BlockLags* out, int zeroLags) {
  // Lags as floats, and the bit of a lag in its word.
  static const struct Tables {
    float lag[W + 1];
    uint32_t bit[W + 1];
    Tables() {
      for (int k = 0; k <= W; ++k) {
        lag[k] = static_cast<float>(k);
        bit[k] = 1u << (k % 32);
      }
    }
  } tables;
  const F threshold = V::set1(CPitchTracker::kThreshold);
  for (int lane = 0; lane < kBlock; lane += L) {
    // The running sum over the lags, lane by lane.
    F sum = V::set1(1.0f);
    int from = 1;
    if constexpr (past == kFresh) {
      // 0 + 0 * 0 is 0, so is 0 * tau / 1, and the sum stays 1.
      const F zero = V::set1(0.0f);
      for (; from + L <= zeroLags; from += L) {
        for (int j = keepRows ? 0 : L - 1; j < L; ++j) V::store(rows[lane + j] + from, zero);
        for (int i = 0; i < L; ++i) V::store(dnT + (from + i) * kBlock + lane, zero);
      }
    } else {
      (void)zeroLags;
    }
    for (int tau0 = from; tau0 < W; tau0 += L) {
      // d[tau] = d before + (a - x[tau - W])^2 - (old - x[tau - 2W])^2, a sample after another,
      // with a = x[-W] and old = x[-2W] counted back from the lane's newest sample x[0]; lags
      // on to the end of the last vector.
      F c[L];
      F before = V::load((lane == 0 ? pd : rows[lane - 1]) + tau0);
      for (int j = 0; j < L; ++j) {
        const float* x = newest + lane + j;
        if constexpr (past == kFresh) {
          const F y = V::load(x - (W - tau0));
          c[j] = V::add(before, V::mul(y, y));
        } else if constexpr (past == kYoung) {
          const F e1 = V::sub(V::set1(x[-W]), V::load(x - (W - tau0)));
          const F y = V::load(x - (2 * W - tau0));
          c[j] = V::sub(V::add(before, V::mul(e1, e1)), V::mul(y, y));
        } else {
          const F e1 = V::sub(V::set1(x[-W]), V::load(x - (W - tau0)));
          const F e2 = V::sub(V::set1(x[-2 * W]), V::load(x - (2 * W - tau0)));
          c[j] = V::sub(V::add(before, V::mul(e1, e1)), V::mul(e2, e2));
        }
        if constexpr (keepRows)
          V::store(rows[lane + j] + tau0, c[j]);
        else if (j == L - 1)
          V::store(rows[lane + j] + tau0, c[j]);
        before = c[j];
      }
      V::transpose(c);
      for (int i = 0; i < L && tau0 + i < W; ++i) {
        const int tau = tau0 + i;
        sum = V::add(sum, c[i]);
        V::store(dnT + tau * kBlock + lane, V::div(V::mul(c[i], V::set1(tables.lag[tau])), sum));
      }
    }
    // Lag k is a minimum when dn[k - 1] >= dn[k] < dn[k + 1] (dn[W] is the sentinel): the
    // smallest, the first of them, kept in four parts by k % 4 so that no part waits on the
    // last lag's; and, bit by bit, those under the threshold.
    const float* dn = dnT + lane;
    F best[4], bestLag[4];
    for (int j = 0; j < 4; ++j) {
      best[j] = V::set1(10000.0f);
      bestLag[j] = V::set1(0.0f);
    }
    I under = V::zeros();
    auto minimum = [&](int k, int part) {
      const F here = V::load(dn + k * kBlock);
      const M isMin = V::andm(V::ge(V::load(dn + (k - 1) * kBlock), here), V::lt(here, V::load(dn + (k + 1) * kBlock)));
      const M smaller = V::andm(isMin, V::lt(here, best[part]));
      best[part] = V::select(smaller, here, best[part]);
      bestLag[part] = V::select(smaller, V::set1(tables.lag[k]), bestLag[part]);
      under = V::orBit(under, V::andm(isMin, V::lt(here, threshold)), tables.bit[k]);
    };
    for (int w = 0; w < CPitchTracker::kUnderWords; ++w) {
      int k = 32 * w;
      const int end = std::min(k + 32, W);
      // dn is 0 at every lag before from: no lag up to from - 2 is a minimum.
      if (end - 1 <= from - 2) {
        V::store(&underT[w * kBlock + lane], V::zeros());
        continue;
      }
      if (w == 0) {
        minimum(2, 2);
        minimum(3, 3);
        k = 4;
      }
      for (; k < end; k += 4) {
        minimum(k, 0);
        minimum(k + 1, 1);
        minimum(k + 2, 2);
        minimum(k + 3, 3);
      }
      V::store(&underT[w * kBlock + lane], under);
      under = V::zeros();
    }
    // The smallest of the parts, the earliest lag of equal ones.
    F value = best[0], lag = bestLag[0];
    for (int j = 1; j < 4; ++j) {
      const M take = V::orm(V::lt(best[j], value), V::andm(V::eq(best[j], value), V::lt(bestLag[j], lag)));
      value = V::select(take, best[j], value);
      lag = V::select(take, bestLag[j], lag);
    }
    float lags[L];
    V::store(lags, lag);
    V::store(&out->dn[lane], value);
    for (int j = 0; j < L; ++j) out->lag[lane + j] = static_cast<int>(lags[j]);
  }
}

// The smallest of the S values of the window x but its newest and those of the group it is
// in, given the smallest of each whole group of kBlock values after its first group: its
// first kBlock values and those groups'.
inline float windowMin(const float* x, const float* groups) {
  F m = V::load(x);
  for (int i = 0; i < kBlock; i += L) m = V::min(V::min(m, V::load(x + i)), V::load(groups + i));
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
