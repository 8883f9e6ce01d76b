#pragma once
// Record-fetching steps.
#include "roomlink/frame/ThingBase.h"

namespace ac {

class CDataThings : public CThingBase {};

}  // namespace ac
