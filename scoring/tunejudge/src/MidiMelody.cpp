// MIDI notes to the per-frame reference vectors.
#include "tunejudge/MidiMelody.h"

#include <cmath>
#include <cstdio>

namespace tj {

// Turns note events into three vectors of equal length, one entry per frame: energy, pitch, and
// pitch limited to the core of a note. A run first restores the settings and empties the vectors,
// then reads the events, which should come sorted by start time because a note cuts off whatever
// was stored from its own start on. The result is copied out afterwards.
MidiMelodyExtractor::MidiMelodyExtractor(std::string fileNameGbk, std::string selection)
    : MidiEventReader(std::move(fileNameGbk), std::move(selection)) {}

void MidiMelodyExtractor::begin() {
  m_settings = std::make_unique<ExtractionSettings>();
  m_onsetPitch.clear();
  m_energy.clear();
  m_pitch.clear();
  m_energyCopy.clear();
  m_corePitch.clear();
  m_kind = 1;
  m_startTimeDiff = -1.0f;
  m_lastStartMs = 0;
}

void MidiMelodyExtractor::run() {
  begin();
  read();
}

void MidiMelodyExtractor::run(const void* data, size_t length) {
  begin();
  readBytes(data, length);
}

void MidiMelodyExtractor::result(SongOrigFeature& target) const {
  target.kind = m_kind;
  target.startTimeDiff = m_startTimeDiff;
  target.onsetPitch = m_onsetPitch;
  target.energy = m_energy;
  target.pitch = m_pitch;
  target.energyCopy = m_energyCopy;
  target.corePitch = m_corePitch;
}

// Without settings onEvent ignores whatever still arrives, until begin makes new ones.
void MidiMelodyExtractor::onAbort() { m_settings.reset(); }

void MidiMelodyExtractor::onEvent(const MidiEvent& event) {
  if (!m_settings) return;
  if (event.startMs < m_lastStartMs) std::fputs("warning: tmpnotes are not sorted by start time!\n", stderr);
  m_lastStartMs = event.startMs;
  switch (event.kind) {
    case 'C':
      if (event.controller == 7) m_settings->volume = static_cast<float>(event.value);
      break;
    case 'N': onNote(event); break;
    default: break;  // text events carry lyrics, which the melody does not use
  }
}

void MidiMelodyExtractor::onNote(const MidiEvent& note) {
  const ExtractionSettings& s = *m_settings;
  const float f = static_cast<float>(440.0 * std::pow(2.0, (note.key - 69) / 12.0));
  const float a = s.volume * static_cast<float>(note.velocity) / 127.0f;
  const float energy = a * a;
  const double start = static_cast<double>(s.scale) * static_cast<double>(note.startMs) + s.offset;
  const double end = static_cast<double>(s.scale) * static_cast<double>(note.endMs) + s.offset;
  // Frames far beyond any song are refused rather than allocated.
  constexpr double kMostFrames = 1.0e7;
  // Both times are rounded to the nearest frame and the end is exclusive, hence the - 1; a note
  // shorter than a frame still gets one.
  const double nd = std::trunc(start / s.frameMs + 0.5);
  double hd = std::trunc(end / s.frameMs + 0.5) - 1.0;
  if (!(nd >= 0.0 && nd < kMostFrames)) return;
  if (hd < nd) hd = nd;
  if (hd >= kMostFrames) hd = kMostFrames - 1.0;
  const long n = static_cast<long>(nd);
  const long h = static_cast<long>(hd);
  const long d = h - n;
  long c = h;
  // Longer notes lose their tail in the core vector: frames 100 to 129 give d = 29 and c =
  // trunc(129 - 5.8) = 123, so 124 to 129 hold 1 there.
  if (d + 1 > 20)
    c = static_cast<long>(std::trunc(h - 0.2 * d));
  else if (d + 1 > 10)
    c = static_cast<long>(std::trunc(h - 0.4 * d));

  const size_t first = static_cast<size_t>(n);
  if (m_pitch.size() > first) {
    m_energy.resize(first);
    m_pitch.resize(first);
    m_corePitch.resize(first);
  }
  while (m_pitch.size() < first) {
    m_energy.push_back(0.0f);
    m_pitch.push_back(1.0f);
    m_corePitch.push_back(1.0f);
  }
  m_energy.push_back(energy);
  // The reciprocal marks a note's first frame, so two notes of equal pitch in a row stay
  // distinguishable; 440 Hz is stored as 1/440.
  m_pitch.push_back(1.0f / f);
  m_corePitch.push_back(f);
  for (long i = n + 1; i <= h; ++i) {
    m_energy.push_back(energy);
    m_pitch.push_back(f);
    m_corePitch.push_back(i <= c ? f : 1.0f);
  }
  if (m_startTimeDiff < 0.0f) m_startTimeDiff = static_cast<float>(start * 0.001);
}

}  // namespace tj
