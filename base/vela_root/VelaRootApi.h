#pragma once
// Export macro of vela_root, VELA_ROOT_API: defined with the contracts' macros.
#include "base/VelaExport.h"
