/*
 * Builds a sung test melody sample by sample and, in step with it, the list of pitches a detector
 * should find, one per 551-sample frame.
 */
#include "VoiceFixtures.h"

#include <cmath>
#include <random>

namespace tjbench {

VoiceFixture synthMelody(unsigned seed) {
  const int rate = 11025;
  const int frame = 551;
  // MIDI notes of the melody, from a low male to a high female voice.
  const int notes[] = {45, 48, 52, 55, 57, 60, 64, 67, 69, 72, 76, 79, 74, 71, 67, 62, 59, 55, 50, 47};
  // The same seed repeats the same breath noise; the tones don't depend on it.
  std::mt19937 gen(seed);
  std::normal_distribution<double> breath(0.0, 1.0);
  VoiceFixture f;
  double phase = 0.0;
  for (int note : notes) {
    const double hz = 440.0 * std::pow(2.0, (note - 69) / 12.0);
    // 8 voiced frames, then 2 silent ones.
    for (int k = 0; k < 8 * frame; ++k) {
      const double t = static_cast<double>(k) / rate;
      const double inst = hz * std::pow(2.0, 0.2 / 12.0 * std::sin(2.0 * M_PI * 5.5 * t));  // vibrato of 20 cents
      // Summing the phase keeps the wave continuous while the vibrato bends the pitch. The sixth
      // harmonic of note 79 (784 Hz) is about 4704 Hz, still below half the sample rate.
      phase += 2.0 * M_PI * inst / rate;
      double v = 0.0;
      for (int h = 1; h <= 6; ++h) v += std::sin(h * phase) / h;
      const double envelope = std::min(1.0, std::min(k, 8 * frame - k) / 200.0);
      f.samples.push_back(static_cast<float>(envelope * 40.0 * v + 1.5 * breath(gen)));
    }
    for (int i = 0; i < 8; ++i) f.knownHz.push_back(static_cast<float>(hz));
    for (int k = 0; k < 2 * frame; ++k) f.samples.push_back(static_cast<float>(0.5 * breath(gen)));
    f.knownHz.push_back(0.0f);
    f.knownHz.push_back(0.0f);
  }
  return f;
}

}  // namespace tjbench
