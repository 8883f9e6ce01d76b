#pragma once
// The velaworld program run as a child: started on ports the system picks with extra
// arguments, the ports read from its log, ended with a signal.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace worldtest {

// A running velaworld and the ports its log names.
class WorldProcess {
 public:
  bool start(const std::string& data, const std::vector<std::string>& extra = {}) {
    int out[2];
    if (::pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // VELAWORLD_PROGRAM in the environment runs another build of the program (a load run's
    // comparison).
    const char* other = std::getenv("VELAWORLD_PROGRAM");
    const std::string program = other && *other ? other : VELAWORLD_PROGRAM;
    std::vector<std::string> args = {program, "--data",     data, "--auth-port", "0", "--channel-port",
                                     "0",     "--web-port", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    m_out = out[0];
    if (spawned != 0) return false;
    if (!readPorts()) return false;
    // The log goes on being read, so that the world never waits on a full pipe.
    m_drain = std::thread([fd = m_out] {
      char buf[4096];
      while (::read(fd, buf, sizeof buf) > 0) {
      }
    });
    return true;
  }
  // Ends the world with `signal`; its exit status.
  int end(int signal) {
    if (m_pid <= 0) return -1;
    ::kill(m_pid, signal);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    if (m_drain.joinable()) m_drain.join();
    m_pid = -1;
    if (m_out >= 0) ::close(m_out);
    m_out = -1;
    return status;
  }
  ~WorldProcess() { end(SIGKILL); }
  pid_t pid() const { return m_pid; }

  std::map<std::string, uint16_t> ports;

 private:
  // Reads the log until the room server's line, keeping each server's port.
  bool readPorts() {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (text.find("room server on") == std::string::npos ||
           text.find('\n', text.find("room server on")) == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      pollfd p{m_out, POLLIN, 0};
      if (left <= 0 || ::poll(&p, 1, int(left)) <= 0) return false;
      char buf[1024];
      const ssize_t n = ::read(m_out, buf, sizeof buf);
      if (n <= 0) return false;
      text.append(buf, size_t(n));
    }
    for (const char* server : {"auth", "channel list", "room"}) {
      const size_t at = text.find(std::string(server) + " server on 127.0.0.1:");
      if (at == std::string::npos) return false;
      ports[server] = uint16_t(std::stoi(text.substr(text.find(':', text.find("127.0.0.1", at)) + 1)));
    }
    const size_t lobby = text.find("lobby server on 127.0.0.1:");
    if (lobby == std::string::npos) return false;
    ports["lobby"] = uint16_t(std::stoi(text.substr(text.find(':', text.find("127.0.0.1", lobby)) + 1)));
    return true;
  }

  pid_t m_pid = -1;
  int m_out = -1;
  std::thread m_drain;
};

}  // namespace worldtest
