#pragma once
// Loaders of the reference record and the pitch-track file ".fto".
#include <string>
#include <vector>

#include "scoring/TuneJudge.h"
#include "tunejudge/FtoFormat.h"

namespace tj {

// Every value strictly between 0.000001 and 0.999999 becomes its reciprocal.
void resolveOnsetMarks(std::vector<float>& v);

// 1 when read; 0 for a file that cannot be opened or breaks the layout (target unchanged).
int readFtoFile(const std::string& path, SongOrigFeature& target);
int writeFtoFile(const std::string& path, const SongOrigFeature& record);

// ".mid" and ".dat": the melody of the MIDI file beside path, else of the package's MIDI
// section (through a temporary file, deleted afterwards). 1 also when nothing could be read
// (empty vectors, kind 1, startTimeDiff -1.0).
int loadMidiOrPackage(const std::string& path, SongOrigFeature& record);

// Chooses the loader by the path's ending, without regard to case.
int loadOrigFeatures(const std::string& path, SongOrigFeature& record);

}  // namespace tj

namespace tj {

// Shifts by (diffMs x rate + 500) / 1000 samples: zeros in front when positive, samples
// dropped from the front when negative. 0 when the buffer cannot grow that far.
int startShift(std::vector<float>& samples, int diffMs, int rate, int* shiftOut);

// Pre-filter, start shift by glStartTimeDiff, frames of nFrameSampleNumber with energy and
// pitch; the copies follow. 1 on success.
int extractSongFeatures(const float* samples, int count, int rate, SongSingFeature& target, int clear, int trackerMode);

// Fills the reference record from samples (autocorrelation tracker); 0 at once when
// `reserved` is not 0.
int extractOrigFeatures(const float* samples, int count, int rate, int clear, int reserved);

}  // namespace tj
