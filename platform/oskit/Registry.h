#pragma once
// Registry values of the system, kept in an INI file of the program's folder
// ("registry.ini"): one section per key path as the system names it
// ("HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Internet Explorer"), one entry per value.
#include <string>

#include "oskit/OskitApi.h"

namespace Os {

OSKIT_API std::string registryFile();
// Tests point the registry elsewhere; an empty path restores the program folder's file.
OSKIT_API void setRegistryFile(const std::string& path);
// False (and `out` untouched) when the key or the value is missing.
OSKIT_API bool readRegistryString(const std::string& keyPath, const std::string& value, std::string& out);

}  // namespace Os
