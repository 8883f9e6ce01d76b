#pragma once
// What the client bench reads of a running program: its resident memory and CPU time
// from /proc, and a virtual X server on a display number of its own.
#include <sys/types.h>

#include <string>

namespace clientbench {

// VmRSS of /proc/<pid>/status in MB; negative when the process is gone.
double residentMb(pid_t pid);
// utime + stime of /proc/<pid>/stat (all its threads) in seconds; negative when gone.
double cpuSeconds(pid_t pid);

// Xvfb on display `number`, 1024x768 in 24 bits; ended when the object goes.
class VirtualDisplay {
 public:
  VirtualDisplay() = default;
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  // False when the server did not start or its socket did not appear.
  bool start(const std::string& program, int number, const std::string& outFile);
  std::string name() const { return ":" + std::to_string(m_number); }

 private:
  pid_t m_pid = -1;
  int m_number = 0;
};

}  // namespace clientbench
