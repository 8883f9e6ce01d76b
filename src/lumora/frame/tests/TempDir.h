#pragma once
// A temporary folder for a test, removed with everything in it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace testdir {

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/lumora_test_XXXXXX";
    m_path = mkdtemp(pattern);
  }
  ~TempDir() { std::filesystem::remove_all(m_path); }
  const std::string& path() const { return m_path; }
  std::string sub(const std::string& relative) const { return m_path + "/" + relative; }
  // Writes `content` to the relative path, creating folders.
  std::string write(const std::string& relative, const std::string& content) const {
    const std::string full = sub(relative);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream(full, std::ios::binary) << content;
    return full;
  }
  static std::string read(const std::string& full) {
    std::ifstream in(full, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string m_path;
};

}  // namespace testdir
