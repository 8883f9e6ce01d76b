#pragma once
// Folders for test files: a fresh temporary folder per test, and the build tree's
// output folder for logs. Nothing is written into the source tree or the working folder.
#include <string>

namespace testsupport {

// A fresh folder under the system's temporary folder, "<tag>-XXXXXX", removed with
// everything in it when the object goes.
class TempDir {
 public:
  explicit TempDir(const std::string& tag = "vela");
  // The same under `parent`, e.g. memoryParent().
  TempDir(const std::string& tag, const std::string& parent);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  bool ok() const { return !m_path.empty(); }
  const std::string& path() const { return m_path; }
  // The full path of a file or folder inside.
  std::string file(const std::string& relative) const;
  // Writes `bytes` to the relative path, creating its folders; returns the full path.
  std::string write(const std::string& relative, const std::string& bytes) const;

 private:
  std::string m_path;
};

// "/dev/shm" where there is such a folder, else the system's temporary folder: for trees
// written and removed again and again.
std::string memoryParent();

// The whole content of a file; empty when it cannot be read.
std::string readFile(const std::string& path);

// The build tree's folder for test output (logs), created on first use; ends without "/".
const std::string& outputDir();
// outputDir() + "/" + name.
std::string outputFile(const std::string& name);

}  // namespace testsupport
