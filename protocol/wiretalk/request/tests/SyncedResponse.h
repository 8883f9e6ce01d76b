#pragma once
// The recording reply interface made safe to read from the test thread while
// the network thread reports.
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>

#include "wiretalk/testing/RecordingResponse.h"

class SyncedResponse : public ac::testing::RecordingResponse {
 public:
#define SYNCED_FORWARD(name, params, args)   \
  void name params override {                \
    std::lock_guard<std::mutex> hold(lock_); \
    RecordingResponse::name args;            \
    changed_.notify_all();                   \
  }
  RESPONSE_BASE_OPERATIONS(SYNCED_FORWARD)
#undef SYNCED_FORWARD

  void OnLog(const char* format, ...) override {
    char line[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    std::lock_guard<std::mutex> hold(lock_);
    RecordingResponse::OnLog("%s", line);
    changed_.notify_all();
  }

  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> hold(lock_);
    return calls();
  }

  // Waits (bounded) for a call that starts with prefix; returns it or "".
  std::string WaitFor(const std::string& prefix, int timeoutMs = 3000) {
    std::unique_lock<std::mutex> hold(lock_);
    std::string found;
    changed_.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] {
      for (const std::string& c : calls())
        if (c.compare(0, prefix.size(), prefix) == 0) {
          found = c;
          return true;
        }
      return false;
    });
    return found;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
};
