#pragma once
// Tones for the accompaniments (and the tests' sung takes): harmonic notes with a short
// attack and release, and 16-bit mono RIFF WAVE files.
#include <cstdint>
#include <string>
#include <vector>

#include "velacontent/Songs.h"

namespace velacontent {

struct ToneNote {
  int startMs = 0;
  int endMs = 0;
  double hz = 0.0;
};

// Samples in [-amplitude, amplitude]; `harmonics` partials of falling strength.
std::vector<float> renderTones(const std::vector<ToneNote>& notes, int lengthMs, int rate, double amplitude,
                               int harmonics);
// The melody's notes, each moved by `shift` semitones (key offsets by note index, cycled;
// empty for none).
std::vector<ToneNote> melodyTones(const Timeline& t, const std::vector<int>& shift = {});
// The melody on a soft organ over a bass line two octaves down.
std::vector<int16_t> accompaniment(const Timeline& t, int rate);
// Samples on the 16-bit scale, rounded and clipped.
std::vector<int16_t> pcm16(const std::vector<float>& samples);
bool writeWave(const std::string& path, const std::vector<int16_t>& samples, int rate);

}  // namespace velacontent
