#include <cerrno>
#include <climits>
#include <cstdlib>

#include "lumora/stores/StorageCommon.h"

// Reads the decimal number a text begins with, clamped to int: "12ab" gives 12, null or "x" gives
// 0.
int leadingInt(const char* text) {
  if (!text) return 0;
  errno = 0;
  const long v = std::strtol(text, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}
