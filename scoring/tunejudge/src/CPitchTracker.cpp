#include "tunejudge/CPitchTracker.h"

#include <immintrin.h>

#include <algorithm>
#include <limits>

namespace tj {
namespace {

constexpr float kNone = 3.0e38f;
constexpr int W = CPitchTracker::W;
constexpr int S = CPitchTracker::S;

// Four floats a vector: the processor's baseline.
struct Sse {
  static constexpr int L = 4;
  using F = __m128;
  using M = __m128;
  using I = __m128i;
  static I zeros() { return _mm_setzero_si128(); }
  static I orBit(I bits, M m, uint32_t bit) {
    return _mm_or_si128(bits, _mm_and_si128(_mm_castps_si128(m), _mm_set1_epi32(static_cast<int>(bit))));
  }
  static void store(uint32_t* p, I v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static F load(const float* p) { return _mm_loadu_ps(p); }
  static void store(float* p, F v) { _mm_storeu_ps(p, v); }
  static F set1(float v) { return _mm_set1_ps(v); }
  static F add(F a, F b) { return _mm_add_ps(a, b); }
  static F sub(F a, F b) { return _mm_sub_ps(a, b); }
  static F mul(F a, F b) { return _mm_mul_ps(a, b); }
  static F div(F a, F b) { return _mm_div_ps(a, b); }
  static F min(F a, F b) { return _mm_min_ps(a, b); }
  static M ge(F a, F b) { return _mm_cmpge_ps(a, b); }
  static M lt(F a, F b) { return _mm_cmplt_ps(a, b); }
  static M eq(F a, F b) { return _mm_cmpeq_ps(a, b); }
  static M andm(M a, M b) { return _mm_and_ps(a, b); }
  static M orm(M a, M b) { return _mm_or_ps(a, b); }
  static F select(M m, F a, F b) { return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b)); }
  static unsigned bits(M m) { return static_cast<unsigned>(_mm_movemask_ps(m)); }
  static float lowest(F v) {
    v = _mm_min_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_min_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtss_f32(v);
  }
  static void transpose(F* r) { _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]); }
};

}  // namespace

namespace sse {
using V = Sse;
}
#define TJ_LANES sse
#include "PitchLanes.h"
#undef TJ_LANES

