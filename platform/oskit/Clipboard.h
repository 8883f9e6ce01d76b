#pragma once
// The clipboard as the game sees it: ANSI (GBK) text. While a main window is open this is
// the CLIPBOARD selection of its display (UTF-8 towards other programs, served by the
// window's pump while we own it; reading another owner waits at most a second).
// Without a main window it is an in-process clipboard.
#include <string>

#include "oskit/OskitApi.h"

namespace Os {

OSKIT_API void setClipboardText(const std::string& gbk);
// What was copied last, or "" when nothing was. Thread-safe.
OSKIT_API std::string clipboardText();
OSKIT_API void clearClipboard();

}  // namespace Os
