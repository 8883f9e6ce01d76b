#pragma once
// The evaluation engine's records and its exported functions (library tunejudge,
// loaded by name as "tunejudge.dll"). Every export is extern "C" under its plain name.
#include <cstdint>
#include <string>
#include <vector>

#define TUNEJUDGE_API extern "C" __attribute__((visibility("default")))

// One training example of the shown-score model: a whole-song difference record,
// a shown-score record and a name.
struct TrainRecord {
  double dDiff = 0.0;
  double dVolDif = 0.0;
  double dKeyDif = 0.0;
  double dPitDif = 0.0;
  double dTempDif = 0.0;
  double dTimbDif = 0.0;
  int nSampleShift = 0;  // not in the file
  double dDiff2 = 0.0;
  double dBril = 0.0;
  double dChar = 0.0;
  double dFina = 0.0;
  std::string strName;
};

// The engine's parameter block. Text fields are GBK.
struct EvalParams {
  int nLowFreq = 0;
  int nHighFreq = 0;
  int nFrameTimeInterval = 0;
  int nFrameSampleNumber = 0;
  float fVoiceThreshold = 0.0f;
  int nSilenceMinLen = 0;
  int nPitchDiffLimit = 0;
  int nKeyShiftLimit = 0;
  int nDiffMedianLen = 0;
  int nVoicedLevel = 0;
  int nMedianLen1 = 0;
  int nMedianLen2 = 0;
  double dFeatureWeight[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
  int nFeatureCount = 0;
  int nNeighbourCount = 0;
  int glStartTimeDiff = 0;
  std::string strDataDir;
  std::string strLabelDataPath;
  std::string strTrainDataPath;
  std::vector<TrainRecord> vTrainSet;
};

// The reference record: one value per frame of nFrameTimeInterval ms.
struct SongOrigFeature {
  int32_t kind = 0;
  float startTimeDiff = 0.0f;
  std::vector<float> onsetPitch;
  std::vector<float> energy;
  std::vector<float> pitch;  // Hz, 1.0 = no pitch
  std::vector<float> energyCopy;
  std::vector<float> corePitch;
};

// The sung record that the sample extraction fills.
struct SongSingFeature {
  std::vector<float> energy;
  std::vector<float> pitch;
  std::vector<float> energyCopy;
  std::vector<float> pitchCopy;
  int32_t shiftSamples = 0;
};

// Lyric sentences in seconds of song time: start and end per entry; an entry whose start
// is 2^31 ends the table. Passed by value, 8192 bytes.
struct LyricSentenceTable {
  float fTime[1024][2];
};
static_assert(sizeof(LyricSentenceTable) == 8192, "the sentence table is 8192 bytes");

// Set-up and parameters.
TUNEJUDGE_API int TJE_Init(const EvalParams* p);
TUNEJUDGE_API int TJE_GetFrameSampleNumber(int ms, int rate, int* out);
TUNEJUDGE_API int TJE_GetnFrameTimeInterval();
TUNEJUDGE_API int TJE_SetnFrameTimeInterval(int ms);
TUNEJUDGE_API int TJE_GetnFrameSampleNumber();
TUNEJUDGE_API int TJE_SetnFrameSampleNumber(int n);
TUNEJUDGE_API int TJE_GetglStartTimeDiff();
TUNEJUDGE_API int TJE_SetglStartTimeDiff(int ms);
TUNEJUDGE_API int TJE_SetIfAutoTone(int on);
TUNEJUDGE_API int TJE_GetIfAutoTone();
TUNEJUDGE_API int TJE_AddHalfTone(float halfTones);
TUNEJUDGE_API SongOrigFeature* TJE_GetSongOrigFeature();
TUNEJUDGE_API SongSingFeature* TJE_GetSongSingFeature();

// Pitch tracking.
TUNEJUDGE_API int TJE_bfDetectSingingVoice(const float* samples, int n, int rate);
TUNEJUDGE_API float TJE_frTrackPitch(const float* samples, int n, int rate, int type);
TUNEJUDGE_API float TJE_frTrackPitchPostProcess(float pitchHz, int timeMs);

// Reference features and the pitch-track file.
TUNEJUDGE_API int TJE_ReadSongOrigFeatureFromTXT(const char* path);
TUNEJUDGE_API int TJE_WriteSongOrigFeatureToTXT(const char* path);

// Real-time evaluation and sentence scores.
TUNEJUDGE_API int TJE_RealTimePitchEval(float level, int timeMs, float* diff, float* score, int* frameLevel);
TUNEJUDGE_API int TJE_RealTimeEvalReset();
TUNEJUDGE_API int TJE_SetLyricSentenceInfo(LyricSentenceTable table);
TUNEJUDGE_API float TJE_RealTimeAccumulatedSentenceScore(int* sentence, int resetRequest);
TUNEJUDGE_API float TJE_GetRealTimeSentenceScore(int sentence);
TUNEJUDGE_API int TJE_GetRealTimeSentenceRank(int sentence);
TUNEJUDGE_API float TJE_GetRealTimeSentenceComboFactor(int sentence);
TUNEJUDGE_API float TJE_GetRealTimeFinalScore();
TUNEJUDGE_API float TJE_CalSingLenRate(float singLengthMs);
