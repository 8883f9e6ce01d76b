#pragma once
// Roots of the framework's class tree and the result of a console command.
#include <CEGUI/String.h>

#include "vela_forms/VelaFormsApi.h"

namespace Gui {
namespace Core {

class VELA_FORMS_API Object {
 public:
  Object();
  virtual ~Object();
  // Called every GUI tick by the frame or root that holds the object.
  virtual void update(float elapsed);

  // For a window: the name of the CEGUI window it was last bound to.
  const CEGUI::String& getName() const { return m_name; }

 protected:
  CEGUI::String m_name;
};

class VELA_FORMS_API CommandTarget : public Object {
 public:
  CommandTarget();
  ~CommandTarget() override;
};

// Code and text of a console command: 0 and empty unless set.
struct VELA_FORMS_API CommandResult {
  int code = 0;
  CEGUI::String text;
};

}  // namespace Core
}  // namespace Gui
