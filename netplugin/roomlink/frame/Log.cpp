/*
 * Formats log lines and appends them to a file named after the day. logInfo and logError share
 * formatLine, which builds the line in a fixed buffer and passes it to the global log's writeLine.
 * The file name is empty until open() or setFolder() sets it, and lines written before that or
 * after close() are dropped.
 */
#include "roomlink/frame/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "oskit/Path.h"
#include "oskit/Text.h"

namespace {
// Constructed when the library is loaded.
CLog g_log;

void formatLine(const char* prefix, const char* fmt, va_list args) {
  char line[1024];
  size_t n = std::strlen(prefix);
  std::memcpy(line, prefix, n);
  const int written = std::vsnprintf(line + n, sizeof line - n, fmt, args);
  if (written > 0) n += static_cast<size_t>(written);
  // vsnprintf returns the length the full text would need, which can exceed the buffer, so the
  // count is cut to 1023 to leave room for the terminator.
  if (n > sizeof line - 1) n = sizeof line - 1;
  for (char c : {'\r', '\n'}) {
    if (n < sizeof line - 1) line[n++] = c;
  }
  line[n] = '\0';
  g_log.writeLine(line, static_cast<int32_t>(n));
}
}  // namespace

CLog& CLog::instance() { return g_log; }

void CLog::open(const char* directory) {
  std::string folder;
  if (directory && *directory) {
    const std::string dir = Os::toSlashes(directory);
    const size_t slash = dir.rfind('/');
    // Drops the last path component: "/game/bin" gives "/game/UserData/log", while "/game/bin/"
    // gives "/game/bin/UserData/log".
    folder = (slash == std::string::npos ? dir : dir.substr(0, slash)) + "/UserData/log";
  } else {
    folder = Os::programFolder();
  }
  setFolder(folder);
  logInfo("log test!");
  logError("error test!");
}

void CLog::setFolder(const std::string& folder) {
  // The date is taken here and not per line, so the name stays the same until the next setFolder
  // call.
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char name[1024];
  std::snprintf(name, sizeof name, "%s/roomlink(%d-%02d-%02d).log", folder.c_str(), local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday);
  ac::CAutoLock lock(m_mutex);
  m_folder = folder;
  m_fileName = name;
}

void CLog::close() {
  ac::CAutoLock lock(m_mutex);
  m_fileName.clear();
}

void CLog::writeLine(const char* text, int32_t length) {
  if (length <= 0 || !text) return;
  ac::CAutoLock lock(m_mutex);
  if (m_fileName.empty()) return;
  // The name is GBK; the file system takes UTF-8.
  std::string path = Os::gbkToUtf8(m_fileName);
  if (path.empty()) path = m_fileName;
  // Opened and closed for each line, so the text is handed to the system at once. fopen creates a
  // missing file but not a missing folder, and the line is then dropped.
  FILE* file = std::fopen(path.c_str(), "ab");
  if (!file) return;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::fprintf(file, "[%d-%02d-%02d %02d:%02d:%02d]\t", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
               local.tm_hour, local.tm_min, local.tm_sec);
  std::fwrite(text, 1, static_cast<size_t>(length), file);
  std::fclose(file);
}

void logInfo(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  formatLine("", fmt, args);
  va_end(args);
}

void logError(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  formatLine("ERROR: ", fmt, args);
  va_end(args);
}
