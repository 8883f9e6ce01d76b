/*
 * Writes a text dump of the process, either on request or from a handler for fatal signals. What
 * the handler needs (file name prefix, UTC offset, loaded unwinder, alternate stack) is prepared
 * beforehand in the shared state g, because heap, locks and most library calls are off limits
 * inside it. setup prepares first and installs the handlers afterwards. Both ways meet in
 * writeDump, which builds the name, creates the file and fills it through a small buffered writer.
 * A separate switch makes the kernel's own core file as complete as the limits allow.
 */
#include "stagecore/CrashDump.h"

#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "oskit/Path.h"
#include "oskit/Text.h"

namespace Ci {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxFrames = 64;
// 262144 bytes: the handler's path, output buffer, maps buffer and frame list all live on this
// stack, as do the listener's locals.
constexpr size_t kAltStackSize = 256 * 1024;

// Everything the handler reads is prepared outside it.
struct State {
  // Not owned; it has to outlive the handlers, which may call it at any moment.
  CMiniDump::IListener* listener = nullptr;
  std::atomic<bool> fullDump{false};
  // Tells apart dumps written by one process within the same second.
  std::atomic<uint32_t> counter{0};
  std::atomic<long> utcOffset{0};  // seconds east of UTC, refreshed outside the handler
  char prefix[PATH_MAX] = {};      // folder + "/" + program name without ".exe"
  char folder[PATH_MAX] = {};      // set by setDumpFolder, else empty
  bool prepared = false;
  bool installed = false;
  // Set by the first signal and not cleared again, so at most one signal dump is written per
  // process.
  std::atomic<int> inHandler{0};
  bool savedCore = false;
  rlimit formerCore{};
  // Stays empty when no filter was read, which means there is nothing to restore.
  char formerFilter[32] = {};
} g;

// ---- async-signal-safe text building ----

struct Out {
  int fd;
  char buf[4096];
  size_t n = 0;
  explicit Out(int f) : fd(f) {}
  void flush() {
    size_t done = 0;
    // write may take only part of the buffer or be interrupted, so it goes on from where it
    // stopped. On an error the rest is dropped, and n still returns to 0 so that put always finds
    // room.
    while (done < n) {
      ssize_t w = ::write(fd, buf + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      done += static_cast<size_t>(w);
    }
    n = 0;
  }
  void put(const char* s, size_t len) {
    while (len > 0) {
      if (n == sizeof buf) flush();
      // Text longer than the free space is split: with 4090 bytes used and 10 to add, 6 go in, the
      // buffer is flushed and the other 4 follow.
      size_t k = sizeof buf - n < len ? sizeof buf - n : len;
      std::memcpy(buf + n, s, k);
      n += k;
      s += k;
      len -= k;
    }
  }
  void put(const char* s) { put(s, std::strlen(s)); }
  void dec(long long v) {
    char t[24];
    int i = sizeof t;
    // Negating as unsigned also works for the smallest long long, whose positive value does not
    // fit the signed type.
    unsigned long long u = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do {
      t[--i] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u);
    if (v < 0) t[--i] = '-';
    put(t + i, sizeof t - i);
  }
  void hex(unsigned long long v) {
    char t[18];
    t[0] = '0';
    t[1] = 'x';
    // Takes four bits at a time from the top and always writes 16 digits, so 0x1f comes out as
    // 0x000000000000001f.
    for (int i = 0; i < 16; ++i) t[2 + i] = "0123456789abcdef"[(v >> (60 - 4 * i)) & 0xF];
    put(t, sizeof t);
  }
  void pad2(int v) {
    char t[2] = {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
    put(t, 2);
  }
};

// A bounded string builder on a caller's buffer.
struct Text {
  char* p;
  size_t cap;
  size_t n = 0;
  bool ok = true;
  Text(char* buf, size_t c) : p(buf), cap(c) { p[0] = '\0'; }
  void put(const char* s) {
    for (; *s; ++s) {
      // One byte is held back for the terminator. Once a character does not fit, ok stays false
      // and buildName reports it.
      if (n + 1 >= cap) {
        ok = false;
        return;
      }
      p[n++] = *s;
    }
    p[n] = '\0';
  }
  // Digits are built from the right and filled with zeros up to width: dec(7, 2) gives "07", and
  // dec(0) still gives "0". The buffer has room for 23 characters.
  void dec(unsigned long long v, int width = 0) {
    char t[24];
    int i = sizeof t - 1;
    t[i] = '\0';
    do {
      t[--i] = static_cast<char>('0' + v % 10);
      v /= 10;
      --width;
    } while (v || width > 0);
    put(t + i);
  }
};

struct Civil {
  int year, month, day, hour, minute, second;
};

// Local time from the clock and the prepared UTC offset (no locks, no time zone files).
Civil civilNow(long offset) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  long long t = static_cast<long long>(ts.tv_sec) + offset;
  // Rounds down for times before 1970 too: t = -1 gives days = -1 and secs = 86399, which is
  // 23:59:59 on the day before.
  long long days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
  long long secs = t - days * 86400;
  // Days to civil date (proleptic Gregorian).
  long long z = days + 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long y = yoe + era * 400;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months are counted from March, which puts the leap day at the end of the year. Day 0 gives doy
  // 306 and mp 10, hence d = 1 and m = 1; January and February belong to the next calendar year,
  // so 1969 becomes 1970 below.
  long long mp = (5 * doy + 2) / 153;
  long long d = doy - (153 * mp + 2) / 5 + 1;
  long long m = mp < 10 ? mp + 3 : mp - 9;
  Civil c;
  c.year = static_cast<int>(y + (m <= 2));
  c.month = static_cast<int>(m);
  c.day = static_cast<int>(d);
  c.hour = static_cast<int>(secs / 3600);
  c.minute = static_cast<int>(secs / 60 % 60);
  c.second = static_cast<int>(secs % 60);
  return c;
}

void refreshOffset() {
  time_t now = time(nullptr);
  tm local{};
  // localtime_r may take locks and read zone files, which is why the handler uses the stored
  // number. A failure keeps the previous offset.
  if (localtime_r(&now, &local)) g.utcOffset.store(local.tm_gmtoff);
}

void buildPrefix() {
  char exe[PATH_MAX];
  // readlink does not terminate its result, so one byte is kept free for that.
  ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (len <= 0) len = 0;
  exe[len] = '\0';
  const char* slash = std::strrchr(exe, '/');
  // A folder set by the caller wins over the program's own. Without one, /opt/app/Game.EXE leads
  // to the prefix /opt/app/game.
  std::string folder = g.folder[0] ? std::string(g.folder) : std::string(exe, slash ? slash - exe : 0);
  std::string name = slash ? slash + 1 : exe;
  // The program name is lower-cased and loses its last ".exe"; the folder keeps its case.
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  size_t dot = name.rfind(".exe");
  if (dot != std::string::npos) name.erase(dot, 4);
  std::string prefix = folder + "/" + name;
  if (prefix.size() >= sizeof g.prefix) prefix.resize(sizeof g.prefix - 1);
  std::memcpy(g.prefix, prefix.c_str(), prefix.size() + 1);
}

void prepare() {
  // Runs once until setDumpFolder clears the flag, because the prefix depends on the folder.
  if (g.prepared) return;
  buildPrefix();
  refreshOffset();
  // The first backtrace() loads the unwinder; done here, never first in a handler.
  void* frames[4];
  backtrace(frames, 4);
  g.prepared = true;
}

// The next dump name at local time `c` into `out`; the counter moves only when `advance`.
bool buildName(char* out, size_t cap, bool advance, const Civil& c) {
  // With prefix /opt/app/game, process 42 and a clock at the epoch, the first name is
  // /opt/app/game_19700101_000000_42_0.dmp.
  const uint32_t n = advance ? g.counter.fetch_add(1) : g.counter.load();
  Text t(out, cap);
  t.put(g.prefix);
  t.put("_");
  t.dec(static_cast<unsigned>(c.year), 4);
  t.dec(static_cast<unsigned>(c.month), 2);
  t.dec(static_cast<unsigned>(c.day), 2);
  t.put("_");
  t.dec(static_cast<unsigned>(c.hour), 2);
  t.dec(static_cast<unsigned>(c.minute), 2);
  t.dec(static_cast<unsigned>(c.second), 2);
  t.put("_");
  t.dec(static_cast<unsigned>(getpid()));
  t.put("_");
  t.dec(n);
  t.put(".dmp");
  return t.ok;
}

const char* signalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "SIGNAL";
  }
}

