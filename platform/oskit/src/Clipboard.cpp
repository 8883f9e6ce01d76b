/*
 * Keeps clipboard text as GBK in the process and passes it on to the X11 clipboard; reading
 * prefers the display's text and falls back to the stored copy.
 */
#include "oskit/Clipboard.h"

#include <mutex>

#include "X11Clipboard.h"
#include "oskit/Text.h"

namespace Os {
namespace {

struct Store {
  std::mutex mutex;
  std::string text;
};

Store& store() {
  static Store s;
  return s;
}

}  // namespace

ClipboardResult setClipboardText(const std::string& gbk) {
  std::string utf8;
  // The conversion just validates: its UTF-8 result is dropped, and invalid text leaves the
  // clipboard unchanged.
  if (!convert(Encoding::Gbk, Encoding::Utf8, gbk, utf8, OnInvalid::Fail))
    return ClipboardResult{false, "the text is not GBK"};
  {
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.text = gbk;
  }
  detail::x11SetClipboard(gbk);
  return ClipboardResult();
}

std::string clipboardText() {
  std::string fromDisplay;
  if (detail::x11ClipboardText(fromDisplay)) return fromDisplay;
  Store& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.text;
}

void clearClipboard() {
  {
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.text.clear();
  }
  detail::x11ClearClipboard();
}

}  // namespace Os
