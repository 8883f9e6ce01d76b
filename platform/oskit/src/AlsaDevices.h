#pragma once
// The PCM devices ALSA offers, as the playback and capture lists show them.
#include <string>
#include <vector>

namespace Os {
namespace alsa {

struct Pcm {
  std::string name;         // the ALSA PCM name ("hw:CARD=PCH,DEV=0", "velafile")
  std::string description;  // the first line of its description, or its name
};

// True when ALSA knows a sound card.
bool haveSoundCard();

// The PCMs of the cards and of the configuration that announce themselves (a "hint"
// with "show on") for playback or capture, in ALSA's order, "default" and "null"
// left out.
std::vector<Pcm> hintedPcms(bool playback);

}  // namespace alsa
}  // namespace Os
