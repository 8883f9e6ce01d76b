#pragma once
// The reference melody of a MIDI file: per 50 ms frame a pitch track with onset marks,
// an energy track from velocity and volume, and a core pitch track without note releases.
#include <memory>
#include <string>
#include <vector>

#include "scoring/TuneJudge.h"
#include "tunejudge/MidiKit.h"

namespace tj {

struct ExtractionSettings {
  float offset = 0.0f;
  float scale = 1.0f;
  int frameMs = 50;
  float volume = 127.0f;
};

class MidiMelodyExtractor : public MidiEventReader {
 public:
  MidiMelodyExtractor(std::string fileNameGbk, std::string selection);

  // Empties the vectors, kind 1, startTimeDiff -1.0, then reads the file (or the bytes).
  void run();
  void run(const void* data, size_t length);
  void result(SongOrigFeature& target) const;

 protected:
  void onEvent(const MidiEvent& event) override;
  void onAbort() override;

 private:
  void begin();
  void onNote(const MidiEvent& note);

  std::unique_ptr<ExtractionSettings> m_settings;
  int32_t m_kind = 1;
  float m_startTimeDiff = -1.0f;
  std::vector<float> m_onsetPitch, m_energy, m_pitch, m_energyCopy, m_corePitch;
  int64_t m_lastStartMs = 0;
};

}  // namespace tj
