// Feeds arbitrary bytes to the package reader as a package file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bundlezip/BundleStore.h"
#include "bundlezip/PkgLog.h"

namespace {

// The process id in the name keeps fuzzers that run side by side from overwriting each other's
// input.
const std::string& scratchPath() {
  static const std::string path = [] {
    std::string p = "/tmp/bundlezip-fuzz-" + std::to_string(::getpid()) + ".pkg";
    std::atexit([] { std::remove(scratchPath().c_str()); });
    return p;
  }();
  return path;
}

void quiet(const std::string&) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bundle::setLogSink(quiet);
  std::FILE* f = std::fopen(scratchPath().c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  CPkg reader;
  CPkgDir* dir = reader.pkg_open(scratchPath().c_str());
  if (!dir || !dir->pkg_dir_open("fuzz") || !dir->pkg_dir_read()) return 0;
  char buf[4096];
  int members = 0;
  for (const pkg_dirent& e : dir->entries()) {
    // At most 64 members and 256 reads of 4096 bytes, 1 MiB a member, are taken, so a small input
    // that inflates to a huge size still ends soon.
    if (++members > 64) break;
    pkg_dirent st{};
    dir->pkg_dir_stat(e.d_name, &st);
    // The empty folder gives a store at the package root, where the full path in d_name can be
    // used as it is.
    auto top = dir->pkg_dir_openRel("");
    if (!top || !top->pkg_file_open(e.d_name)) continue;
    int32_t total = 0;
    for (int i = 0; i < 256; ++i) {
      int32_t n = top->pkg_file_read(buf, sizeof buf);
      if (n <= 0) break;
      total += n;
    }
    // Once data has been read, the halfway point lies behind the reader, so this seek makes it
    // start the member over.
    top->pkg_seek(static_cast<uint32_t>(total / 2));
    top->pkg_file_read(buf, sizeof buf);
    top->pkg_file_close();
  }
  dir->pkg_dir_close();
  return 0;
}
