#include "tunejudge/CPitchTracker.h"

#include <immintrin.h>

#include <algorithm>

// The loops over lags run four (or, with AVX2, eight) at a time. They do the same float
// operations in the same order as one lag at a time, so the results are the same to the bit.
namespace tj {
namespace {

constexpr float kNone = 3.0e38f;
constexpr int W = CPitchTracker::W;
constexpr int S = CPitchTracker::S;

float laneMin(__m128 v) {
  v = _mm_min_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)));
  v = _mm_min_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtss_f32(v);
}

// Index of the first of the n (at least 4) values equal to v; one of them is. The last four
// overlap values already found not equal.
int firstEqual(const float* x, int n, float v) {
  const __m128 vv = _mm_set1_ps(v);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const int hit = _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(x + i), vv));
    if (hit) return i + __builtin_ctz(static_cast<unsigned>(hit));
  }
  const int hit = _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(x + n - 4), vv));
  return n - 4 + __builtin_ctz(static_cast<unsigned>(hit));
}

#define TJ_WIDE __attribute__((target("avx2")))

// d[tau] = pd[tau] + (a - newest[tau - W])^2 - (old - newest[tau - 2W])^2 for tau 1 to W.
TJ_WIDE void differenceWide(const float* newest, float a, float old, const float* pd, float* d) {
  const __m256 va = _mm256_set1_ps(a), vo = _mm256_set1_ps(old);
  for (int tau = 1; tau <= W; tau += 8) {
    const __m256 e1 = _mm256_sub_ps(va, _mm256_loadu_ps(newest - (W - tau)));
    const __m256 e2 = _mm256_sub_ps(vo, _mm256_loadu_ps(newest - (2 * W - tau)));
    const __m256 v = _mm256_add_ps(_mm256_loadu_ps(pd + tau), _mm256_mul_ps(e1, e1));
    _mm256_storeu_ps(d + tau, _mm256_sub_ps(v, _mm256_mul_ps(e2, e2)));
  }
}

// The smallest of the S values (the last eight overlap the ones before).
TJ_WIDE float windowMinWide(const float* x) {
  __m256 m0 = _mm256_loadu_ps(x), m1 = _mm256_loadu_ps(x + S - 8);
  for (int i = 8; i + 16 <= S; i += 16) {
    m0 = _mm256_min_ps(m0, _mm256_loadu_ps(x + i));
    m1 = _mm256_min_ps(m1, _mm256_loadu_ps(x + i + 8));
  }
  const __m256 m = _mm256_min_ps(m0, m1);
  return laneMin(_mm_min_ps(_mm256_castps256_ps128(m), _mm256_extractf128_ps(m, 1)));
}

TJ_WIDE int firstEqualWide(const float* x, int n, float v) {
  const __m256 vv = _mm256_set1_ps(v);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const int hit = _mm256_movemask_ps(_mm256_cmp_ps(_mm256_loadu_ps(x + i), vv, _CMP_EQ_OQ));
    if (hit) return i + __builtin_ctz(static_cast<unsigned>(hit));
  }
  const int hit = _mm256_movemask_ps(_mm256_cmp_ps(_mm256_loadu_ps(x + n - 8), vv, _CMP_EQ_OQ));
  return n - 8 + __builtin_ctz(static_cast<unsigned>(hit));
}

// The threshold scan's first pass over whole groups of eight from lo: a lag under the
// threshold (returned), else k after the last group and the smallest minimum in *best.
TJ_WIDE int scanWide(const float* dn, int lo, int hi, float* best, int* under) {
  const __m256 threshold = _mm256_set1_ps(CPitchTracker::kThreshold);
  __m256 smallest = _mm256_set1_ps(10000.0f);
  int k = lo;
  for (; k + 7 <= hi; k += 8) {
    const __m256 here = _mm256_loadu_ps(dn + k);
    const __m256 other = _mm256_or_ps(_mm256_cmp_ps(_mm256_loadu_ps(dn + k - 1), here, _CMP_NGE_UQ),
                                      _mm256_cmp_ps(here, _mm256_loadu_ps(dn + k + 1), _CMP_NLT_UQ));
    const int hit = _mm256_movemask_ps(_mm256_andnot_ps(other, _mm256_cmp_ps(here, threshold, _CMP_LT_OQ)));
    if (hit) {
      *under = k + __builtin_ctz(static_cast<unsigned>(hit));
      return k;
    }
    smallest = _mm256_min_ps(_mm256_or_ps(here, other), smallest);
  }
  *best = laneMin(_mm_min_ps(_mm256_castps256_ps128(smallest), _mm256_extractf128_ps(smallest, 1)));
  *under = 0;
  return k;
}

}  // namespace

