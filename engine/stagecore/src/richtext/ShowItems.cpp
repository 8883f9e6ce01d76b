// The items of the display window.
#include "stagecore/CCiCoreUiExShow.h"

#include "RichItemKit.h"
#include "stagecore/CeguiCompat.h"
#include "stagecore/UiMgr.h"

namespace Ci {

namespace {
using Owner = CCiCoreUiExShow;
const char* const kAniPrefix = "show_ani_";
// The display window writes its chat text as it is.
CEGUI::String chatText(const CEGUI::String& value) { return value; }
}  // namespace

#include "RichItems.inl"

}  // namespace Ci
