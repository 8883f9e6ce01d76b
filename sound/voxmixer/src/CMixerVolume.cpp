/*
 * Reads and sets the playback level of the default output's "Master" element as an integer from 0
 * to kMaxValue. openOutput has to succeed first; m_output and m_controlId change together under
 * m_lock, and without an element both accessors return false.
 */
#include "CMixerVolume.h"

#include <algorithm>
#include <cmath>

#include "oskit/AudioOut.h"

namespace voxmixer {

bool CMixerVolume::openOutput() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_output.reset();
  m_controlId = -1;
  m_output = Os::CMixerElement::open(Os::kDefaultOutputName, "Master", Os::MixerSide::Playback);
  if (!m_output) return false;
  m_controlId = 0;
  return true;
}

void CMixerVolume::closeOutput() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_output.reset();
  m_controlId = -1;
}

bool CMixerVolume::isOpen() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_controlId >= 0;
}

bool CMixerVolume::getValue(uint32_t& value) {
  std::lock_guard<std::mutex> lock(m_lock);
  float level = 0.0f;
  if (!m_output || !m_output->getLevel(level) || std::isnan(level)) return false;
  // NaN passes through clamp unchanged, hence its refusal above; other levels are clamped, then
  // rounded to nearest.
  value = static_cast<uint32_t>(std::lround(std::clamp(level, 0.0f, 1.0f) * kMaxValue));
  return true;
}

bool CMixerVolume::setValue(uint32_t value) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_output) return false;
  return m_output->setLevel(static_cast<float>(std::min(value, kMaxValue)) / kMaxValue);
}

}  // namespace voxmixer