#pragma GCC push_options
#pragma GCC target("avx2")
namespace {

struct Avx2 {
  static constexpr int L = 8;
  using F = __m256;
  using M = __m256;
  using I = __m256i;
  static I zeros() { return _mm256_setzero_si256(); }
  static I orBit(I bits, M m, uint32_t bit) {
    return _mm256_or_si256(bits, _mm256_and_si256(_mm256_castps_si256(m), _mm256_set1_epi32(static_cast<int>(bit))));
  }
  static void store(uint32_t* p, I v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static F load(const float* p) { return _mm256_loadu_ps(p); }
  static void store(float* p, F v) { _mm256_storeu_ps(p, v); }
  static F set1(float v) { return _mm256_set1_ps(v); }
  static F add(F a, F b) { return _mm256_add_ps(a, b); }
  static F sub(F a, F b) { return _mm256_sub_ps(a, b); }
  static F mul(F a, F b) { return _mm256_mul_ps(a, b); }
  static F div(F a, F b) { return _mm256_div_ps(a, b); }
  static F min(F a, F b) { return _mm256_min_ps(a, b); }
  static M ge(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }
  static M lt(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
  static M eq(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
  static M andm(M a, M b) { return _mm256_and_ps(a, b); }
  static M orm(M a, M b) { return _mm256_or_ps(a, b); }
  static F select(M m, F a, F b) { return _mm256_blendv_ps(b, a, m); }
  static unsigned bits(M m) { return static_cast<unsigned>(_mm256_movemask_ps(m)); }
  static float lowest(F v) { return Sse::lowest(_mm_min_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1))); }
  static void transpose(F* r) {
    F t[8], u[8];
    for (int i = 0; i < 8; i += 2) {
      t[i] = _mm256_unpacklo_ps(r[i], r[i + 1]);
      t[i + 1] = _mm256_unpackhi_ps(r[i], r[i + 1]);
    }
    for (int i = 0; i < 8; i += 4) {
      u[i] = _mm256_shuffle_ps(t[i], t[i + 2], 0x44);
      u[i + 1] = _mm256_shuffle_ps(t[i], t[i + 2], 0xEE);
      u[i + 2] = _mm256_shuffle_ps(t[i + 1], t[i + 3], 0x44);
      u[i + 3] = _mm256_shuffle_ps(t[i + 1], t[i + 3], 0xEE);
    }
    for (int i = 0; i < 4; ++i) {
      r[i] = _mm256_permute2f128_ps(u[i], u[i + 4], 0x20);
      r[i + 4] = _mm256_permute2f128_ps(u[i], u[i + 4], 0x31);
    }
  }
};

}  // namespace

namespace avx2 {
using V = Avx2;
}
#define TJ_LANES avx2
#include "PitchLanes.h"
#undef TJ_LANES
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx512f")
// GCC 12 takes the undefined first value inside some AVX-512 intrinsics for an uninitialised one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
namespace {

struct Avx512 {
  static constexpr int L = 16;
  using F = __m512;
  using M = __mmask16;
  using I = __m512i;
  static I zeros() { return _mm512_setzero_si512(); }
  static I orBit(I bits, M m, uint32_t bit) {
    return _mm512_mask_or_epi32(bits, m, bits, _mm512_set1_epi32(static_cast<int>(bit)));
  }
  static void store(uint32_t* p, I v) { _mm512_storeu_si512(p, v); }
  static F load(const float* p) { return _mm512_loadu_ps(p); }
  static void store(float* p, F v) { _mm512_storeu_ps(p, v); }
  static F set1(float v) { return _mm512_set1_ps(v); }
  static F add(F a, F b) { return _mm512_add_ps(a, b); }
  static F sub(F a, F b) { return _mm512_sub_ps(a, b); }
  static F mul(F a, F b) { return _mm512_mul_ps(a, b); }
  static F div(F a, F b) { return _mm512_div_ps(a, b); }
  static F min(F a, F b) { return _mm512_min_ps(a, b); }
  static M ge(F a, F b) { return _mm512_cmp_ps_mask(a, b, _CMP_GE_OQ); }
  static M lt(F a, F b) { return _mm512_cmp_ps_mask(a, b, _CMP_LT_OQ); }
  static M eq(F a, F b) { return _mm512_cmp_ps_mask(a, b, _CMP_EQ_OQ); }
  static M andm(M a, M b) { return static_cast<M>(a & b); }
  static M orm(M a, M b) { return static_cast<M>(a | b); }
  static F select(M m, F a, F b) { return _mm512_mask_blend_ps(m, b, a); }
  static unsigned bits(M m) { return m; }
  static float lowest(F v) {
    const __m256 h =
        _mm256_min_ps(_mm512_castps512_ps256(v), _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(v), 1)));
    return Avx2::lowest(h);
  }
  static void transpose(F* r) {
    F t[16], u[16];
    for (int i = 0; i < 16; i += 2) {
      t[i] = _mm512_unpacklo_ps(r[i], r[i + 1]);
      t[i + 1] = _mm512_unpackhi_ps(r[i], r[i + 1]);
    }
    for (int i = 0; i < 16; i += 4) {
      u[i] = _mm512_shuffle_ps(t[i], t[i + 2], 0x44);
      u[i + 1] = _mm512_shuffle_ps(t[i], t[i + 2], 0xEE);
      u[i + 2] = _mm512_shuffle_ps(t[i + 1], t[i + 3], 0x44);
      u[i + 3] = _mm512_shuffle_ps(t[i + 1], t[i + 3], 0xEE);
    }
    // u[4i + m] holds, in its quarter q, column 4q + m of rows 4i to 4i + 3.
    for (int m = 0; m < 4; ++m) {
      const F a = _mm512_shuffle_f32x4(u[m], u[4 + m], 0x88), b = _mm512_shuffle_f32x4(u[m], u[4 + m], 0xDD);
      const F c = _mm512_shuffle_f32x4(u[8 + m], u[12 + m], 0x88), d = _mm512_shuffle_f32x4(u[8 + m], u[12 + m], 0xDD);
      r[m] = _mm512_shuffle_f32x4(a, c, 0x88);
      r[8 + m] = _mm512_shuffle_f32x4(a, c, 0xDD);
      r[4 + m] = _mm512_shuffle_f32x4(b, d, 0x88);
      r[12 + m] = _mm512_shuffle_f32x4(b, d, 0xDD);
    }
  }
};

}  // namespace

