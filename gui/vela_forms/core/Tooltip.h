#pragma once
// Hover cards beside their target windows.
#include "vela_forms/core/Window.h"

namespace Gui {
namespace Core {

class VELA_FORMS_API Tooltip : public Window {
 public:
  Tooltip();
  ~Tooltip() override;
};

}  // namespace Core
}  // namespace Gui
