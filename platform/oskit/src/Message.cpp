/*
 * Gives each distinct name, compared without ASCII case, one number for the life of the process:
 * the first call takes the next free number and later calls get the same one back.
 */
#include "oskit/Message.h"

#include <map>
#include <mutex>

namespace Os {
namespace {

struct CaseLess {
  static unsigned char lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }
  bool operator()(const std::string& a, const std::string& b) const {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
      const unsigned char x = lower(static_cast<unsigned char>(a[i]));
      const unsigned char y = lower(static_cast<unsigned char>(b[i]));
      if (x != y) return x < y;
    }
    return a.size() < b.size();
  }
};

}  // namespace

uint32_t registerMessage(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, uint32_t, CaseLess> ids;
  static uint32_t next = kFirstRegisteredMessage;
  if (name.empty()) return 0;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = ids.find(name);
  if (it != ids.end()) return it->second;
  // Checked after the lookup, so names registered earlier still get their number once the range is
  // used up.
  if (next > kLastRegisteredMessage) return 0;
  ids.emplace(name, next);
  return next++;
}

}  // namespace Os
