#pragma once
// Registered messages in place of RegisterWindowMessage.
#include <cstdint>
#include <string>

#include "oskit/OskitApi.h"

namespace Os {

constexpr uint32_t kFirstRegisteredMessage = 0xC000;
constexpr uint32_t kLastRegisteredMessage = 0xFFFF;

// One stable id in [0xC000, 0xFFFF] per name for the life of the process; names compare
// without regard to ASCII letter case, as the Windows atom table does. 0 for an empty
// name or when the range is used up. Thread-safe.
OSKIT_API uint32_t registerMessage(const std::string& name);

}  // namespace Os
