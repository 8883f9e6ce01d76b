/*
 * Builds and converts the launcher's paths, which travel as GBK text with "/" between parts and
 * become UTF-8 only where the file system is called.
 */
#include "common/LauncherPaths.h"

#include <filesystem>
#include <system_error>

#include "oskit/Path.h"
#include "oskit/Text.h"

std::string getProgramFolder() {
  std::string folder = Os::utf8ToGbk(Os::programFolder());
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// Removes each "bin/release/" from the path, so "/opt/game/bin/release/" gives "/opt/game/"; a
// path without it comes back with only its slashes converted.
std::string getClientRootFolder(const std::string& programFolder) {
  std::string root = Os::toSlashes(programFolder);
  static const std::string kPrograms = "bin/release/";
  for (size_t at; (at = root.find(kPrograms)) != std::string::npos;) root.erase(at, kPrograms.size());
  return root;
}

std::string getClientRootFolder() { return getClientRootFolder(getProgramFolder()); }

// Leaves exactly one slash at the joint: "a//" and "/b" give "a/b". An empty folder returns the
// name untouched.
std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  size_t skip = 0;
  while (skip < name.size() && (name[skip] == '/' || name[skip] == '\\')) ++skip;
  std::string out = folder;
  while (!out.empty() && (out.back() == '/' || out.back() == '\\')) out.pop_back();
  return out + "/" + name.substr(skip);
}

bool ensureFolder(const std::string& folder) {
  if (folder.empty()) return false;
  const std::filesystem::path path(Os::gbkToUtf8(Os::toSlashes(folder)));
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return true;
  std::filesystem::create_directories(path, ec);
  // The folder's presence decides, not the result of the creation, so one made by another process
  // in the meantime counts as success.
  return std::filesystem::is_directory(path, ec);
}

std::u16string toWide(const std::string& text) { return Os::wideToUtf16(Os::gbkToWide(text)); }

std::string toNarrow(const std::u16string& text) {
  std::string out;
  // Character by character, so that a cut never splits a double-byte character.
  const std::wstring wide = Os::utf16ToWide(text);
  for (wchar_t c : wide) {
    const std::string piece = Os::wideToGbk(std::wstring(1, c));
    // Stops at 259 bytes: with 258 used, a double-byte character no longer fits and the text ends
    // there.
    if (out.size() + piece.size() > 259) break;
    out += piece;
  }
  return out;
}
