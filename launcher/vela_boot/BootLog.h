#pragma once
// The launcher's log lines: standard error by default (in UTF-8), a sink of the
// caller's choice in tests. Lines are GBK.
#include <string>

namespace Boot {

using LogSink = void (*)(const std::string& line);

// Null restores standard error.
void setLogSink(LogSink sink);
void log(const std::string& line);

}  // namespace Boot
