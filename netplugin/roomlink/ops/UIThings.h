#pragma once
// Flow builders: the steps that build the things of the client's operations.
#include "roomlink/frame/ThingBase.h"

namespace ac {

class CUIThings : public CThingBase {};

}  // namespace ac
