#pragma once
// The offline tools' alignment search.
#include <string>
#include <vector>

#include "TuneJudge.h"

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

// The folder with a trailing '/' and the names (GBK) of its files, not folders, whose name
// ends in `ending` without regard to case, sorted.
std::vector<std::string> filesEndingIn(const std::string& folderGbk, const std::string& ending);

}  // namespace tj
