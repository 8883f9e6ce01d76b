#pragma once
// Where the package library writes its log lines (refused names, broken packages).
#include <string>

#include "bundlezip/BundlezipApi.h"

namespace Bundle {

using LogSink = void (*)(const std::string& line);

// Sets the sink; null restores the default, which writes to stderr.
BUNDLEZIP_API void setLogSink(LogSink sink);
BUNDLEZIP_API void log(const std::string& line);

}  // namespace Bundle
