/*
 * Creates a missing user folder by copying the defaults, except a top-level entry named "log". An
 * existing folder is left untouched.
 */
#include "lumora/main/UserDataStart.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace UserDataStart {

Result startFrom(const std::string& defaults, const std::string& folder, std::string* error) {
  std::error_code code;
  if (folder.empty() || fs::exists(folder, code)) return Result::Present;
  // The comparison is on text alone: "data/./user" equals "data/user", whether or not either
  // exists.
  if (fs::path(folder).lexically_normal() == fs::path(defaults).lexically_normal()) return Result::Present;
  fs::directory_iterator it(defaults, code);
  if (!code) fs::create_directories(folder, code);
  for (const fs::directory_iterator end; !code && it != end; it.increment(code)) {
    if (it->path().filename() == "log") continue;
    fs::copy(it->path(), fs::path(folder) / it->path().filename(), fs::copy_options::recursive, code);
  }
  if (!code) return Result::Started;
  if (error) *error = code.message();
  // A later start tries again.
  std::error_code ignored;
  // A half-filled folder left behind would count as Present next time and never be completed.
  fs::remove_all(folder, ignored);
  return Result::Failed;
}

}  // namespace UserDataStart
