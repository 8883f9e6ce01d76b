#pragma once
// Loaders of the reference record and the pitch-track file ".fto".
#include <string>
#include <vector>

#include "TuneJudge.h"

namespace tj {

// The path without its last four characters, plus ".fto".
std::string ftoName(const std::string& path);

// Every value strictly between 0.000001 and 0.999999 becomes its reciprocal.
void resolveOnsetMarks(std::vector<float>& v);

// 1 when read; 0 for a file that cannot be opened or breaks the layout (target unchanged).
int readFtoFile(const std::string& path, SongOrigFeature& target);
int writeFtoFile(const std::string& path, const SongOrigFeature& record);

// ".mid" and ".dat" (MIDI melodies and song packages): not read yet, answers 0.
int loadMidiOrPackage(const std::string& path, SongOrigFeature& record);

// Chooses the loader by the path's ending, without regard to case.
int loadOrigFeatures(const std::string& path, SongOrigFeature& record);

}  // namespace tj
