#pragma once
// What a recording of a client's playing holds: the notes of a known voice, found by
// their pitch window by window, and a known sound (an accompaniment) found by its
// notes in their order, wherever it lies in the recording.
#include <string>
#include <vector>

namespace worldrun {

// One channel of samples in [-1, 1].
struct Sound {
  int rate = 0;
  std::vector<float> samples;
  double seconds() const { return rate ? double(samples.size()) / rate : 0.0; }
};

// A RIFF WAVE file of 8- or 16-bit PCM, its channels mixed into one and every
// `decimate` samples averaged into one; false when it cannot be read.
bool readWave(const std::string& path, Sound& sound, int decimate = 1);

// The strength of the tone `hz` in `count` samples from `from` (Hann window).
double tonePower(const Sound& sound, size_t from, size_t count, double hz);

// For each window of `windowSeconds` (every `hopSeconds`), the index of the one of
// `tones` the window holds: its power at least `dominance` times that of each other
// tone and of the quarter tones beside it; -1 where none stands out.
std::vector<int> heldTones(const Sound& sound, const std::vector<double>& tones, double windowSeconds,
                           double hopSeconds, double dominance);

// The runs of equal values in `held`, -1 left out and runs shorter than `shortest`
// dropped: the value of each run in order.
std::vector<int> runsOf(const std::vector<int>& held, size_t shortest);

struct Match {
  double similarity = 0;     // mean cosine of the note strengths, 0..1
  double offsetSeconds = 0;  // where `known` begins in `heard`
};
// Where `known` lies in `heard` and how alike they sound there: the strengths of the
// notes `bank` (in Hz) every `hopSeconds`, compared over the windows in which `known`
// sounds. Both sounds must have the same rate.
Match findSound(const Sound& heard, const Sound& known, const std::vector<double>& bank, double hopSeconds);

}  // namespace worldrun