bool CPitchTracker::hasWideVectors() {
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide;
}

CPitchTracker::CPitchTracker(bool wide)
    : m_ring(4 * W, 0.0f),
      m_d(static_cast<size_t>(kSlots + 1) * kStride, 0.0f),
      m_dn(static_cast<size_t>(kSlots + 1) * kStride, 0.0f),
      m_bestLag(S - 1 + kHistory, 0),
      m_bestDn(S - 1 + kHistory, kNone),
      m_wide(wide) {
  m_zeroD = &m_d[static_cast<size_t>(kSlots) * kStride];
  m_zeroDn = &m_dn[static_cast<size_t>(kSlots) * kStride];
  // dn[0] and the sentinel dn[W] are never written again.
  for (int i = 0; i <= kSlots; ++i) {
    m_dn[static_cast<size_t>(i) * kStride] = 1.0f;
    m_dn[static_cast<size_t>(i) * kStride + W] = -1.0f;
  }
  reset();
}

void CPitchTracker::reset() {
  // The states before the first sample all read as the zero state, so only the samples and
  // the lags of those states need clearing.
  std::fill(m_ring.begin(), m_ring.end(), 0.0f);
  m_write = 0;
  m_next = 0;
  m_done = 0;
  std::fill(m_bestLag.begin(), m_bestLag.begin() + (S - 1), 0);
  std::fill(m_bestDn.begin(), m_bestDn.begin() + (S - 1), kNone);
  m_at = S - 1;
}

float CPitchTracker::processSample(const float* sample, float* dOut, float* dnOut, int* lagOut, float* valueOut) {
  updateDifferences(sample, 1);
  const float value = step();
  const long centre = m_done - 1 - S / 2;
  const int lag = m_bestLag[m_at - 1 - S / 2];
  if (dOut) *dOut = lag < W ? slotD(centre)[lag] : 0.0f;
  if (dnOut) *dnOut = slotDn(centre)[lag];
  if (lagOut) *lagOut = lag;
  if (valueOut) *valueOut = value;
  return value;
}

void CPitchTracker::processSamples(const float* x, int n, float* values) {
  for (int i = 0; i < n; i += kBlock) {
    const int count = std::min(kBlock, n - i);
    updateDifferences(x + i, count);
    for (int j = 0; j < count; ++j) values[i + j] = step();
  }
}

void CPitchTracker::updateDifferences(const float* x, int count) {
  float* d[kBlock];
  float* dn[kBlock];
  for (int j = 0; j < count; ++j) {
    const long s = m_next + j;
    d[j] = slotD(s);
    dn[j] = slotDn(s);
    const float* pd = slotD(s - 1);
    const float old = m_ring[m_write];
    m_ring[m_write] = x[j];
    m_ring[m_write + 2 * W] = x[j];
    m_write = (m_write + 1) % (2 * W);
    // newest[-j] is the sample j positions back from the newest one.
    const float* newest = &m_ring[m_write + 2 * W - 1];
    // Lags 1 to W; d[W] only pads the last group.
    if (m_wide) {
      differenceWide(newest, newest[-W], old, pd, d[j]);
      continue;
    }
    const __m128 a = _mm_set1_ps(newest[-W]);
    const __m128 o = _mm_set1_ps(old);
    for (int tau = 1; tau <= W; tau += 4) {
      const __m128 e1 = _mm_sub_ps(a, _mm_loadu_ps(newest - (W - tau)));
      const __m128 e2 = _mm_sub_ps(o, _mm_loadu_ps(newest - (2 * W - tau)));
      const __m128 v = _mm_add_ps(_mm_loadu_ps(pd + tau), _mm_mul_ps(e1, e1));
      _mm_storeu_ps(d[j] + tau, _mm_sub_ps(v, _mm_mul_ps(e2, e2)));
    }
  }
  if (count == kBlock && m_next % kBlock == 0) {
    normaliseBlock(d[0], dn[0]);
  } else {
    // The running sum (starting at 1) goes into dn first.
    for (int j = 0; j < count; ++j) {
      float sum = 1.0f;
      for (int tau = 1; tau < W; ++tau) {
        sum += d[j][tau];
        dn[j][tau] = sum;
      }
      __m128 t = _mm_setr_ps(1.0f, 2.0f, 3.0f, 4.0f);
      for (int tau = 1; tau <= W; tau += 4) {
        const __m128 v = _mm_mul_ps(_mm_loadu_ps(d[j] + tau), t);
        _mm_storeu_ps(dn[j] + tau, _mm_div_ps(v, _mm_loadu_ps(dn[j] + tau)));
        t = _mm_add_ps(t, _mm_set1_ps(4.0f));
      }
      dn[j][W] = -1.0f;
    }
  }
  m_next += count;
}

