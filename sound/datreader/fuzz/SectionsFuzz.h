#pragma once
// A lyric and a pitch section: either refused with a reason, or accepted as what their
// encoders write, and then read through the reader's exports from a song package with
// the same counts and a sentence table that stays inside its 8192 bytes.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "datreader/SongSections.h"
#include "scoring/TuneJudge.h"
#include "songpack/testing/PackageWriter.h"
#include "sound/DatReader.h"

namespace datreaderfuzz {

inline void check(const std::string& lyric, const std::string& pitch) {
  const std::vector<uint8_t> a(lyric.begin(), lyric.end()), b(pitch.begin(), pitch.end());
  datreader::SongSections song;
  std::string error;
  // A refusal gives its reason; the library refuses by the same call, so only accepted
  // sections go on to the package.
  if (!song.decode(a, b, error)) {
    if (error.empty()) std::abort();
    return;
  }
  // Bytes after the last field are not read; what was read encodes to the same bytes.
  const std::string lyricRead = song.encodeLyric(), pitchRead = song.encodePitch();
  if (lyric.compare(0, lyricRead.size(), lyricRead) != 0) std::abort();
  if (pitch.compare(0, pitchRead.size(), pitchRead) != 0) std::abort();
  if (song.sentenceEnds.size() > 1023) std::abort();

  songpacktest::SongPackage p;
  p.sectionA = lyric;
  p.sectionB = pitch;
  const std::string path = fuzzscratch::file("song.dat");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << songpacktest::markedContainer(p.decoded());
  if (InitDATInfo(path.c_str(), 0) != 0) std::abort();
  const _tDatLyricWord* words = nullptr;
  const _tDatPitchGroup* groups = nullptr;
  const int32_t* ends = nullptr;
  int n = 0;
  if (!GetSongLyric(&words, &n) || static_cast<size_t>(n) != song.words.size()) std::abort();
  if (!GetSongPitch(&groups, &n) || static_cast<size_t>(n) != song.groups.size()) std::abort();
  if (!GetSongSentenceLine(&ends, &n) || static_cast<size_t>(n) != song.sentenceEnds.size()) std::abort();
  // On the heap at its exact size, so a write past the table is seen.
  LyricSentenceTable* table = new LyricSentenceTable;
  if (GetLyricStruct(table) != 0 || table->fTime[song.sentenceEnds.size()][0] != 2147483648.0f) std::abort();
  delete table;
  ClearDatInfo();
}

}  // namespace datreaderfuzz
