#pragma once
// Sung voice fixtures with a known pitch per frame, at 11025 Hz mono on the
// signed 8-bit scale the engine's real-time path expects.
#include <vector>

namespace tjbench {

struct VoiceFixture {
  std::vector<float> samples;
  std::vector<float> knownHz;  // one per 551-sample frame, 0 where silent
};

// A melody of known notes: harmonic tones with vibrato and breath noise, rests between.
VoiceFixture synthMelody(unsigned seed);

}  // namespace tjbench
