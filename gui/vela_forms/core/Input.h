#pragma once
// Keyboard and input-method window messages of the main window into CEGUI injections.
#include <cstdint>
#include <string>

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

  // The input method's last result (GBK) and the key state; tests may replace them,
  // nullptr restores the main window's.
  using CompositionSource = std::string (*)();
  using KeyStateSource = int16_t (*)(int vk);
  static void setSources(CompositionSource composition, KeyStateSource keys);

 private:
  char* m_composition;
};

}  // namespace Core
}  // namespace Gui
