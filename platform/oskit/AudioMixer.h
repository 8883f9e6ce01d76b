#pragma once
// The simple mixer of a sound card in place of the system's mixer lines: ALSA
// simple elements ("Master", "Capture", "Mic" ...) with levels from 0 to 1. The
// null audio device has a null mixer whose elements keep their levels in memory.
#include <memory>
#include <string>
#include <vector>

#include "oskit/OskitApi.h"

namespace Os {

enum class MixerSide { Playback, Capture };

struct MixerElementInfo {
  std::string name;       // UTF-8
  bool playback = false;  // has a playback volume
  bool capture = false;   // has a capture volume
};

// The elements with a volume of the card behind a device name from listAudioInputs
// or listAudioOutputs, in the mixer's order; empty when the card has no mixer.
OSKIT_API std::vector<MixerElementInfo> listMixerElements(const std::string& device);

class OSKIT_API CMixerElement {
 public:
  virtual ~CMixerElement() = default;
  // The level from 0 to 1 (the first channel's); false when it cannot be read.
  virtual bool getLevel(float& level) = 0;
  // Sets every channel; the level is kept inside 0..1. False when refused.
  virtual bool setLevel(float level) = 0;

  // The element `element` of the card behind `device` with a volume on `side`;
  // nullptr when there is none.
  static std::unique_ptr<CMixerElement> open(const std::string& device, const std::string& element, MixerSide side);
};

// The null mixer's elements: by default "Master" (playback) and "Capture" (capture),
// both at 1.0. Replacing them resets every level; for tests.
struct NullMixerElement {
  MixerElementInfo info;
  float level = 1.0f;
};
OSKIT_API void setNullMixerElements(const std::vector<NullMixerElement>& elements);
OSKIT_API void resetNullMixer();

}  // namespace Os
