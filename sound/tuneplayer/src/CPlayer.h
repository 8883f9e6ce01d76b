#pragma once
// One accompaniment player: a decoder, an output device and a render thread.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Decoder.h"
#include "oskit/AudioOut.h"
#include "sound/TunePlayer.h"

namespace tuneplayer {

enum class Track { Both, A, B };

class CPlayer : public IPlayer {
 public:
  CPlayer();

  bool Initialize(PlayerFillCallback fill, PlayerEndCallback end, PlayerNotifyCallback notify, int reserved) override;
  void Release() override;
  bool SetFileName(const wchar_t* path, float start, float length) override;
  bool SetRenderName(const wchar_t* name) override;
  bool Open() override;
  bool Start() override;
  bool Stop() override;
  bool Pause() override;
  void SetMute(bool mute) override { m_mute = mute; }
  void GetMute(bool* mute) override;
  void SetVolume(float volume) override;
  void GetVolume(float* volume) override;
  void GetStreamNames(wchar_t* names) override;
  bool SelectStream(int index) override;
  void UseTrackA() override { m_track = Track::A; }
  void UseTrackB() override { m_track = Track::B; }
  void GetDuration(double* seconds) override;
  void GetCurrentPosition(double* seconds) override;
  bool SetOutputFormat(WAVEFORMATEX format) override;
  void SetPlayFlag(bool flag) override { m_playFlag = flag; }
  void SetFadeIO(bool on, float seconds) override;
  bool IsFadeIO() override { return m_fade; }

 private:
  ~CPlayer() override;
  void render();
  // Track choice, volume, mute and fades on one buffer that starts at frame `first`.
  void shape(std::vector<int16_t>& pcm, uint64_t first) const;
  bool playing() const { return m_running; }
  // Joins a render run that has ended by itself and goes back to the start.
  void finishRun();

  PlayerFillCallback m_fill = nullptr;
  PlayerEndCallback m_end = nullptr;

  std::mutex m_lock;  // everything the caller's operations change
  std::condition_variable m_resume;
  std::unique_ptr<CDecoder> m_decoder;
  std::unique_ptr<Os::CAudioOutput> m_output;
  std::string m_renderName;
  WAVEFORMATEX m_format;
  double m_duration = 0.0;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_running{false};
  bool m_paused = false;
  int m_pendingStream = -1;

  std::atomic<bool> m_mute{false};
  std::atomic<float> m_volume{1.0f};
  std::atomic<Track> m_track{Track::Both};
  std::atomic<bool> m_fade{false};
  std::atomic<float> m_fadeSeconds{3.0f};
  bool m_playFlag = false;  // kept; changes nothing
};

}  // namespace tuneplayer
