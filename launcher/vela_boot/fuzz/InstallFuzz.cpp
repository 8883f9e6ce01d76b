// The launcher's installation of an extracted package into the client folder. The input
// is a tree, one line per entry: "path" (a folder when it ends in "/"), "path=content"
// for a file; a line starting with "@" puts the entry into the client folder first, in
// the way of what comes. Whatever the tree, nothing is written outside the client
// folder, and an installation that succeeds leaves every file where it belongs: plain
// files moved in, files under OgreRes or UIRes in that folder's package file.
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "bundlezip/PkgName.h"
#include "bundlezip/testing/PkgPeek.h"
#include "support/TempDir.h"
#include "vela_boot/BootLog.h"
#include "vela_boot/MainMgr.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxLines = 48;
constexpr size_t kMaxParts = 6;
constexpr size_t kMaxName = 40;

void quiet(const std::string&) {}

const std::string& workFolder() {
  static const testsupport::TempDir* folder = [] {
    // In memory where there is such a folder: every run writes and removes two trees.
    const auto* made = new testsupport::TempDir("vela-install-fuzz", testsupport::memoryParent());
    if (!made->ok()) std::abort();
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(folder->path(), ec);
    });
    return made;
  }();
  return folder->path();
}

// Parts of a relative path of plain names; empty when the path is not one.
std::vector<std::string> partsOf(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (part.empty() || part == "." || part == ".." || part.size() > kMaxName) return {};
      parts.push_back(part);
      part.clear();
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (c < 0x20 || c >= 0x7F || std::string("\\:*?\"<>|").find(static_cast<char>(c)) != std::string::npos) return {};
    part += static_cast<char>(c);
  }
  if (parts.size() > kMaxParts) return {};
  return parts;
}

bool isPacked(const std::string& name) {
  return ::strcasecmp(name.c_str(), "OgreRes") == 0 || ::strcasecmp(name.c_str(), "UIRes") == 0;
}

// Makes the entry under `base`; false when the tree already has something else there.
bool make(const std::string& base, const std::string& rel, bool folder, const std::string& content) {
  std::error_code ec;
  const fs::path path = fs::path(base) / rel;
  fs::create_directories(folder ? path : path.parent_path(), ec);
  if (folder) return fs::is_directory(path, ec);
  if (!fs::is_directory(path.parent_path(), ec) || fs::exists(fs::symlink_status(path, ec))) return false;
  std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
  return true;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Boot::setLogSink(quiet);
  const std::string work = workFolder();
  const std::string root = work + "/root/", source = work + "/src/";
  std::error_code ec;
  fs::remove_all(root, ec);
  fs::remove_all(source, ec);
  fs::create_directories(root + "bin/release", ec);
  fs::create_directories(source, ec);

  // The source files and where each must end up.
  std::map<std::string, std::string> plain;                           // path under the root -> content
  std::map<std::string, std::map<std::string, std::string>> members;  // package file -> member -> content
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t lines = 0;
  for (size_t at = 0; at < text.size() && lines < kMaxLines; ++lines) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    const bool inTheWay = !line.empty() && line[0] == '@';
    if (inTheWay) line.erase(0, 1);
    const size_t eq = line.find('=');
    const std::string path = line.substr(0, eq);
    const std::string content = eq == std::string::npos ? std::string() : line.substr(eq + 1);
    const bool folder = !path.empty() && path.back() == '/';
    const std::vector<std::string> parts = partsOf(folder ? path.substr(0, path.size() - 1) : path);
    if (parts.empty()) continue;
    std::string rel;
    for (const std::string& p : parts) rel += (rel.empty() ? "" : "/") + p;
    if (!make(inTheWay ? root : source, rel, folder, content) || inTheWay || folder) continue;
    // The innermost OgreRes or UIRes folder names the package.
    size_t packed = parts.size();
    for (size_t i = 0; i + 1 < parts.size(); ++i)
      if (isPacked(parts[i])) packed = i;
    if (packed == parts.size()) {
      plain[rel] = content;
      continue;
    }
    std::string pkg = root, member;
    for (size_t i = 0; i <= packed; ++i) pkg += (i ? "/" : "") + parts[i];
    for (size_t i = packed; i < parts.size(); ++i) member += (i > packed ? "/" : "") + parts[i];
    members[pkg + ".pkg"][member] = content;
  }

  bool ok;
  {
    CMainMgr mgr("", root + "bin/release/");
    ok = mgr.installFolder(source, mgr.clientRoot(), false, "", "");
  }
  // Only the two folders of the run.
  for (const auto& e : fs::directory_iterator(work, ec)) {
    const std::string name = e.path().filename().string();
    if (name != "root" && name != "src") std::abort();
  }
  if (ok) {
    for (const auto& [rel, content] : plain) {
      if (!fs::is_regular_file(root + rel, ec) || readFile(root + rel) != content) {
        std::fprintf(stderr, "%s is not as installed\n", rel.c_str());
        std::abort();
      }
    }
    for (const auto& [pkg, files] : members) {
      if (plain.count(pkg.substr(root.size()))) continue;  // a plain file of that name replaced it
      std::map<std::string, int> folded;
      for (const auto& [name, content] : files) ++folded[Bundle::foldCase(name)];
      for (const auto& [name, content] : files) {
        if (folded[Bundle::foldCase(name)] > 1) continue;  // one member of the two names
        if (pkgpeek::memberText(pkg, name) != content) {
          std::fprintf(stderr, "%s in %s is not as installed\n", name.c_str(), pkg.c_str());
          std::abort();
        }
      }
    }
  }
  return 0;
}
