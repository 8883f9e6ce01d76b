#pragma once
// Package-file writer: adds members to a package file (a zip archive), creating
// the file when it is missing. Members are deflated. A file added under a name
// that is already in the package replaces that member: the new member is
// appended and, when the package is closed, the older one leaves the directory
// (its stored bytes stay behind as unused space). Parent folders get folder
// entries of their own.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

#include "bundlezip/BundlezipApi.h"

namespace Bundle {

class BUNDLEZIP_API CPkgWriter {
 public:
  CPkgWriter() = default;
  ~CPkgWriter();  // closes
  CPkgWriter(const CPkgWriter&) = delete;
  CPkgWriter& operator=(const CPkgWriter&) = delete;

  // Opens `path` for adding (closing the package open before). A file that exists
  // but is not a package is left alone and refused. Narrow paths are GBK.
  bool open(const std::string& path);
  bool isOpen() const { return m_zip != nullptr; }

  // Adds the folder and its parents ("a/b" gives "a/" and "a/b/").
  bool addFolder(std::string_view folder);
  // Adds a member with the given bytes.
  bool addBytes(std::string_view name, const void* data, std::size_t size);
  // Adds a member with the content of a file on disk.
  bool addFile(const std::string& diskPath, std::string_view name);

  // Writes the package's directory; false when that fails.
  bool close();

  // Why the last call failed.
  const std::string& lastError() const { return m_error; }

 private:
  bool checkName(std::string_view name, std::string& member);
  bool addParents(const std::string& member);
  bool addFolderEntry(const std::string& folder);
  bool fail(std::string text);
  void noteMember(const std::string& member);

  void* m_zip = nullptr;    // zipFile
  bool m_replaced = false;  // a member of this session shadows an older one
  std::string m_path;
  std::unordered_set<std::string> m_names;  // folded names in the package
  std::string m_error;
};

}  // namespace Bundle
