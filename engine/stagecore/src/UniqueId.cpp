/*
 * Hands out integer ids counting up from 1, reusing the last freed id first, so free each id only
 * once.
 */
#include "stagecore/UniqueId.h"

namespace Ci {

CUniqueId::CUniqueId() : m_counter(0) {}

CUniqueId::~CUniqueId() {
  m_free.clear();
  m_counter = 0;
}

int CUniqueId::genUniqueId() {
  if (!m_free.empty()) {
    int id = m_free.back();
    m_free.pop_back();
    return id;
  }
  return ++m_counter;
}

void CUniqueId::freeUniqueId(int id) { m_free.push_back(id); }

}  // namespace Ci
