// The MIDI reader and the melody extractor: any bytes give three vectors of one length,
// with frequencies and marks only where notes are.
#include <cstdint>
#include <cstdlib>

#include "tunejudge/MidiMelody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tj::MidiMelodyExtractor extractor(std::string(), "tNC");
  extractor.run(data, size);
  SongOrigFeature r;
  extractor.result(r);
  if (r.kind != 1) std::abort();
  if (r.pitch.size() != r.energy.size() || r.pitch.size() != r.corePitch.size()) std::abort();
  if (!r.pitch.empty() && r.startTimeDiff < 0.0f) std::abort();
  for (size_t i = 0; i < r.pitch.size(); ++i)
    if (!(r.pitch[i] > 0.0f) || !(r.energy[i] >= 0.0f)) std::abort();
  return 0;
}
