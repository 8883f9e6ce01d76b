#pragma once
// Program folder and the guard for paths built from outside input.
#include <optional>
#include <string>
#include <string_view>

#include "oskit/OskitApi.h"

namespace Os {

// Folder of the running program (from /proc/self/exe), without a trailing slash.
// Empty when it cannot be read.
OSKIT_API std::string programFolder();

// A relative path of the system (with '\' or '/') taken from the program's folder.
OSKIT_API std::string fromProgramFolder(std::string_view relative);

// Every '\' becomes '/'.
OSKIT_API std::string toSlashes(std::string_view path);

// True for a relative path that stays inside its base: not empty, no NUL byte,
// not absolute (no leading '/' or '\', no drive letter), no ".." component.
OSKIT_API bool isSafeRelativePath(std::string_view relative);

// base + "/" + relative with '/' separators and "." or empty components dropped,
// or nullopt (and a trace line) when `relative` is not a safe relative path.
OSKIT_API std::optional<std::string> resolveInside(const std::string& base, std::string_view relative);

}  // namespace Os
