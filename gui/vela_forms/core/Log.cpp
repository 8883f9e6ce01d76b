/*
 * Writes single log lines through the common manager: the public functions choose log, colour and
 * prefix, and write() joins the parts.
 */
#include "vela_forms/core/Log.h"

#include "base/ICommonMgr.h"

namespace Gui {
namespace Core {

namespace {
void write(int kind, int colour, const std::string& text, const char* prefix = "gui   ：") {
  ICommonMgr* mgr = getCommonMgr();
  // Without a manager or a log the line is dropped silently.
  if (!mgr) return;
  ICommonLog* log = mgr->getLog(kind);
  if (!log) return;
  *log << static_cast<ICommonLog::_eLogColour>(colour) << std::string(prefix) << text << std::string("\n");
}
}  // namespace

void guiLog(int kind, const std::string& text) {
  // Any nonzero kind counts as 1, so kind 5 goes to log 1 in light red.
  write(kind ? 1 : 0, kind ? ICommonLog::LC_LIGHTRED : ICommonLog::LC_LIGHTCYAN, text);
}

void gameLog(int kind, const std::string& text) {
  write(kind ? 1 : 0, kind ? ICommonLog::LC_LIGHTRED : ICommonLog::LC_LIGHTCYAN, text, "game  ：");
}

void guiLogColour(int colour, const std::string& text) { write(0, colour, text); }

}  // namespace Core
}  // namespace Gui
