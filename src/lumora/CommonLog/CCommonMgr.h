#pragma once
// The main program's common manager: the log service and the memory reporter.
#include <memory>

#include "base/ICommonMgr.h"
#include "lumora/CommonLog/CCommonLog.h"
#include "lumora/CommonLog/CCommonMem.h"

class CCommonMgr : public ICommonMgr {
 public:
  explicit CCommonMgr(const CCommonLogOptions& options = CCommonLogOptions());
  ~CCommonMgr() override;

  // kind 1: the error log; anything else: the ordinary log.
  ICommonLog* getLog(int kind) override;
  ICommonMem* getMem() override;

 private:
  std::unique_ptr<CCommonLogShared> m_shared;
  std::unique_ptr<CCommonLog> m_infoLog;
  std::unique_ptr<CCommonLog> m_errorLog;
  std::unique_ptr<CCommonMem> m_mem;
};

class CCommonMgrFactory : public ICommonMgrFactory {
 public:
  explicit CCommonMgrFactory(const CCommonLogOptions& options = CCommonLogOptions()) : m_options(options) {}
  ICommonMgr* create() override { return new CCommonMgr(m_options); }
  void destroy(ICommonMgr* mgr) override { delete mgr; }

 private:
  CCommonLogOptions m_options;
};
