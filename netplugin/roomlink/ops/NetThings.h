#pragma once
// Processing steps for network results; every wait step names one of these.
#include "roomlink/frame/ThingBase.h"

namespace ac {

class CNetThings : public CThingBase {
 public:
  // The input of the running step: the result view while resumed, else the step view.
  virtual CStepParams* resultData() = 0;
};

}  // namespace ac
