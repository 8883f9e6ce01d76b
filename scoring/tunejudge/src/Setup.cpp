// Set-up, parameters, training data and the half-tone transposition.

#include <climits>
#include <cmath>
#include <fstream>
#include <locale>
#include <sstream>

#include "oskit/Text.h"
#include "tunejudge/Engine.h"

namespace tj {

// Holds the one engine the other functions work on, built at its first use, and the means to set
// it up. Initialising copies the caller's parameters, derives the frame's sample count and the
// data path from them, and loads the training records. The pitch helpers turn times into reference
// frames and frequencies into logarithmic levels, the scale on which sung and reference pitch are
// compared. Transposing rewrites the reference pitches in place, so later comparisons see the
// shifted song.
CTuneEngine& engine() {
  static CTuneEngine instance;
  return instance;
}

// On this scale an octave is about 6.02 and a half tone about 0.50 wherever it lies; 440 Hz is
// about 52.87. The filler value 1 gives 0, as do zero and negative input.
double pitchLevel(double hz) { return hz > 0.0 ? 20.0 * std::log10(hz) : 0.0; }

int frameIndex(double timeMs, int intervalMs) {
  if (intervalMs <= 0) return -1;
  // Rounds to the nearest frame: at an interval of 20, 29 ms gives 1 and 30 ms gives 2. A result
  // that does not fit an int, or is not a number, becomes -1, which callers treat as no frame.
  const double v = std::trunc(timeMs / intervalMs + 0.5);
  if (!(v >= INT_MIN && v <= INT_MAX)) return -1;
  return static_cast<int>(v);
}

bool refHasPitch(const SongOrigFeature& ref, int k) {
  return k >= 0 && static_cast<size_t>(k) < ref.pitch.size() && pitchLevel(ref.pitch[k]) >= kMinLevel;
}

float pitchDifference(float level, int timeMs, bool record) {
  CTuneEngine& e = engine();
  const int k = frameIndex(timeMs, e.params.nFrameTimeInterval);
  double ref = 0.0;
  // 1000 stands for no comparison and lies far beyond the range in which scoreCurve gives points.
  double result = 1000.0;
  if (k >= 0 && static_cast<size_t>(k) < e.orig.pitch.size()) {
    ref = pitchLevel(e.orig.pitch[k]);
    if (ref >= kMinLevel && level >= kMinLevel) result = std::fabs(level - ref);
  }
  // A frame without a reference is recorded as 0 so that the list keeps step with the frames.
  // Callers that only try out a level pass false.
  if (record) e.vSongOrigRealTimePitch.push_back(static_cast<float>(ref));
  return static_cast<float>(result);
}

int readTrainData(const std::string& pathGbk, std::vector<TrainRecord>& out) {
  try {
    out.clear();
    std::ifstream in(fsPath(pathGbk));
    if (!in.is_open()) return 0;
    // Keeps the decimal point a point whatever the global locale is; the writer does the same.
    in.imbue(std::locale::classic());
    while (!in.eof()) {
      TrainRecord r;
      // Values are matched by position alone, the labels being read and dropped, so this order
      // must stay that of writeTrainData.
      double* fields[10] = {&r.dDiff,    &r.dVolDif, &r.dKeyDif, &r.dPitDif, &r.dTempDif,
                            &r.dTimbDif, &r.dDiff2,  &r.dBril,   &r.dChar,   &r.dFina};
      std::string label;
      for (double* f : fields) {
        float value = 0.0f;
        in >> label >> value;
        *f = value;
      }
      in >> r.strName;
      // A failed read (white space after the last record, a cut record) ends the file.
      if (in.fail()) break;
      out.push_back(std::move(r));
    }
    return 1;
  } catch (...) {
    return 0;
  }
}

int writeTrainData(const std::string& pathGbk, const std::vector<TrainRecord>& records) {
  try {
    std::ofstream outFile(fsPath(pathGbk), std::ios::out | std::ios::trunc);
    if (!outFile.is_open()) return 0;
    std::ostringstream os;
    os.imbue(std::locale::classic());
    os.setf(std::ios::fixed, std::ios::floatfield);
    os.precision(6);
    for (size_t i = 0; i < records.size(); ++i) {
      const TrainRecord& r = records[i];
      // The line break goes between records, so the file does not end with one.
      if (i) os << "\n";
      os << "diff " << r.dDiff << " volDif " << r.dVolDif << " keyDif " << r.dKeyDif << " pitDif " << r.dPitDif
         << " tempDif " << r.dTempDif << " timbDif " << r.dTimbDif << " diff " << r.dDiff2 << " bril " << r.dBril
         << " char " << r.dChar << " Fina " << r.dFina << " " << r.strName;
    }
    outFile << os.str();
    return 1;
  } catch (...) {
    return 0;
  }
}

}  // namespace tj

