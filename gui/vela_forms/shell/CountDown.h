#pragma once
// One step of a count-down in seconds: never below 0, and a rest smaller than a
// millisecond counts as run out (sums of 0.2f steps leave such rests).
namespace Gui {

inline float countDownStep(float remaining, float elapsed) {
  remaining -= elapsed;
  return remaining < 0.001f ? 0.0f : remaining;
}

}  // namespace Gui
