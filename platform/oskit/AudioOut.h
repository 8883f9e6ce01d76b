#pragma once
// Audio playback in place of the wave-out devices: ALSA PCM devices, and a null
// device that consumes at the real rate for machines without a sound card.
// Device names keep the system's form: "Default DirectSound Device" is the default
// device and "DirectSound: " followed by a description names one device.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "oskit/OskitApi.h"

namespace Os {

OSKIT_API extern const char* const kDefaultOutputName;  // "Default DirectSound Device"
OSKIT_API extern const char* const kNullOutputName;     // "DirectSound: Null Audio Device"

struct AudioOutputDevice {
  std::string name;  // as listed to the system, UTF-8
  std::string pcm;   // the ALSA PCM name; empty for the null device
};

// The default device first, then every ALSA output by its description, then the null
// device. While the null setting is on the null device is the only one besides the
// default, which then stands for it, as it does on a machine without a sound card.
OSKIT_API std::vector<AudioOutputDevice> listAudioOutputs();

// Where the null device stands: Auto lists it after the ALSA devices (and lets the
// default stand for it on a machine without a sound card), On lists it alone, Off
// never (a machine without a card then has only the devices of ALSA's configuration).
// VELA_NULL_AUDIO=1 starts in On, VELA_NULL_AUDIO=0 in Off.
enum class NullAudio { Auto, On, Off };
OSKIT_API void setNullAudioMode(NullAudio mode);
OSKIT_API NullAudio nullAudioMode();
// True while the null device stands for every device (playback and capture).
OSKIT_API bool nullAudioInUse();
// Forces the null device (On), or goes back to Auto.
OSKIT_API void setNullAudio(bool on);
// The WAV file the null device writes what it plays into: 16-bit stereo at 44100 Hz,
// every open null output mixed in at the time it plays it, from the first frame
// played after the name is set (empty: nothing is written). Also set by
// VELA_NULL_PLAYBACK_WAV. The file is complete whenever no null output is open.
OSKIT_API void setNullPlaybackWav(const std::string& path);
// How much faster than real time the null device consumes (1 = real time); for tests.
OSKIT_API void setNullAudioSpeed(double factor);

// One open output of interleaved signed 16-bit frames.
class OSKIT_API CAudioOutput {
 public:
  virtual ~CAudioOutput() = default;
  // Blocks until the device has taken every frame; false when the device failed.
  virtual bool write(const int16_t* frames, size_t frameCount) = 0;
  // Frames the device has played (consumed) since the open.
  virtual uint64_t framesConsumed() = 0;
  // Holds or resumes consumption.
  virtual void pause(bool on) = 0;
  // Waits until everything written has been played, or `stop` turns true.
  virtual void drain(const std::atomic<bool>* stop = nullptr) = 0;

  // Opens the device listed under `name` (see listAudioOutputs); nullptr when it is
  // unknown or refuses the format.
  static std::unique_ptr<CAudioOutput> open(const std::string& name, unsigned rate, unsigned channels);
};

}  // namespace Os
