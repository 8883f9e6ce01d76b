#pragma once
// The world's log: one line per event, to standard error, to "world.log" in the data
// folder and to an observer a test may set. Lines never carry passwords, tokens or keys.
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

namespace velaworld {

class WorldLog {
 public:
  using Observer = std::function<void(const std::string& line)>;

  // An empty folder logs to standard error only.
  void open(const std::string& folder);
  void close();
  void setObserver(Observer observer);
  void setQuiet(bool quiet) { m_quiet = quiet; }
  void line(const std::string& text);

 private:
  std::mutex m_lock;
  std::FILE* m_file = nullptr;
  Observer m_observer;
  bool m_quiet = false;
};

// printf-style text.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace velaworld
