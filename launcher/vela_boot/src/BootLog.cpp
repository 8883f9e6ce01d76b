#include "vela_boot/BootLog.h"

#include <atomic>
#include <cstdio>

#include "oskit/Text.h"

namespace Boot {

namespace {
std::atomic<LogSink> g_sink{nullptr};
}

void setLogSink(LogSink sink) { g_sink = sink; }

void log(const std::string& line) {
  if (LogSink sink = g_sink.load()) {
    sink(line);
    return;
  }
  const std::string text = Os::gbkToUtf8(line);
  std::fprintf(stderr, "vela_boot: %s\n", text.empty() ? line.c_str() : text.c_str());
}

}  // namespace Boot
