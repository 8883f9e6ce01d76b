/*
 * Builds paths beside the running executable and joins relative names to a base folder.
 * resolveInside and isSafeRelativePath share one component check, which looks at the text alone
 * and does not resolve symbolic links. Both kinds of slash separate components.
 */
#include "oskit/Path.h"

#include <unistd.h>

#include <cctype>
#include <vector>

#include "oskit/Trace.h"

namespace Os {
namespace {

// Splits a relative path into its components, dropping "." and empty ones.
// Returns false for anything that could leave the base.
bool components(std::string_view rel, std::vector<std::string_view>& out) {
  out.clear();
  if (rel.empty()) return false;
  if (rel.find('\0') != std::string_view::npos) return false;
  if (rel[0] == '/' || rel[0] == '\\') return false;
  if (rel.size() >= 2 && std::isalpha(static_cast<unsigned char>(rel[0])) && rel[1] == ':') return false;
  size_t pos = 0;
  // Takes one part per turn: "a/./b\c/" leaves a, b and c. The parts are views into rel, so its
  // text must outlive them.
  while (pos <= rel.size()) {
    size_t end = rel.find_first_of("/\\", pos);
    if (end == std::string_view::npos) end = rel.size();
    std::string_view part = rel.substr(pos, end - pos);
    if (part == "..") return false;
    if (!part.empty() && part != ".") out.push_back(part);
    pos = end + 1;
  }
  return !out.empty();
}

}  // namespace

std::string programFolder() {
  std::vector<char> buf(4096);
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
  // readlink adds no NUL and cuts a long path without an error, so a full buffer counts as
  // failure.
  if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return std::string();
  std::string path(buf.data(), static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  if (slash == 0) return "/";
  path.resize(slash);
  return path;
}

std::string toSlashes(std::string_view path) {
  std::string s(path);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

std::string fromProgramFolder(std::string_view relative) {
  std::string base = programFolder();
  std::string rel = toSlashes(relative);
  if (!rel.empty() && rel[0] == '/') return rel;
  if (base.empty() || base.back() != '/') base += '/';
  return base + rel;
}

bool isSafeRelativePath(std::string_view relative) {
  std::vector<std::string_view> parts;
  return components(relative, parts);
}

std::optional<std::string> resolveInside(const std::string& base, std::string_view relative) {
  std::vector<std::string_view> parts;
  if (!components(relative, parts)) {
    trace("path refused (absolute, \"..\", NUL or empty): %.*s\n", static_cast<int>(relative.size()),
          std::string(relative).c_str());
    return std::nullopt;
  }
  // Trailing slashes go, but a base of "/" stays. An empty base gives a relative result, since no
  // slash is put before the first part.
  std::string out = base;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  for (std::string_view p : parts) {
    if (!out.empty() && out.back() != '/') out += '/';
    out.append(p.data(), p.size());
  }
  return out;
}

}  // namespace Os
