#pragma once
// The directory of one package as read from its zip central directory.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <unzip.h>

#include "bundlezip/PkgName.h"

namespace Bundle {

struct PkgMember {
  std::string name;  // "/" separators; a folder ends with "/"
  uint32_t csize = 0;
  uint32_t size = 0;
  bool folder = false;
  unz64_file_pos pos{};
};

struct PkgIndex {
  std::string path;    // as given
  std::string fsPath;  // for the file system
  std::vector<PkgMember> members;
  std::unordered_map<std::string, std::size_t> byName;  // folded full name -> member
  std::unordered_set<std::string> folders;              // folded folder paths without "/", "" included

  const PkgMember* find(const std::string& name) const;  // a folder with or without its "/"
};

// Reads a package's directory; false (with a log line) when it is not a package or
// when members share stored bytes.
bool readIndex(const std::string& path, PkgIndex& index);

}  // namespace Bundle