void writeBody(int fd, int sig, const siginfo_t* info, const void* context, const Civil& c) {
  // sig is 0 for a requested dump; the signal lines are then left out, and without a context so
  // are the registers.
  Out o(fd);
  o.put("VELA-CRASHDUMP 1\n");
  o.put(sig ? "reason signal\n" : "reason request\n");
  if (sig) {
    o.put("signal ");
    o.dec(sig);
    o.put(" ");
    o.put(signalName(sig));
    o.put("\ncode ");
    o.dec(info ? info->si_code : 0);
    o.put("\naddress ");
    o.hex(info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0);
    o.put("\n");
  }
  o.put("pid ");
  o.dec(getpid());
  o.put("\ntid ");
  o.dec(static_cast<long long>(syscall(SYS_gettid)));
  o.put("\ntime ");
  o.dec(c.year);
  o.put("-");
  o.pad2(c.month);
  o.put("-");
  o.pad2(c.day);
  o.put(" ");
  o.pad2(c.hour);
  o.put(":");
  o.pad2(c.minute);
  o.put(":");
  o.pad2(c.second);
  o.put("\n");
#if defined(__x86_64__)
  if (context) {
    static const struct {
      const char* name;
      int index;
    } kRegs[] = {{"rax", REG_RAX}, {"rbx", REG_RBX}, {"rcx", REG_RCX},    {"rdx", REG_RDX}, {"rsi", REG_RSI},
                 {"rdi", REG_RDI}, {"rbp", REG_RBP}, {"rsp", REG_RSP},    {"r8", REG_R8},   {"r9", REG_R9},
                 {"r10", REG_R10}, {"r11", REG_R11}, {"r12", REG_R12},    {"r13", REG_R13}, {"r14", REG_R14},
                 {"r15", REG_R15}, {"rip", REG_RIP}, {"eflags", REG_EFL}, {"err", REG_ERR}, {"trapno", REG_TRAPNO},
                 {"cr2", REG_CR2}};
    const auto* uc = static_cast<const ucontext_t*>(context);
    o.put("pc ");
    o.hex(static_cast<unsigned long long>(uc->uc_mcontext.gregs[REG_RIP]));
    o.put("\n");
    for (const auto& r : kRegs) {
      o.put("register ");
      o.put(r.name);
      o.put(" ");
      o.hex(static_cast<unsigned long long>(uc->uc_mcontext.gregs[r.index]));
      o.put("\n");
    }
  }
#else
  (void)context;
#endif
  void* frames[kMaxFrames];
  const int count = backtrace(frames, kMaxFrames);
  for (int i = 0; i < count; ++i) {
    o.put("frame ");
    o.hex(reinterpret_cast<uintptr_t>(frames[i]));
    o.put("\n");
  }
  o.put("maps\n");
  // Sent out before the maps are touched, so reason, registers and frames are already handed to
  // the system if reading the maps goes wrong.
  o.flush();
  int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (maps >= 0) {
    char chunk[4096];
    for (;;) {
      ssize_t r = read(maps, chunk, sizeof chunk);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      o.put(chunk, static_cast<size_t>(r));
    }
    close(maps);
  }
  // The last line written; a dump without it was cut short.
  o.put("end\n");
  o.flush();
}

