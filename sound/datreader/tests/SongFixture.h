#pragma once
// Song packages with known lyric and pitch sections, written through the package writer.
#include <fstream>
#include <string>

#include "PackageWriter.h"
#include "datreader/SongSections.h"

namespace datreadertest {

inline std::string packageBytes(const std::string& lyric, const std::string& pitch, bool marked = true,
                                const std::string& version = "1.0") {
  tjtest::SongPackage p;
  p.version = version;
  p.sectionA = lyric;
  p.sectionB = pitch;
  return marked ? tjtest::markedContainer(p.decoded()) : tjtest::unmarkedContainer(p.decoded());
}

inline void writePackage(const std::string& path, const datreader::SongSections& song, bool marked = true) {
  std::ofstream(path, std::ios::binary) << packageBytes(song.encodeLyric(), song.encodePitch(), marked);
}

}  // namespace datreadertest