void CPitchTracker::normaliseBlock(const float* d, float* dn) {
  // Four samples share a vector, one lag after another: each sample's running sum depends
  // on its previous lag only, so the four groups of a block run side by side.
  __m128 sum[kBlock / 4];
  for (__m128& v : sum) v = _mm_set1_ps(1.0f);
  for (int tau = 1; tau <= W; tau += 4) {
    const __m128 t0 = _mm_set1_ps(static_cast<float>(tau));
    const __m128 t1 = _mm_set1_ps(static_cast<float>(tau + 1));
    const __m128 t2 = _mm_set1_ps(static_cast<float>(tau + 2));
    const __m128 t3 = _mm_set1_ps(static_cast<float>(tau + 3));
    for (int g = 0; g < kBlock / 4; ++g) {
      const float* in = d + 4 * g * kStride + tau;
      __m128 r0 = _mm_loadu_ps(in), r1 = _mm_loadu_ps(in + kStride);
      __m128 r2 = _mm_loadu_ps(in + 2 * kStride), r3 = _mm_loadu_ps(in + 3 * kStride);
      _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
      sum[g] = _mm_add_ps(sum[g], r0);
      r0 = _mm_div_ps(_mm_mul_ps(r0, t0), sum[g]);
      sum[g] = _mm_add_ps(sum[g], r1);
      r1 = _mm_div_ps(_mm_mul_ps(r1, t1), sum[g]);
      sum[g] = _mm_add_ps(sum[g], r2);
      r2 = _mm_div_ps(_mm_mul_ps(r2, t2), sum[g]);
      sum[g] = _mm_add_ps(sum[g], r3);
      r3 = _mm_div_ps(_mm_mul_ps(r3, t3), sum[g]);
      _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
      float* out = dn + 4 * g * kStride + tau;
      _mm_storeu_ps(out, r0);
      _mm_storeu_ps(out + kStride, r1);
      _mm_storeu_ps(out + 2 * kStride, r2);
      _mm_storeu_ps(out + 3 * kStride, r3);
    }
  }
  // Lag W only padded the last group of lags.
  for (int j = 0; j < kBlock; ++j) dn[j * kStride + W] = -1.0f;
}

float CPitchTracker::step() {
  if (m_at == static_cast<int>(m_bestLag.size())) {
    std::copy(m_bestLag.end() - (S - 1), m_bestLag.end(), m_bestLag.begin());
    std::copy(m_bestDn.end() - (S - 1), m_bestDn.end(), m_bestDn.begin());
    m_at = S - 1;
  }
  const long s = m_done;
  PitchLagState cur;
  cur.dn = slotDn(s);
  const int lag = findThresholdMinimum(cur, 0, W);
  m_bestLag[m_at] = lag;
  m_bestDn[m_at] = lag != 0 ? cur.dn[lag] : kNone;

  // The centre is S / 2 samples older than the newest; the window holds the S newest.
  const int c = m_at - S / 2;
  PitchLagState centre;
  centre.d = slotD(s - S / 2);
  centre.dn = slotDn(s - S / 2);
  centre.bestLag = m_bestLag[c];
  const float v = centre.dn[centre.bestLag];
  const float* window = &m_bestDn[m_at - (S - 1)];
  float smallest = 0.0f;
  if (m_wide) {
    smallest = windowMinWide(window);
  } else {
    __m128 m0 = _mm_loadu_ps(window), m1 = _mm_loadu_ps(window + 4);
    __m128 m2 = _mm_loadu_ps(window + 8), m3 = _mm_loadu_ps(window + 12);
    int i = 16;
    for (; i + 16 <= S; i += 16) {
      m0 = _mm_min_ps(m0, _mm_loadu_ps(window + i));
      m1 = _mm_min_ps(m1, _mm_loadu_ps(window + i + 4));
      m2 = _mm_min_ps(m2, _mm_loadu_ps(window + i + 8));
      m3 = _mm_min_ps(m3, _mm_loadu_ps(window + i + 12));
    }
    for (; i + 4 <= S; i += 4) m0 = _mm_min_ps(m0, _mm_loadu_ps(window + i));
    // The last four overlap the ones before.
    m1 = _mm_min_ps(m1, _mm_loadu_ps(window + S - 4));
    smallest = laneMin(_mm_min_ps(_mm_min_ps(m0, m1), _mm_min_ps(m2, m3)));
  }
  // The first of the smallest in the window's order wins, when it is below the centre's.
  if (smallest < v) {
    const int at = m_wide ? firstEqualWide(window, S, smallest) : firstEqual(window, S, smallest);
    const int best = m_bestLag[m_at - (S - 1) + at];
    const int r = findThresholdMinimum(centre, best - S / 5, best + S / 5);
    if (r != 0 && (centre.bestLag == 0 || centre.dn[r] < centre.dn[centre.bestLag])) {
      centre.bestLag = r;
      m_bestLag[c] = r;
      m_bestDn[c] = centre.dn[r];
    }
  }
  ++m_at;
  ++m_done;
  return centre.bestLag != 0 ? refinePeriod(centre, centre.bestLag) : 0.0f;
}

