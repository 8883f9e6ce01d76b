// The grading plug-in: the evaluation engine loaded by name and driven frame by frame.
#include "notemeter/CGrade.h"

#include <cstring>
#include <new>

#include "oskit/Trace.h"

namespace grade {
namespace {

template <typename Fn>
bool find(const Os::CLibrary& lib, const char* name, Fn& out) {
  out = lib.function<Fn>(name);
  return out != nullptr;
}

}  // namespace

int CGrade::bind() {
  if (m_engineLib.isOpen()) return -2;
  if (!m_engineLib.open("tunejudge.dll")) return -1;
  // The library stays held after a missing name; unload() frees it.
  EngineBinding& f = m_fn;
  const Os::CLibrary& l = m_engineLib;
  if (!find(l, "TJE_GetFrameSampleNumber", f.GetFrameSampleNumber) || !find(l, "TJE_Init", f.Init) ||
      !find(l, "TJE_frTrackPitch", f.frTrackPitch) ||
      !find(l, "TJE_frTrackPitchPostProcess", f.frTrackPitchPostProcess) ||
      !find(l, "TJE_RealTimePitchEval", f.RealTimePitchEval) ||
      !find(l, "TJE_RealTimeEvalReset", f.RealTimeEvalReset) || !find(l, "TJE_RealTimeEvalSave", f.RealTimeEvalSave) ||
      !find(l, "TJE_SetLyricSentenceInfo", f.SetLyricSentenceInfo) ||
      !find(l, "TJE_RealTimeAccumulatedSentenceScore", f.RealTimeAccumulatedSentenceScore) ||
      !find(l, "TJE_GetRealTimeSentenceScore", f.GetRealTimeSentenceScore) ||
      !find(l, "TJE_GetRealTimeSentenceRank", f.GetRealTimeSentenceRank) ||
      !find(l, "TJE_GetRealTimeSentenceComboFactor", f.GetRealTimeSentenceComboFactor) ||
      !find(l, "TJE_GetRealTimeFinalScore", f.GetRealTimeFinalScore) ||
      !find(l, "TJE_GetnFrameTimeInterval", f.GetnFrameTimeInterval) ||
      !find(l, "TJE_GetnFrameSampleNumber", f.GetnFrameSampleNumber) ||
      !find(l, "TJE_SetglStartTimeDiff", f.SetglStartTimeDiff) ||
      !find(l, "TJE_ReadSongOrigFeatureFromTXT", f.ReadSongOrigFeatureFromTXT) ||
      !find(l, "TJE_WriteSongOrigFeatureToTXT", f.WriteSongOrigFeatureToTXT) ||
      !find(l, "TJE_fSaveToMFile", f.fSaveToMFile) || !find(l, "TJE_bfDetectSingingVoice", f.bfDetectSingingVoice) ||
      !find(l, "TJE_CalSingLenRate", f.CalSingLenRate) || !find(l, "TJE_GetSongOrigFeature", f.GetSongOrigFeature) ||
      !find(l, "TJE_GetSongSingFeature", f.GetSongSingFeature) || !find(l, "TJE_AddHalfTone", f.AddHalfTone) ||
      !find(l, "TJE_SetIfAutoTone", f.SetIfAutoTone) || !find(l, "TJE_GetIfAutoTone", f.GetIfAutoTone))
    return -3;
  return 0;
}

bool CGrade::load() {
  const int result = bind();
  if (result == 0) {
    m_bLoaded = true;
  } else if (result != -2) {
    Os::trace("notemeter: the evaluation engine cannot be bound (%d): %s", result, m_engineLib.lastError().c_str());
  }
  return m_bLoaded;
}

void CGrade::unload() {
  if (m_engineLib.isOpen()) m_engineLib.close();
  m_fn = EngineBinding();
  m_bLoaded = false;
}

bool CGrade::InitDefault(const char* dataDir) {
  if (!m_bLoaded || !dataDir) return false;
  m_params = gradingEvalParams(dataDir);
  m_fn.GetFrameSampleNumber(50, 11025, &m_params.nFrameSampleNumber);
  return m_fn.Init(&m_params) != 0;
}

int CGrade::reset() {
  m_nCurrentSentence = -1;
  return m_bLoaded ? m_fn.RealTimeEvalReset() : 0;
}

bool CGrade::ReadSongOrigFeatureFromTXT(const char* songFile) {
  return m_bLoaded && songFile && m_fn.ReadSongOrigFeatureFromTXT(songFile) == 1;
}

int CGrade::setSentenceInfo(const void* table) {
  if (!table) return -1;
  if (!m_bLoaded) return 0;
  LyricSentenceTable copy;
  std::memcpy(&copy, table, sizeof copy);
  return m_fn.SetLyricSentenceInfo(copy);
}

int CGrade::evaluateFrame(const float* samples, int n, int timeMs, int rate, float* pitchOut, float* diffOut,
                          float* scoreOut, int* levelOut, float* sentenceScoreOut, int* sentenceOut) {
  if (!m_bLoaded) return 0;
  float pitchScratch = 0.0f, diffScratch = 0.0f, scoreScratch = 0.0f, sentenceScoreScratch = 0.0f;
  int levelScratch = 0, sentenceScratch = 0;
  if (!pitchOut) pitchOut = &pitchScratch;
  if (!diffOut) diffOut = &diffScratch;
  if (!scoreOut) scoreOut = &scoreScratch;
  if (!levelOut) levelOut = &levelScratch;
  if (!sentenceScoreOut) sentenceScoreOut = &sentenceScoreScratch;
  if (!sentenceOut) sentenceOut = &sentenceScratch;
  // The frame ends at timeMs: it is scored at its start.
  int t = timeMs - m_params.nFrameTimeInterval;
  if (t < 0) t = 0;
  const int voiced = m_fn.bfDetectSingingVoice(samples, n, rate);
  const float pitch = m_fn.frTrackPitch(samples, n, rate, voiced ? 2 : 0);
  *pitchOut = m_fn.frTrackPitchPostProcess(pitch, t);
  m_fn.RealTimePitchEval(*pitchOut, t, diffOut, scoreOut, levelOut);
  *sentenceScoreOut = m_fn.RealTimeAccumulatedSentenceScore(sentenceOut, -1);
  return 0;
}

int CGrade::sentenceChanged(int sentence, float* scoreOut, float* comboOut, int* rankOut) {
  const int c = m_nCurrentSentence;
  // The index falling below 0 after any sentence (the last one included) reports it.
  if (!(sentence > c || (sentence < 0 && c >= 0))) return 0;
  if (c < 0) {
    m_nCurrentSentence = sentence;
    return 0;
  }
  m_nCurrentSentence = sentence;
  if (!m_bLoaded) return 0;
  const float score = m_fn.GetRealTimeSentenceScore(c);
  const float combo = m_fn.GetRealTimeSentenceComboFactor(c);
  const int rank = m_fn.GetRealTimeSentenceRank(c);
  if (scoreOut) *scoreOut = score;
  if (comboOut) *comboOut = combo;
  if (rankOut) *rankOut = rank;
  return 1;
}

float CGrade::getFinalScore() { return m_bLoaded ? m_fn.GetRealTimeFinalScore() : -1.0f; }

int CGrade::SetIfAutoTone(int on) { return m_bLoaded ? m_fn.SetIfAutoTone(on) : on; }

int CGrade::GetIfAutoTone() { return m_bLoaded ? m_fn.GetIfAutoTone() : 0; }

void CGrade::release() {
  unload();
  delete this;
}

}  // namespace grade

extern "C" __attribute__((visibility("default"))) IGrade* CreateGradeObject() {
  return new (std::nothrow) grade::CGrade();
}
