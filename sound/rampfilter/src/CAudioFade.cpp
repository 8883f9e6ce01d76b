/*
 * Scales PCM buffers in place by a gain worked out from the fade state and the ticks since the
 * ramp began. The control methods only record a state, a start tick and a ramp length; Transform
 * then asks gainLocked for the gain, which also moves a finished ramp on to its resting state. A
 * ramp therefore ends when a buffer arrives, not when its time is up. One mutex guards the fade
 * settings and the stored format.
 */
#include "rampfilter/CAudioFade.h"

#include <cmath>
#include <cstring>
#include <new>

#include "oskit/Clock.h"

namespace rampfilter {

CAudioFade::CAudioFade() = default;
// Private in the class, so an object can only go through Release.
CAudioFade::~CAudioFade() = default;

// A successful call adds a reference that the caller must release; a refused one leaves null in
// out.
HResult CAudioFade::QueryInterface(const Guid& iid, void** out) {
  if (!out) return kEPointer;
  *out = nullptr;
  if (!(iid == kIidAudioFade) && !(iid == kIidUnknown)) return kENoInterface;
  *out = static_cast<IAudioFade*>(this);
  AddRef();
  return kSOk;
}

uint32_t CAudioFade::AddRef() { return ++m_refs; }

uint32_t CAudioFade::Release() {
  // The count is kept in a local because the members are gone after the delete.
  const uint32_t left = --m_refs;
  if (left == 0) delete this;
  return left;
}

HResult CAudioFade::SetFadeInTime(float seconds) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  // Also bends a fade-in under way, since the gain is computed anew for each buffer: 1000 ms into
  // a 2 s ramp, a change to 4 s drops it from 0.53 to 0.2925.
  m_fadeInMs = seconds * 1000.0f;
  return kSOk;
}

// The ramp starts at a gain of 0.8, whatever the gain was before. FadeOut(3) gives a length of
// 2000 ms and reaches 0 after 1600 ms.
HResult CAudioFade::FadeOut(float seconds) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  m_start = Os::tickCount();
  m_fadeOutMs = (seconds - 1.0f) * 1000.0f;
  // A ramp of no length (or NaN) would never fall: it mutes at once.
  m_state = m_fadeOutMs > 0.0f ? kFadingOut : kMuted;
  return kSOk;
}

HResult CAudioFade::Enable(bool on) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  m_enabled = on;
  return kSOk;
}

// Ramps only downward from 0.8, so a level above that is taken up at the first buffer.
HResult CAudioFade::FadeTo(float seconds, float level) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  // A gain above 1 would wrap loud samples around.
  m_level = std::isnan(level) ? 0.0f : level < 0.0f ? 0.0f : level > 1.0f ? 1.0f : level;
  m_start = Os::tickCount();
  m_state = kFadingToLevel;
  m_fadeOutMs = seconds * 1000.0f;
  return kSOk;
}

HResult CAudioFade::FadeIn() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  m_state = kFadingIn;
  m_start = Os::tickCount();
  return kSOk;
}

// A refused type leaves the one accepted before in place.
HResult CAudioFade::CheckInputType(const AudioMediaType* type) {
  if (!type) return kEPointer;
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  const bool pcm = type->subtype == SubType::Pcm || type->subtype == SubType::Wave;
  const uint16_t bits = type->format.wBitsPerSample;
  if (type->major != MajorType::Audio || type->formatType != FormatType::WaveFormatEx || !pcm ||
      (bits != 8 && bits != 16))
    return kEInvalidArg;
  m_type = *type;
  m_hasType = true;
  return kSOk;
}

HResult CAudioFade::GetMediaType(int position, AudioMediaType* type) {
  if (!type) return kEPointer;
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (position != 0 || !m_hasType) return kVfwSNoMoreItems;
  *type = m_type;
  return kSOk;
}

HResult CAudioFade::Run(int64_t) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  m_state = kFadingIn;
  m_start = Os::tickCount();
  return kSOk;
}

HResult CAudioFade::Pause() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  m_state = kMuted;
  return kSOk;
}

HResult CAudioFade::Stop() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  m_state = kMuted;
  return kSOk;
}

int CAudioFade::state() const {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  return m_state;
}

