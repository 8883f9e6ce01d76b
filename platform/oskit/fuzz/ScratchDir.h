#pragma once
// A folder of the fuzz process for the files a harness must hand over by name; removed
// with its content when the process ends. Harnesses that include it link vela_testsupport.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace fuzzscratch {

// Never destroyed, so its name outlives every destructor; the folder goes at exit.
inline const testsupport::TempDir& scratch() {
  static const testsupport::TempDir* folder = [] {
    const auto* made = new testsupport::TempDir("vela-fuzz");
    if (!made->ok()) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder->path(), ec);
    });
    return made;
  }();
  return *folder;
}

inline const char* dir() { return scratch().path().c_str(); }

inline std::string file(const std::string& name) { return scratch().file(name); }

}  // namespace fuzzscratch
