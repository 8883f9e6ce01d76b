#pragma once
// Unpacks a zip archive into a folder, every entry kept inside it.
#include <string>

class CUnzipper {
 public:
  CUnzipper();
  virtual ~CUnzipper();
  CUnzipper(const CUnzipper&) = delete;
  CUnzipper& operator=(const CUnzipper&) = delete;

  // True when every entry was written. An archive whose entries share stored bytes
  // fails before anything is written, as does an entry whose name is absolute, has a
  // drive letter, a ".." part or a NUL byte. An entry whose data does not give exactly
  // its declared size and check sum fails the call and its file is removed; entries
  // written before a failure stay.
  bool unzip(const std::string& zipPath, const std::string& targetFolder);

 private:
  void* m_archive = nullptr;  // the archive of the call in progress
  std::string m_target;
};
