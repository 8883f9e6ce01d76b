// Feeds arbitrary bytes to the extraction as a zip archive, into a private folder.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/Unzipper.h"

namespace {

// Outlives every exit handler: the folder is removed by one of them.
const std::string& workFolder() {
  static const std::string* folder = [] {
    char pattern[] = "/tmp/vela-unzip-fuzz-XXXXXX";
    auto* f = new std::string(::mkdtemp(pattern) ? pattern : "/tmp/vela-unzip-fuzz");
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(*folder, ec);
    });
    return f;
  }();
  return *folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string zip = workFolder() + "/in.zip";
  const std::string target = workFolder() + "/T";
  std::FILE* f = std::fopen(zip.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  CUnzipper unzipper;
  unzipper.unzip(zip, target);
  std::error_code ec;
  std::filesystem::remove_all(target, ec);
  // Nothing may land beside the target.
  for (const auto& e : std::filesystem::directory_iterator(workFolder(), ec))
    if (e.path().filename() != "in.zip") std::abort();
  return 0;
}
