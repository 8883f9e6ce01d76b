// The ".fto" reader: any bytes load or are refused without fault; a refused file keeps
// the track held before, and every frame over a loaded track stays inside its record.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "ScratchDir.h"
#include "tracklens/TrackLens.h"

namespace {

void frames() {
  PitchFrame f;
  for (int t : {-100000, -1000, 0, 1025, 60000, 2000000000}) {
    if (!GetCurFrame(t, &f)) std::abort();
    if (f.szText[127] != 0) std::abort();
    for (int col = 0; col < 80; ++col)
      if (f.fPitch[col] < 0.0f) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string held = [] {
    const std::string path = fuzzscratch::file("held.fto");
    std::ofstream(path, std::ios::binary) << "0\n0\n0\n0\n2\n220 440\n0\n0\n";
    return path;
  }();
  SetPixelPerUnit(8);
  SetScreenWidth(640);
  SetStartLinePosInPixels(0);
  FtoSummary s{};
  if (SetFTOFile(held.c_str(), &s) != 1) std::abort();

  const std::string path = fuzzscratch::file("track.fto");
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  FtoSummary out{};
  const int r = SetFTOFile(path.c_str(), &out);
  if (r != 1 && r != 3) std::abort();
  SongOrigFeature copy;
  GetFTOWavSet(&copy);
  if (r == 3 && copy.pitch.size() != 2) std::abort();
  frames();
  return 0;
}
