#pragma once
// Diagnostic trace of the protocol client; silent unless the platform trace is on.
#include "wiretalk/WiretalkApi.h"

namespace ac {

WIRETALK_API void NetTrace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace ac