// The caller must hold m_lock, as this may change m_state.
float CAudioFade::gainLocked() {
  // Subtracting as uint32_t keeps the span right when the tick count wraps: from 0xFFFFFF00 to
  // 0x100 is 512 ms.
  const float elapsed = static_cast<float>(static_cast<uint32_t>(Os::tickCount() - m_start));
  float g = 0.0f;
  switch (m_state) {
    case kFadingIn: {
      if (!(m_fadeInMs > 0.0f)) {  // no ramp: full gain at once
        g = 1.0f;
        m_state = kOpen;
        break;
      }
      const float t = elapsed / m_fadeInMs * 1000.0f;
      // Starts at 0.055 and passes 1 shortly before the full time: with 2000 ms, 1000 ms gives 0.5
      // * 0.95 + 0.055 = 0.53, and 1990 ms gives 1.00025, cut to 1.
      g = t / 1000.0f * 0.95f + 0.055f;
      if (g > 1.0f) {
        g = 1.0f;
        m_state = kOpen;
      }
      break;
    }
    case kFadingOut:
    case kFadingToLevel: {
      const float floor = m_state == kFadingOut ? 0.0f : m_level;
      if (!(m_fadeOutMs > 0.0f)) {
        // -1 lies below every floor, as levels are kept in 0..1, so the test below ends the ramp.
        g = -1.0f;  // no ramp: at its end at once
      } else {
        const float t = elapsed / m_fadeOutMs * 1000.0f;
        g = 1.0f - (t / 1000.0f + 0.2f);
      }
      if (g < floor) {
        g = floor;
        m_state = m_state == kFadingOut ? kMuted : kHeld;
      }
      break;
    }
    case kHeld: g = m_level; break;
    default: g = 0.0f; break;
  }
  return std::isfinite(g) ? g : 0.0f;
}

HResult CAudioFade::Transform(AudioSample* sample) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  // Comes before the null check, so an open or disabled filter answers success without looking at
  // the sample.
  if (m_state == kOpen || !m_enabled) return kSOk;
  if (!sample) return kEPointer;
  uint16_t bits = m_type.format.wBitsPerSample;
  if (sample->typeChanged) {
    if (!sample->newType) return kSOk;
    if (sample->newType->formatType != FormatType::WaveFormatEx) return kEInvalidArg;
    // The announced width counts for this sample only; m_type stays as it was.
    bits = sample->newType->format.wBitsPerSample;
  }
  // Only the widths the input check accepts are scaled.
  if (bits != 8 && bits != 16) return kEInvalidArg;
  if (!sample->data) return sample->bytes ? kEPointer : kSOk;
  // One gain serves the whole buffer, so a ramp moves in steps of a buffer.
  const float g = gainLocked();
  if (bits == 16) {
    // An odd last byte is left untouched.
    for (size_t at = 0; at + 2 <= sample->bytes; at += 2) {
      int16_t s;
      std::memcpy(&s, sample->data + at, 2);
      // The cast drops the fraction toward zero, and a gain within 0..1 keeps the product in
      // 16-bit range.
      s = static_cast<int16_t>(static_cast<int32_t>(g * static_cast<float>(s)));
      std::memcpy(sample->data + at, &s, 2);
    }
  } else {
    for (size_t at = 0; at < sample->bytes; ++at) {
      // 8-bit samples are unsigned around 128, so the distance from 128 is scaled: 200 at half
      // gain gives 128 + 36 = 164.
      const float v = static_cast<float>(sample->data[at]);
      sample->data[at] = static_cast<uint8_t>(static_cast<int32_t>(128.0f + g * (v - 128.0f)));
    }
  }
  return kSOk;
}

}  // namespace rampfilter

extern "C" {

RAMPFILTER_API rampfilter::IAudioFade* CreateAudioFadeObject() { return new (std::nothrow) rampfilter::CAudioFade(); }

// Success comes with a null pointer: no class factory is handed out.
RAMPFILTER_API rampfilter::HResult DllGetClassObject(const rampfilter::Guid*, const rampfilter::Guid*, void** out) {
  if (out) *out = nullptr;
  return rampfilter::kSOk;
}
RAMPFILTER_API rampfilter::HResult DllCanUnloadNow() { return rampfilter::kSOk; }
RAMPFILTER_API rampfilter::HResult DllRegisterServer() { return rampfilter::kSOk; }
RAMPFILTER_API rampfilter::HResult DllUnregisterServer() { return rampfilter::kSOk; }
}
