#pragma once
// Member names of package files: paths inside the package with "/" separators,
// compared without regard to ASCII letter case. Names are GBK bytes; the second
// byte of a double-byte character is never taken for a letter or a separator.
#include <string>
#include <string_view>

#include "bundlezip/BundlezipApi.h"

namespace Bundle {

// Every backslash becomes a slash.
BUNDLEZIP_API std::string genericPath(std::string_view path);

// Removes "." elements, empty elements and a name followed by "..". A leading
// "/" and a trailing "/" are kept; ".." with nothing left to remove stays.
BUNDLEZIP_API std::string normalisePath(std::string_view path);

// Lower-cases ASCII letters.
BUNDLEZIP_API std::string foldCase(std::string_view name);

// True when a member name stays inside its package (the platform path guard):
// not empty, no NUL byte, not absolute ("/x", "C:/x"), no ".." element.
// Backslashes count as separators.
BUNDLEZIP_API bool isSafeMemberName(std::string_view name);

// A path for the file system (UTF-8) from a narrow path (GBK).
BUNDLEZIP_API std::string fileSystemPath(const std::string& narrow);

// Splits "a/b/c.png" into "a/b/" and "c.png" (path keeps its trailing slash).
BUNDLEZIP_API void splitName(std::string_view name, std::string& path, std::string& base);

}  // namespace Bundle
