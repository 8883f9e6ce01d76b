/*
 * Advances a fade over time from precomputed rates: init() stores the durations and update() picks
 * the phase from the elapsed time.
 */
#include "vela_forms/core/GuiFadeAnim.h"

namespace Gui {

void _tGuiFadeAnim::init(uint8_t channelBits, bool loops, float start, float in, float holdTime, float out,
                         float frameSeconds) {
  channels = channelBits;
  loop = loops;
  startLevel = start > 1.0f ? 1.0f : start;
  fadeIn = in;
  hold = holdTime;
  fadeOut = out;
  frameTime = frameSeconds;
  // Rates are per unit of time, and a zero duration gives rate 0 instead of a division by zero;
  // fadeOut 0.25 gives 4.
  inRate = fadeIn > 0 ? (1.0f - startLevel) / fadeIn : 0.0f;
  outRate = fadeOut > 0 ? 1.0f / fadeOut : 0.0f;
  frameRate = frameTime > 0 ? 1.0f / frameTime : 0.0f;
  elapsed = alpha = scale = frame = 0;
  finished = false;
}

// The phase is chosen before elapsed grows, so the call after the total has passed restarts or
// finishes.
void _tGuiFadeAnim::update(float dt) {
  if (elapsed <= fadeIn + hold + fadeOut) {
    auto step = [&](float& value) {
      if (elapsed <= fadeIn)
        value += dt * inRate;
      else if (elapsed <= fadeIn + hold)
        value = 1.0f;
      else
        value -= dt * outRate;
    };
    if (channels & CHANNEL_ALPHA) step(alpha);
    if (channels & CHANNEL_SCALE) step(scale);
    if ((channels & CHANNEL_FRAME) && elapsed <= frameTime) frame += dt * frameRate;
    elapsed += dt;
  } else if (loop) {
    finished = false;
    elapsed = alpha = scale = frame = 0;
  } else {
    finished = true;
  }
}

}  // namespace Gui
