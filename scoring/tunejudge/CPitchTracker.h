#pragma once
// Sliding-window YIN pitch tracker. One object serves frame after frame: reset() brings it
// back to the state of a fresh tracker without clearing its lag states.
#include <cstddef>
#include <vector>

namespace tj {

// A view of one lag state's functions.
struct PitchLagState {
  float* d = nullptr;   // difference function, W values
  float* dn = nullptr;  // normalised difference function, W + 1 values (last: sentinel -1)
  int bestLag = 0;      // 0 = none
  float value = 0.0f;   // 1 / period in cycles per sample, 0 = none
};

class CPitchTracker {
 public:
  static constexpr int W = 184;
  static constexpr int S = 185;
  static constexpr float kThreshold = 0.1f;

  // wide: 8-float vectors (AVX2) for the lag loops, with the same results; the default is
  // whether the processor has them.
  explicit CPitchTracker(bool wide = hasWideVectors());
  CPitchTracker(const CPitchTracker&) = delete;
  CPitchTracker& operator=(const CPitchTracker&) = delete;

  void reset();
  // One step for one new sample; the outputs are those of the lag state it picks.
  float processSample(const float* sample, float* dOut, float* dnOut, int* lagOut, float* valueOut);
  // processSample for n samples in a row, without the outputs: values[i] is the value of step i.
  void processSamples(const float* x, int n, float* values);

  int findThresholdMinimum(const PitchLagState& state, int lo, int hi) const;
  static bool hasWideVectors();
  float refinePeriod(const PitchLagState& state, int lag) const;

 private:
  // Samples whose functions are worked out together, so their running sums interleave.
  static constexpr int kBlock = 16;
  // Slots of d and dn: the centre 92 samples back up to the newest of a block stay apart.
  static constexpr int kSlots = 128;
  static constexpr int kStride = 192;
  // Samples of bestLag and bestDn kept before they shift back by one window.
  static constexpr int kHistory = 1024;

  float* slotD(long sample) { return sample < 0 ? m_zeroD : &m_d[static_cast<std::size_t>(sample % kSlots) * kStride]; }
  float* slotDn(long sample) {
    return sample < 0 ? m_zeroDn : &m_dn[static_cast<std::size_t>(sample % kSlots) * kStride];
  }
  // Works out d and dn of the next count (at most kBlock) samples.
  void updateDifferences(const float* x, int count);
  // dn of a whole block in consecutive slots, from its d.
  void normaliseBlock(const float* d, float* dn);
  // The lag search of the newest sample and the local estimate; returns the centre's value.
  float step();

  // The ring of 2W samples, stored twice so every window of it is contiguous.
  std::vector<float> m_ring;
  int m_write = 0;
  std::vector<float> m_d;
  std::vector<float> m_dn;
  float* m_zeroD = nullptr;   // d of the states before the first sample
  float* m_zeroDn = nullptr;  // their dn
  long m_next = 0;            // samples whose d and dn are worked out
  long m_done = 0;            // samples stepped
  // bestLag and dn at it (a huge value while there is none) per sample, m_at for the newest;
  // the S - 1 samples before the first are states without a lag.
  std::vector<int> m_bestLag;
  std::vector<float> m_bestDn;
  int m_at = 0;
  bool m_wide = false;
};

}  // namespace tj
