#pragma once
// The facade's own deep copy of the song record the sound engine hands out.
#include <functional>
#include <string>

#include "sound/AvSongInfo.h"

namespace Av {

using SongLog = std::function<void(const std::string&)>;

// Copies `from` into `to` (which must be empty). Refuses a record without sentences
// ("song info copy error"); a failed allocation writes "song info copy error: N"
// (0 sentences, 1 notes, 2 words, 3 a word's text) and frees what was made.
// `allocations`, when not negative, is how many allocations may succeed before the
// next one fails.
enum class SongCopy { kCopied, kRefused, kNoMemory };
SongCopy copySongInfo(const _tSongInfo& from, _tSongInfo& to, const SongLog& error, int allocations = -1);

// Frees everything of a copy and leaves every field zero.
void freeSongInfo(_tSongInfo& info);

// One error line per finding of the copy's times; indices from 0, times compared
// as unsigned 32-bit numbers. The number of lines written.
int checkSongInfo(const _tSongInfo& info, const SongLog& error);

}  // namespace Av
