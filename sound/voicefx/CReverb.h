#pragma once
// A Freeverb-style reverb (eight damped feedback combs and four all-passes per
// channel) driven by the Waves reverb parameter set: input gain and reverb mix in
// dB, reverb time in ms and the high-frequency reverb-time ratio.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace voicefx {

// In the order of the platform's Waves reverb record.
struct ReverbParams {
  float fInGain = 0.0f;             // dB, -96..0
  float fReverbMix = 0.0f;          // dB, -96..0; the wet level, -96 is none
  float fReverbTime = 1000.0f;      // ms, 0.001..3000
  float fHighFreqRTRatio = 0.001f;  // 0.001..0.999
};

class CReverb {
 public:
  CReverb(unsigned sampleRate, unsigned channels);

  // The whole set at once; false (nothing changed) when a value is out of its range.
  bool setAllParameters(const ReverbParams& params);
  ReverbParams getAllParameters() const { return m_params; }

  // Processes interleaved 16-bit frames in place.
  void process(int16_t* frames, size_t frameCount);
  // Forgets the tail.
  void clear();

 private:
  struct Comb {
    std::vector<float> buffer;
    size_t pos = 0;
    float store = 0.0f;
    float feedback = 0.0f;
  };
  struct AllPass {
    std::vector<float> buffer;
    size_t pos = 0;
  };
  struct Channel {
    std::vector<Comb> combs;
    std::vector<AllPass> allPasses;
  };

  void update();

  unsigned m_rate;
  unsigned m_channels;
  ReverbParams m_params;
  std::vector<Channel> m_lines;
  float m_inGain = 1.0f;
  float m_wet = 1.0f;
  float m_damp = 0.0f;
};

}  // namespace voicefx
