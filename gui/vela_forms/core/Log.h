#pragma once
// The window library's log lines through the common manager.
#include <string>

namespace Gui {
namespace Core {

// kind 0: ordinary line (colour 3), 1: error or warning line (colour 5). `text` is GBK,
// without the channel prefix and the line end.
void guiLog(int kind, const std::string& text);
// The same with the channel prefix "game  ：".
void gameLog(int kind, const std::string& text);
// A line with an explicit colour code, written to the ordinary log.
void guiLogColour(int colour, const std::string& text);

}  // namespace Core
}  // namespace Gui
