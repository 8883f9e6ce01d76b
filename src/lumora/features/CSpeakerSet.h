#pragma once
// The loudspeaker sound switch, kept as "partial"/"speaker"/"voice" of "user_partial.xml"
// and shown in the loudspeaker settings window. Main thread.
#include <cstdint>
#include <string>

class IGuiMgr;

class CSpeakerSet {
 public:
  explicit CSpeakerSet(IGuiMgr* gui = nullptr) : m_gui(gui) {}
  virtual ~CSpeakerSet() = default;
  // Keeps the path, reads the switch and shows it in the settings window.
  virtual void load(const std::string& path);
  virtual void reserved() {}

  // Stores the switch and writes it into the file, keeping the file's other settings.
  // Returns 0; a failed write is only logged.
  int save(uint8_t voiceOn);
  uint8_t isVoiceOn() const { return m_voiceOn; }

 private:
  IGuiMgr* m_gui;
  uint8_t m_voiceOn = 1;
  std::string m_path;
};