int CPitchTracker::findThresholdMinimum(const PitchLagState& state, int lo, int hi) const {
  lo = std::max(lo, 2);
  hi = std::min(hi, W - 1);
  const float* dn = state.dn;
  // The first local minimum under the threshold wins at once. Else the first of the smallest
  // minima: their value is found on the way, their place in a second pass. Lags that are no
  // minimum read as NaN (all bits set), which the minimum passes over.
  const __m128 threshold = _mm_set1_ps(kThreshold);
  __m128 smallest = _mm_set1_ps(10000.0f);
  int k = lo;
  if (m_wide) {
    float wideBest = 10000.0f;
    int under = 0;
    k = scanWide(dn, lo, hi, &wideBest, &under);
    if (under) return under;
    smallest = _mm_set1_ps(wideBest);
  }
  for (; k + 7 <= hi; k += 8) {
    const __m128 here0 = _mm_loadu_ps(dn + k), here1 = _mm_loadu_ps(dn + k + 4);
    const __m128 other0 =
        _mm_or_ps(_mm_cmpnge_ps(_mm_loadu_ps(dn + k - 1), here0), _mm_cmpnlt_ps(here0, _mm_loadu_ps(dn + k + 1)));
    const __m128 other1 =
        _mm_or_ps(_mm_cmpnge_ps(_mm_loadu_ps(dn + k + 3), here1), _mm_cmpnlt_ps(here1, _mm_loadu_ps(dn + k + 5)));
    const __m128 under0 = _mm_andnot_ps(other0, _mm_cmplt_ps(here0, threshold));
    const __m128 under1 = _mm_andnot_ps(other1, _mm_cmplt_ps(here1, threshold));
    if (_mm_movemask_ps(_mm_or_ps(under0, under1))) {
      const int first = _mm_movemask_ps(under0) | (_mm_movemask_ps(under1) << 4);
      return k + __builtin_ctz(static_cast<unsigned>(first));
    }
    smallest = _mm_min_ps(_mm_or_ps(here0, other0), smallest);
    smallest = _mm_min_ps(_mm_or_ps(here1, other1), smallest);
  }
  if (k + 3 <= hi) {
    const __m128 here = _mm_loadu_ps(dn + k);
    const __m128 other =
        _mm_or_ps(_mm_cmpnge_ps(_mm_loadu_ps(dn + k - 1), here), _mm_cmpnlt_ps(here, _mm_loadu_ps(dn + k + 1)));
    const int under = _mm_movemask_ps(_mm_andnot_ps(other, _mm_cmplt_ps(here, threshold)));
    if (under) return k + __builtin_ctz(static_cast<unsigned>(under));
    smallest = _mm_min_ps(_mm_or_ps(here, other), smallest);
    k += 4;
  }
  float best = laneMin(smallest);
  for (; k <= hi; ++k) {
    if (dn[k - 1] >= dn[k] && dn[k] < dn[k + 1]) {
      if (dn[k] < kThreshold) return k;
      best = std::min(best, dn[k]);
    }
  }
  if (!(best < 10000.0f)) return 0;
  const __m128 value = _mm_set1_ps(best);
  for (k = lo; k + 3 <= hi; k += 4) {
    const __m128 here = _mm_loadu_ps(dn + k);
    const __m128 minimum =
        _mm_and_ps(_mm_cmpge_ps(_mm_loadu_ps(dn + k - 1), here), _mm_cmplt_ps(here, _mm_loadu_ps(dn + k + 1)));
    const int hit = _mm_movemask_ps(_mm_and_ps(minimum, _mm_cmpeq_ps(here, value)));
    if (hit) return k + __builtin_ctz(static_cast<unsigned>(hit));
  }
  for (; k <= hi; ++k)
    if (dn[k] == best && dn[k - 1] >= dn[k] && dn[k] < dn[k + 1]) return k;
  return 0;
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

}  // namespace tj
