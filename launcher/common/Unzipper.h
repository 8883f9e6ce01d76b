#pragma once
// Unpacks a zip archive into a folder, every entry kept inside it.
#include <cstdint>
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
  // written before a failure stay. An archive whose entries declare more bytes in all
  // than writeLimit allows fails before anything is written.
  bool unzip(const std::string& zipPath, const std::string& targetFolder);
  // Why the last call failed, for the caller's log line; empty after a success.
  const std::string& error() const { return m_error; }

  // An archive inflates to at most this many bytes per byte of its file.
  static constexpr uint64_t kInflateRatio = 100;
  // The most an archive of `archiveBytes` writes into a file system with `freeBytes`
  // free: the smaller of the archive's size times kInflateRatio and the free space.
  static uint64_t writeLimit(uint64_t archiveBytes, uint64_t freeBytes);

 private:
  bool refuse(const std::string& why);

  void* m_archive = nullptr;  // the archive of the call in progress
  std::string m_target;
  std::string m_error;
};
