/*
 * Reports memory in one pass: logMemoryUsage reads the counters, formats them and sends the line
 * to the game log in yellow, or logs nothing when the status file cannot be opened.
 */
#include "lumora/CommonLog/CCommonMem.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "lumora/frame/ChannelLog.h"

bool CCommonMem::readCounters(int pid, Counters& counters) {
  const std::string path = pid > 0 ? "/proc/" + std::to_string(pid) + "/status" : std::string("/proc/self/status");
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string key;
    uint64_t kib = 0;
    // A line such as "Name:" followed by a word fails at the number and leaves 0, which does no
    // harm because its key matches none of the four below.
    fields >> key >> kib;
    // The kernel's "kB" means 1024 bytes, while formatLine divides by 1000: a VmRSS of 2000 kB is
    // shown as 2048K.
    const uint64_t bytes = kib * 1024;
    if (key == "VmRSS:")
      counters.workingSet = bytes;
    else if (key == "VmHWM:")
      counters.peakWorkingSet = bytes;
    else if (key == "VmSize:")
      counters.pagefile = bytes;
    else if (key == "VmPeak:")
      counters.peakPagefile = bytes;
  }
  return true;
}

std::string CCommonMem::formatLine(const char* tag, const Counters& c) {
  char text[512];
  // Divisions drop the remainder, and snprintf cuts the line at 511 bytes if the tag is long.
  std::snprintf(text, sizeof(text), "[ %s ]当前内存使用:%dK/%dK + %dK/%dK", tag ? tag : "",
                static_cast<int>(c.workingSet / 1000), static_cast<int>(c.peakWorkingSet / 1000),
                static_cast<int>(c.pagefile / 1000), static_cast<int>(c.peakPagefile / 1000));
  return text;
}

void CCommonMem::logMemoryUsage(const char* tag, void* process) {
  Counters counters;
  const int pid = static_cast<int>(reinterpret_cast<intptr_t>(process));
  if (!readCounters(pid, counters)) return;
  Frame::gameLog().info(formatLine(tag, counters), ICommonLog::LC_YELLOW);
}
