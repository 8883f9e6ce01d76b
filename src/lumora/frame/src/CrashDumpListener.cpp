#include "lumora/frame/CrashDumpListener.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "oskit/Spawn.h"
#include "oskit/Text.h"

extern char** environ;

namespace {

// Read by the signal handler: a finished decimal text and a flag.
std::atomic<bool> gUserKnown{false};
char gUserText[16] = {};

pid_t forkInHandler() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  return _Fork();  // no fork handlers: safe in a signal handler
#else
  return fork();
#endif
}

}  // namespace

CDumpListener::CDumpListener() {
  const std::string program = Os::programPath("faultpost.exe");
  std::snprintf(m_program, sizeof m_program, "%s", program.c_str());
}

CDumpListener::~CDumpListener() = default;

void CDumpListener::setSelfUserId(int32_t id) {
  gUserKnown.store(false);
  std::snprintf(gUserText, sizeof gUserText, "%d", id);
  gUserKnown.store(true);
}

void CDumpListener::clearSelfUserId() { gUserKnown.store(false); }

std::vector<std::string> CDumpListener::arguments(const std::string& dumpPath) {
  std::vector<std::string> args{dumpPath};
  if (gUserKnown.load()) args.emplace_back(gUserText);
  return args;
}

void CDumpListener::onDump(const std::wstring& path) {
  // A failure to start the program is ignored; Os::spawn leaves a trace line.
  Os::spawn(m_program, arguments(Os::wideToUtf8(path)));
}

void CDumpListener::onCrashDump(const char* path) noexcept {
  char* argv[4] = {m_program, const_cast<char*>(path), nullptr, nullptr};
  if (gUserKnown.load()) argv[2] = gUserText;
  const pid_t pid = forkInHandler();
  if (pid != 0) return;  // the parent goes on dying; a failed fork is ignored
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(m_program, argv, environ);
  _exit(127);
}
