#pragma once
// Request steps: each sends at most one request of the protocol client.
#include "roomlink/frame/ThingBase.h"

namespace ac {

class CMngRequest : public CThingBase {};

}  // namespace ac
