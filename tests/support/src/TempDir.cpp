/*
 * Creates, fills and removes the tests' temporary folders, and finds the places where test output
 * goes. Filesystem errors are not thrown: the calls take an error_code, and a folder that could
 * not be made shows as an empty path, which callers check through ok().
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace testsupport {

namespace {

std::string systemTemp() {
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  return ec ? std::string("/tmp") : base.string();
}

}  // namespace

TempDir::TempDir(const std::string& tag) : TempDir(tag, systemTemp()) {}

TempDir::TempDir(const std::string& tag, const std::string& parent) {
  const std::string pattern = (std::filesystem::path(parent) / (tag + "-XXXXXX")).string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  // mkdtemp replaces the six X's in place, hence the writable copy ending in a null. If it fails,
  // m_path stays empty.
  if (::mkdtemp(buf.data())) m_path = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::file(const std::string& relative) const { return m_path + "/" + relative; }

std::string TempDir::write(const std::string& relative, const std::string& bytes) const {
  const std::string full = file(relative);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(full).parent_path(), ec);
  // The unnamed stream is closed at the end of this statement, so the bytes have left its buffer
  // before the path is returned.
  std::ofstream(full, std::ios::binary) << bytes;
  return full;
}

std::string memoryParent() {
  std::error_code ec;
  return std::filesystem::is_directory("/dev/shm", ec) ? std::string("/dev/shm") : systemTemp();
}

std::string readFile(const std::string& path) {
  // A stream that failed to open yields the end iterator at once, which gives the empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string& outputDir() {
  // The initialiser runs once, on the first call, even when several threads arrive together; later
  // calls return the same string without touching the disk.
  static const std::string dir = [] {
    std::error_code ec;
    std::filesystem::create_directories(VELA_TEST_OUTPUT_DIR, ec);
    return std::string(VELA_TEST_OUTPUT_DIR);
  }();
  return dir;
}

std::string outputFile(const std::string& name) { return outputDir() + "/" + name; }

}  // namespace testsupport
