/*
 * Reads a process's memory and CPU time from /proc and runs an X server as a child process for as
 * long as its object lives. The two readers keep no state and give -1 when a figure can't be read,
 * so callers must check before subtracting or comparing. The server's pid links start to the
 * destructor, which ends whatever start left running, even after a timeout.
 */
#include "ProcessFigures.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace clientbench {

// The kernel gives VmRSS in kB, so 204800 comes back as 200.0. A zombie has no such line and
// yields -1.
double residentMb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, 6, "VmRSS:") != 0) continue;
    std::istringstream fields(line.substr(6));
    double kb = 0;
    if (fields >> kb) return kb / 1024.0;
  }
  return -1.0;
}

double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(in, text)) return -1.0;
  // The command name is in parentheses and may hold spaces: fields count from after it.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1.0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  // State is field 3 of the line; utime and stime are 14 and 15.
  for (int i = 3; i <= 13 && fields >> field; ++i) {
  }
  if (!(fields >> utime >> stime)) return -1.0;
  // Both are in clock ticks: 250 ticks at 100 per second make 2.5 s.
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

VirtualDisplay::~VirtualDisplay() {
  // kill with 0 or -1 would signal whole groups of processes, not one child.
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  int status = 0;
  waitpid(m_pid, &status, 0);
}

bool VirtualDisplay::start(const std::string& program, int number, const std::string& outFile) {
  m_number = number;
  // Another server holds the number: its socket would look like ours.
  if (access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0) return false;
  const std::string display = ":" + std::to_string(number);
  std::vector<std::string> args = {program, display, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"};
  // These pointers lead into args, which must stay unchanged until the spawn.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const int spawned = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    m_pid = -1;
    return false;
  }
  const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
  // Up to 200 waits of 50 ms, about 10 s.
  for (int i = 0; i < 200; ++i) {
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      // waitpid has reaped the child, so the destructor must not signal a pid that may be reused.
      m_pid = -1;
      return false;
    }
    if (access(socket.c_str(), F_OK) == 0) {
      // The socket shows before the server takes connections.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace clientbench
