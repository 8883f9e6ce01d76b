/*
 * Passes a message to the registered handlers in the order they were added, resetting the pack
 * before each call.
 */
#include "lumora/frame/CMsgCenter.h"

#include <algorithm>

CMsgCenter::~CMsgCenter() { m_handlers.clear(); }

void CMsgCenter::addHandler(CMsgHandler* handler) {
  if (handler) m_handlers.push_back(handler);
}

void CMsgCenter::removeHandler(CMsgHandler* handler) {
  m_handlers.erase(std::remove(m_handlers.begin(), m_handlers.end(), handler), m_handlers.end());
}

bool CMsgCenter::_isRegistered(const CMsgHandler* handler) const {
  return std::find(m_handlers.begin(), m_handlers.end(), handler) != m_handlers.end();
}

void CMsgCenter::sendMsg(int msgId, CDataPack& pack) {
  // The copy keeps the loop valid while handlers add or remove others; one added now waits for the
  // next message.
  const std::vector<CMsgHandler*> handlers = m_handlers;
  for (CMsgHandler* handler : handlers) {
    // A handler removed by an earlier one may already be deleted.
    if (!_isRegistered(handler)) continue;
    pack.reset();
    handler->onMsg(msgId, pack);
  }
}
