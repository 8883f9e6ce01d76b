/*
 * Asks ALSA whether a card exists and which PCMs it announces for one direction, turning its C
 * strings into owned ones.
 */
#include "AlsaDevices.h"

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <cstring>

namespace Os {
namespace alsa {

bool haveSoundCard() {
  int card = -1;
  // Starting from -1 asks for the first card; card stays -1 when there is none.
  return snd_card_next(&card) == 0 && card >= 0;
}

std::vector<Pcm> hintedPcms(bool playback) {
  std::vector<Pcm> pcms;
  void** hints = nullptr;
  if (snd_device_name_hint(-1, "pcm", &hints) != 0) return pcms;
  for (void** h = hints; *h; ++h) {
    char* name = snd_device_name_get_hint(*h, "NAME");
    char* desc = snd_device_name_get_hint(*h, "DESC");
    char* io = snd_device_name_get_hint(*h, "IOID");
    // A hint without IOID serves both directions.
    const bool wanted = !io || std::strcmp(io, playback ? "Output" : "Input") == 0;
    if (name && wanted && std::strcmp(name, "default") != 0 && std::strcmp(name, "null") != 0) {
      std::string shown = desc ? desc : name;
      const size_t nl = shown.find('\n');
      if (nl != std::string::npos) shown.resize(nl);
      if (shown.empty()) shown = name;
      pcms.push_back({name, shown});
    }
    // The hint strings are malloc'ed copies, possibly null, which free accepts.
    std::free(name);
    std::free(desc);
    std::free(io);
  }
  snd_device_name_free_hint(hints);
  return pcms;
}

}  // namespace alsa
}  // namespace Os
