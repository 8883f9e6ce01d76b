#pragma once
// The bridge between the clipboard and the live main window's display (inside oskit).
#include <string>

namespace Os {
namespace detail {

// Each returns false when no main window is open; the caller then uses the
// in-process clipboard.
bool x11SetClipboard(const std::string& gbk);
bool x11ClipboardText(std::string& gbk);
bool x11ClearClipboard();

}  // namespace detail
}  // namespace Os
