#pragma once
// The engine's library-wide state, gathered in one object.
#include <string>
#include <vector>

#include "scoring/TuneJudge.h"
#include "songpack/SongPackage.h"

namespace tj {

// Everywhere in the engine a level counts as a pitch from this value on.
constexpr double kMinLevel = 1e-6;
// One octave on the level scale (20 log10 2).
constexpr float kOctave = 6.0206f;

struct SentenceSpan {
  int startMs = 0;
  int endMs = 0;
  int lengthMs = 0;
  int voicedFrames = 0;
};

struct CTuneEngine {
  EvalParams params;
  SongOrigFeature orig;
  SongSingFeature sing;
  int autoTone = 1;
  float halfToneOffset = 0.0f;

  // Real-time history, emptied by the real-time reset.
  std::vector<float> vSongSingRealTimePitch;               // Hz
  std::vector<float> vSongSingRealTimePitchPostProcessed;  // level
  std::vector<float> vSongOrigRealTimePitch;               // reference level per evaluated frame

  // Per evaluated frame.
  std::vector<float> vRealTimeDiff;
  std::vector<float> vRealTimeScore;
  std::vector<float> vRealTimeScoreFrMS;
  std::vector<int> vRealTimeRank;

  // Sentences and their scores.
  std::vector<SentenceSpan> sentences;
  std::vector<float> vRealTimeSentenceScore;
  std::vector<int> vRealTimeSentenceRank;
  std::vector<float> vRealTimeSentenceComboFactor;
  std::vector<float> vRealTimeAccumulatedSentenceScore;
  std::vector<float> vRealTimeWeight;

  // Accumulation cursor.
  int currentSentence = 0;
  int lastAccumulatedFrame = -1;
  float accumulatedScore = -1.0f;
};

// Frame score of a pitch difference, 0 to 1000.
float scoreCurve(double x);

CTuneEngine& engine();

// 20 log10 of a frequency; 0 for values that are not positive.
double pitchLevel(double hz);

// Frame index of a song time: trunc(t / interval + 0.5); -1 when no frame can hold it.
int frameIndex(double timeMs, int intervalMs);

// True when reference frame k exists and holds a pitch.
bool refHasPitch(const SongOrigFeature& ref, int k);

// The pitch difference of a sung level against the reference at timeMs; appends the
// reference level to the real-time reference history when `record` is set.
float pitchDifference(float level, int timeMs, bool record);

// Training data "trainData.dat": 1 when the file was opened.
int readTrainData(const std::string& pathGbk, std::vector<TrainRecord>& out);
int writeTrainData(const std::string& pathGbk, const std::vector<TrainRecord>& records);

// A GBK file name as the file system wants it (UTF-8), and the folder of the engine
// library's own file (the song-package format's, built into the same library).
using songpack::fsPath;
using songpack::ownFolder;

// The temporary folder (TMPDIR or "/tmp") with a trailing '/', the base name of `path`
// without its last extension, then `extension`; empty when the folder is over 1024 characters.
std::string tempFilePath(const std::string& path, const std::string& extension);

// The band-pass pre-filter with silence gating, in place; 1 on success.
int preFilter(float* samples, int n, int rate, float mean);

}  // namespace tj
