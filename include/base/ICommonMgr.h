#pragma once
// The process-wide common manager: log and memory services that every library reaches
// through getCommonMgr(). The main program supplies the factory and registers it on its
// main thread before other libraries log; the log takes lines from any thread.
#include <string>

#include "base/VelaExport.h"

class VELA_ROOT_API ICommonLog {
 public:
  enum _eLogColour {
    LC_WHITE = 0,
    LC_LIGHTBLUE = 1,
    LC_LIGHTGREEN = 2,
    LC_LIGHTCYAN = 3,
    LC_YELLOW = 4,
    LC_LIGHTRED = 5,
  };

  ICommonLog();
  ICommonLog(const ICommonLog&);
  ICommonLog& operator=(const ICommonLog&);
  virtual ~ICommonLog();

  // Non-zero routes the following lines to the error log.
  virtual void setErrorMode(int error) = 0;
  virtual ICommonLog& operator<<(const std::string& text) = 0;
  virtual ICommonLog& operator<<(float value) = 0;
  virtual ICommonLog& operator<<(int value) = 0;
  virtual ICommonLog& operator<<(_eLogColour colour) = 0;
};

class VELA_ROOT_API ICommonMem {
 public:
  ICommonMem();
  ICommonMem(const ICommonMem&);
  ICommonMem& operator=(const ICommonMem&);
  virtual ~ICommonMem();

  // Logs the memory counters of a process; a null process means the calling one.
  virtual void logMemoryUsage(const char* tag, void* process) = 0;
};

class VELA_ROOT_API ICommonMgr {
 public:
  ICommonMgr();
  ICommonMgr(const ICommonMgr&);
  ICommonMgr& operator=(const ICommonMgr&);
  virtual ~ICommonMgr();

  // kind 0: ordinary lines, 1: error lines. Owned by the manager.
  virtual ICommonLog* getLog(int kind) = 0;
  virtual ICommonMem* getMem() = 0;
};

class VELA_ROOT_API ICommonMgrFactory {
 public:
  ICommonMgrFactory();
  ICommonMgrFactory(const ICommonMgrFactory&);
  ICommonMgrFactory& operator=(const ICommonMgrFactory&);
  virtual ~ICommonMgrFactory();

  virtual ICommonMgr* create() = 0;
  virtual void destroy(ICommonMgr* mgr) = 0;
};

// Registers the manager made by `factory`; ignored for a null factory or when one is registered.
VELA_ROOT_API void createCommonMgr(ICommonMgrFactory* factory);
// Hands the registered manager back to `factory`; ignored for a null factory or an empty registry.
VELA_ROOT_API void destroyCommonMgr(ICommonMgrFactory* factory);
// The registered manager, or null.
VELA_ROOT_API ICommonMgr* getCommonMgr();
