/*
 * Collects notes timed in milliseconds and saves them as a one-track MIDI file through libsmf.
 * Notes may be added in any order, because save sorts a copy of the events before it writes them.
 */
#include "velacontent/MidiWriter.h"

#include <smf.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace velacontent {

// Rounds to the nearest pulse, in 64 bits so that the product cannot overflow: at tempo 120, 500
// ms is exactly kPpqn pulses, one beat.
int MidiWriter::pulses(int ms) const {
  return static_cast<int>((static_cast<int64_t>(ms) * kPpqn * m_tempo + 30000) / 60000);
}

void MidiWriter::note(int startMs, int endMs, int key, int velocity) {
  // The second field breaks ties: at the same pulse an end (0) sorts before a start (1), so a
  // repeated key is not cut off at once.
  m_events.push_back({pulses(startMs), 1, 0x90, key, velocity});
  m_events.push_back({pulses(endMs), 0, 0x80, key, 0});
}

bool MidiWriter::save(const std::string& path) const {
  std::unique_ptr<smf_t, void (*)(smf_t*)> smf(smf_new(), smf_delete);
  if (!smf || smf_set_ppqn(smf.get(), kPpqn) != 0) return false;
  smf_track_t* track = smf_track_new();
  if (!track) return false;
  smf_add_track(smf.get(), track);
  // A tempo of 120 gives 500000 microseconds, stored high byte first as 07 A1 20.
  const uint32_t usPerBeat = static_cast<uint32_t>(60000000 / m_tempo);
  uint8_t tempo[] = {0xFF,
                     0x51,
                     0x03,
                     static_cast<uint8_t>(usPerBeat >> 16),
                     static_cast<uint8_t>(usPerBeat >> 8),
                     static_cast<uint8_t>(usPerBeat)};
  smf_event_t* e = smf_event_new_from_pointer(tempo, sizeof tempo);
  if (!e) return false;
  smf_track_add_event_pulses(track, e, 0);
  std::vector<Event> events = m_events;
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.pulses != b.pulses ? a.pulses < b.pulses : a.order < b.order;
  });
  for (const Event& n : events) {
    e = smf_event_new_from_bytes(n.status, n.key, n.velocity);
    if (!e) return false;
    smf_track_add_event_pulses(track, e, n.pulses);
  }
  return smf_save(smf.get(), path.c_str()) == 0;
}

}  // namespace velacontent
