#pragma once
// Standard MIDI files of one melody track, written through libsmf.
#include <string>
#include <vector>

namespace velacontent {

class MidiWriter {
 public:
  static constexpr int kPpqn = 480;

  explicit MidiWriter(int tempo) : m_tempo(tempo) {}
  // One note on channel 1; times in ms from the start of the song.
  void note(int startMs, int endMs, int key, int velocity);
  // False when the file cannot be written.
  bool save(const std::string& path) const;

 private:
  struct Event {
    int pulses;
    int order;  // note-offs before note-ons at the same time
    int status, key, velocity;
  };
  int pulses(int ms) const;

  int m_tempo;
  std::vector<Event> m_events;
};

}  // namespace velacontent
