#pragma once
// The fade filter: an in-place transform of PCM sample buffers whose gain follows
// the fade state and the tick count (Os::tickCount, replaceable for tests).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "rampfilter/IAudioFade.h"

namespace rampfilter {

enum class MajorType { Audio, Video, Other };
enum class SubType { Pcm, Wave, Other };
enum class FormatType { WaveFormatEx, Other };

struct AudioMediaType {
  MajorType major = MajorType::Audio;
  SubType subtype = SubType::Pcm;
  FormatType formatType = FormatType::WaveFormatEx;
  WAVEFORMATEX format{};
};

// One buffer handed to the transform; a sample may announce a new media type.
struct AudioSample {
  uint8_t* data = nullptr;
  size_t bytes = 0;
  bool typeChanged = false;
  const AudioMediaType* newType = nullptr;  // null: announced but not given
};

enum FadeState { kOpen = 0, kMuted = 1, kFadingIn = 2, kFadingOut = 3, kFadingToLevel = 4, kHeld = 5 };

class RAMPFILTER_API CAudioFade final : public IAudioFade {
 public:
  CAudioFade();
  CAudioFade(const CAudioFade&) = delete;
  CAudioFade& operator=(const CAudioFade&) = delete;

  HResult QueryInterface(const Guid& iid, void** out) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  HResult SetFadeInTime(float seconds) override;
  HResult FadeOut(float seconds) override;
  HResult Enable(bool on) override;
  HResult FadeTo(float seconds, float level) override;
  HResult FadeIn() override;

  // Accepts audio PCM (or WAVE) with a WAVEFORMATEX of 8 or 16 bits and keeps a copy.
  HResult CheckInputType(const AudioMediaType* type);
  // Position 0 offers the accepted input type.
  HResult GetMediaType(int position, AudioMediaType* type);
  // Graph states: a run fades in, a pause or a stop mutes.
  HResult Run(int64_t streamStart);
  HResult Pause();
  HResult Stop();
  // Scales the buffer in place by the gain of this moment.
  HResult Transform(AudioSample* sample);

  int state() const;

 private:
  ~CAudioFade();
  float gainLocked();

  mutable std::recursive_mutex m_lock;
  std::atomic<uint32_t> m_refs{1};
  int m_state = kMuted;
  bool m_enabled = true;
  uint32_t m_start = 0;
  float m_fadeInMs = 2000.0f;
  float m_fadeOutMs = 2000.0f;
  float m_level = 0.0f;
  bool m_hasType = false;
  AudioMediaType m_type;
};

}  // namespace rampfilter
