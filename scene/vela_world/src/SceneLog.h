#pragma once
// The scene's log lines through the common manager: a colour, "scene ：", the text.
#include <string>

#include "base/ICommonMgr.h"

namespace scene {

// kind 0 information, 1 error; nothing while no common manager is registered.
void log(int kind, ICommonLog::_eLogColour colour, const std::string& text);

}  // namespace scene
