// Crashes on purpose, or writes dumps on request, as the first argument says.
//   crash-child segv|abort|fpe|ill|overflow [listener-file]
//   crash-child request [listener-file]
//   crash-child fullcore
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "oskit/Text.h"
#include "stagecore/CrashDump.h"

namespace {

// Points into argv, which lasts as long as the process; null turns appendLine into a no-op.
const char* gListenerFile = nullptr;

// Also runs from the crash callback, so it keeps to open, write and close, which are
// async-signal-safe, and avoids stdio and the heap.
void appendLine(const char* text) {
  if (!gListenerFile) return;
  int fd = open(gListenerFile, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ssize_t w = write(fd, text, std::strlen(text));
  w = write(fd, "\n", 1);
  (void)w;
  close(fd);
}

struct FileListener : Ci::CMiniDump::IListener {
  void onDump(const std::wstring& path) override { appendLine(("request " + Os::wideToUtf8(path)).c_str()); }
  void onCrashDump(const char* path) noexcept override {
    char line[4200] = "crash ";
    // The bound leaves room for the prefix and the terminator: 6 + 4192 + 1 = 4199 of 4200 bytes.
    // Longer paths are cut.
    std::strncat(line, path, sizeof line - 8);
    appendLine(line);
  }
};

// Reports 1 when the soft core limit equals the hard one. The filter stays empty if the proc file
// cannot be read.
void printCoreState(const char* when) {
  rlimit lim{};
  getrlimit(RLIMIT_CORE, &lim);
  char filter[32] = {};
  int fd = open("/proc/self/coredump_filter", O_RDONLY);
  if (fd >= 0) {
    ssize_t r = read(fd, filter, sizeof filter - 1);
    if (r > 0 && filter[r - 1] == '\n') filter[r - 1] = '\0';
    close(fd);
  }
  std::printf("%s core_cur_is_max=%d dumpable=%d filter=%s\n", when, lim.rlim_cur == lim.rlim_max ? 1 : 0,
              prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), filter);
}

}  // namespace

// Known name for the report: exported and never inlined.
extern "C" __attribute__((noinline, visibility("default"), no_sanitize("address", "undefined"))) int vela_crash_here(
    int kind) {
  // Volatile keeps the compiler from folding the division or dropping the store. Address 16 lies
  // in the first page, which is normally unmapped.
  volatile int zero = 0;
  volatile int* volatile wild = reinterpret_cast<int*>(static_cast<uintptr_t>(16));
  switch (kind) {
    case 0: *wild = 1; break;
    case 1: abort();
    case 2: return 7 / zero;
    case 3: __builtin_trap();
  }
  return zero;
}

// Endless recursion: the handler has to run on the alternate stack.
__attribute__((noinline, no_sanitize("address", "undefined"))) int recurse(int depth) {
  // Being volatile, it hides from the compiler that the recursion has no end. The addition after
  // the call prevents a tail call, so each level keeps its frame of over 1 KB, and an 8 MB stack
  // fills within about 8000 calls.
  static volatile int never = -1;
  if (depth == never) return 0;
  volatile char pad[1024];
  pad[depth % 1024] = static_cast<char>(depth);
  return recurse(depth + 1) + pad[0];
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string mode = argv[1];
  gListenerFile = argc > 2 ? argv[2] : nullptr;
  static FileListener listener;
  if (mode == "request") {
    Ci::CMiniDump::setup(&listener);
    // Both calls run even if the first fails; exit code 0 needs both to succeed.
    bool a = Ci::CMiniDump::writeMiniDump();
    bool b = Ci::CMiniDump::writeMiniDump();
    return a && b ? 0 : 1;
  }
  if (mode == "fullcore") {
    printCoreState("before");
    Ci::CMiniDump::setCreateFulldumpFile(true);
    printCoreState("on");
    Ci::CMiniDump::setCreateFulldumpFile(false);
    printCoreState("off");
    return 0;
  }
  if (mode == "overflow") {
    Ci::CMiniDump::setup(&listener);
    return recurse(0);
  }
  // The order must match the case numbers in vela_crash_here.
  static const char* const kKinds[] = {"segv", "abort", "fpe", "ill"};
  for (int i = 0; i < 4; ++i) {
    if (mode == kKinds[i]) {
      Ci::CMiniDump::setup(&listener);
      vela_crash_here(i);
      return 3;  // not reached
    }
  }
  return 2;
}
