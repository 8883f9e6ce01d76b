#pragma once
// The offline tools' alignment search and their folder walks.
#include <string>
#include <vector>

#include "scoring/TuneJudge.h"

namespace tj {

// Compares reference and take at refDelays reference delays (step, 2 step, ... frames of no
// pitch in front of the reference) and then at takeDelays + 1 take delays (0, step, ...
// frames in front of the take), storing every comparison in diffs and shows (refDelays +
// takeDelays + 1 entries) and the one with the largest dFina in diffOut and showOut; 1.
int moveEvaluate(const SongOrigFeature& ref, const SongSingFeature& take, SongDiff& diffOut, ShowScore& showOut,
                 SongDiff* diffs, ShowScore* shows, int& count, int step, int refDelays, int takeDelays);

// The start-time difference a take's path carries: the digits after its first "_d" up to
// the next "_"; 0 without that pattern.
int startTimeDiffFromName(const std::string& path);

// A file-name pattern as the literal pieces between its '*'s: {"", "x", ".wav"} stands for
// "*x*.wav", {"a.wav"} for the name itself.
using NamePattern = std::vector<std::string>;

// Whether a GBK name matches: characters compare whole (a double-byte character never
// matches half of another), single-byte letters without regard to case.
bool matchesPattern(const std::string& nameGbk, const NamePattern& pattern);

// The names (GBK) of the folder's files, not folders, that match, sorted. Names GBK cannot
// hold are left out, since the engine could not open them by a GBK path.
std::vector<std::string> filesMatching(const std::string& folderGbk, const NamePattern& pattern);

// The first `bytes` bytes of a GBK text, without a double-byte character cut in two.
std::string gbkPrefix(const std::string& gbk, size_t bytes);

}  // namespace tj
