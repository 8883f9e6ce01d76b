#pragma once
// Package-file reader: package files are zip archives. A package is opened once
// (CPkg::pkg_open), its directory read (CPkgDir), and members are opened for
// reading through a member object bound to one folder (CBundleStore).
//
// Members whose names would leave the package (absolute, "..") are skipped when
// the package is read; a package whose members share stored bytes is refused. A
// member reads as an error once its data runs past, or ends before, the size its
// entry declares. When a name occurs more than once (a package that was
// added to later), the last member of that name is the one read.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bundlezip/BundlezipApi.h"
#include "bundlezip/PkgDirent.h"

namespace Bundle {
struct PkgIndex;
class CMemberReader;
}  // namespace Bundle

// An open member, or a folder from which one member is opened.
class BUNDLEZIP_API CBundleStore {
 public:
  explicit CBundleStore(std::shared_ptr<const Bundle::PkgIndex> index, std::string folder);
  ~CBundleStore();
  CBundleStore(const CBundleStore&) = delete;
  CBundleStore& operator=(const CBundleStore&) = delete;

  // Opens the member `name` of this folder for reading; false when there is none.
  bool pkg_file_open(const char* name);
  // Fills `ent` for the open member; false when none is open.
  bool pkg_file_stat(pkg_dirent* ent) const;
  // Bytes read (0 at the end), negative on error or when no member is open.
  int32_t pkg_file_read(void* buf, uint32_t count);
  // Moves to an absolute offset (clamped to the member's size); false on error.
  bool pkg_seek(uint32_t pos);
  uint32_t pkg_tell() const;
  void pkg_file_close();

  const std::string& folder() const { return m_folder; }

 private:
  bool reopen();

  std::shared_ptr<const Bundle::PkgIndex> m_index;
  std::string m_folder;
  void* m_zip = nullptr;  // unzFile of the open member
  long m_member = -1;     // index of the open member in the package
  uint32_t m_pos = 0;
  std::unique_ptr<Bundle::CMemberReader> m_reader;  // the open member's data
};

// The directory of an open package.
class BUNDLEZIP_API CPkgDir {
 public:
  explicit CPkgDir(std::shared_ptr<const Bundle::PkgIndex> index);
  ~CPkgDir();
  CPkgDir(const CPkgDir&) = delete;
  CPkgDir& operator=(const CPkgDir&) = delete;

  // Starts reading the directory; false when the package is closed.
  bool pkg_dir_open(const char* name);
  // Fills the entry list, one entry per member file and folder in package order.
  bool pkg_dir_read();
  const std::vector<pkg_dirent>& entries() const { return m_entries; }

  // A member object for a folder ("" is the top level); null when the folder
  // holds nothing or the path would leave the package.
  std::unique_ptr<CBundleStore> pkg_dir_openRel(const char* folder) const;
  // Looks a member up by its full name (a folder with or without its trailing "/").
  bool pkg_dir_stat(const char* name, pkg_dirent* ent) const;
  void pkg_dir_close();

 private:
  std::shared_ptr<const Bundle::PkgIndex> m_index;
  std::vector<pkg_dirent> m_entries;
};

// One reader per package file.
class BUNDLEZIP_API CPkg {
 public:
  CPkg();
  ~CPkg();
  CPkg(const CPkg&) = delete;
  CPkg& operator=(const CPkg&) = delete;

  // Opens the package file; the directory stays owned by this object. Null when
  // the file cannot be opened or is not a package. Narrow paths are GBK.
  CPkgDir* pkg_open(const char* path);

 private:
  std::unique_ptr<CPkgDir> m_dir;
};
