#pragma once
// Sliding-window YIN pitch tracker: one instance per analysed frame.
#include <vector>

namespace tj {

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

  CPitchTracker();
  virtual ~CPitchTracker() = default;
  CPitchTracker(const CPitchTracker&) = delete;
  CPitchTracker& operator=(const CPitchTracker&) = delete;

  // One step for one new sample; the outputs are those of the lag state it picks.
  virtual float processSample(const float* sample, float* dOut, float* dnOut, int* lagOut, float* valueOut);
  virtual void updateDifference(float x, PitchLagState& cur, const PitchLagState& prev);
  virtual void searchLag(PitchLagState& state, int lo, int hi);
  virtual int findThresholdMinimum(const PitchLagState& state, int lo, int hi) const;
  virtual float refinePeriod(const PitchLagState& state, int lag) const;
  virtual PitchLagState& bestLocalEstimate();
  void reset();

 private:
  PitchLagState& at(int offset) { return m_states[(m_current + offset) % S]; }
  void setBestLag(PitchLagState& state, int lag);

  // The ring of 2W samples, stored twice so every window of it is contiguous.
  std::vector<float> m_ring;
  int m_write = 0;
  std::vector<float> m_d;
  std::vector<float> m_dn;
  std::vector<PitchLagState> m_states;
  // dn at each state's bestLag (a huge value while it has none), scanned contiguously.
  std::vector<float> m_bestDn;
  int m_current = 0;
};

}  // namespace tj
