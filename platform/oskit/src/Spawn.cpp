/*
 * Starts other programs without a shell, waits for them and reads this process's own command line.
 * spawn turns the name into a full path with programPath and checks it before posix_spawn; its
 * failures go through fail, which traces the text and hands it to the caller. A child whose pid is
 * handed out must be reaped by the caller, for instance with waitProcess; otherwise a detached
 * thread reaps it.
 */
#include "oskit/Spawn.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "oskit/Path.h"
#include "oskit/Trace.h"

extern char** environ;

namespace Os {
namespace {

bool endsWithExe(const std::string& s) {
  if (s.size() < 4) return false;
  std::string tail = s.substr(s.size() - 4);
  for (char& c : tail)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return tail == ".exe";
}

bool fail(std::string* error, const std::string& text) {
  trace("%s\n", text.c_str());
  if (error) *error = text;
  return false;
}

}  // namespace

std::string programPath(const std::string& program) {
  std::string p = toSlashes(program);
  // "Tool.EXE" becomes "Tool" below programFolder(), while an absolute path keeps its folder.
  if (endsWithExe(p)) p.resize(p.size() - 4);
  if (!p.empty() && p[0] == '/') return p;
  return programFolder() + "/" + p;
}

bool spawn(const std::string& program, const std::vector<std::string>& args, int* pid, std::string* error) {
  if (program.empty()) return fail(error, "cannot start a program: empty name");
  if (program.find('\0') != std::string::npos) return fail(error, "cannot start a program: NUL in its name");
  const std::string path = programPath(program);
  if (access(path.c_str(), X_OK) != 0)
    return fail(error, "cannot start \"" + program + "\" (" + path + "): " + std::strerror(errno));

  std::vector<char*> argv;
  // The pointers borrow from path and args, which outlive the posix_spawn call. The two extra
  // places are for argv[0] and the closing null.
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // The child starts with no blocked signals and default dispositions for SIGPIPE.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, pipe;
  sigemptyset(&none);
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &pipe);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // Only the standard descriptors reach the child.
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addclosefrom_np(&files, 3);

  pid_t child = 0;
  // posix_spawn returns its error number, so the message below uses rc and not errno.
  const int rc = posix_spawn(&child, path.c_str(), &files, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return fail(error, "cannot start \"" + program + "\" (" + path + "): " + std::strerror(rc));

  if (pid) {
    *pid = child;
  } else {
    std::thread([child] {
      int status = 0;
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  }
  if (error) error->clear();
  return true;
}

int waitProcess(int pid) {
  // waitpid would take 0 or a negative number as a process group or any child.
  if (pid <= 0) return -1;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child killed by signal 9 gives 137, as in a shell.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

std::string commandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!line.empty() && line.back() == '\0') line.pop_back();
  // The kernel parts the arguments with NULs. Once these are spaces, one argument holding a space
  // looks the same as two.
  std::replace(line.begin(), line.end(), '\0', ' ');
  return line;
}

}  // namespace Os
