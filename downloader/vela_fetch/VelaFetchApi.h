#pragma once
// Export macro of the downloader library, VELA_FETCH_API: defined with the contracts' macros.
#include "base/VelaExport.h"
