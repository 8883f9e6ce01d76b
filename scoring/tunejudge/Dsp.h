#pragma once
// Small signal-processing primitives, in double precision.
#include <cstddef>
#include <vector>

namespace tj {

double mean(const float* x, size_t n);

// Euclidean norm.
double normL2(const float* x, size_t n);

// Running median of length L in place: an even L acts as L - 1; L of 1 or less and tracks
// of fewer than 3 samples stay as they are; the window repeats the end samples.
void medianFilter(std::vector<double>& x, int length);

// Windowed-sinc FIR band-pass with the Blackman window
// w(k) = (1 + a)/2 - 0.5 cos(2 pi k / (N-1)) - (a/2) cos(4 pi k / (N-1)),
// a = -0.5 / (1 + cos(2 pi / (N-1))), edges in cycles per sample,
// scaled to unit gain at the centre of the pass band.
std::vector<double> firBandPass(double low, double high, int taps);

// Gain of a FIR at a frequency in cycles per sample.
double firGain(const std::vector<double>& taps, double freq);

// y[k] = sum of taps[m] x[k - m] from a zero delay line, in place, the sum in the order of m.
// Up to kMaxFirTaps taps it needs no memory of its own.
constexpr size_t kMaxFirTaps = 256;
void firFilter(const std::vector<double>& taps, float* x, size_t n);

// Whether the norm of firFilter's output on x is above level, without working it out when
// bounds settle it: 1 when it surely is, 0 when it surely is not, -1 when it may be either or
// nothing was bounded (without 16-float vectors, for more than kMaxBoundedSamples samples or
// more than kMaxFirTaps taps, or with samples that are not finite). The bounds: the output in
// float in another order (taps as floats, tapsL1 the sum of the magnitudes of the double
// taps), widened by the largest rounding error of both ways, group after group of outputs
// until their share alone is above level; and at first the norm of x times tapsL1.
constexpr size_t kMaxBoundedSamples = 4096;
int firNormAbove(const std::vector<float>& taps, double tapsL1, const float* x, size_t n, double level);

}  // namespace tj
