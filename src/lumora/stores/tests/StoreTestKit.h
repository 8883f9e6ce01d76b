#pragma once
// What the store tests share: file bodies and their digests, and the song library with
// its request map open to the test.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "basekit/CMD5.h"
#include "lumora/stores/CSongStorage.h"

namespace storetest {

inline std::string md5(const std::string& data) {
  Co::CMD5 d;
  d.feed(data);
  return d.hex();
}

// n bytes of a pseudo-random body; seeds give different bodies.
inline std::string bytes(size_t n, unsigned seed) {
  std::string s(n, '\0');
  uint32_t x = seed;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>(x >> 16);
  }
  return s;
}

inline bool exists(const std::string& path) { return std::filesystem::exists(path); }

// The song library with the kinds of its requests open to the test.
class OpenLibrary : public CSongStorage {
 public:
  using CSongStorage::CSongStorage;
  // Kinds of the requests posted and not yet handled, in number order.
  std::vector<int> kinds() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::vector<int> out;
    for (const auto& r : m_requests) out.push_back(r.second->type);
    return out;
  }
};

}  // namespace storetest
