/*
 * Makes imitation recordings of a song, from well sung to silent, for a given timeline. sungTake
 * picks the kind: the sung ones change the pitch or timing of the melody's notes and go through
 * renderTones, while speech, noise and silence are made sample by sample. One Random, seeded
 * afresh for each take, supplies the variation. takeKinds lists the kinds with their names and the
 * scores a listener would give.
 */
#include "velacontent/Takes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "velacontent/Synth.h"

namespace velacontent {

namespace {

constexpr double kNoise = 6000.0;

// A small generator of its own, so that the takes are the same with every library.
class Random {
 public:
  // The multiplication spreads neighbouring seeds far apart, so takes numbered in a row do not
  // begin alike.
  explicit Random(unsigned seed) : m_state(seed * 2654435761u + 12345u) {}
  // In [0, 1).
  double next() {
    m_state = m_state * 1664525u + 1013904223u;
    // Keeps the upper 24 bits, since the low bits of such a generator repeat quickly. The largest
    // result is 16777215 / 16777216, so 1 is not reached.
    return static_cast<double>(m_state >> 8) / 16777216.0;
  }
  double between(double low, double high) { return low + (high - low) * next(); }
  int sign() { return next() < 0.5 ? -1 : 1; }

 private:
  uint32_t m_state;
};

// Every note a little sharp or flat, as a singer is; `wrong` semitones off, up or down.
std::vector<ToneNote> sungNotes(const Timeline& t, int wrong, Random& random) {
  std::vector<ToneNote> notes = melodyTones(t);
  for (ToneNote& n : notes) {
    // With `wrong` at 1 a note lands 85 to 115 cents off, a semitone being 100. The sign is drawn
    // even when `wrong` is 0, so the kinds use up the same count of random numbers.
    const double cents = random.between(-15.0, 15.0) + 100.0 * wrong * random.sign();
    n.hz *= std::pow(2.0, cents / 1200.0);
  }
  return notes;
}

// Each sentence begun late and hurried through, so that the notes drift off the beat.
std::vector<ToneNote> offRhythm(const Timeline& t, Random& random) {
  std::vector<ToneNote> notes;
  for (const TimedSentence& s : t.sentences) {
    const double late = random.between(250.0, 450.0);
    const double pace = random.between(0.6, 0.75);
    for (const TimedNote& n : s.notes) {
      // Times are squeezed towards the sentence's start and then delayed. With late 300 and pace
      // 0.7, the first note comes 300 ms late, one at 1000 ms is on time, and one at 2000 ms comes
      // 300 ms early.
      const double start = s.startMs + late + (n.startMs - s.startMs) * pace;
      const double end = s.startMs + late + (n.endMs - s.startMs) * pace;
      notes.push_back({static_cast<int>(start), static_cast<int>(end), keyHz(n.key)});
    }
  }
  return notes;
}

// The words spoken over the sentences: syllables gliding down from a speaking pitch, with
// a breath of noise at each start.
std::vector<float> speech(const Timeline& t, int rate, Random& random) {
  std::vector<float> out(static_cast<size_t>(static_cast<int64_t>(t.lengthMs) * rate / 1000), 0.0f);
  for (const TimedSentence& s : t.sentences) {
    double at = s.startMs;
    // Fills the sentence with syllables without regard to its notes. The last may run past the
    // sentence's end; the sample loop stops at the end of the buffer.
    while (at < s.endMs) {
      const double length = random.between(160.0, 260.0);
      const double from = random.between(150.0, 230.0);
      const double to = from * random.between(0.7, 0.85);
      const size_t first = static_cast<size_t>(at * rate / 1000.0);
      const size_t count = static_cast<size_t>(length * rate / 1000.0);
      double phase = 0.0;
      for (size_t k = 0; k < count && first + k < out.size(); ++k) {
        const double x = static_cast<double>(k) / count;
        // The pitch changes at each sample, so the phase is summed step by step; frequency times
        // time would give a wrong glide.
        phase += 2.0 * M_PI * (from + (to - from) * x) / rate;
        // Half a sine wave, so a syllable swells from zero and dies away without a click.
        const double env = std::sin(M_PI * x);
        double v = std::sin(phase) + 0.5 * std::sin(2.0 * phase) + 0.3 * std::sin(3.0 * phase);
        if (x < 0.15) v += random.between(-1.0, 1.0);
        out[first + k] += static_cast<float>(kTakeVoice * 0.6 * env * v);
      }
      // A short pause before the next syllable.
      at += length + random.between(40.0, 90.0);
    }
  }
  return out;
}

}  // namespace

const std::vector<TakeKindInfo>& takeKinds() {
  static const std::vector<TakeKindInfo> kinds = {
      {TakeKind::OnPitch, "onpitch", 920.0},   {TakeKind::OneSemitone, "semitone", 620.0},
      {TakeKind::TwoSemitones, "tone", 420.0}, {TakeKind::OffRhythm, "rhythm", 360.0},
      {TakeKind::Speech, "speech", 120.0},     {TakeKind::Noise, "noise", 30.0},
      {TakeKind::Silence, "silence", 0.0},
  };
  return kinds;
}

std::vector<float> sungTake(const Timeline& t, TakeKind kind, unsigned seed, int rate) {
  Random random(seed);
  switch (kind) {
    case TakeKind::OnPitch: return renderTones(sungNotes(t, 0, random), t.lengthMs, rate, kTakeVoice, 6);
    case TakeKind::OneSemitone: return renderTones(sungNotes(t, 1, random), t.lengthMs, rate, kTakeVoice, 6);
    case TakeKind::TwoSemitones: return renderTones(sungNotes(t, 2, random), t.lengthMs, rate, kTakeVoice, 6);
    case TakeKind::OffRhythm: return renderTones(offRhythm(t, random), t.lengthMs, rate, kTakeVoice, 6);
    case TakeKind::Speech: return speech(t, rate, random);
    case TakeKind::Noise: {
      // Covers the whole length, with the lead-in and the gaps between sentences.
      std::vector<float> out(static_cast<size_t>(static_cast<int64_t>(t.lengthMs) * rate / 1000));
      for (float& v : out) v = static_cast<float>(random.between(-kNoise, kNoise));
      return out;
    }
    case TakeKind::Silence: break;
  }
  return std::vector<float>(static_cast<size_t>(static_cast<int64_t>(t.lengthMs) * rate / 1000), 0.0f);
}

}  // namespace velacontent
