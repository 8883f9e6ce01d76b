#pragma once
// Sample operations of the data path on signed 16-bit stereo PCM: the byte rings,
// mixing with a gain limiter, resampling, the 8-bit values of the grader.
#include <cstdint>
#include <vector>

namespace voxmixer {

// Copies n bytes into the ring at *index, wrapping, and moves *index on; 0, or -1
// (nothing copied) for a null pointer, a negative n, n above ringSize or an index
// outside the ring.
int ringWrite(unsigned char* ring, int ringSize, int* index, const void* src, int n);
// The reverse copy, with the same rules.
int ringRead(const unsigned char* ring, int ringSize, int* index, void* dst, int n);

// The 8-bit values of the last valueCount frames: each left sample shifted right by
// 8 bits; valueCount, or -1 (nothing written) when they do not fit.
int Trans16BitTo8BitStereoToMonoSub128LastByte(const int16_t* frames, int frameCount, float* out, int valueCount);

// The mixing and resampling state one worker thread owns.
class CPcmProcessor {
 public:
  CPcmProcessor() = default;
  CPcmProcessor(const CPcmProcessor&) = delete;
  CPcmProcessor& operator=(const CPcmProcessor&) = delete;

  // Mixes the stereo frames of b into a in place: a x wa + b x wb, limited by the two
  // channel gains, which fall by `step` at each clipped sample and rise back by it.
  int mixWeighted(int16_t* a, float wa, const int16_t* b, float wb, int sampleCount, float step);
  // Linear resampling of stereo frames; the frames belong to the object until the
  // next call. Null for a rate of 0 or no frames.
  const int16_t* resample(const int16_t* src, int srcRate, int dstRate, int frameCount, int* outFrames);

  float gainLeft() const { return m_fGainLeft; }
  float gainRight() const { return m_fGainRight; }
  // Times an intermediate or output array had to grow.
  int growths() const { return m_nGrowths; }

 private:
  std::vector<int16_t> m_pResampleLeft, m_pResampleRight;
  std::vector<int16_t> m_pResampleOut;
  int m_nLeftCapacity = 0, m_nRightCapacity = 0, m_nOutCapacity = 0;
  float m_fGainLeft = 1.0f, m_fGainRight = 1.0f;
  int m_nGrowths = 0;
};

}  // namespace voxmixer
