// The RIFF WAVE reader: any bytes either are refused as an invalid file or give a PCM
// sound whose frames lie inside the bytes read, and whose mono track has one value per
// frame for 8- and 16-bit sounds of one or two channels.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "scoring/TuneJudge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  CWave wave;
  try {
    wave.load(in, "fuzz.wav");
  } catch (const CFileException& e) {
    if (e.cause() != CFileException::invalidFile) std::abort();
    return 0;
  }
  const WaveFormat f = wave.getFormat();
  if (f.nBlockAlign == 0 || f.nChannels > 2) std::abort();
  if (f.nBlockAlign != f.wBitsPerSample * f.nChannels / 8) std::abort();
  if (wave.getDataLength() > size) std::abort();
  if (wave.getFrameCount() && !wave.getData()) std::abort();

  std::vector<float> mono;
  SongWorkspace().waveToMono(wave, mono);
  const bool readable = (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && (f.nChannels == 1 || f.nChannels == 2);
  if (mono.size() != (readable ? wave.getFrameCount() : 0)) std::abort();

  // The frames copied back in through setData are the same bytes.
  const std::vector<uint8_t> frames(wave.getData(), wave.getData() + wave.getDataLength());
  wave.setData(const_cast<uint8_t*>(frames.data()), wave.getFrameCount(), true);
  if (wave.getDataLength() != frames.size()) std::abort();
  if (!frames.empty() && std::memcmp(wave.getData(), frames.data(), frames.size()) != 0) std::abort();
  return 0;
}
