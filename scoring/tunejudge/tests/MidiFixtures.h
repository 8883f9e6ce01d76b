/*
 * Builds a small MIDI song in memory with libsmf and hands it over as a file or as bytes. The
 * constructor creates the song and its tracks; the event helpers place messages on a track at
 * absolute pulse times and return the builder, so that calls chain; save() writes the result.
 * Track numbers count from 0, and one beyond the constructor's count throws.
 */
#pragma once
// Standard MIDI files for the tests, written through libsmf. With the defaults (500 pulses
// a quarter note, 500000 us a quarter note) one pulse is one millisecond.
#include <smf.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tjtest {

class MidiFile {
 public:
  explicit MidiFile(int tracks = 1, int ppqn = 500) : m_smf(smf_new(), smf_delete) {
    if (!m_smf || smf_set_ppqn(m_smf.get(), ppqn) != 0) throw std::runtime_error("smf");
    for (int i = 0; i < tracks; ++i) {
      smf_track_t* t = smf_track_new();
      // The song takes ownership of the track and smf_delete frees it, so m_tracks only borrows.
      smf_add_track(m_smf.get(), t);
      m_tracks.push_back(t);
    }
  }

  MidiFile& event(int track, int pulses, int a, int b, int c) {
    smf_track_add_event_pulses(m_tracks.at(track), smf_event_new_from_bytes(a, b, c), pulses);
    return *this;
  }
  MidiFile& noteOn(int track, int pulses, int key, int velocity, int channel = 0) {
    // The channel fills the low four bits of the status byte, so it must be 0 to 15.
    return event(track, pulses, 0x90 | channel, key, velocity);
  }
  MidiFile& noteOff(int track, int pulses, int key, int channel = 0) {
    return event(track, pulses, 0x80 | channel, key, 0);
  }
  MidiFile& note(int track, int fromPulses, int toPulses, int key, int velocity, int channel = 0) {
    noteOn(track, fromPulses, key, velocity, channel);
    return noteOff(track, toPulses, key, channel);
  }
  MidiFile& control(int track, int pulses, int controller, int value, int channel = 0) {
    return event(track, pulses, 0xB0 | channel, controller, value);
  }
  MidiFile& tempo(int track, int pulses, int microsPerQuarter) {
    // Set-tempo meta event with three data bytes, highest first: 500000 is 0x07A120 and goes out
    // as 07 A1 20. A value above 0xFFFFFF would lose its top bits.
    unsigned char bytes[6] = {0xFF,
                              0x51,
                              0x03,
                              static_cast<unsigned char>(microsPerQuarter >> 16),
                              static_cast<unsigned char>(microsPerQuarter >> 8),
                              static_cast<unsigned char>(microsPerQuarter)};
    smf_event_t* e = smf_event_new_from_pointer(bytes, 6);
    smf_track_add_event_pulses(m_tracks.at(track), e, pulses);
    return *this;
  }
  MidiFile& text(int track, int pulses, const char* words) {
    // Meta type 5 is a lyric.
    smf_track_add_event_pulses(m_tracks.at(track), smf_event_new_textual(0x05, words), pulses);
    return *this;
  }

  void save(const std::string& path) {
    if (smf_save(m_smf.get(), path.c_str()) != 0) throw std::runtime_error("smf_save " + path);
  }
  std::string bytes(const std::string& scratchPath) {
    // The bytes take a detour through a file, which stays behind at scratchPath.
    save(scratchPath);
    std::ifstream in(scratchPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::unique_ptr<smf_t, void (*)(smf_t*)> m_smf;
  std::vector<smf_track_t*> m_tracks;
};

}  // namespace tjtest
