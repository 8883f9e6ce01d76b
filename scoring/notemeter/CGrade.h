#pragma once
// The grading plug-in's object: the evaluation engine bound by name, its parameters and
// the sentence the singer was in at the last sentenceChanged.
#include "oskit/Library.h"
#include "scoring/IGrade.h"
#include "scoring/TuneJudge.h"

namespace grade {

// The engine's entry points, bound in this order.
struct EngineBinding {
  int (*GetFrameSampleNumber)(int, int, int*) = nullptr;
  int (*Init)(const EvalParams*) = nullptr;
  float (*frTrackPitch)(const float*, int, int, int) = nullptr;
  float (*frTrackPitchPostProcess)(float, int) = nullptr;
  int (*RealTimePitchEval)(float, int, float*, float*, int*) = nullptr;
  int (*RealTimeEvalReset)() = nullptr;
  int (*RealTimeEvalSave)() = nullptr;
  int (*SetLyricSentenceInfo)(LyricSentenceTable) = nullptr;
  float (*RealTimeAccumulatedSentenceScore)(int*, int) = nullptr;
  float (*GetRealTimeSentenceScore)(int) = nullptr;
  int (*GetRealTimeSentenceRank)(int) = nullptr;
  float (*GetRealTimeSentenceComboFactor)(int) = nullptr;
  float (*GetRealTimeFinalScore)() = nullptr;
  int (*GetnFrameTimeInterval)() = nullptr;
  int (*GetnFrameSampleNumber)() = nullptr;
  int (*SetglStartTimeDiff)(int) = nullptr;
  int (*ReadSongOrigFeatureFromTXT)(const char*) = nullptr;
  int (*WriteSongOrigFeatureToTXT)(const char*) = nullptr;
  int (*fSaveToMFile)(const char*, const char*, const float*, int) = nullptr;
  int (*bfDetectSingingVoice)(const float*, int, int) = nullptr;
  float (*CalSingLenRate)(float) = nullptr;
  SongOrigFeature* (*GetSongOrigFeature)() = nullptr;
  SongSingFeature* (*GetSongSingFeature)() = nullptr;
  int (*AddHalfTone)(float) = nullptr;
  int (*SetIfAutoTone)(int) = nullptr;
  int (*GetIfAutoTone)() = nullptr;
};

class CGrade final : public IGrade {
 public:
  CGrade() = default;
  CGrade(const CGrade&) = delete;
  CGrade& operator=(const CGrade&) = delete;

  bool load() override;
  void unload() override;
  bool InitDefault(const char* dataDir) override;
  int reset() override;
  bool ReadSongOrigFeatureFromTXT(const char* songFile) override;
  int setSentenceInfo(const void* table) override;
  int evaluateFrame(const float* samples, int n, int timeMs, int rate, float* pitchOut, float* diffOut, float* scoreOut,
                    int* levelOut, float* sentenceScoreOut, int* sentenceOut) override;
  int sentenceChanged(int sentence, float* scoreOut, float* comboOut, int* rankOut) override;
  float getFinalScore() override;
  int SetIfAutoTone(int on) override;
  int GetIfAutoTone() override;
  void release() override;

 private:
  ~CGrade() = default;
  // 0 bound; -1 the library cannot be loaded; -2 a library is held already; -3 a name is missing.
  int bind();

  bool m_bLoaded = false;
  Os::CLibrary m_engineLib;
  EngineBinding m_fn;
  EvalParams m_params;
  int m_nCurrentSentence = -1;
};

}  // namespace grade
