#pragma once
// The clipboard as the game sees it: ANSI (GBK) text. While a main window is open this is
// the CLIPBOARD selection of its display (UTF-8 towards other programs, served by the
// window's pump while we own it; reading another owner waits at most a second).
// Without a main window it is an in-process clipboard.
#include <string>

#include "oskit/OskitApi.h"

namespace Os {

// The outcome of a copy: `reason` says why it failed.
struct ClipboardResult {
  bool ok = true;
  std::string reason;
};

// A text that is not GBK is refused and the clipboard keeps what it held.
OSKIT_API ClipboardResult setClipboardText(const std::string& gbk);
// What was copied last, or "" when nothing was. Thread-safe.
OSKIT_API std::string clipboardText();
OSKIT_API void clearClipboard();

}  // namespace Os
