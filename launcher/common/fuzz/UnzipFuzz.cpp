// Feeds arbitrary bytes to the extraction as a zip archive, into a private folder.
// Whatever the bytes, nothing lands beside the target, and an archive that extracts
// wrote no more than the inflation limit allows for its size and shares no stored bytes
// between entries.
#include <stdlib.h>
#include <unistd.h>

#include <minizip/unzip.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "bundlezip/ZipMember.h"
#include "common/Unzipper.h"
#include "support/TempDir.h"

namespace {

// Outlives every exit handler: the folder is removed by one of them.
const std::string& workFolder() {
  static const testsupport::TempDir* folder = [] {
    // In memory where there is such a folder: every run writes and removes a tree.
    const auto* made = new testsupport::TempDir("vela-unzip-fuzz", testsupport::memoryParent());
    if (!made->ok()) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder->path(), ec);
    });
    return made;
  }();
  return folder->path();
}

uint64_t bytesUnder(const std::string& folder) {
  uint64_t total = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec))
    if (e.is_regular_file(ec)) total += e.file_size(ec);
  return total;
}

bool sharesStoredData(const std::string& zip) {
  unzFile uf = unzOpen64(zip.c_str());
  if (!uf) return false;
  const bool shared = Bundle::findSharedData(uf, nullptr, nullptr);
  unzClose(uf);
  return shared;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string zip = workFolder() + "/in.zip";
  const std::string target = workFolder() + "/T";
  // A new file each time: emptying the old one would have it written out at once.
  std::remove(zip.c_str());
  std::FILE* f = std::fopen(zip.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  CUnzipper unzipper;
  if (unzipper.unzip(zip, target)) {
    const uint64_t written = bytesUnder(target);
    if (written > CUnzipper::kInflateRatio * size) {
      std::fprintf(stderr, "%llu bytes written from an archive of %zu\n", static_cast<unsigned long long>(written),
                   size);
      std::abort();
    }
    if (sharesStoredData(zip)) {
      std::fprintf(stderr, "extracted although its entries share stored data\n");
      std::abort();
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(target, ec);
  // Nothing may land beside the target.
  for (const auto& e : std::filesystem::directory_iterator(workFolder(), ec))
    if (e.path().filename() != "in.zip") std::abort();
  return 0;
}
