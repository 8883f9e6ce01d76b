#pragma once
// Crash dumps: signal handlers that write a dump file of our own and tell a listener.
//
// Dump file name: <program path without ".exe", file name lower-cased>
//   "_YYYYMMDD_hhmmss_<pid>_<n>.dmp", local time, n counting every dump of the process.
//
// Dump file format (text, one "key value" record a line, '\n' ends each line):
//   VELA-CRASHDUMP 1
//   reason signal|request
//   signal <number> <name>          (signal dumps)
//   code <si_code>                  (signal dumps)
//   address 0x<fault address>       (signal dumps)
//   pid <process id>
//   tid <thread id>
//   time YYYY-MM-DD hh:mm:ss
//   pc 0x<instruction pointer>      (signal dumps, x86-64)
//   register <name> 0x<value>       (one line each, signal dumps, x86-64)
//   frame 0x<return address>        (one line each, from backtrace(), innermost first)
//   maps                            (then a copy of /proc/self/maps)
//   end
// Numbers are decimal unless written with 0x. A frame address is a return address:
// the call lies just before it.
#include <cstdint>
#include <string>

#include "stagecore/StagecoreApi.h"

namespace Ci {

class STAGECORE_API CMiniDump {
 public:
  class STAGECORE_API IListener {
   public:
    virtual ~IListener();
    // After a dump on request, on the requesting thread, with the dump file's full path.
    virtual void onDump(const std::wstring& path) = 0;
    // After a crash dump, inside the signal handler: only async-signal-safe work.
    // `path` is the dump file's full path (file system bytes). The default does nothing.
    virtual void onCrashDump(const char* path) noexcept;
  };

  // Stores the listener (not owned) and installs the handlers for SIGSEGV, SIGBUS,
  // SIGFPE, SIGILL and SIGABRT. The calling thread gets an alternate signal stack (so a
  // stack overflow is dumped too); other threads run the handler on their own stacks.
  // After the dump the signal's default action ends the process.
  static void setup(IListener* listener);
  // When set, a crash also leaves a core file with the whole memory of the process: the
  // core-size limit goes up to the hard limit, the process is made dumpable and every kind
  // of mapping is put in the core (/proc/self/coredump_filter 0x7f). The core's name and
  // place follow the system's core_pattern. Switching off restores the former limit and
  // filter. Dumps on request write no core.
  static void setCreateFulldumpFile(bool on);
  // Writes a dump now (no signal information); true when the dump file was created.
  static bool writeMiniDump();

  // Where dump files go; the program's folder by default.
  static void setDumpFolder(const std::string& folder);
  // The name the next dump will take (the counter is not moved).
  static std::string nextDumpFilename();

 private:
  CMiniDump() = delete;
};

}  // namespace Ci
