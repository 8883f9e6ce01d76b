#pragma once
// A fresh temporary folder per test; fixture files are written into it.
#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace worldtest {

class TempFolder : public testsupport::TempDir {
 public:
  TempFolder() : testsupport::TempDir("vela_world") {}

  void remove(const std::string& relative) const {
    std::error_code ec;
    std::filesystem::remove(file(relative), ec);
  }
};

}  // namespace worldtest
