/*
 * Looks up string values in a profile file: the path last set or, when that is empty, registry.ini
 * beside the program. g_lock guards only the path; the file is read again for each value.
 */
#include "oskit/Registry.h"

#include <mutex>

#include "oskit/Path.h"
#include "oskit/Profile.h"

namespace Os {
namespace {

std::mutex g_lock;
std::string g_file;

}  // namespace

std::string registryFile() {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_file.empty()) return g_file;
  }
  return fromProgramFolder("registry.ini");
}

void setRegistryFile(const std::string& path) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_file = path;
}

bool readRegistryString(const std::string& keyPath, const std::string& value, std::string& out) {
  const CProfile profile(registryFile());
  // A missing entry gives this default, which no stored value spells.
  static const char kMissing[] = "\x01missing\x01";
  const std::string text = profile.getString(keyPath.c_str(), value.c_str(), kMissing);
  // On a miss, out keeps what the caller had in it.
  if (text == kMissing) return false;
  out = text;
  return true;
}

}  // namespace Os
