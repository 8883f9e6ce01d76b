#pragma once
// The master volume of the default output device: the simple element "Master" of
// its card, on the 0..65535 scale of the system's mixer controls.
#include <cstdint>
#include <memory>
#include <mutex>

#include "oskit/AudioMixer.h"

namespace voxmixer {

class CMixerVolume {
 public:
  static constexpr uint32_t kMaxValue = 65535;

  // Closes a mixer left open, then opens the master element; false when there is none.
  bool openOutput();
  void closeOutput();
  bool isOpen() const;
  // The control's value; false when the mixer is closed or cannot be read.
  bool getValue(uint32_t& value);
  // Writes the value to every channel; false when the mixer is closed or refuses it.
  bool setValue(uint32_t value);

 private:
  mutable std::mutex m_lock;
  std::unique_ptr<Os::CMixerElement> m_output;
  int m_controlId = -1;  // -1 while closed
};

}  // namespace voxmixer
