#pragma once
// Sung takes of a song as a listener would hear them: on pitch, with wrong notes, out of
// time, spoken, noise and silence; and the score a listener gives each kind. The shown
// score's training data is made from them, and the tests sing with them.
#include <string>
#include <vector>

#include "velacontent/Songs.h"

namespace velacontent {

enum class TakeKind { OnPitch, OneSemitone, TwoSemitones, OffRhythm, Speech, Noise, Silence };

struct TakeKindInfo {
  TakeKind kind;
  const char* name;  // ASCII, part of a take's file name
  double listener;   // the shown score a listener gives such a take, 0 to 1000
};

const std::vector<TakeKindInfo>& takeKinds();

// The take's samples on the 16-bit scale at `rate`, as long as the song's accompaniment.
// `seed` varies the wrong notes, the timing, the syllables and the noise; the same seed
// gives the same samples.
std::vector<float> sungTake(const Timeline& t, TakeKind kind, unsigned seed, int rate);

// Takes are written and read at this rate, the one the evaluation engine analyses.
constexpr int kTakeRate = 11025;
// A sung note's amplitude on the 16-bit scale.
constexpr double kTakeVoice = 8000.0;

}  // namespace velacontent
