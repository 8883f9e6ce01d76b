#pragma once
// The accompaniment player that the sound engine links: one IPlayer per sound
// (songs and background sounds), rendering in the output format to a device. The sound
// engine calls a player from its threads; paths and names are wide and copied. Volumes
// are 0..1, times seconds.
#include <cstdint>

#include "base/VelaExport.h"

// The output format, with the fields and widths of the system's wave format record.
struct WAVEFORMATEX {
  uint16_t wFormatTag;  // 1: PCM
  uint16_t nChannels;
  uint32_t nSamplesPerSec;
  uint32_t nAvgBytesPerSec;
  uint16_t nBlockAlign;
  uint16_t wBitsPerSample;
  uint16_t cbSize;
};
constexpr uint16_t WAVE_FORMAT_PCM = 1;

// Callbacks run on the player's own thread. The fill callback receives the time of
// the buffer's first sample in seconds, the rendered PCM and its byte count.
typedef void (*PlayerFillCallback)(double sampleTime, unsigned char* data, uint32_t* bytes);
typedef void (*PlayerEndCallback)();
typedef void (*PlayerNotifyCallback)(uint32_t value);

class IPlayer {
 public:
  // Null callbacks are allowed; the last argument is 0 and not read.
  virtual bool Initialize(PlayerFillCallback fill, PlayerEndCallback end, PlayerNotifyCallback notify,
                          int reserved) = 0;
  // Stops and destroys the player.
  virtual void Release() = 0;
  // Opens the file; false when it is missing or holds no audio it can decode.
  // start and length are passed by the callers as 0 and 0.
  virtual bool SetFileName(const wchar_t* path, float start, float length) = 0;
  // An output device name as the device list gives it; false (device kept) when unknown.
  virtual bool SetRenderName(const wchar_t* name) = 0;
  virtual bool Open() = 0;
  virtual bool Start() = 0;
  // Returns only when no callback runs any more.
  virtual bool Stop() = 0;
  virtual bool Pause() = 0;
  virtual void SetMute(bool mute) = 0;
  virtual void GetMute(bool* mute) = 0;
  virtual void SetVolume(float volume) = 0;
  virtual void GetVolume(float* volume) = 0;
  // The audio streams' titles (or languages), ";"-separated, into 512 wide characters.
  virtual void GetStreamNames(wchar_t* names) = 0;
  virtual bool SelectStream(int index) = 0;
  // The left (A) or the right (B) channel on both outputs.
  virtual void UseTrackA() = 0;
  virtual void UseTrackB() = 0;
  virtual void GetDuration(double* seconds) = 0;
  // The time of the samples the output has played: the engine's play clock.
  virtual void GetCurrentPosition(double* seconds) = 0;
  virtual bool SetOutputFormat(WAVEFORMATEX format) = 0;
  // Stored; changes nothing.
  virtual void SetPlayFlag(bool playFlag) = 0;
  virtual void SetFadeIO(bool on, float seconds) = 0;
  virtual bool IsFadeIO() = 0;

 protected:
  virtual ~IPlayer() {}
};

constexpr int kStreamNamesLength = 512;

extern "C" {
TUNEPLAYER_API bool TunePlayerInit();
TUNEPLAYER_API void TunePlayerUnInit();
TUNEPLAYER_API IPlayer* CreatePlayer();
}
