/*
 * Sends the library's messages to the trace and to log files. logged writes to both, slotTrace to
 * the trace alone. writeLog finds the file through logPath, then opens it, appends one stamped
 * entry and closes it again under a lock, so entries from several threads do not mix.
 */
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

#include "CSoundProcess.h"
#include "oskit/Path.h"
#include "oskit/Trace.h"

namespace voxmixer {
namespace {
std::mutex g_logLock;  // one writer at a time in the whole process
}

// A name with a slash is taken as a path and used as it is. A bare name goes to the log folder
// under the user data variable or, if that is unset or empty, to the program folder.
std::string logPath(const char* file) {
  const std::string name = Os::toSlashes(file);
  if (name.find('/') != std::string::npos) return name;
  const char* userData = std::getenv(kUserDataVariable);
  if (userData && *userData) return std::string(userData) + "/log/" + name;
  return Os::fromProgramFolder(name);
}

// A null text or file is ignored, as is a file that cannot be opened, so callers need no check of
// their own.
void writeLog(const char* text, const char* file) {
  if (!text || !file) return;
  const std::string path = logPath(file);
  std::lock_guard<std::mutex> lock(g_logLock);
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (!f) return;
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 are written as 2024 and 1.
  std::fprintf(f, "[%d年%d月%d日%02d:%02d:%02d]    %s\n", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
               t.tm_min, t.tm_sec, text);
  std::fclose(f);
}

void logged(const char* text) {
  Os::trace("vox:voxmixer.dll %s", text);
  writeLog((std::string("voxmixer.dll ") + text).c_str(), kLogFile);
}

void slotTrace(const char* text) { Os::trace("vox:voxmixer.dll CSoundProcess::%s", text); }

}  // namespace voxmixer
