#include "tunejudge/Dsp.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <complex>

namespace tj {
namespace {

#pragma GCC push_options
#pragma GCC target("avx512f")
// GCC 12 takes the undefined first value inside some AVX-512 intrinsics for an uninitialised one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Outputs k from 0 to count - 1 in groups of 64, each the sum over j of taps[j] in[k + m - 1 - j]
// in the order of j. The last group reads up to 64 inputs past the last one (in must hold
// them) and keeps only the outputs asked for.
void firWide(const double* taps, size_t m, const double* in, size_t count, float* out) {
  for (size_t k = 0; k < count; k += 64) {
    __m512d a[8];
    for (__m512d& v : a) v = _mm512_setzero_pd();
    const double* at = in + k + m - 1;
    for (size_t j = 0; j < m; ++j) {
      const __m512d t = _mm512_set1_pd(taps[j]);
      for (int q = 0; q < 8; ++q) a[q] = _mm512_add_pd(a[q], _mm512_mul_pd(t, _mm512_loadu_pd(at - j + 8 * q)));
    }
    float last[64];
    float* to = k + 64 <= count ? out + k : last;
    for (int q = 0; q < 8; ++q) _mm256_storeu_ps(to + 8 * q, _mm512_cvtpd_ps(a[q]));
    if (to == last) std::copy(last, last + (count - k), out + k);
  }
}

// Outputs k to k + 63 of the FIR over in (m - 1 zeros, then the inputs, then at least 64
// more zeros), each in float with fused multiply-adds, its even and odd taps apart.
void firGroupWide(const float* taps, size_t m, const float* in, size_t k, float* y) {
  __m512 a[8];
  for (__m512& v : a) v = _mm512_setzero_ps();
  const float* at = in + k + m - 1;
  size_t j = 0;
  for (; j + 1 < m; j += 2) {
    const __m512 t0 = _mm512_set1_ps(taps[j]), t1 = _mm512_set1_ps(taps[j + 1]);
    for (int q = 0; q < 4; ++q) {
      a[q] = _mm512_fmadd_ps(t0, _mm512_loadu_ps(at - j + 16 * q), a[q]);
      a[q + 4] = _mm512_fmadd_ps(t1, _mm512_loadu_ps(at - j - 1 + 16 * q), a[q + 4]);
    }
  }
  if (j < m) {
    const __m512 t = _mm512_set1_ps(taps[j]);
    for (int q = 0; q < 4; ++q) a[q] = _mm512_fmadd_ps(t, _mm512_loadu_ps(at - j + 16 * q), a[q]);
  }
  for (int q = 0; q < 4; ++q) _mm512_storeu_ps(y + 16 * q, _mm512_add_ps(a[q], a[q + 4]));
}
#pragma GCC diagnostic pop
#pragma GCC pop_options

}  // namespace

double mean(const float* x, size_t n) {
  if (n == 0) return 0.0;
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) sum += x[i];
  return sum / static_cast<double>(n);
}

double normL2(const float* x, size_t n) {
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) sum += static_cast<double>(x[i]) * x[i];
  return std::sqrt(sum);
}

int firNormAbove(const std::vector<float>& taps, double tapsL1, const float* x, size_t n, double level) {
  static const bool wide = __builtin_cpu_supports("avx512f");
  const size_t m = taps.size();
  if (!wide || m == 0 || m > kMaxFirTaps || n > kMaxBoundedSamples) return -1;
  float in[kMaxFirTaps + kMaxBoundedSamples + 64];
  std::fill(in, in + m - 1, 0.0f);
  float largest = 0.0f;
  double energy = 0.0;
  bool finite = true;
  for (size_t i = 0; i < n; ++i) {
    in[m - 1 + i] = x[i];
    largest = std::max(largest, std::fabs(x[i]));
    energy += static_cast<double>(x[i]) * x[i];
    finite = finite && std::isfinite(x[i]);
  }
  std::fill(in + m - 1 + n, in + m - 1 + n + 64, 0.0f);
  if (!finite) return -1;
  // An output here is within 2 (m + 8) u (tapsL1 times the largest sample) of the true one
  // (float taps and fused sums here, double sums rounded to float there; u the float unit
  // roundoff, the bound twice what it needs), and the true norm is at most tapsL1 times that
  // of x. The relative margin is far above the rounding of the sums of squares and their roots.
  const double apart = 2.0 * (static_cast<double>(m) + 8.0) * std::ldexp(1.0, -24) * tapsL1 * largest;
  constexpr double kMargin = 1e-9;
  const double far = std::sqrt(static_cast<double>(n)) * apart;
  if ((tapsL1 * std::sqrt(energy) * (1.0 + kMargin) + far) * (1.0 + kMargin) < level) return 0;
  // Groups from the last, whose outputs see whole windows of samples.
  double low = 0.0, high = 0.0;
  for (size_t end = n; end > 0;) {
    const size_t k = end > 64 ? end - 64 : 0;
    float y[64];
    firGroupWide(taps.data(), m, in, k, y);
    for (size_t i = 0; i < end - k; ++i) {
      const double v = std::fabs(static_cast<double>(y[i]));
      const double below = std::max(v - apart, 0.0), above = v + apart;
      low += below * below;
      high += above * above;
    }
    if (std::sqrt(low) * (1.0 - kMargin) * (1.0 - kMargin) > level) return 1;
    end = k;
  }
  return std::sqrt(high) * (1.0 + kMargin) * (1.0 + kMargin) < level ? 0 : -1;
}

