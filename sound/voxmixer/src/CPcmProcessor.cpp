/*
 * Copies bytes in and out of a caller's ring, mixes two stereo streams with an adapting gain and
 * converts sample rates by linear interpolation. The ring functions keep no state but the index
 * passed in. The mix carries one gain per channel from call to call, and resample returns a
 * pointer into the object's own buffer, which the next call overwrites.
 */
#include "CPcmProcessor.h"

#include <cstdlib>
#include <cstring>

namespace voxmixer {

namespace {

bool ringArgsGood(const void* ring, int ringSize, const int* index, const void* data, int n) {
  return ring && index && data && ringSize > 0 && n >= 0 && n <= ringSize && *index >= 0 && *index < ringSize;
}

// a + (b - a) x j / l, the quotient truncated toward a.
inline int16_t between(int a, int b, int j, int l) {
  const int d = b - a;
  // Samples can lie 65535 apart, so the product with j needs 64 bits. Working on the magnitude
  // truncates alike both ways: a third from 0 to 10 gives 3, from 10 to 0 gives 7.
  const int q = static_cast<int>(static_cast<int64_t>(std::abs(d)) * j / l);
  return static_cast<int16_t>(d < 0 ? a - q : a + q);
}

inline int16_t limit(float a, float wa, float b, float wb, float& gain, float step) {
  const int v = static_cast<int>(a * wa + b * wb);
  const int e = static_cast<int>(static_cast<float>(v) * gain);
  if (e > 32767 || e < -32768) {
    // A clipped sample lowers the gain for the samples after it, and the test keeps the gain above
    // zero.
    if (step < gain) gain -= step;
    return e > 32767 ? int16_t(32767) : int16_t(-32768);
  }
  if (gain < 1.0f) gain += step;
  return static_cast<int16_t>(e);
}

}  // namespace

int ringWrite(unsigned char* ring, int ringSize, int* index, const void* src, int n) {
  if (!ringArgsGood(ring, ringSize, index, src, n)) return -1;
  const int i = *index;
  const auto* from = static_cast<const unsigned char*>(src);
  if (i + n <= ringSize) {
    std::memcpy(ring + i, from, static_cast<size_t>(n));
    *index = (i + n) % ringSize;
  } else {
    // With a ring of 8, index 6 and n 5, two bytes go to the end, three to the start, and the
    // index becomes 3.
    const int head = ringSize - i;
    std::memcpy(ring + i, from, static_cast<size_t>(head));
    std::memcpy(ring, from + head, static_cast<size_t>(n - head));
    *index = n - head;
  }
  return 0;
}

int ringRead(const unsigned char* ring, int ringSize, int* index, void* dst, int n) {
  if (!ringArgsGood(ring, ringSize, index, dst, n)) return -1;
  const int i = *index;
  auto* to = static_cast<unsigned char*>(dst);
  if (i + n <= ringSize) {
    std::memcpy(to, ring + i, static_cast<size_t>(n));
    *index = (i + n) % ringSize;
  } else {
    const int head = ringSize - i;
    std::memcpy(to, ring + i, static_cast<size_t>(head));
    std::memcpy(to + head, ring, static_cast<size_t>(n - head));
    *index = n - head;
  }
  return 0;
}

int Trans16BitTo8BitStereoToMonoSub128LastByte(const int16_t* frames, int frameCount, float* out, int valueCount) {
  if (!frames || !out || valueCount < 0 || valueCount > frameCount) return -1;
  // The newest frames are taken, left channel only: of 1000 frames, 256 values start at frame 744.
  const int first = frameCount - valueCount;
  for (int k = 0; k < valueCount; ++k) out[k] = static_cast<float>(frames[2 * (first + k)] >> 8);
  return valueCount;
}

int CPcmProcessor::mixWeighted(int16_t* a, float wa, const int16_t* b, float wb, int sampleCount, float step) {
  if (!a || !b) return 0;
  // The result replaces a; an odd last sample is left as it was.
  for (int f = 0; f < sampleCount / 2; ++f) {
    int16_t* l = a + 2 * f;
    l[0] = limit(l[0], wa, b[2 * f], wb, m_fGainLeft, step);
    l[1] = limit(l[1], wa, b[2 * f + 1], wb, m_fGainRight, step);
  }
  return 0;
}

const int16_t* CPcmProcessor::resample(const int16_t* src, int srcRate, int dstRate, int frameCount, int* outFrames) {
  if (!src || !outFrames || srcRate <= 0 || dstRate <= 0 || frameCount <= 0) return nullptr;
  int x = srcRate, y = dstRate;
  while (y != 0) {
    const int r = x % y;
    x = y;
    y = r;
  }
  const int g = x;
  // 44100 to 16000 has the divisor 100, so l is 160 and m is 441: 441 frames become 70560
  // interpolated ones, and every 441st is kept, giving 160.
  const int l = dstRate / g, m = srcRate / g;
  const int64_t n64 = static_cast<int64_t>(l) * frameCount;
  // The intermediate streams stay within what an int counts.
  if (n64 > (1 << 30)) return nullptr;
  const int n = static_cast<int>(n64);
  *outFrames = n / m;
  if (m_nLeftCapacity < n || m_nRightCapacity < n) {
    m_pResampleLeft.assign(static_cast<size_t>(n), 0);
    m_pResampleRight.assign(static_cast<size_t>(n), 0);
    m_nLeftCapacity = m_nRightCapacity = n;
    ++m_nGrowths;
  }
  int16_t* chan[2] = {m_pResampleLeft.data(), m_pResampleRight.data()};
  for (int c = 0; c < 2; ++c) {
    int16_t* to = chan[c];
    for (int i = 0; i + 1 < frameCount; ++i) {
      const int a = src[2 * i + c], b = src[2 * (i + 1) + c];
      for (int j = 0; j < l; ++j) to[i * l + j] = between(a, b, j, l);
    }
    // The last frame fades toward silence.
    const int last = src[2 * (frameCount - 1) + c];
    // With l 3, a last sample of 900 continues as 900, 600, 300.
    for (int j = 0; j < l; ++j) to[(frameCount - 1) * l + j] = between(last, 0, j, l);
  }
  if (m_nOutCapacity < 2 * *outFrames) {
    m_pResampleOut.assign(static_cast<size_t>(2 * *outFrames), 0);
    m_nOutCapacity = 2 * *outFrames;
    ++m_nGrowths;
  }
  for (int k = 0; k < *outFrames; ++k) {
    m_pResampleOut[2 * k] = chan[0][k * m];
    m_pResampleOut[2 * k + 1] = chan[1][k * m];
  }
  return m_pResampleOut.data();
}

}  // namespace voxmixer
