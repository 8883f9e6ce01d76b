#include "stagecore/StageLog.h"

#include "base/ICommonMgr.h"

namespace Ci {

void stageLog(int kind, const std::string& text) {
  ICommonMgr* mgr = getCommonMgr();
  if (!mgr) return;  // no log service in this process
  ICommonLog* log = mgr->getLog(kind);
  if (!log) return;
  *log << (kind ? ICommonLog::LC_LIGHTRED : ICommonLog::LC_LIGHTGREEN) << std::string("gui   ：") << text
       << std::string("\n");
}

}  // namespace Ci
