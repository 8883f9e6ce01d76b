/*
 * Builds the shared loggers and console first, then the two logs that refer to them, and takes
 * them down in the opposite order.
 */
#include "lumora/CommonLog/CCommonMgr.h"

CCommonMgr::CCommonMgr(const CCommonLogOptions& options)
    : m_shared(new CCommonLogShared(options)),
      m_infoLog(new CCommonLog(*m_shared, 0)),
      m_errorLog(new CCommonLog(*m_shared, 1)),
      m_mem(new CCommonMem()) {}

CCommonMgr::~CCommonMgr() {
  // Each log writes its unfinished line while being destroyed and needs m_shared for that, so both
  // go before it.
  m_infoLog.reset();
  m_errorLog.reset();
  m_shared.reset();
  m_mem.reset();
}

ICommonLog* CCommonMgr::getLog(int kind) { return kind == 1 ? m_errorLog.get() : m_infoLog.get(); }

ICommonMem* CCommonMgr::getMem() { return m_mem.get(); }
