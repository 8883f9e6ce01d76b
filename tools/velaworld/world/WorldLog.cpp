/*
 * Stamps and writes log lines under one mutex, so that threads sharing a WorldLog neither mix
 * their output nor see the file closed halfway through a line.
 */
#include "velaworld/world/WorldLog.h"

#include <cstdarg>
#include <ctime>

namespace velaworld {

void WorldLog::open(const std::string& folder) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_file) std::fclose(m_file);
  // If the file cannot be opened, m_file is null and line() goes on without it.
  m_file = folder.empty() ? nullptr : std::fopen((folder + "/world.log").c_str(), "a");
}

void WorldLog::close() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
}

void WorldLog::setObserver(Observer observer) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_observer = std::move(observer);
}

void WorldLog::line(const std::string& text) {
  std::lock_guard<std::mutex> hold(m_lock);
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
  if (!m_quiet) std::fprintf(stderr, "velaworld %s %s\n", stamp, text.c_str());
  if (m_file) {
    std::fprintf(m_file, "%s %s\n", stamp, text.c_str());
    std::fflush(m_file);
  }
  // The observer runs with m_lock held, so it must not call this log's locking methods.
  if (m_observer) m_observer(text);
}

std::string format(const char* fmt, ...) {
  // Longer text is cut to 1023 characters.
  char buf[1024];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  return buf;
}

}  // namespace velaworld
