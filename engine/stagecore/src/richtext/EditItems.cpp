// The items of the edit windows.
#include "stagecore/CCiCoreUiExEdit.h"

#include "RichItemKit.h"
#include "stagecore/CeguiCompat.h"

namespace Ci {

namespace {
using Owner = CCiCoreUiExEdit;
const char* const kAniPrefix = "ani_";
CEGUI::String chatText(const CEGUI::String& value) { return RichItemKit::escape(value); }
}  // namespace

#include "RichItems.inl"

}  // namespace Ci
