// The main program's start-up crash path: crash-listener-child crash|request [user id]
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lumora/frame/CrashDumpListener.h"

// Writes to address 16, which is normally unmapped, to raise SIGSEGV. The volatile qualifiers keep
// the store from being optimised away.
__attribute__((noinline, no_sanitize("address", "undefined"))) static void crashNow() {
  volatile int* volatile wild = reinterpret_cast<int*>(static_cast<uintptr_t>(16));
  *wild = 1;
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  // Static, so the registered pointer stays valid until the process ends.
  static CDumpListener listener;
  Ci::CMiniDump::setup(&listener);
  if (argc > 2) CDumpListener::setSelfUserId(std::atoi(argv[2]));
  const std::string mode = argv[1];
  if (mode == "request") return Ci::CMiniDump::writeMiniDump() ? 0 : 1;
  if (mode == "crash") crashNow();
  return 2;
}
