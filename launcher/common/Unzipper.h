#pragma once
// Unpacks a zip archive into a folder, every entry kept inside it.
#include <string>

class CUnzipper {
 public:
  CUnzipper();
  virtual ~CUnzipper();
  CUnzipper(const CUnzipper&) = delete;
  CUnzipper& operator=(const CUnzipper&) = delete;

  // True when every entry was written. An entry whose name is absolute, has a drive
  // letter, a ".." part or a NUL byte fails the call before anything of it is written;
  // entries written before a failure stay.
  bool unzip(const std::string& zipPath, const std::string& targetFolder);

 private:
  void* m_archive = nullptr;  // the archive of the call in progress
  std::string m_target;
};
