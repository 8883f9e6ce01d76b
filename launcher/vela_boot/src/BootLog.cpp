/*
 * Passes each log line to the sink, or to stderr as UTF-8 when none is set, then to one optional
 * callback tagged with its owner.
 */
#include "vela_boot/BootLog.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "oskit/Text.h"

namespace Boot {

namespace {
std::atomic<LogSink> g_sink{nullptr};

std::mutex g_showLock;
const void* g_showOwner = nullptr;
std::function<void(const std::string&)> g_show;

}  // namespace

void setLogSink(LogSink sink) { g_sink = sink; }

void setLogShow(const void* owner, std::function<void(const std::string& line)> show) {
  std::lock_guard<std::mutex> hold(g_showLock);
  g_showOwner = owner;
  g_show = std::move(show);
}

void clearLogShow(const void* owner) {
  std::lock_guard<std::mutex> hold(g_showLock);
  // A newer owner may have replaced the callback, and must keep it.
  if (g_showOwner != owner) return;
  g_showOwner = nullptr;
  g_show = nullptr;
}

void log(const std::string& line) {
  if (LogSink sink = g_sink.load()) {
    sink(line);
  } else {
    const std::string text = Os::gbkToUtf8(line);
    std::fprintf(stderr, "vela_boot: %s\n", text.empty() ? line.c_str() : text.c_str());
  }
  // Held during the call, so a cleared callback is no longer running; the callback must not log
  // itself.
  std::lock_guard<std::mutex> hold(g_showLock);
  if (g_show) g_show(line);
}

}  // namespace Boot
