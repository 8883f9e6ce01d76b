// The lyric reader: any bytes read without fault, under titles that give every key; the
// sentence table and every frame stay inside their records.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "ScratchDir.h"
#include "tracklens/TrackLens.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string track = [] {
    const std::string path = fuzzscratch::file("track.fto");
    std::ofstream(path, std::ios::binary) << "0\n0\n0\n0\n4\n220 440 1 0.5\n0\n0\n";
    return path;
  }();
  if (size == 0) return 0;
  SetPixelPerUnit(8);
  SetScreenWidth(640);
  SetStartLinePosInPixels(0);
  FtoSummary s{};
  if (SetFTOFile(track.c_str(), &s) != 1) std::abort();

  // The first byte picks the title, so keys from -10 to 10 are all reached.
  const std::string path = fuzzscratch::file(std::to_string(static_cast<int>(data[0] % 21) - 10) + ".xml");
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data + 1), size - 1);
  LyricSentenceTable* spans = new LyricSentenceTable;
  if (SetLyricFile(path.c_str(), spans) != 1) std::abort();
  delete spans;
  std::remove(path.c_str());

  PitchFrame* f = new PitchFrame;
  for (int t : {-5000, 0, 1000, 10000, 100000}) {
    if (!GetCurFrame(t, f)) std::abort();
    if (f->szText[127] != 0) std::abort();
    for (int col = 0; col < 40; ++col) GetFTOType(col, -1.0f);
  }
  delete f;
  return 0;
}
