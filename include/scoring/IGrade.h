#pragma once
// The grading plug-in's contract: the sound engine loads "notemeter.dll" by name and
// creates its object with CreateGradeObject. The object wraps the evaluation engine
// ("tunejudge.dll") and is destroyed only through release(). The engine calls it on one
// thread at a time (set-up on its caller's, frames on its grading thread); paths GBK.

class IGrade {
 public:
  // Binds the engine; true once every entry point was found. A second call after a
  // failed one stays false until unload().
  virtual bool load() = 0;
  // Frees the engine library; the engine's state goes with it.
  virtual void unload() = 0;
  // Fills the engine's parameters (data files in dataDir, GBK); false when not loaded,
  // dataDir is null or the engine's training data cannot be read.
  virtual bool InitDefault(const char* dataDir) = 0;
  // Starts a song: the real-time history is emptied; 0.
  virtual int reset() = 0;
  // Loads the song's reference (".fto", ".mid" or ".dat"); true when it was read.
  virtual bool ReadSongOrigFeatureFromTXT(const char* songFile) = 0;
  // Hands over the 8192-byte sentence table (LyricSentenceTable); -1 for null, else 0.
  virtual int setSentenceInfo(const void* table) = 0;
  // Scores the frame of n samples ending at timeMs of song time; 0.
  virtual int evaluateFrame(const float* samples, int sampleCount, int timeMs, int rate, float* pitchOut,
                            float* diffOut, float* scoreOut, int* levelOut, float* sentenceScoreOut,
                            int* sentenceOut) = 0;
  // 1 with the score, combo factor and rank of the sentence just left; else 0.
  virtual int sentenceChanged(int sentence, float* scoreOut, float* comboOut, int* rankOut) = 0;
  // The song's final score; -1.0 when nothing was scored since reset().
  virtual float getFinalScore() = 0;
  // 1 on, 0 off.
  virtual int SetIfAutoTone(int on) = 0;
  virtual int GetIfAutoTone() = 0;
  // unload(), then destroys the object.
  virtual void release() = 0;

 protected:
  ~IGrade() = default;
};

extern "C" {
typedef IGrade* (*CreateGradeObjectFn)();
}
