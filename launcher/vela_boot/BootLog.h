#pragma once
// The launcher's log lines: standard error by default (in UTF-8), a sink of the
// caller's choice in tests. Lines are GBK.
#include <functional>
#include <string>

namespace Boot {

using LogSink = void (*)(const std::string& line);

// Null restores standard error.
void setLogSink(LogSink sink);
void log(const std::string& line);

// Every line also goes to `show` of `owner` (the launcher window's message line), from
// whatever thread logs it. Clearing waits for a line being shown and only clears the
// owner's own.
void setLogShow(const void* owner, std::function<void(const std::string& line)> show);
void clearLogShow(const void* owner);

}  // namespace Boot
