#pragma once
// The engine core's own log lines, written through the common manager.
#include <string>

#include "stagecore/StagecoreApi.h"

namespace Ci {

// kind 0: ordinary line (light green), 1: error line (light red). `text` is GBK, without
// the line end; the line gets the "gui   ：" channel prefix.
STAGECORE_API void stageLog(int kind, const std::string& text);

}  // namespace Ci
