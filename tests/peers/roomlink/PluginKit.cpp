/*
 * Lays out a temporary client folder for a test and reads back the log found there. The
 * constructor makes the directories, and the log readers reopen the current day's file on each
 * call, so they see what has reached it by then.
 */
#include "PluginKit.h"

#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <fstream>

namespace rlkit {

// m_dir is declared before m_root, so the temporary directory exists when its path is read.
ClientFolder::ClientFolder(bool withLog) : m_root(m_dir.path()) {
  std::filesystem::create_directories(directory());
  std::filesystem::create_directories(m_root + "/Game/UserData/config");
  if (withLog) std::filesystem::create_directories(logFolder());
}

std::string ClientFolder::logFile() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char name[64];
  // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
  std::snprintf(name, sizeof name, "/roomlink(%d-%02d-%02d).log", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  return logFolder() + name;
}

std::vector<std::string> ClientFolder::logLines() const {
  std::vector<std::string> lines;
  std::ifstream in(logFile(), std::ios::binary);
  std::string line;
  // A log that can't be opened fails the first read, so the result is empty.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool ClientFolder::logHas(const std::string& text) const {
  for (const std::string& line : logLines()) {
    // The size test comes first because the subtraction would wrap on a line shorter than the
    // text.
    if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0) return true;
  }
  return false;
}

void ClientFolder::writeSettings(const std::string& bytes) const {
  std::ofstream(settingsPath(), std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace rlkit