namespace avx512 {
using V = Avx512;
}
#define TJ_LANES avx512
#include "PitchLanes.h"
#undef TJ_LANES
#pragma GCC diagnostic pop
#pragma GCC pop_options

namespace {

// The first lag between lo and hi whose bit is set in a lane's words (word w at
// [w * CPitchTracker::kBlock]); 0 when none.
int firstBit(const uint32_t* words, int lo, int hi) {
  for (int w = lo / 32; w <= hi / 32; ++w) {
    uint32_t m = words[w * CPitchTracker::kBlock];
    if (w == lo / 32) m &= ~0u << (lo % 32);
    if (w == hi / 32 && hi % 32 != 31) m &= (1u << (hi % 32 + 1)) - 1;
    if (m) return w * 32 + __builtin_ctz(m);
  }
  return 0;
}

// The period refinePeriod gives the reciprocal of, on dn entries stride floats apart;
// infinity where it gives 0.
float refinedPeriod(const float* dn, int stride, int lag) {
  constexpr float kNoPeriod = std::numeric_limits<float>::infinity();
  int k = lag;
  if (k < 1 || k >= W - 1) return kNoPeriod;
  auto at = [dn, stride](int i) { return dn[static_cast<std::ptrdiff_t>(i) * stride]; };
  for (int steps = 0;;) {
    if (at(k - 1) < at(k))
      --k;
    else if (at(k + 1) <= at(k))
      ++k;
    else
      break;
    if (++steps > 4 || k >= W - 1 || k < 1) return kNoPeriod;
  }
  const float a = at(k) - at(k - 1);
  const float b = at(k) - at(k + 1);
  if (a + b == 0.0f) return static_cast<float>(k);
  return static_cast<float>(k) - (b - a) / (2.0f * (a + b));
}

// refinePeriod: 1 / infinity is 0.
float refine(const float* dn, int stride, int lag) { return 1.0f / refinedPeriod(dn, stride, lag); }

}  // namespace

int CPitchTracker::widestVectors() {
  static const int lanes = __builtin_cpu_supports("avx512f") ? 16 : __builtin_cpu_supports("avx2") ? 8 : 4;
  return lanes;
}

bool CPitchTracker::hasVectors(int lanes) {
  return lanes == 4 || (lanes <= widestVectors() && (lanes == 8 || lanes == 16));
}

CPitchTracker::CPitchTracker(int lanes)
    : m_ring(2 * kRing + 2 * kBlock, 0.0f),
      m_rows(static_cast<size_t>(kRows) * kRow, 0.0f),
      m_zeroRow(kRow, 0.0f),
      m_dnT(kBlocks * kColumns, 0.0f),
      m_under(static_cast<size_t>(kBlocks) * kUnderWords * kBlock, 0),
      m_block(),
      m_bestLag(S - 1 + kHistory, 0),
      m_bestDn(S - 1 + kHistory, kNone),
      m_groupDn((S - 1 + kHistory) / kBlock + 2 * kBlock, kNone),
      m_lanes(hasVectors(lanes) ? lanes : 4) {
  // dn[0] and the sentinel dn[W] are never written again.
  for (int b = 0; b < kBlocks; ++b)
    for (int j = 0; j < kBlock; ++j) {
      m_dnT[b * kColumns + j] = 1.0f;
      m_dnT[b * kColumns + static_cast<size_t>(W) * kBlock + j] = -1.0f;
    }
  reset();
}

