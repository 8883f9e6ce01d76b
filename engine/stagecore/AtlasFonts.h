#pragma once
// The fonts' glyphs in shared textures: see src/fonts/AtlasFont.h.
#include "stagecore/StagecoreApi.h"

namespace Ci {

// Puts an atlas font, with the same name and settings, in place of each of CEGUI's
// FreeType fonts that the font manager holds. Call it before any window refers to them.
// Returns how many it replaced.
STAGECORE_API int useAtlasFonts();

}  // namespace Ci
