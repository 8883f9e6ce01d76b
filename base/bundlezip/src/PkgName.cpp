/*
 * Edits and splits member names as GBK bytes. The second byte of a double-byte character can have
 * the value of a backslash or a letter, so folding, separator conversion and name splitting go
 * through forSingleBytes, which steps over such pairs. normalisePath converts separators first and
 * then works on whole elements.
 */
#include "bundlezip/PkgName.h"

#include <vector>

#include "oskit/Path.h"
#include "oskit/Text.h"

namespace Bundle {

namespace {

// Calls f(index) for every byte that stands alone (not part of a double-byte character).
template <typename F>
void forSingleBytes(std::string_view s, F f) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (Os::gbkCharLength(s, i) == 2) {
      ++i;
      continue;
    }
    f(i);
  }
}

// Testing bare bytes is enough here, since the second byte of a GBK character is never as low as
// "/". "a//b/" gives "a", "", "b" and "". The views point into path, which must outlive them.
std::vector<std::string_view> splitElements(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      out.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

}  // namespace

std::string genericPath(std::string_view path) {
  std::string out(path);
  forSingleBytes(out, [&](std::size_t i) {
    if (out[i] == '\\') out[i] = '/';
  });
  return out;
}

std::string normalisePath(std::string_view path) {
  const std::string generic = genericPath(path);
  const bool rooted = !generic.empty() && generic.front() == '/';
  // A lone "/" counts as rooted but not as trailing.
  const bool trailing = generic.size() > 1 && generic.back() == '/';
  std::vector<std::string_view> kept;
  for (std::string_view e : splitElements(generic)) {
    if (e.empty() || e == ".") continue;
    // Only a real name is removed by "..": "a/../../b" becomes "../b", and the ".." left over is
    // what isSafeMemberName later refuses.
    if (e == ".." && !kept.empty() && kept.back() != "..") {
      kept.pop_back();
      continue;
    }
    kept.push_back(e);
  }
  std::string out = rooted ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i) out += '/';
    out += kept[i];
  }
  if (trailing && !kept.empty()) out += '/';
  return out;
}

std::string foldCase(std::string_view name) {
  std::string out(name);
  forSingleBytes(out, [&](std::size_t i) {
    if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
  });
  return out;
}

bool isSafeMemberName(std::string_view name) { return Os::isSafeRelativePath(name); }

// Splits after the last slash that stands alone; "a/b/" gives "a/b/" and an empty base. name must
// not view the string passed as path, because path is assigned before base is taken from name.
void splitName(std::string_view name, std::string& path, std::string& base) {
  std::size_t slash = std::string_view::npos;
  forSingleBytes(name, [&](std::size_t i) {
    if (name[i] == '/') slash = i;
  });
  if (slash == std::string_view::npos) {
    path.clear();
    base = std::string(name);
  } else {
    path = std::string(name.substr(0, slash + 1));
    base = std::string(name.substr(slash + 1));
  }
}

}  // namespace Bundle
