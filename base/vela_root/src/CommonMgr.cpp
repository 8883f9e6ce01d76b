/*
 * Keeps the single manager of the process in a plain pointer, made and destroyed through a
 * caller's factory. Creating is ignored while a manager is registered, and destroying while none
 * is, so the calls work in pairs. Both events are written to the manager's own log of kind 0.
 */
#include "base/ICommonMgr.h"

ICommonLog::ICommonLog() = default;
ICommonLog::ICommonLog(const ICommonLog&) = default;
ICommonLog& ICommonLog::operator=(const ICommonLog&) = default;
ICommonLog::~ICommonLog() = default;

ICommonMem::ICommonMem() = default;
ICommonMem::ICommonMem(const ICommonMem&) = default;
ICommonMem& ICommonMem::operator=(const ICommonMem&) = default;
ICommonMem::~ICommonMem() = default;

ICommonMgr::ICommonMgr() = default;
ICommonMgr::ICommonMgr(const ICommonMgr&) = default;
ICommonMgr& ICommonMgr::operator=(const ICommonMgr&) = default;
ICommonMgr::~ICommonMgr() = default;

ICommonMgrFactory::ICommonMgrFactory() = default;
ICommonMgrFactory::ICommonMgrFactory(const ICommonMgrFactory&) = default;
ICommonMgrFactory& ICommonMgrFactory::operator=(const ICommonMgrFactory&) = default;
ICommonMgrFactory::~ICommonMgrFactory() = default;

namespace {
ICommonMgr* g_commonMgr = nullptr;

void writeBaseLine(ICommonMgr* mgr, const char* text) {
  ICommonLog* log = mgr->getLog(0);
  if (!log) return;
  *log << ICommonLog::LC_LIGHTBLUE << std::string("base  ：") << std::string(text) << std::string("\n");
}
}  // namespace

void createCommonMgr(ICommonMgrFactory* factory) {
  if (!factory || g_commonMgr) return;
  // The factory may return null; the registry then stays empty and a later call can try again.
  g_commonMgr = factory->create();
  if (g_commonMgr) writeBaseLine(g_commonMgr, "createCommonMgr()");
}

void destroyCommonMgr(ICommonMgrFactory* factory) {
  if (!factory || !g_commonMgr) return;
  // Logged first, because the log is reached through the manager that the factory is about to
  // destroy.
  writeBaseLine(g_commonMgr, "destroyCommonMgr()");
  factory->destroy(g_commonMgr);
  g_commonMgr = nullptr;
}

ICommonMgr* getCommonMgr() { return g_commonMgr; }
