#pragma once
// The evaluation engine's records and its exported functions (library tunejudge,
// loaded by name as "tunejudge.dll"). Every export is extern "C" under its plain name.
// The engine holds one state per process and is not locked: one thread at a time calls
// it (the grader's grading thread). Times are ms unless named otherwise, pitches Hz,
// paths narrow GBK; pointers are read or written during the call only.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/VelaExport.h"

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

// The parameter set the grading plug-in gives the engine: 50 ms frames of 11025 Hz samples,
// the shown score from the pitch and timing differences; dataDir (GBK) holds the training data.
inline EvalParams gradingEvalParams(const std::string& dataDir) {
  EvalParams p;
  p.nLowFreq = 80;
  p.nHighFreq = 900;
  p.nFrameTimeInterval = 50;
  p.nFrameSampleNumber = 551;
  p.fVoiceThreshold = 2.0f;
  p.nSilenceMinLen = 400;
  p.nPitchDiffLimit = 6;
  p.nKeyShiftLimit = 0;
  p.nDiffMedianLen = 8;
  p.nVoicedLevel = 37;
  p.nMedianLen1 = 10;
  p.nMedianLen2 = 5;
  const double weights[5] = {0.0, 0.0, 1.0, 5.0, 0.0};
  for (int i = 0; i < 5; ++i) p.dFeatureWeight[i] = weights[i];
  p.nFeatureCount = 5;
  p.nNeighbourCount = 4;
  p.strDataDir = dataDir;
  return p;
}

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

// The result of a whole-song comparison. A failed comparison sets the six doubles to 1000.0.
struct SongDiff {
  double dDiff = 0.0;     // spread of the reference pitch level
  double dVolDif = 0.0;   // 1 - normalised correlation of the energy tracks
  double dKeyDif = 0.0;   // difference of the mean pitch levels
  double dPitDif = 0.0;   // mean pitch-level difference of the matched frames
  double dTempDif = 0.0;  // share of unmatched frames
  double dTimbDif = 0.0;  // a copy of dVolDif
  int nSampleShift = 0;
};

// The shown score, each value 0 to 1000.
struct ShowScore {
  double dDiff = 0.0;
  double dBril = 0.0;
  double dChar = 0.0;
  double dFina = 0.0;
};

// A file that cannot be opened or breaks its layout.
class TUNEJUDGE_CLASS CFileException : public std::runtime_error {
 public:
  enum Cause { none = 0, genericException = 1, fileNotFound = 2, accessDenied = 5, invalidFile = 6 };
  CFileException(int cause, int osError, const std::string& fileName);
  int cause() const { return m_cause; }
  int osError() const { return m_osError; }
  const std::string& fileName() const { return m_fileName; }

 private:
  int m_cause;
  int m_osError;
  std::string m_fileName;
};

// The format of a wave, laid out as WAVEFORMATEX.
struct WaveFormat {
  uint16_t wFormatTag = 1;  // PCM
  uint16_t nChannels = 0;
  uint32_t nSamplesPerSec = 0;
  uint32_t nAvgBytesPerSec = 0;
  uint16_t nBlockAlign = 0;
  uint16_t wBitsPerSample = 0;
  uint16_t cbSize = 0;
};

// An owned block of sample frames. Blocks handed over are made with new uint8_t[].
class TUNEJUDGE_CLASS WaveSampleBuffer {
 public:
  WaveSampleBuffer() = default;
  virtual ~WaveSampleBuffer() = default;
  WaveSampleBuffer(const WaveSampleBuffer&) = delete;
  WaveSampleBuffer& operator=(const WaveSampleBuffer&) = delete;

  // A new block of frames x frameSize bytes (none for 0 frames) replaces the old one.
  void allocate(uint32_t frames, uint32_t frameSize);
  // Frees the old block and takes the given one.
  void attach(uint8_t* data, uint32_t frames, uint32_t frameSize);
  // Allocates when empty, zeroes the block, copies the frames that fit; the bytes copied,
  // or the capacity in frames when nothing is copied.
  size_t copy(const uint8_t* source, uint32_t frames, uint32_t frameSize);

  uint8_t* data() const { return m_data.get(); }
  uint32_t frames() const { return m_frames; }
  uint32_t frameSize() const { return m_frameSize; }

 private:
  uint32_t m_frameSize = 0;
  std::unique_ptr<uint8_t[]> m_data;
  uint32_t m_frames = 0;
};

// A PCM sound read from a RIFF WAVE file. File names are GBK.
class TUNEJUDGE_CLASS CWave {
 public:
  CWave() = default;
  virtual ~CWave() = default;
  CWave(const CWave&) = delete;
  CWave& operator=(const CWave&) = delete;

  // Both throw CFileException; a file that breaks the layout has the cause invalidFile.
  void load(const std::string& fileName);
  void load(std::istream& file, const std::string& fileName);

