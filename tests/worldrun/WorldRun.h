#pragma once
// The pieces of a whole run on this machine: child processes with their output in a
// file, a virtual X server of their own, the world on ports the system picks, and a
// copy of the runnable tree whose network configuration names those ports.
#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace worldrun {

// Asks `done` every 200 ms until it holds (true) or `seconds` have passed (false).
bool waitUntil(const std::function<bool()>& done, int seconds);
bool contains(const std::string& text, const std::string& part);
// "room N" of the last room the world's log says `idx` created; empty when none.
std::string createdRoom(const std::string& log, int idx);

// A child process; its standard output and error go to `outFile`. Ended with SIGTERM,
// then SIGKILL, when the object goes.
class Child {
 public:
  Child() = default;
  ~Child() { end(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // `env` is added to (and replaces names of) this process's environment.
  bool start(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& outFile);
  bool running();
  // The exit status (128 + signal after a signal), -1 when it did not end in `seconds`.
  int end(int seconds = 10);
  std::string output() const;
  pid_t pid() const { return m_pid; }

 private:
  pid_t m_pid = -1;
  int m_status = -1;
  std::string m_out;
};

// Xvfb on a display number it picks itself, 1024x768 in 24 bits.
class XServer {
 public:
  bool start(const std::string& program, const std::string& outFile);
  const std::string& display() const { return m_display; }

 private:
  Child m_child;
  std::string m_display;
};

// velaworld on ports the system picks, its data in `folder`; the ports from its log.
class World {
 public:
  bool start(const std::string& program, const std::string& folder);
  uint16_t port(const std::string& server) const;
  // The world's log file (world.log of its data folder).
  std::string log() const;
  // The seeded accounts' passwords by account name.
  std::map<std::string, std::string> seededPasswords() const;
  Child& child() { return m_child; }

 private:
  Child m_child;
  std::string m_folder;
  std::map<std::string, uint16_t> m_ports;
};

// A runnable tree in `folder` that shares the built one's programs and media, with a
// configuration folder of its own whose netconfig.xml names the world's ports, and a
// user data folder copied from the built one's. The program itself is a hard link (or a
// copy): it finds its media beside its own path.
bool makeStage(const std::string& builtStage, const std::string& folder, const World& world);
// Copies the built tree's user data (its default content) into `folder`, without logs.
bool copyUserData(const std::string& builtStage, const std::string& folder);

}  // namespace worldrun