void CPitchTracker::reset() {
  // The states before the first sample are the zero state: only the samples and the lags of
  // those states need clearing.
  std::fill(m_ring.begin(), m_ring.end(), 0.0f);
  m_write = 0;
  m_next = 0;
  m_done = 0;
  m_rowsFrom = 0;
  std::fill(m_bestLag.begin(), m_bestLag.begin() + (S - 1), 0);
  std::fill(m_bestDn.begin(), m_bestDn.begin() + (S - 1), kNone);
  std::fill(m_groupDn.begin(), m_groupDn.end(), kNone);
  m_groupNow = kNone;
  m_at = S - 1;
}

float CPitchTracker::processSample(const float* sample, float* dOut, float* dnOut, int* lagOut, float* valueOut) {
  advance(sample, 1, true);
  const float value = 1.0f / step();
  const long centre = m_done - 1 - S / 2;
  const int lag = m_bestLag[m_at - 1 - S / 2];
  if (dOut)
    *dOut = centre < 0 ? 0.0f : centre < m_rowsFrom ? std::numeric_limits<float>::quiet_NaN() : row(centre)[lag];
  if (dnOut) *dnOut = centre < 0 ? 1.0f : columnDn(centre)[lag * kBlock];
  if (lagOut) *lagOut = lag;
  if (valueOut) *valueOut = value;
  return value;
}

void CPitchTracker::processSamples(const float* x, int n, float* values) {
  processPeriods(x, n, values);
  for (int i = 0; i < n; ++i) values[i] = 1.0f / values[i];
}

void CPitchTracker::processPeriods(const float* x, int n, float* periods) {
  for (int i = 0; i < n;) {
    const int count = std::min(kBlock - static_cast<int>(m_next % kBlock), n - i);
    advance(x + i, count, false);
    for (int j = 0; j < count; ++j) periods[i + j] = step();
    i += count;
  }
  // A block not finished yet is worked out again, with its rows, by the next single step.
  if (n > 0) m_rowsFrom = m_next - m_next % kBlock;
}

void CPitchTracker::advance(const float* x, int count, bool keepRows) {
  // The block's new samples first, then their rows: the ring holds 4W samples, so the ones
  // 2W back that the rows read are still there.
  for (int j = 0; j < count; ++j) {
    m_ring[m_write + j] = x[j];
    m_ring[m_write + j + kRing] = x[j];
  }
  const int write = m_write;
  m_write = (m_write + count) % kRing;
  // The whole block: lanes not reached yet are worked out again later.
  const long first = m_next - m_next % kBlock;
  const float* newest = &m_ring[write - m_next % kBlock + kRing];
  const float* pd = first == 0 ? m_zeroRow.data() : row(first - 1);
  m_next += count;
  float* rows[kBlock];
  for (int j = 0; j < kBlock; ++j) rows[j] = row(first + j);
  const size_t at = static_cast<size_t>((first / kBlock) % kBlocks) * kColumns;
  uint32_t* under = &m_under[static_cast<size_t>((first / kBlock) % kBlocks) * kUnderWords * kBlock];
  // Single steps keep every row of d, for the outputs of the state they pick.
  using Kernel = void (*)(const float*, const float*, float* const*, float*, uint32_t*, BlockLags*, int);
#define TJ_KERNELS(ns, keep) \
  { ns::block<keep, ns::kFresh>, ns::block<keep, ns::kYoung>, ns::block<keep, ns::kOld> }
#define TJ_WIDTH(ns) \
  { TJ_KERNELS(ns, false), TJ_KERNELS(ns, true) }
  static constexpr Kernel kKernels[3][2][3] = {TJ_WIDTH(sse), TJ_WIDTH(avx2), TJ_WIDTH(avx512)};
#undef TJ_WIDTH
#undef TJ_KERNELS
  // The block's last sample: how far back the ring holds its samples since the reset.
  const long last = first + kBlock - 1;
  const int past = last < W ? 0 : last < 2 * W ? 1 : 2;
  const Kernel kernel = kKernels[m_lanes == 16 ? 2 : m_lanes == 8 ? 1 : 0][keepRows][past];
  // Before the first W samples, the lag states' d is 0 at the lags tau with last + tau < W.
  kernel(newest, pd, rows, &m_dnT[at], under, &m_block, past == 0 ? static_cast<int>(W - last) : 0);
  // The first minimum under the threshold wins.
  for (int j = 0; j < kBlock; ++j) {
    const int k = firstBit(under + j, 2, W - 1);
    if (k != 0) {
      m_block.lag[j] = k;
      m_block.dn[j] = m_dnT[at + static_cast<size_t>(k) * kBlock + j];
    }
  }
}