void medianFilter(std::vector<double>& x, int length) {
  if (length % 2 == 0) --length;
  const size_t n = x.size();
  if (length <= 1 || n < 3) return;
  const ptrdiff_t half = length / 2;
  const ptrdiff_t last = static_cast<ptrdiff_t>(n) - 1;
  const std::vector<double> in(x);
  std::vector<double> window(static_cast<size_t>(length));
  for (ptrdiff_t i = 0; i <= last; ++i) {
    for (ptrdiff_t j = -half; j <= half; ++j)
      window[static_cast<size_t>(j + half)] = in[static_cast<size_t>(std::clamp(i + j, ptrdiff_t{0}, last))];
    std::nth_element(window.begin(), window.begin() + half, window.end());
    x[static_cast<size_t>(i)] = window[static_cast<size_t>(half)];
  }
}

std::vector<double> firBandPass(double low, double high, int taps) {
  std::vector<double> h(taps > 0 ? static_cast<size_t>(taps) : 0);
  if (taps < 2) {
    if (taps == 1) h[0] = 1.0;
    return h;
  }
  const double pi = 3.14159265358979323846;
  const double last = taps - 1;
  const double centre = last / 2.0;
  const double a = -0.5 / (1.0 + std::cos(2.0 * pi / last));
  for (int k = 0; k < taps; ++k) {
    const double t = k - centre;
    double ideal;
    if (std::fabs(t) < 1e-12)
      ideal = 2.0 * (high - low);
    else
      ideal = (std::sin(2.0 * pi * high * t) - std::sin(2.0 * pi * low * t)) / (pi * t);
    const double w = (1.0 + a) / 2.0 - 0.5 * std::cos(2.0 * pi * k / last) - (a / 2.0) * std::cos(4.0 * pi * k / last);
    h[k] = ideal * w;
  }
  const double gain = firGain(h, (low + high) / 2.0);
  if (gain > 0.0)
    for (double& v : h) v /= gain;
  return h;
}

double firGain(const std::vector<double>& taps, double freq) {
  const double pi = 3.14159265358979323846;
  std::complex<double> sum(0.0, 0.0);
  for (size_t k = 0; k < taps.size(); ++k) sum += taps[k] * std::polar(1.0, -2.0 * pi * freq * static_cast<double>(k));
  return std::abs(sum);
}

void firFilter(const std::vector<double>& taps, float* x, size_t n) {
  const size_t m = taps.size();
  if (m == 0 || n == 0) return;
  if (m > kMaxFirTaps) {
    std::vector<double> in(x, x + n);
    for (size_t k = 0; k < n; ++k) {
      const size_t top = k + 1 < m ? k + 1 : m;
      double acc = 0.0;
      for (size_t j = 0; j < top; ++j) acc += taps[j] * in[k - j];
      x[k] = static_cast<float>(acc);
    }
    return;
  }
  // In place, block by block from the end: an output reads only inputs at or before it, and
  // those are still unfiltered. Inputs before the first count as 0: their terms come last
  // and add a zero to a sum that started at +0, which changes nothing.
  constexpr size_t kOut = 256;
  constexpr size_t kPast = 64;
  double in[kOut + kMaxFirTaps + kPast];
  for (size_t end = n; end > 0;) {
    const size_t begin = end > kOut ? end - kOut : 0;
    // in[i] is the input at begin - (m - 1) + i.
    const size_t count = end - begin + m - 1;
    for (size_t i = 0; i < count; ++i) in[i] = begin + i >= m - 1 ? static_cast<double>(x[begin + i - (m - 1)]) : 0.0;
    static const bool wide = __builtin_cpu_supports("avx512f");
    if (wide) {
      std::fill(in + count, in + count + kPast, 0.0);
      firWide(taps.data(), m, in, end - begin, x + begin);
      end = begin;
      continue;
    }
    size_t k = 0;
    for (; k + 8 <= end - begin; k += 8) {
      __m128d a0 = _mm_setzero_pd(), a1 = _mm_setzero_pd(), a2 = _mm_setzero_pd(), a3 = _mm_setzero_pd();
      const double* at = in + k + m - 1;
      for (size_t j = 0; j < m; ++j) {
        const __m128d t = _mm_set1_pd(taps[j]);
        a0 = _mm_add_pd(a0, _mm_mul_pd(t, _mm_loadu_pd(at - j)));
        a1 = _mm_add_pd(a1, _mm_mul_pd(t, _mm_loadu_pd(at - j + 2)));
        a2 = _mm_add_pd(a2, _mm_mul_pd(t, _mm_loadu_pd(at - j + 4)));
        a3 = _mm_add_pd(a3, _mm_mul_pd(t, _mm_loadu_pd(at - j + 6)));
      }
      float* out = x + begin + k;
      _mm_storel_pi(reinterpret_cast<__m64*>(out), _mm_cvtpd_ps(a0));
      _mm_storel_pi(reinterpret_cast<__m64*>(out + 2), _mm_cvtpd_ps(a1));
      _mm_storel_pi(reinterpret_cast<__m64*>(out + 4), _mm_cvtpd_ps(a2));
      _mm_storel_pi(reinterpret_cast<__m64*>(out + 6), _mm_cvtpd_ps(a3));
    }
    for (; k < end - begin; ++k) {
      double acc = 0.0;
      for (size_t j = 0; j < m; ++j) acc += taps[j] * in[k + m - 1 - j];
      x[begin + k] = static_cast<float>(acc);
    }
    end = begin;
  }
}

}  // namespace tj
