#pragma once
// Report steps: the steps that talk to the client's listener.
#include "roomlink/frame/ThingBase.h"

namespace ac {

class CMngNetListener : public CThingBase {
 public:
  // Moves the current thing to the held list; its running step runs again on release.
  virtual bool holdThing() = 0;
};

}  // namespace ac
