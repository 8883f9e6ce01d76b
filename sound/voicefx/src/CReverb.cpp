/*
 * Adds a Freeverb-style reverb to interleaved 16-bit PCM in place. Each frame is averaged to one
 * mono input, which runs in every channel through parallel combs and then through all-passes in
 * series; the result is added to that channel's dry sample. The constructor fixes the delay
 * lengths for the sample rate, and update() derives the gains, the damping and the comb feedback
 * from m_params, so it has to run after each change of them.
 */
#include "CReverb.h"

#include <algorithm>
#include <cmath>

namespace voicefx {
namespace {

// Freeverb's delay lengths at 44.1 kHz, and the right channel's spread.
constexpr unsigned kCombTuning[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr unsigned kAllPassTuning[] = {556, 441, 341, 225};
constexpr unsigned kStereoSpread = 23;
constexpr float kFixedGain = 0.015f;
constexpr float kWetScale = 3.0f;
constexpr float kAllPassFeedback = 0.5f;
constexpr float kMaxDamp = 0.4f;

float undenormal(float v) { return std::fabs(v) < 1e-20f ? 0.0f : v; }

bool inRange(float v, float low, float high) { return v >= low && v <= high; }

}  // namespace

CReverb::CReverb(unsigned sampleRate, unsigned channels)
    : m_rate(sampleRate ? sampleRate : 16000), m_channels(channels ? channels : 1) {
  m_lines.resize(m_channels);
  for (unsigned ch = 0; ch < m_channels; ++ch) {
    const unsigned spread = ch % 2 ? kStereoSpread : 0;
    for (unsigned len : kCombTuning) {
      Comb c;
      // Lengths scale with the rate: 1116 samples become 404 at 16 kHz. At least one sample is
      // kept because process() reads buffer[pos] before it tests for the wrap.
      c.buffer.assign(std::max<size_t>(1, size_t(len + spread) * m_rate / 44100), 0.0f);
      m_lines[ch].combs.push_back(std::move(c));
    }
    for (unsigned len : kAllPassTuning) {
      AllPass a;
      a.buffer.assign(std::max<size_t>(1, size_t(len + spread) * m_rate / 44100), 0.0f);
      m_lines[ch].allPasses.push_back(std::move(a));
    }
  }
  // Comes after the lines are built, since the comb feedback depends on each buffer's size.
  update();
}

bool CReverb::setAllParameters(const ReverbParams& p) {
  if (!inRange(p.fInGain, -96.0f, 0.0f) || !inRange(p.fReverbMix, -96.0f, 0.0f) ||
      !inRange(p.fReverbTime, 0.001f, 3000.0f) || !inRange(p.fHighFreqRTRatio, 0.001f, 0.999f))
    return false;  // NaN fails every range as well
  m_params = p;
  update();
  return true;
}

void CReverb::update() {
  m_inGain = std::pow(10.0f, m_params.fInGain / 20.0f);
  // The bottom of the range switches the wet signal off entirely instead of leaving the tiny gain
  // that -96 dB stands for.
  m_wet = m_params.fReverbMix <= -96.0f ? 0.0f : std::pow(10.0f, m_params.fReverbMix / 20.0f);
  // A short high-frequency time darkens the tail: Freeverb's damping over its range.
  m_damp = kMaxDamp * (1.0f - m_params.fHighFreqRTRatio);
  const double seconds = m_params.fReverbTime / 1000.0;
  // A 404-sample comb at 16 kHz with 1000 ms gets 10^(-3 x 404 / 16000), about 0.84.
  for (auto& line : m_lines)
    for (auto& c : line.combs)  // each comb loses 60 dB over the reverb time
      c.feedback = static_cast<float>(std::pow(10.0, -3.0 * c.buffer.size() / (seconds * m_rate)));
}

void CReverb::clear() {
  for (auto& line : m_lines) {
    for (auto& c : line.combs) {
      std::fill(c.buffer.begin(), c.buffer.end(), 0.0f);
      c.store = 0.0f;
    }
    for (auto& a : line.allPasses) std::fill(a.buffer.begin(), a.buffer.end(), 0.0f);
  }
}

void CReverb::process(int16_t* frames, size_t frameCount) {
  for (size_t f = 0; f < frameCount; ++f) {
    int16_t* frame = frames + f * m_channels;
    float sum = 0.0f;
    for (unsigned ch = 0; ch < m_channels; ++ch) sum += frame[ch];
    const float input = sum / m_channels * m_inGain * kFixedGain;
    for (unsigned ch = 0; ch < m_channels; ++ch) {
      Channel& line = m_lines[ch];
      float out = 0.0f;
      for (auto& c : line.combs) {
        // Read before the slot is overwritten, so the delay is the full buffer length.
        const float delayed = c.buffer[c.pos];
        c.store = undenormal(delayed * (1.0f - m_damp) + c.store * m_damp);
        c.buffer[c.pos] = input + c.store * c.feedback;
        if (++c.pos == c.buffer.size()) c.pos = 0;
        out += delayed;
      }
      for (auto& a : line.allPasses) {
        const float delayed = a.buffer[a.pos];
        a.buffer[a.pos] = undenormal(out + delayed * kAllPassFeedback);
        if (++a.pos == a.buffer.size()) a.pos = 0;
        out = delayed - out;
      }
      const float value = frame[ch] * m_inGain + out * m_wet * kWetScale;
      // Clamped before narrowing, as dry plus wet can leave the 16-bit range.
      frame[ch] = static_cast<int16_t>(std::clamp(std::lround(value), -32768L, 32767L));
    }
  }
}

}  // namespace voicefx
