#pragma once
// Export macro of the window library, VELA_FORMS_API: defined with the contracts' macros.
#include "base/VelaExport.h"
