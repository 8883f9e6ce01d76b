// The song-package decoder: any container, or any decoded package put into a container,
// decodes to 0 or 1 without fault, and a written MIDI section lies inside the package.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ScratchDir.h"
#include "songpack/testing/PackageWriter.h"
#include "tunejudge/SongPackage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses: the bytes as a container, or as the decoded package in either form.
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string container = rest;
  if (data[0] % 3 == 1) container = songpacktest::markedContainer(rest);
  if (data[0] % 3 == 2) container = songpacktest::unmarkedContainer(rest);

  const std::string path = fuzzscratch::file("song.dat");
  const std::string midi = fuzzscratch::file("song.mid");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << container;
  std::error_code ec;
  std::filesystem::remove(midi, ec);

  tj::SongPackageReader reader;
  tj::SongPackageHeader header{};
  std::vector<uint8_t> a, b;
  const int r = reader.decodeSongPackage(path, true, midi, &header, &a, &b);
  if (r != 0 && r != 1) std::abort();
  if (std::filesystem::exists(midi)) {
    if (r != 0) std::abort();
    if (std::filesystem::file_size(midi) > reader.size()) std::abort();
  }
  if (std::filesystem::exists(fuzzscratch::file("song.tag"))) std::abort();
  return 0;
}
