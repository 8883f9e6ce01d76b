#pragma once
// Sliding-window YIN pitch tracker. One object serves frame after frame: reset() brings it
// back to the state of a fresh tracker without clearing its lag states.
//
// The samples go through in blocks of 16: their difference functions one sample after
// another, then their normalised functions and threshold scans side by side, one sample a
// vector lane; the lag search between the states of the window and the refinement follow
// sample by sample. Every value is the one the plain one-state-at-a-time form gives.
#include <cstddef>
#include <cstdint>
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
  // Samples a block; lanes of a block in the transposed functions.
  static constexpr int kBlock = 16;
  // Floats a vector: 4 (SSE), 8 (AVX2) or 16 (AVX-512), the same results with each.
  static int widestVectors();
  static bool hasVectors(int lanes);

  explicit CPitchTracker(int lanes = widestVectors());
  CPitchTracker(const CPitchTracker&) = delete;
  CPitchTracker& operator=(const CPitchTracker&) = delete;

  void reset();
  // One step for one new sample; the outputs are those of the lag state it picks. d is NaN
  // for a state that processSamples worked out (it keeps no rows of d) since the last reset.
  float processSample(const float* sample, float* dOut, float* dnOut, int* lagOut, float* valueOut);
  // processSample for n samples in a row, without the outputs: values[i] is the value of step i.
  void processSamples(const float* x, int n, float* values);
  // processSamples giving each value's period instead: values[i] is 1 / periods[i], and a
  // period is infinite where the value is 0.
  void processPeriods(const float* x, int n, float* periods);

  // One state's lag search between lo and hi, one lag at a time.
  int findThresholdMinimum(const PitchLagState& state, int lo, int hi) const;
  float refinePeriod(const PitchLagState& state, int lag) const;

  // Per sample of a block: its lag and dn there.
  struct BlockLags {
    int lag[kBlock];
    float dn[kBlock];
  };
  // Words of bits of a sample's minima under the threshold, one bit a lag.
  static constexpr int kUnderWords = (W + 31) / 32;

 private:
  // Lags of a difference row: up to W - 1, in whole vectors of the widest kind.
  static constexpr int kRow = 208;
  // Rows of d in their samples' order, back to the centre's.
  static constexpr int kRows = 128;
  // Blocks of transposed functions kept: back to the centre, S / 2 samples before the newest.
  static constexpr int kBlocks = 8;
  static constexpr std::size_t kColumns = static_cast<std::size_t>(W + 1) * kBlock;
  // Samples of bestLag and bestDn kept before they shift back by one window.
  static constexpr int kHistory = 1024;
  static_assert(kHistory % kBlock == 0, "the history shifts by whole groups");

  float* row(long sample) { return &m_rows[static_cast<std::size_t>(sample % kRows) * kRow]; }
  // The transposed dn of the sample's block, at its lane: entry tau at [tau * kBlock].
  const float* columnDn(long sample) const {
    return &m_dnT[static_cast<std::size_t>((sample / kBlock) % kBlocks) * kColumns + sample % kBlock];
  }
  const uint32_t* columnUnder(long sample) const {
    return &m_under[static_cast<std::size_t>((sample / kBlock) % kBlocks) * kUnderWords * kBlock + sample % kBlock];
  }
  // Difference rows of the next count samples (within one block), then the block's functions;
  // without keepRows only the rows the next block reads are kept.
  void advance(const float* x, int count, bool keepRows);
  // The lag search between the window's states and the local estimate; returns the period
  // of the centre's value.
  float step();

  // The ring of the last kRing samples, stored twice so every window of it is contiguous, and
  // padded for the last vector of a row.
  static constexpr int kRing = 4 * W;
  std::vector<float> m_ring;
  int m_write = 0;
  std::vector<float> m_rows;
  std::vector<float> m_zeroRow;
  std::vector<float> m_dnT;
  // Per block as the transposed functions: the minima under the threshold, word w of lane j
  // at [w * kBlock + j].
  std::vector<uint32_t> m_under;
  BlockLags m_block;
  long m_next = 0;      // samples whose functions are worked out
  long m_done = 0;      // samples stepped
  long m_rowsFrom = 0;  // the rows of d are kept from this sample on
  // bestLag and dn at it (a huge value while there is none) per sample, m_at for the newest;
  // the S - 1 samples before the first are states without a lag.
  std::vector<int> m_bestLag;
  std::vector<float> m_bestDn;
  // The smallest bestDn of each group of kBlock samples, huge for groups not reached yet.
  std::vector<float> m_groupDn;
  // The smallest bestDn of the group being filled, which goes into m_groupDn when it is whole
  // (read back as a vector, a value just stored would wait for the store).
  float m_groupNow = 0.0f;
  int m_at = 0;
  int m_lanes = 4;
};

}  // namespace tj