float CPitchTracker::step() {
  if (m_at == static_cast<int>(m_bestLag.size())) {
    m_groupDn[(m_at - 1) / kBlock] = m_groupNow;
    std::copy(m_bestLag.end() - (S - 1), m_bestLag.end(), m_bestLag.begin());
    std::copy(m_bestDn.end() - (S - 1), m_bestDn.end(), m_bestDn.begin());
    // kHistory is whole groups: the groups move with their samples, those after are not reached.
    const int moved = (S - 1 + kBlock - 1) / kBlock;
    std::copy(m_groupDn.begin() + kHistory / kBlock, m_groupDn.begin() + kHistory / kBlock + moved, m_groupDn.begin());
    std::fill(m_groupDn.begin() + moved, m_groupDn.end(), kNone);
    m_at = S - 1;
  }
  const long s = m_done;
  const int lane = static_cast<int>(s % kBlock);
  const int lag = m_block.lag[lane];
  m_bestLag[m_at] = lag;
  const float newest = lag != 0 ? m_block.dn[lane] : kNone;
  m_bestDn[m_at] = newest;

  // The centre is S / 2 samples older than the newest; the window holds the S newest.
  const long centre = s - S / 2;
  const int c = m_at - S / 2;
  int centreLag = m_bestLag[c];
  // The search in the centre's own function can only change its lag when the centre has a
  // minimum under the threshold (its lag is then the first of them) and finds another one
  // below it: a smaller minimum over the threshold never is below the centre's own.
  // The centre's lag is then the first of them, so it has some when its dn is under the threshold.
  const uint32_t* under = centre >= 0 ? columnUnder(centre) : nullptr;
  if (under && centreLag != 0 && m_bestDn[c] < kThreshold) {
    const float v = m_bestDn[c];
    const float* window = &m_bestDn[m_at - (S - 1)];
    const float* groups = &m_groupDn[(m_at - (S - 1)) / kBlock + 1];
    float smallest = 0.0f;
    switch (m_lanes) {
      case 16: smallest = avx512::windowMin(window, groups); break;
      case 8: smallest = avx2::windowMin(window, groups); break;
      default: smallest = sse::windowMin(window, groups); break;
    }
    // The group being filled is kept aside: its smallest goes into the table when it is whole.
    smallest = std::min(smallest, std::min(m_groupNow, newest));
    // The first of the smallest in the window's order wins, when it is below the centre's.
    if (smallest < v) {
      int first = 0;
      switch (m_lanes) {
        case 16: first = avx512::firstEqual(window, smallest); break;
        case 8: first = avx2::firstEqual(window, smallest); break;
        default: first = sse::firstEqual(window, smallest); break;
      }
      const int best = m_bestLag[m_at - (S - 1) + first];
      const int r = firstBit(under, std::max(best - S / 5, 2), std::min(best + S / 5, W - 1));
      if (r != 0) {
        const float dn = columnDn(centre)[r * kBlock];
        if (dn < v) {
          centreLag = r;
          m_bestLag[c] = r;
          m_bestDn[c] = dn;
          m_groupDn[c / kBlock] = std::min(m_groupDn[c / kBlock], dn);
        }
      }
    }
  }
  m_groupNow = m_at % kBlock == 0 ? newest : std::min(m_groupNow, newest);
  if (m_at % kBlock == kBlock - 1) m_groupDn[m_at / kBlock] = m_groupNow;
  ++m_at;
  ++m_done;
  return centreLag != 0 ? refinedPeriod(columnDn(centre), kBlock, centreLag) : std::numeric_limits<float>::infinity();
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

float CPitchTracker::refinePeriod(const PitchLagState& state, int lag) const { return refine(state.dn, 1, lag); }

}  // namespace tj
