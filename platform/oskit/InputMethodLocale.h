#pragma once
// The locale the main window opens the X input method under.
#include <string>

#include "oskit/OskitApi.h"

namespace Os {

// The locale the environment names for character types (LC_ALL, then LC_CTYPE, then
// LANG: the first that is set and not empty), or "C.UTF-8" when it names none or only
// "C" or "POSIX", whose text the input-method servers (fcitx, ibus) refuse. A null
// argument is an unset variable.
OSKIT_API std::string inputMethodLocale(const char* lcAll, const char* lcCtype, const char* lang);

// The same for the process's environment.
OSKIT_API std::string inputMethodLocale();

}  // namespace Os
