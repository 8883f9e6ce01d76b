#pragma once
// Helpers shared by the bridge's listener operations and its handlers.
#include <string>

namespace Net {
namespace detail {

// "net   ：<text>\n" in light green on the common log; nothing without a manager.
void logLine(const char* text);
void logLine(const std::string& text);
// An error line on the common log.
void logError(const std::string& text);
// The text, cut to at most `limit` bytes without splitting a GBK double-byte character.
std::string fitText(const std::string& text, size_t limit);

}  // namespace detail
}  // namespace Net
