#pragma once
// The audio fade filter's contract: "Audio Effect Fade IO", a gain that ramps with
// the tick count over 8- or 16-bit PCM buffers, driven through IAudioFade.
#include <cstdint>

#include "sound/TunePlayer.h"  // WAVEFORMATEX

#if defined(RAMPFILTER_BUILD)
#define RAMPFILTER_API __attribute__((visibility("default")))
#else
#define RAMPFILTER_API
#endif

namespace rampfilter {

// Result codes with their Windows values.
using HResult = int32_t;
constexpr HResult kSOk = 0;
constexpr HResult kVfwSNoMoreItems = 0x00040103;
constexpr HResult kENoInterface = static_cast<HResult>(0x80004002u);
constexpr HResult kEPointer = static_cast<HResult>(0x80004003u);
constexpr HResult kEInvalidArg = static_cast<HResult>(0x80070057u);

struct Guid {
  uint32_t data1;
  uint16_t data2, data3;
  uint8_t data4[8];
};
inline bool operator==(const Guid& a, const Guid& b) {
  if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.data4[i] != b.data4[i]) return false;
  return true;
}

// {5C75F3AC-6BE6-44D5-8CC5-2DEF69506E06}
constexpr Guid kClsidAudioFade = {0x5C75F3AC, 0x6BE6, 0x44D5, {0x8C, 0xC5, 0x2D, 0xEF, 0x69, 0x50, 0x6E, 0x06}};
// {CF4C579A-2FAB-4BE0-9E17-1E7E0647C4C2}
constexpr Guid kIidAudioFade = {0xCF4C579A, 0x2FAB, 0x4BE0, {0x9E, 0x17, 0x1E, 0x7E, 0x06, 0x47, 0xC4, 0xC2}};
constexpr Guid kIidUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr const char* kAudioFadeName = "Audio Effect Fade IO";

class IAudioFade {
 public:
  virtual HResult QueryInterface(const Guid& iid, void** out) = 0;
  virtual uint32_t AddRef() = 0;
  // Destroys the object with the last reference.
  virtual uint32_t Release() = 0;
  // Every method answers kSOk.
  virtual HResult SetFadeInTime(float seconds) = 0;
  // Fades to silence over (seconds - 1) s; one second or less mutes at once.
  virtual HResult FadeOut(float seconds) = 0;
  virtual HResult Enable(bool on) = 0;
  // Fades to `level` (kept inside 0..1) with the slope of `seconds`.
  virtual HResult FadeTo(float seconds, float level) = 0;
  virtual HResult FadeIn() = 0;

 protected:
  ~IAudioFade() = default;
};

}  // namespace rampfilter

extern "C" {
// A new filter with one reference; null when it cannot be allocated.
RAMPFILTER_API rampfilter::IAudioFade* CreateAudioFadeObject();
// Server entry points: they register nothing and answer success.
RAMPFILTER_API rampfilter::HResult DllGetClassObject(const rampfilter::Guid* clsid, const rampfilter::Guid* iid,
                                                     void** out);
RAMPFILTER_API rampfilter::HResult DllCanUnloadNow();
RAMPFILTER_API rampfilter::HResult DllRegisterServer();
RAMPFILTER_API rampfilter::HResult DllUnregisterServer();
}
