#pragma once
// The client's names for neighbours' operations whose contract names differ: each call
// goes to the contract operation that does what the client needs. Extend it here.
#include <string>

#include "gui/IGuiMgr.h"

namespace Contract {

// ---- Window contract ---------------------------------------------------------------

}  // namespace Contract
