/*
 * Shifts the pitch of interleaved 16-bit PCM in place through SoundTouch. process() feeds each
 * block in as floats, gathers whatever comes out in m_out and hands back one block's worth from
 * its front, so the caller's block size never changes. While switched off, blocks pass untouched.
 */
#include "CVocalTransform.h"

#include <SoundTouch.h>

#include <algorithm>
#include <cmath>

namespace voicefx {

CVocalTransform::CVocalTransform(unsigned sampleRate, unsigned channels)
    : m_touch(std::make_unique<soundtouch::SoundTouch>()), m_channels(channels ? channels : 1) {
  m_touch->setSampleRate(sampleRate ? sampleRate : 16000);
  m_touch->setChannels(m_channels);
  m_touch->setTempo(1.0);
  m_touch->setPitch(1.0);
}

CVocalTransform::~CVocalTransform() = default;

void CVocalTransform::setSequenceMs(int ms) { m_touch->setSetting(SETTING_SEQUENCE_MS, ms); }
void CVocalTransform::setSeekWindowMs(int ms) { m_touch->setSetting(SETTING_SEEKWINDOW_MS, ms); }
void CVocalTransform::setOverlapMs(int ms) { m_touch->setSetting(SETTING_OVERLAP_MS, ms); }

void CVocalTransform::enable(bool on) {
  // Only a real change drops the queued audio, so stale sound is not heard after switching on
  // again.
  if (on != m_on) clear();
  m_on = on;
}

bool CVocalTransform::setValue(float factor) {
  // Written as a negation so that NaN is refused too.
  if (!(factor >= 0.1f && factor <= 10.0f)) return false;
  m_touch->setPitch(factor);
  return true;
}

void CVocalTransform::clear() {
  m_touch->clear();
  m_out.clear();
  m_primed = false;
}

void CVocalTransform::process(int16_t* frames, size_t frameCount) {
  if (!m_on || frameCount == 0) return;
  const size_t samples = frameCount * m_channels;
  m_in.resize(samples);
  for (size_t i = 0; i < samples; ++i) m_in[i] = frames[i] / 32768.0f;
  // SoundTouch counts frames here, while the vectors count single samples.
  m_touch->putSamples(m_in.data(), static_cast<unsigned>(frameCount));
  const size_t had = m_out.size();
  m_out.resize(had + m_touch->numSamples() * m_channels);
  const unsigned got = m_touch->receiveSamples(m_out.data() + had, m_touch->numSamples());
  m_out.resize(had + size_t(got) * m_channels);
  // Output starts once two blocks wait, so the transform's uneven bursts never run dry.
  if (!m_primed && m_out.size() >= 2 * samples) m_primed = true;
  const size_t ready = m_primed ? std::min(samples, m_out.size()) : 0;
  // A shortfall is padded with silence in front, so the samples at hand run straight into the next
  // block.
  const size_t silent = samples - ready;
  std::fill(frames, frames + silent, int16_t(0));
  for (size_t i = 0; i < ready; ++i)
    frames[silent + i] = static_cast<int16_t>(std::clamp(std::lround(m_out[i] * 32768.0f), -32768L, 32767L));
  m_out.erase(m_out.begin(), m_out.begin() + static_cast<std::ptrdiff_t>(ready));
}

}  // namespace voicefx
