#pragma once
// The window and network doubles of the kit; they and the media doubles
// ("clientkit/MediaDoubles.h", target lumora_clientkit_media) write into one kit::CallLog.
#include "clientkit/GuiDoubles.h"
#include "clientkit/NetDoubles.h"
