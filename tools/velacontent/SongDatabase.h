#pragma once
// The song list "song.xml" of the generated songs and the song database built from it
// by the song library's own tables, every song downloaded.
#include <string>
#include <vector>

#include "velacontent/Songs.h"

namespace velacontent {

struct SongFileFacts {
  std::string name;  // file name in the song folder
  std::string md5;   // lower-case hexadecimal
  long long size = 0;
};

struct ListedSong {
  const Song* song = nullptr;
  SongFileFacts music;  // the accompaniment
  SongFileFacts dat;    // the song package
};

// Name, digest and size of a file of the song folder; size -1 when it cannot be read.
SongFileFacts fileFacts(const std::string& folder, const std::string& name);
// The song list as the song library reads it (UTF-8).
std::string songListXml(const std::vector<ListedSong>& songs);
// A fresh database at dbPath holding every song of the list with empty statistics, in
// the state "downloaded" with the listed sizes; false with `error` set on a failure.
bool writeSongDatabase(const std::string& dbPath, const std::string& listXml, std::string& error);

}  // namespace velacontent
