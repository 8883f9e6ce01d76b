/*
 * Writes log lines headed by a channel name padded to six characters, so "game" gets two spaces
 * before the colon. Without a manager or log, nothing is written.
 */
#include "lumora/frame/ChannelLog.h"

namespace Frame {

CChannelLog::CChannelLog(const std::string& name) : m_prefix(name) {
  if (m_prefix.size() < 6) m_prefix.append(6 - m_prefix.size(), ' ');
  m_prefix += "：";
}

void CChannelLog::write(int kind, ICommonLog::_eLogColour colour, const std::string& text) const {
  ICommonMgr* mgr = getCommonMgr();
  if (!mgr) return;
  if (ICommonLog* log = mgr->getLog(kind)) *log << colour << m_prefix << text << std::string("\n");
}

const CChannelLog& gameLog() {
  static const CChannelLog log("game");
  return log;
}

}  // namespace Frame
