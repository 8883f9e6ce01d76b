#pragma once
// The six input operations through which OIS events reach the application.
#include <OIS/OISKeyboard.h>
#include <OIS/OISMouse.h>

#include "stagecore/StagecoreApi.h"

namespace Ci {

class STAGECORE_API IInputListener {
 public:
  virtual ~IInputListener() {}
  virtual bool onMouseMoved(const OIS::MouseEvent& evt) = 0;
  virtual bool onMousePressed(const OIS::MouseEvent& evt, OIS::MouseButtonID id) = 0;
  virtual bool onMouseReleased(const OIS::MouseEvent& evt, OIS::MouseButtonID id) = 0;
  virtual bool onKeyPressed(const OIS::KeyEvent& evt) = 0;
  virtual bool onKeyReleased(const OIS::KeyEvent& evt) = 0;
};

}  // namespace Ci
