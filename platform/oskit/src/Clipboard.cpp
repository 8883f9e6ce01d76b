#include "oskit/Clipboard.h"

#include <mutex>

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

void setClipboardText(const std::string& gbk) {
  Store& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.text = gbk;
}

std::string clipboardText() {
  Store& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.text;
}

void clearClipboard() {
  Store& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.text.clear();
}

}  // namespace Os
