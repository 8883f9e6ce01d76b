// Arbitrary bytes as the resource updater's item list in a private configuration folder
// that holds a few version files. Every item taken keeps its download folder, unpack
// folder and version file inside the configuration folder; the same bytes read as a
// version file end as well.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "lumora/stores/UpdateItemList.h"
#include "support/TempDir.h"

namespace {

struct Scratch {
  testsupport::TempDir folder{"vela-update-list-fuzz", testsupport::memoryParent()};
  std::string base;
  std::string config;
  Scratch() {
    if (!folder.ok()) std::abort();
    base = folder.path();
    config = base + "/config";
    // Version files the seeds name: two good ones, one cut short.
    write("perm/version.xml", "<?xml version=\"1.0\" encoding=\"gbk\"?><root><version property=\"7\"/></root>");
    write("gifts/version.xml", "<root><other/><version property=\"12\"/></root>");
    write("song/version.xml", "<root><version property=\"9\"");
  }
  void write(const std::string& rel, const std::string& text) const {
    const std::filesystem::path path = std::filesystem::path(config) / rel;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
};

// The folder itself, or a path below it without empty, "." or ".." parts.
bool inside(const std::string& folder, const std::string& path) {
  if (path == folder) return true;
  if (path.compare(0, folder.size() + 1, folder + "/") != 0) return false;
  size_t start = folder.size() + 1;
  for (;;) {
    const size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string::npos) return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Scratch* scratch = new Scratch();  // removed by the exit handler below
  static const bool cleanup = [] {
    std::atexit([] { delete scratch; });
    return true;
  }();
  (void)cleanup;

  const std::string list = scratch->config + "/update.xml";
  {
    std::ofstream out(list, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
  }

  const std::string& folder = scratch->config;
  const UpdateItemList::ErrorSink error = [](const std::string& line) {
    if (line.empty()) std::abort();
  };
  UpdateItemList::readItemList(
      list, folder,
      [&folder](const tUpdateItem& item) {
        if (item.state != tUpdateItem::kCheck || item.filename.empty()) std::abort();
        const std::string download = UpdateItemList::configPath(folder, item.localpath);
        const std::string unpack = UpdateItemList::configPath(folder, item.unzippath);
        const std::string version = UpdateItemList::versionPath(folder, item);
        if (!inside(folder, download) || !inside(folder, unpack) || !inside(folder, version)) std::abort();
      },
      error);
  UpdateItemList::readItemVersion(list, error);
  return 0;
}
