#pragma once
// Memory report of a process, from /proc/<pid>/status.
#include <cstdint>
#include <string>

#include "base/ICommonMgr.h"

class CCommonMem : public ICommonMem {
 public:
  // `process` null: the calling process; otherwise the process id, cast to a pointer.
  void logMemoryUsage(const char* tag, void* process) override;

  struct Counters {
    uint64_t workingSet = 0;  // bytes
    uint64_t peakWorkingSet = 0;
    uint64_t pagefile = 0;
    uint64_t peakPagefile = 0;
  };
  // Resident and virtual sizes of a process (0 = self); false when unreadable.
  static bool readCounters(int pid, Counters& counters);
  // "[ tag ]当前内存使用:<ws>K/<peak>K + <pf>K/<peak>K", in thousands of bytes.
  static std::string formatLine(const char* tag, const Counters& counters);
};
