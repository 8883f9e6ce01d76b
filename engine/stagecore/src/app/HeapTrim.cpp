/*
 * Gives free heap memory back to the system once after a slow frame, when shorter frames have
 * added up to kQuietSeconds without another slow one.
 */
#include "stagecore/HeapTrim.h"

#include <malloc.h>

#include <utility>

namespace Ci {

HeapTrim::HeapTrim() : HeapTrim([] { malloc_trim(0); }) {}

HeapTrim::HeapTrim(Trim trim) : m_trim(std::move(trim)) {}

bool HeapTrim::tick(float seconds) {
  if (seconds >= kBusyFrame) {
    m_armed = true;
    m_quiet = 0;
    return false;
  }
  if (!m_armed) return false;
  m_quiet += seconds;
  if (m_quiet < kQuietSeconds) return false;
  m_armed = false;
  m_trim();
  return true;
}

}  // namespace Ci
