#pragma once
// A directory entry of a package, as the package reader lists it.
#include <cstdint>

// One directory entry.
struct pkg_dirent {
  uint32_t d_type;   // 0 file, 1 folder
  uint32_t d_csize;  // compressed size in bytes
  uint32_t d_size;   // size in bytes
  char d_name[260];  // path inside the package with "/" separators; a folder ends with "/"
};

enum : uint32_t { PKG_DT_FILE = 0, PKG_DT_DIR = 1 };
