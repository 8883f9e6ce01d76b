#pragma once
// Keyboard and input-method window messages of the main window into CEGUI injections.
#include <cstdint>

#include "vela_forms/core/Object.h"

namespace Gui {
namespace Core {

class VELA_FORMS_API Input : public Object {
 public:
  enum { CompositionSize = 4096 };
  Input();
  ~Input() override;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // True when the message was consumed.
  bool handleMessage(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam);

 private:
  char* m_composition;
};

}  // namespace Core
}  // namespace Gui
