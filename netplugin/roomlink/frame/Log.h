#pragma once
// The plug-in's daily log file "roomlink(YYYY-MM-DD).log" under
// "<client folder>/UserData/log". Lines are dropped when the folder is missing.
#include <cstdint>
#include <string>

#include "roomlink/frame/Lock.h"

class CLog {
 public:
  static CLog& instance();
  virtual ~CLog() = default;

  // Folder: the directory up to its last separator, then "/UserData/log"; without
  // a directory the program's folder. Writes "log test!" and "ERROR: error test!".
  void open(const char* directory);
  // File "<folder>/roomlink(<today>).log".
  void setFolder(const std::string& folder);
  // "[Y-MM-DD HH:MM:SS]", a tab and the text, appended; dropped without a file.
  void writeLine(const char* text, int32_t length);

  const std::string& fileName() const { return m_fileName; }
  const std::string& folder() const { return m_folder; }
  // Forgets the file: later lines are dropped.
  void close();

 private:
  std::string m_folder;
  std::string m_fileName;
  ac::CMutex m_mutex;
};

void logInfo(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