// Creates and writes one dump; the path goes to `path`. False when the file cannot be created.
// One clock reading serves the name and the time inside, so the two always agree.
bool writeDump(char* path, size_t cap, int sig, const siginfo_t* info, const void* context) {
  const Civil now = civilNow(g.utcOffset.load());
  if (!buildName(path, cap, true, now)) return false;
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  writeBody(fd, sig, info, context, now);
  close(fd);
  return true;
}

void onSignal(int sig, siginfo_t* info, void* context) {
  // A fault inside the handler (or a second thread crashing) ends with the default action.
  if (g.inHandler.exchange(1) == 0) {
    char path[PATH_MAX];
    // onCrashDump runs inside the signal handler, so the listener is bound by the same limits: no
    // heap, no locks, no ordinary I/O.
    if (writeDump(path, sizeof path, sig, info, context) && g.listener) g.listener->onCrashDump(path);
  }
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  // A sent signal is raised again (it is blocked until the handler returns); a fault
  // happens again when the instruction is retried, now with the default action.
  if (!info || info->si_code <= 0 || sig == SIGABRT) raise(sig);
}

void installAltStack() {
  // A thread that overflowed its stack has no room left for the handler. The alternate stack
  // applies to the calling thread only, and one that is already large enough is kept.
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) && current.ss_size >= kAltStackSize)
    return;
  void* mem = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) return;
  stack_t st{};
  st.ss_sp = mem;
  st.ss_size = kAltStackSize;
  st.ss_flags = 0;
  // Once accepted, the mapping stays for good, since the kernel may switch to it at any time. It
  // is released only when the call fails.
  if (sigaltstack(&st, nullptr) != 0) munmap(mem, kAltStackSize);
}

}  // namespace

