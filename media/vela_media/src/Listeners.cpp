#include "Listeners.h"

namespace Av {

void CMicValueListener::drain(IAvListener* listener) {
  int level = 0;
  {
    std::lock_guard<std::mutex> lock(mLock);
    if (mLevels.empty()) return;
    level = mLevels.back();
    mLevels.clear();
  }
  if (listener) listener->onMicValue(level);
}

}  // namespace Av
