#pragma once
// The lengths of the content's songs, for the end of a singing turn: each song of the song
// list ("userdata/config/song.xml") with the length of its music file, a PCM wave of
// "userdata/song".
#include <cstdint>
#include <map>
#include <string>

namespace velaworld {

// Milliseconds of each song by its id; false with `error` set when the list cannot be
// read. Songs whose music is missing or no PCM wave are skipped.
bool readSongLengths(const std::string& contentFolder, std::map<uint16_t, uint64_t>& out, std::string& error);

// Milliseconds of the PCM wave at `path`; 0 when it is none. A data chunk longer than the
// file counts as far as the file goes.
uint64_t waveLengthMs(const std::string& path);

}  // namespace velaworld
