#pragma once
// The clipboard as the game sees it: ANSI (GBK) text. This is the in-process clipboard
// used when there is no display; the X11 CLIPBOARD selection is not wired in yet.
#include <string>

#include "oskit/OskitApi.h"

namespace Os {

OSKIT_API void setClipboardText(const std::string& gbk);
// What was copied last, or "" when nothing was. Thread-safe.
OSKIT_API std::string clipboardText();
OSKIT_API void clearClipboard();

}  // namespace Os
