#pragma once
// The microphone effect plug-in's contract: the sound engine loads "voicefx.dll" by
// name and creates its object with CreateMicEffectObject; it calls it on the thread that
// calls the engine. Device names are narrow GBK; the name lists are the object's.
#include <cstdint>

#include "sound/AvDeviceList.h"

// Receives each captured buffer in the stream format given to IMicEffect::Init:
// slot 0 the raw samples, slot 1 the effected ones. Called on the capture thread,
// without a lock; the callee copies what it keeps before it returns.
class IMicEffectSaveData {
 public:
  virtual void saveMicData(const char* data, int length) = 0;
  virtual void saveMicEffectData(const char* data, int length) = 0;
  virtual ~IMicEffectSaveData() {}
};

class IMicEffect {
 public:
  // 0; -1 for a null sink or a buffer length (channels x rate x bits x ms / 8000)
  // that is not a whole number of bytes.
  virtual int Init(int bufferCount, int bufferMs, int channels, int sampleRate, int bits, IMicEffectSaveData* sink) = 0;
  // 0 with *list set to the object's capture device names (GBK); -1 for a null out-pointer.
  virtual int enumInputDevice(_tAvDeviceList** list) = 0;
  // As enumInputDevice, for the renderers whose name begins with "DirectSound:".
  virtual int enumOutputDevice(_tAvDeviceList** list) = 0;
  // Builds the graph on the named devices (null or empty input: the first device);
  // negative when a device cannot be opened.
  virtual int32_t CreateGraph(const char* inputName, const char* outputName) = 0;
  // Stops the graph and frees every graph object; the capture and monitor threads
  // have ended when it returns.
  virtual void destroyGraph() = 0;
  // 0; -1 when the graph is already running, is not built or cannot run.
  virtual int Start() = 0;
  virtual void Pause() = 0;
  virtual void Stop() = 0;
  virtual float GetMicVolume() = 0;
  virtual void SetMicVolume(float level) = 0;
  virtual bool isMicMonitorEnable() = 0;
  virtual void enableMicMonitor(bool on) = 0;
  virtual bool isMicEffectEnable() = 0;
  virtual void enableMicEffect(bool on) = 0;
  // Reverb mix and time 0..1, over -48..0 dB and 100..2100 ms; false without a graph.
  virtual float getReverbMixValue() = 0;
  virtual bool setReverbMixValue(float mix) = 0;
  virtual float getReverbTimeValue() = 0;
  virtual bool setReverbTimeValue(float time) = 0;
  virtual bool isVoiceTransformEnable() = 0;
  virtual void enableVoiceTransform(bool on) = 0;
  // Passed to the vocal-transform control (1.0 unchanged); false without one.
  virtual bool setVoiceTransformValue(float transform) = 0;
  virtual float getVoiceTransformValue() = 0;
  // destroyGraph, frees both name lists and destroys the object.
  virtual void release() = 0;
  virtual ~IMicEffect() {}
};

extern "C" {
typedef IMicEffect* (*CreateMicEffectObjectFn)();
}
