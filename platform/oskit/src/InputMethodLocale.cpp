/*
 * Chooses the locale the input method is opened under: the first of the three variables that is
 * not empty decides, and a plain C locale is replaced by a UTF-8 one.
 */
#include "oskit/InputMethodLocale.h"

#include <cstdlib>
#include <cstring>

namespace Os {
namespace {

constexpr const char* kUtf8Locale = "C.UTF-8";

bool named(const char* value) { return value && *value; }

}  // namespace

std::string inputMethodLocale(const char* lcAll, const char* lcCtype, const char* lang) {
  // An empty variable counts as unset, so LC_ALL="" lets LC_CTYPE decide.
  const char* chosen = named(lcAll) ? lcAll : named(lcCtype) ? lcCtype : named(lang) ? lang : nullptr;
  if (!chosen || std::strcmp(chosen, "C") == 0 || std::strcmp(chosen, "POSIX") == 0) return kUtf8Locale;
  return chosen;
}

std::string inputMethodLocale() {
  return inputMethodLocale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}

}  // namespace Os
