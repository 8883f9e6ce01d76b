#pragma once
// The input system the window manager hands out: messages go to the system object.
#include "gui/IGuiInputSystem.h"

class VELA_FORMS_API CGuiInputSystem : public IGuiInputSystem {
 public:
  bool handleMessage(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
};