  WaveFormat getFormat() const { return m_format; }
  uint8_t* getData() const { return m_buffer.data(); }
  uint32_t getFrameCount() const { return m_buffer.frames(); }
  size_t getDataLength() const { return static_cast<size_t>(m_buffer.frames()) * m_format.nBlockAlign; }
  // With copy: a copy of the frames; without: takes the block.
  void setData(uint8_t* data, uint32_t frames, bool copy);
  void clear() { setData(nullptr, 0, false); }

 private:
  WaveSampleBuffer m_buffer;
  WaveFormat m_format;
};

// What the offline tools reach the waves through.
class TUNEJUDGE_CLASS SongWorkspace {
 public:
  void loadWaveFile(const std::string& fileName, CWave& target);
  // Appends one float per sample frame (channels averaged, samples not scaled).
  void waveToMono(const CWave& source, std::vector<float>& target);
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
TUNEJUDGE_API int TJE_SetnFrameSampleNumber(int samples);
TUNEJUDGE_API int TJE_GetglStartTimeDiff();
TUNEJUDGE_API int TJE_SetglStartTimeDiff(int ms);
TUNEJUDGE_API int TJE_SetIfAutoTone(int on);
TUNEJUDGE_API int TJE_GetIfAutoTone();
TUNEJUDGE_API int TJE_AddHalfTone(float halfTones);
TUNEJUDGE_API SongOrigFeature* TJE_GetSongOrigFeature();
TUNEJUDGE_API SongSingFeature* TJE_GetSongSingFeature();

// Pitch tracking.
// A frame of sampleCount samples at rate Hz: 1 when somebody sings in it, else 0.
TUNEJUDGE_API int TJE_bfDetectSingingVoice(const float* samples, int sampleCount, int rate);
// The frame's pitch in Hz with tracker type 0 (unvoiced) or 2 (voiced).
TUNEJUDGE_API float TJE_frTrackPitch(const float* samples, int sampleCount, int rate, int type);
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

// Whole-song comparison, the shown score and the extractions.
TUNEJUDGE_API int TJE_EvaluateSongSing(ShowScore* out);
TUNEJUDGE_API int TJE_Diff2ShowScore(const SongDiff* diff, ShowScore* out);
TUNEJUDGE_API int TJE_bfExtractSongOrigFeature(const float* samples, int sampleCount, int rate, int clear,
                                               int mustBeZero);
TUNEJUDGE_API int TJE_bfExtractSongSingFeature(const float* samples, int sampleCount, int rate, int clear,
                                               int trackerType);
// The second argument is not read.
TUNEJUDGE_API int TJE_wavExtractSongSingFeature(const CWave* wave, int ignored, int clear);
TUNEJUDGE_API int TJE_fExtractSongSingFeature(const std::string& path, int ignored, int clear);

// Diagnostics: plot scripts (".m") in the folder "result/" beside a file or the program.
TUNEJUDGE_API std::string TJE_ReturnResultPath(const std::string& name, const std::string& extension);
TUNEJUDGE_API int TJE_fSaveToMFile(const char* path, const char* variable, const float* values, int count);
TUNEJUDGE_API int TJE_fSaveToMFileInt(const std::string& path, const std::string& variable, const int* values,
                                      int count);
TUNEJUDGE_API int TJE_vSaveToMFileInt(const std::string& path, const std::string& variable,
                                      const std::vector<int>& values, int ignored);
TUNEJUDGE_API int TJE_RealTimeEvalSave();
TUNEJUDGE_API int TJE_SaveSongOrigFeatureToM(const std::string& path);
TUNEJUDGE_API int TJE_SaveSongSingFeatureToM(const std::string& path);
TUNEJUDGE_API int TJE_BatchF0ToM(const std::string& folder);
// Has no effect; 1.
TUNEJUDGE_API int TJE_Log(const std::string& text1, const std::string& text2);

// Offline tools: the alignment search over reference and take delays (arrays of
// refDelays + takeDelays + 1 entries).
TUNEJUDGE_API int TJE_MoveEvaluate(SongDiff* diffOut, ShowScore* showOut, SongDiff* diffs, ShowScore* shows, int* count,
                                   int step, int refDelays, int takeDelays);
// Beside every ".mid" file of the folder the ".fto" file of its melody.
TUNEJUDGE_API int TJE_BatchFTOExtraction(const std::string& folder);
// Every package of the folder against its takes: "filename.txt" and "BatchCompare.txt".
TUNEJUDGE_API int TJE_BatchProcessMid(const std::string& folder);
// Without label mode: every reference-singer recording ("原唱") of the folder against every
// recording, in "BatchCompare.txt". Label mode answers 0 at the first "*原唱*.wav" file.
TUNEJUDGE_API int TJE_BatchProcess(const std::string& folder, int labelMode);
// Training data from the folder's "*原唱*.mid" files: answers 0 at the first of them; without
// any, 1 and the engine's training records and their file stay as they were.
TUNEJUDGE_API int TJE_GetTrainData(const std::string& folder);
