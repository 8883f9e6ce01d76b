/*
 * Sends log lines to one process-wide sink. The pointer is atomic and loaded once per line, so the
 * null test and the call see the same value.
 */
#include "bundlezip/PkgLog.h"

#include <atomic>
#include <cstdio>

namespace Bundle {

namespace {
std::atomic<LogSink> g_sink{nullptr};
}

void setLogSink(LogSink sink) { g_sink.store(sink); }

void log(const std::string& line) {
  if (LogSink sink = g_sink.load()) {
    sink(line);
  } else {
    std::fprintf(stderr, "bundlezip: %s\n", line.c_str());
  }
}

}  // namespace Bundle
