#pragma once
// Export macro of the scene library, VELA_WORLD_API: defined with the contracts' macros.
#include "base/VelaExport.h"
