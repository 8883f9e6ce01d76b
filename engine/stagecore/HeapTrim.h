#pragma once
// Gives the heap's free pages back to the system after a screen has come and gone: glibc
// keeps what the windows, images and fonts of the last screen freed in its arenas, still
// resident, unless asked to trim. A screen is built in frames far longer than the frame
// period; once such a frame has been followed by `kQuietSeconds` of ordinary ones, the
// heap is trimmed, once.
#include <functional>

#include "stagecore/StagecoreApi.h"

namespace Ci {

class STAGECORE_API HeapTrim {
 public:
  using Trim = std::function<void()>;
  static constexpr float kBusyFrame = 0.1f, kQuietSeconds = 2.0f;

  // The process's heap: malloc_trim.
  HeapTrim();
  explicit HeapTrim(Trim trim);

  // `seconds` the frame took; true when it trimmed.
  bool tick(float seconds);

 private:
  Trim m_trim;
  bool m_armed = false;
  float m_quiet = 0;
};

}  // namespace Ci
