/*
 * Sends a scene message through the common manager's log, doing nothing when the manager or the
 * log is missing.
 */
#include "SceneLog.h"

namespace scene {

void log(int kind, ICommonLog::_eLogColour colour, const std::string& text) {
  ICommonMgr* mgr = getCommonMgr();
  if (!mgr) return;
  ICommonLog* log = mgr->getLog(kind);
  if (!log) return;
  *log << colour << std::string("scene ：") << text << std::string("\n");
}

}  // namespace scene