using tj::engine;

TUNEJUDGE_API int TJE_Init(const EvalParams* p) {
  try {
    if (!p) return 0;
    EvalParams& e = engine().params;
    e.nLowFreq = p->nLowFreq;
    e.nHighFreq = p->nHighFreq;
    e.nFrameTimeInterval = p->nFrameTimeInterval;
    e.fVoiceThreshold = p->fVoiceThreshold;
    e.nSilenceMinLen = p->nSilenceMinLen;
    e.nPitchDiffLimit = p->nPitchDiffLimit;
    e.nKeyShiftLimit = p->nKeyShiftLimit;
    e.nDiffMedianLen = p->nDiffMedianLen;
    e.nVoicedLevel = p->nVoicedLevel;
    e.nMedianLen1 = p->nMedianLen1;
    e.nMedianLen2 = p->nMedianLen2;
    for (int i = 0; i < 5; ++i) e.dFeatureWeight[i] = p->dFeatureWeight[i];
    e.nFeatureCount = p->nFeatureCount;
    e.nNeighbourCount = p->nNeighbourCount;
    // The count is for a rate of 11025: a frame of 20 ms gives 220.5, cut to 220.
    TJE_GetFrameSampleNumber(e.nFrameTimeInterval, 11025, &e.nFrameSampleNumber);
    e.strDataDir = p->strDataDir.empty() ? tj::ownFolder() : p->strDataDir;
    // The folder is joined without a separator, so strDataDir has to end with one.
    e.strTrainDataPath = e.strDataDir + "trainData.dat";
    // A training file that cannot be opened makes the result 0, but the parameters above are in
    // force by then.
    return tj::readTrainData(e.strTrainDataPath, e.vTrainSet);
  } catch (...) {
    return 0;
  }
}

TUNEJUDGE_API int TJE_GetFrameSampleNumber(int ms, int rate, int* out) {
  if (!out) return 1;
  if (rate == 0) {
    *out = 0;
    return 1;
  }
  // Worked out in double, so a large product cannot overflow an int before the range check.
  const double v = std::trunc(static_cast<double>(ms) * rate * 0.001);
  *out = v >= INT_MIN && v <= INT_MAX ? static_cast<int>(v) : 0;
  return 1;
}

TUNEJUDGE_API int TJE_GetnFrameTimeInterval() { return engine().params.nFrameTimeInterval; }
// Changes the interval alone: the frame's sample count and sentences already set keep the values
// worked out from the old one.
TUNEJUDGE_API int TJE_SetnFrameTimeInterval(int ms) {
  engine().params.nFrameTimeInterval = ms;
  return 1;
}
TUNEJUDGE_API int TJE_GetnFrameSampleNumber() { return engine().params.nFrameSampleNumber; }
TUNEJUDGE_API int TJE_SetnFrameSampleNumber(int n) {
  engine().params.nFrameSampleNumber = n;
  return 1;
}
TUNEJUDGE_API int TJE_GetglStartTimeDiff() { return engine().params.glStartTimeDiff; }
TUNEJUDGE_API int TJE_SetglStartTimeDiff(int ms) {
  engine().params.glStartTimeDiff = ms;
  return 1;
}
// Returns the value passed in, not a success code, so switching off returns 0.
TUNEJUDGE_API int TJE_SetIfAutoTone(int on) {
  engine().autoTone = on;
  return on;
}
TUNEJUDGE_API int TJE_GetIfAutoTone() { return engine().autoTone; }

TUNEJUDGE_API int TJE_AddHalfTone(float halfTones) {
  tj::CTuneEngine& e = engine();
  // The argument is the total shift, not a step: going from 2 to 3 multiplies by 2^(1/12), about
  // 1.059, and repeating 3 multiplies by 1.
  const double factor = std::pow(2.0, (static_cast<double>(halfTones) - e.halfToneOffset) / 12.0);
  for (float& v : e.orig.pitch)
    if (tj::pitchLevel(v) >= tj::kMinLevel) v = static_cast<float>(v * factor);
  e.halfToneOffset = halfTones;
  return 1;
}

// Hands out the engine's own object, not a copy: the caller must not free it, and changes to it
// take effect at once.
TUNEJUDGE_API SongOrigFeature* TJE_GetSongOrigFeature() { return &engine().orig; }
TUNEJUDGE_API SongSingFeature* TJE_GetSongSingFeature() { return &engine().sing; }
