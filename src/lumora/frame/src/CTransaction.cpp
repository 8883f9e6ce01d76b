/*
 * Owns transaction handles and feeds them events until they report being finished, then deletes
 * them. New handles wait in a queue that onEvent sorts first: multi handles share a list per name,
 * others hold their name alone. Whatever remains is deleted by the destructor.
 */
#include "lumora/frame/CTransaction.h"

CTransactionMgr::~CTransactionMgr() {
  for (auto& entry : m_multi)
    for (CTransactionHandle* handle : entry.second) delete handle;
  for (auto& entry : m_single) delete entry.second;
  for (CTransactionHandle* handle : m_pending) delete handle;
  m_multi.clear();
  m_single.clear();
  m_pending.clear();
}

// Takes ownership. The handle may be deleted as early as the next event, so the caller must not
// rely on its pointer after that.
void CTransactionMgr::addHandle(CTransactionHandle* handle) {
  if (handle) m_pending.push_back(handle);
}

size_t CTransactionMgr::handleCount() const {
  size_t count = m_single.size() + m_pending.size();
  for (const auto& entry : m_multi) count += entry.second.size();
  return count;
}

void CTransactionMgr::_flushPending() {
  while (!m_pending.empty()) {
    CTransactionHandle* handle = m_pending.front();
    m_pending.pop_front();
    if (handle->isMulti()) {
      m_multi[handle->getName()].push_back(handle);
      continue;
    }
    auto found = m_single.find(handle->getName());
    if (found == m_single.end()) {
      m_single.emplace(handle->getName(), handle);
    } else if (found->second->isReplaceable()) {
      // The handle already in place decides: if it is replaceable the newcomer takes over its
      // name, otherwise the newcomer is deleted unused.
      delete found->second;
      found->second = handle;
    } else {
      delete handle;
    }
  }
}

void CTransactionMgr::onEvent(CTransactionEvent& event) {
  // Handles added during the loops below stay queued until the next event, so the containers do
  // not change under the iterators.
  _flushPending();
  CDataPack& pack = event.getDataPack();
  for (auto entry = m_multi.begin(); entry != m_multi.end();) {
    std::list<CTransactionHandle*>& handles = entry->second;
    for (auto it = handles.begin(); it != handles.end();) {
      pack.reset();
      (*it)->onEvent(event);
      if ((*it)->isFinished()) {
        delete *it;
        it = handles.erase(it);
      } else {
        ++it;
      }
    }
    entry = handles.empty() ? m_multi.erase(entry) : std::next(entry);
  }
  for (auto entry = m_single.begin(); entry != m_single.end();) {
    pack.reset();
    entry->second->onEvent(event);
    if (entry->second->isFinished()) {
      delete entry->second;
      entry = m_single.erase(entry);
    } else {
      ++entry;
    }
  }
}
