/*
 * Lets tests wait for asynchronous results, check whether a plugin library is mapped, read the log
 * and captured stderr, and take engine callbacks they have no interest in. For a log check, a test
 * notes the log's size first and passes it to logSince afterwards; inOrder then checks text from
 * there or from traced. The listeners have empty callbacks, so a test overrides just the ones it
 * needs.
 */
#pragma once
// Helpers shared by the sound engine's tests.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CSoundProcess.h"
#include "oskit/Path.h"
#include "oskit/Trace.h"
#include "support/TempDir.h"

namespace voxtest {

using namespace std::chrono_literals;

// Polls until `done` holds or the limit passes.
inline bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
  // The steady clock keeps the limit right even if the wall clock is set during the wait.
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

inline std::string plugin(const std::string& name) { return Os::programFolder() + "/lib" + name + ".so"; }

// True while the library is mapped into the process.
inline bool isLoaded(const std::string& name) {
  // RTLD_NOLOAD gives a handle only for a library that is already mapped, but it still raises the
  // reference count, so the handle is closed again.
  void* h = dlopen(plugin(name).c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

inline std::string logPath() { return Os::programFolder() + "/voxmixer.log"; }
inline std::string logText() { return testsupport::readFile(logPath()); }
// What the log gained since `from` bytes (other test programs may write to it too).
inline std::string logSince(size_t from) {
  const std::string all = logText();
  // A start beyond the end gives an empty string here, where substr would throw.
  return from < all.size() ? all.substr(from) : std::string();
}

inline std::string traced(const std::function<void()>& body) {
  const bool before = Os::traceEnabled();
  Os::setTraceEnabled(true);
  // GoogleTest allows one stderr capture at a time, so `body` must not start its own.
  testing::internal::CaptureStderr();
  body();
  std::string text = testing::internal::GetCapturedStderr();
  Os::setTraceEnabled(before);
  return text;
}

inline bool inOrder(const std::string& text, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (const auto& l : lines) {
    at = text.find(l, at);
    if (at == std::string::npos) {
      ADD_FAILURE() << "missing or out of order: " << l;
      return false;
    }
    // Searching on behind the match makes a repeated entry need a second occurrence: {"a", "a"}
    // fails on the text "a".
    at += l.size();
  }
  return true;
}

class GradeListener : public IAvGradeListener {
 public:
  void onRealTimeGrade(const _tAvGradeRecord*) override {}
  void onTotalGrade(const float*) override {}
  void onNetSingerLevel(int) override {}
  void onNetUserLevel(int, int) override {}
  void onSingerLevel(int) override {}
  void onUserLevel(int, int) override {}
};

class StatusListener : public IAvStatusListener {
 public:
  void onAvStatusChanged(int, bool, bool) override {}
  void onLocalFrame(const void*, int) override {}
  void onUserFrame(int, const void*, int) override {}
  void onSingerLevel(int) override {}
  void onUserStatus(int, int, int, const _tAvAudioHeader*, unsigned) override {}
  void setOption(int) override {}
};

}  // namespace voxtest
