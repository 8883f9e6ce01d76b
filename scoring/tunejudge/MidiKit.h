#pragma once
// A Standard MIDI File reader over libsmf that delivers notes, control changes and text
// events of all tracks merged, in the order of their start times, with times in whole
// milliseconds.
#include <cstdint>
#include <string>

namespace tj {

struct MidiEvent {
  char kind = 0;        // 'N' note, 'C' control change, 't' text
  int64_t startMs = 0;  // every event
  int64_t endMs = 0;    // notes
  int track = 0;        // from 1
  int channel = 0;      // 1 to 16
  int key = 0;
  int velocity = 0;
  int controller = 0;
  int value = 0;
  int textType = 0;  // the meta event type, 1 to 15
  std::string text;
};

class MidiEventReader {
 public:
  // The most events kept waiting for an earlier note to end.
  static constexpr size_t kMostPending = 16000;

  // `selection` holds the kinds to deliver: 't', 'N', 'C'.
  MidiEventReader(std::string fileNameGbk, std::string selection);
  virtual ~MidiEventReader() = default;
  MidiEventReader(const MidiEventReader&) = delete;
  MidiEventReader& operator=(const MidiEventReader&) = delete;

  // Reads the file and hands the selected events to onEvent, then calls onEnd (not after
  // an abort). A file that cannot be read delivers nothing.
  void read();
  // The same over bytes in memory.
  void readBytes(const void* data, size_t length);

 protected:
  virtual void onEvent(const MidiEvent& event) = 0;
  virtual void onEnd() {}
  // More than kMostPending events waiting: reading ends.
  virtual void onAbort() {}
  virtual void onError(const char*) {}

 private:
  void readLoaded(void* smf);

  std::string m_fileName;
  std::string m_selection;
};

}  // namespace tj
