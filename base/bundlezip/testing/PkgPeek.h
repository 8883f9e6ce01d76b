#pragma once
// What a package file holds, read back for tests: the names its zip directory stores
// and a member's bytes through the package reader.
#include <unzip.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bundlezip/BundleStore.h"

namespace pkgpeek {

// Every name of the zip directory as stored, duplicates included.
inline std::vector<std::string> storedNames(const std::string& pkg) {
  std::vector<std::string> out;
  unzFile uf = unzOpen64(pkg.c_str());
  if (!uf) return {"<not a zip>"};
  for (int err = unzGoToFirstFile(uf); err == UNZ_OK; err = unzGoToNextFile(uf)) {
    char name[512] = {};
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(uf, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    out.push_back(name);
  }
  unzClose(uf);
  return out;
}

// The member's bytes, or "<no package>", "<no member>", "<read error>".
inline std::string memberText(const std::string& pkg, const std::string& name) {
  CPkg reader;
  CPkgDir* d = reader.pkg_open(pkg.c_str());
  if (!d) return "<no package>";
  auto m = d->pkg_dir_openRel("");
  if (!m || !m->pkg_file_open(name.c_str())) return "<no member>";
  std::string out;
  char buf[512];
  int32_t n;
  while ((n = m->pkg_file_read(buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  return n < 0 ? "<read error>" : out;
}

}  // namespace pkgpeek
