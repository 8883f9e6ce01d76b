#pragma once
// A fresh temporary folder per test; fixture files are written into it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace worldtest {

class TempFolder {
 public:
  TempFolder() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "vela_world-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data())) m_path = buf.data();
  }
  ~TempFolder() {
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return m_path; }
  std::string file(const std::string& relative) const { return m_path + "/" + relative; }
  // Writes the bytes to the relative path, making its folders; returns the full path.
  std::string write(const std::string& relative, const std::string& bytes) const {
    const std::string full = file(relative);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path(), ec);
    std::ofstream(full, std::ios::binary) << bytes;
    return full;
  }
  void remove(const std::string& relative) const {
    std::error_code ec;
    std::filesystem::remove(file(relative), ec);
  }

 private:
  std::string m_path;
};

}  // namespace worldtest
