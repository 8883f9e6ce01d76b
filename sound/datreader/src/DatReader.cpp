/*
 * Holds one decoded song for the whole process and lends its lyric, pitch and sentence times to
 * callers. InitDATInfo loads a package and builds the exported arrays; the getters answer false or
 * -1 until that has succeeded. One mutex guards the song during each call, but the pointers handed
 * out stay valid only until the next InitDATInfo or ClearDatInfo.
 */
#include "sound/DatReader.h"

#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "datreader/SongSections.h"
#include "oskit/Text.h"
#include "oskit/Trace.h"
#include "scoring/TuneJudge.h"
#include "songpack/SongPackage.h"

namespace {

constexpr float kTableEnd = 2147483648.0f;

// words points into the strings of sections, and groups into the arrays of points, so neither
// source may change once these views are built.
struct Song {
  datreader::SongSections sections;
  std::vector<_tDatLyricWord> words;
  std::vector<std::vector<_tDatPitchPoint>> points;
  std::vector<_tDatPitchGroup> groups;
  bool loaded = false;
};

std::mutex g_lock;
Song g_song;

// The caller must hold g_lock.
void clearLocked() { g_song = Song(); }

}  // namespace

extern "C" {

DATREADER_API int InitDATInfo(const char* path, int) {
  std::lock_guard<std::mutex> lock(g_lock);
  // The earlier song goes first, so a failed load leaves nothing loaded.
  clearLocked();
  if (!path) return -1;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(Os::gbkToUtf8(path), ec)) {
    Os::trace("datreader: %s cannot be opened\n", path);
    return -1;
  }
  // The song package: the lyric is section A, the pitch section B.
  songpack::SongPackageReader reader;
  songpack::SongPackageHeader header{};
  std::vector<uint8_t> lyric, pitch;
  if (reader.decodeSongPackage(path, false, path, &header, &lyric, &pitch) != 0 ||
      std::strncmp(header.magic, "TJESONGDAT", sizeof header.magic) != 0) {
    Os::trace("datreader: %s is not a song package of this version\n", path);
    return -1;
  }
  std::string error;
  if (!g_song.sections.decode(lyric, pitch, error)) {
    Os::trace("datreader: %s refused: %s\n", path, error.c_str());
    // Drops whatever decode had filled in before it refused.
    clearLocked();
    return -1;
  }
  for (const auto& w : g_song.sections.words)
    g_song.words.push_back({w.time, w.text.data(), static_cast<int32_t>(w.text.size())});
  for (const auto& g : g_song.sections.groups) {
    std::vector<_tDatPitchPoint> points;
    for (const auto& p : g) points.push_back({p.time, p.value});
    g_song.points.push_back(std::move(points));
  }
  // Runs after points is complete, since each group stores only an address and a count.
  for (const auto& p : g_song.points) g_song.groups.push_back({p.data(), static_cast<int32_t>(p.size())});
  g_song.loaded = true;
  return 0;
}

DATREADER_API bool GetSongLyric(const _tDatLyricWord** words, int* count) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (!words || !count || !g_song.loaded) return false;
  *words = g_song.words.data();
  *count = static_cast<int>(g_song.words.size());
  return true;
}

DATREADER_API bool GetSongPitch(const _tDatPitchGroup** groups, int* count) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (!groups || !count || !g_song.loaded) return false;
  *groups = g_song.groups.data();
  *count = static_cast<int>(g_song.groups.size());
  return true;
}

DATREADER_API bool GetSongSentenceLine(const int32_t** ends, int* count) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (!ends || !count || !g_song.loaded) return false;
  *ends = g_song.sections.sentenceEnds.data();
  *count = static_cast<int>(g_song.sections.sentenceEnds.size());
  return true;
}

DATREADER_API int GetLyricStruct(void* table) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (!table || !g_song.loaded) return -1;
  LyricSentenceTable t{};
  const auto& words = g_song.sections.words;
  const auto& ends = g_song.sections.sentenceEnds;
  // One forward pass pairs sentences with words. With words at 1000, 2000 and 3000 and ends at
  // 2500 and 4000, the rows are {1.0, 2.5} and {3.0, 4.0} in seconds: w stops at the first word
  // not before the end, which opens the next sentence.
  size_t w = 0, k = 0;
  for (; k < ends.size(); ++k) {
    t.fTime[k][0] = static_cast<float>(words[w].time) / 1000.0f;  // decode() gave every sentence a word
    t.fTime[k][1] = static_cast<float>(ends[k]) / 1000.0f;
    while (w < words.size() && static_cast<uint32_t>(words[w].time) < static_cast<uint32_t>(ends[k])) ++w;
  }
  // The end mark takes a row of its own after the last sentence, so the table needs room for one
  // more row than there are sentences.
  t.fTime[k][0] = kTableEnd;
  std::memcpy(table, &t, sizeof t);
  return 0;
}

DATREADER_API void ClearDatInfo() {
  std::lock_guard<std::mutex> lock(g_lock);
  clearLocked();
}
}
