#pragma once
// Window messages of the main window into the window library.
#include <cstdint>

#include "base/VelaExport.h"

class VELA_FORMS_API IGuiInputSystem {
 public:
  IGuiInputSystem();
  IGuiInputSystem(const IGuiInputSystem&);
  IGuiInputSystem& operator=(const IGuiInputSystem&);
  virtual ~IGuiInputSystem();
  // True when the framework consumed the message.
  virtual bool handleMessage(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};
