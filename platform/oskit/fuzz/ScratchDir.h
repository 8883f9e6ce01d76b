#pragma once
// A folder of the fuzz process for the files a harness must hand over by name; removed
// with its content when the process ends.
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace fuzzscratch {

// Plain storage: it must outlive every destructor, since the folder goes at exit.
inline const char* dir() {
  static char path[4096] = "";
  if (!path[0]) {
    const std::string pattern = (std::filesystem::temp_directory_path() / "vela-fuzz-XXXXXX").string();
    std::strncpy(path, pattern.c_str(), sizeof path - 1);
    if (!::mkdtemp(path)) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(dir(), ec);
    });
  }
  return path;
}

inline std::string file(const std::string& name) { return std::string(dir()) + "/" + name; }

}  // namespace fuzzscratch
