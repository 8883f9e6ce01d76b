#pragma once
// A small fade animation: alpha and scale rise, hold and fall; a frame value runs from 0
// to 1. Used by the highlight pulse and the sparkle bursts of the pitch wave window.
#include <cstdint>

#include "vela_forms/VelaFormsApi.h"

namespace Gui {

struct VELA_FORMS_API _tGuiFadeAnim {
  enum { CHANNEL_ALPHA = 1, CHANNEL_SCALE = 2, CHANNEL_FRAME = 4 };

  void init(uint8_t channels, bool loop, float startLevel, float fadeIn, float hold, float fadeOut, float frameTime);
  void update(float dt);

  uint8_t channels = 0;
  bool loop = false;
  bool finished = false;
  float elapsed = 0;
  float alpha = 0;
  float scale = 0;
  float frame = 0;
  float startLevel = 0;
  float fadeIn = 0;
  float hold = 0;
  float fadeOut = 0;
  float frameTime = 0;
  float inRate = 0;
  float outRate = 0;
  float frameRate = 0;
};

}  // namespace Gui
