#pragma once
// A song's files in the song folder: the melody "<id>.mid", its pitch track "<id>.fto"
// (made by the evaluation engine from the melody), the lyric "<id>.xml", the song package
// "<id>.dat" (lyric, pitch groups and the melody) and the accompaniment "<id>.wav".
#include <string>

#include "velacontent/Songs.h"

namespace velacontent {

constexpr int kAccompanimentRate = 22050;

// Section A of the package: the words with their start times (GBK), then the sentence
// ends; section B: one pitch group per sentence, a start and an end point per note (Hz).
std::string lyricSection(const Timeline& t);
std::string pitchSection(const Timeline& t);
// The lyric file the pitch view reads: sentences of words with their times in seconds.
std::string lyricXml(const Song& song, const Timeline& t);

// Writes the five files into `folder` (which exists); false with `error` set on a failure.
bool writeSongFiles(const Song& song, const std::string& folder, std::string& error);

}  // namespace velacontent