CMiniDump::IListener::~IListener() = default;
void CMiniDump::IListener::onCrashDump(const char*) noexcept {}

void CMiniDump::setup(IListener* listener) {
  // Everything the handler reads must be ready before the first sigaction below, because a signal
  // may arrive right after it.
  prepare();
  g.listener = listener;
  installAltStack();
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_sigaction = onSignal;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  // Blocking all five signals while the handler runs keeps them from nesting. A fault by the
  // kernel on a blocked signal ends the process at once.
  for (int s : kSignals) sigaddset(&sa.sa_mask, s);
  for (int s : kSignals) sigaction(s, &sa, nullptr);
  g.installed = true;
}

void CMiniDump::setCreateFulldumpFile(bool on) {
  // A repeated call changes nothing; otherwise a second "on" would save the raised limit as the
  // former one.
  if (on == g.fullDump.load()) return;
  g.fullDump.store(on);
  if (on) {
    // A core file of the whole memory: core limit up to the hard limit, the process
    // dumpable, and every kind of mapping in the core.
    rlimit lim{};
    if (getrlimit(RLIMIT_CORE, &lim) == 0) {
      g.formerCore = lim;
      g.savedCore = true;
      lim.rlim_cur = lim.rlim_max;
      setrlimit(RLIMIT_CORE, &lim);
    }
    prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
    int fd = open("/proc/self/coredump_filter", O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
      // The file shows hex digits without "0x"; kept with it for the restore.
      g.formerFilter[0] = '0';
      g.formerFilter[1] = 'x';
      // Example: "00000033" and a newline make len 9, trimming takes it to 8, and the buffer holds
      // "0x00000033". An empty read clears the first character, and the restore is skipped.
      ssize_t r = read(fd, g.formerFilter + 2, sizeof g.formerFilter - 3);
      size_t len = r > 0 ? static_cast<size_t>(r) : 0;
      while (len > 0 && (g.formerFilter[1 + len] == '\n' || g.formerFilter[1 + len] == ' ')) --len;
      g.formerFilter[len > 0 ? 2 + len : 0] = '\0';
      ssize_t w = write(fd, "0x7f", 4);
      (void)w;
      close(fd);
    }
  } else {
    if (g.savedCore) setrlimit(RLIMIT_CORE, &g.formerCore);
    g.savedCore = false;
    int fd = g.formerFilter[0] ? open("/proc/self/coredump_filter", O_WRONLY | O_CLOEXEC) : -1;
    if (fd >= 0) {
      ssize_t w = write(fd, g.formerFilter, std::strlen(g.formerFilter));
      (void)w;
      close(fd);
    }
  }
}

bool CMiniDump::writeMiniDump() {
  prepare();
  // Outside a handler the offset can be read anew, so a clock change since setup shows in the name
  // and the time.
  refreshOffset();
  char path[PATH_MAX];
  if (!writeDump(path, sizeof path, 0, nullptr, nullptr)) return false;
  // The conversion to a wide string is acceptable here, as this path does not run in a signal
  // handler.
  if (g.listener) g.listener->onDump(Os::utf8ToWide(path));
  return true;
}

void CMiniDump::setDumpFolder(const std::string& folder) {
  // A path that is too long is cut to the buffer. Trailing slashes are dropped, so "/tmp/dumps//"
  // becomes "/tmp/dumps", but a lone "/" stays. An empty folder brings back the program's own.
  size_t n = folder.size() < sizeof g.folder - 1 ? folder.size() : sizeof g.folder - 1;
  while (n > 1 && folder[n - 1] == '/') --n;
  std::memcpy(g.folder, folder.data(), n);
  g.folder[n] = '\0';
  g.prepared = false;
  prepare();
}

std::string CMiniDump::nextDumpFilename() {
  prepare();
  refreshOffset();
  char path[PATH_MAX];
  // A preview that reserves nothing: the counter stays, and the time in the name moves on, so a
  // dump written in a later second gets another name.
  buildName(path, sizeof path, false, civilNow(g.utcOffset.load()));
  return path;
}

}  // namespace Ci
