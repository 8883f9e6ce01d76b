/*
 * Wraps lyric and pitch sections into package bytes or a package file. packageBytes takes the
 * sections as raw strings, so a test can pass damaged ones, while writePackage encodes a whole
 * song.
 */
#pragma once
// Song packages with known lyric and pitch sections, written through the package writer.
#include <fstream>
#include <string>

#include "datreader/SongSections.h"
#include "songpack/testing/PackageWriter.h"

namespace datreadertest {

inline std::string packageBytes(const std::string& lyric, const std::string& pitch, bool marked = true,
                                const std::string& version = "1.0") {
  songpacktest::SongPackage p;
  p.version = version;
  p.sectionA = lyric;
  p.sectionB = pitch;
  return marked ? songpacktest::markedContainer(p.decoded()) : songpacktest::unmarkedContainer(p.decoded());
}

inline void writePackage(const std::string& path, const datreader::SongSections& song, bool marked = true) {
  // The temporary stream closes here, so the file can be read on return.
  std::ofstream(path, std::ios::binary) << packageBytes(song.encodeLyric(), song.encodePitch(), marked);
}

}  // namespace datreadertest
