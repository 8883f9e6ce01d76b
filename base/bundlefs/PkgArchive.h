/*
 * Connects Ogre's resource system to zip-based packages: installing PkgPlugin registers a
 * PkgArchiveFactory, which makes a PkgArchive for a package path. load() copies the package
 * directory into memory, and listings, searches and name lookups work from that copy. open() goes
 * back to the package and returns a PkgDataStream that owns its member reader.
 */
#pragma once
// The engine's archive type "Pkg": resources read out of package files.
#include <OgreArchive.h>
#include <OgreArchiveFactory.h>
#include <OgreDataStream.h>
#include <OgrePlugin.h>

#include <memory>
#include <vector>

#include "bundlefs/BundlefsApi.h"
#include "bundlezip/BundleStore.h"

extern "C" {
// C linkage keeps the symbol name plain, because Ogre looks the entry point up by name after
// loading the library.
BUNDLEFS_API void dllStartPlugin();
BUNDLEFS_API void dllStopPlugin();
}

namespace Ogre {

class PkgArchiveFactory;

class PkgPlugin : public Plugin {
 public:
  PkgPlugin() = default;
  ~PkgPlugin() override;
  const String& getName() const override;
  void install() override;
  void initialise() override {}
  void shutdown() override {}
  void uninstall() override;

 private:
  PkgArchiveFactory* mFactory = nullptr;
};

class PkgArchiveFactory : public ArchiveFactory {
 public:
  ~PkgArchiveFactory() override = default;
  const String& getType() const override;
  Archive* createInstance(const String& name, bool readOnly) override;
  using ArchiveFactory::createInstance;
  void destroyInstance(Archive* archive) override;
};

class PkgArchive : public Archive {
 public:
  PkgArchive(const String& name, const String& type);
  ~PkgArchive() override;

  bool isCaseSensitive() const override { return false; }
  void load() override;
  void unload() override;
  DataStreamPtr open(const String& filename, bool readOnly = true) const override;
  StringVectorPtr list(bool recursive = true, bool dirs = false) const override;
  FileInfoListPtr listFileInfo(bool recursive = true, bool dirs = false) const override;
  StringVectorPtr find(const String& pattern, bool recursive = true, bool dirs = false) const override;
  bool exists(const String& filename) const override;
  time_t getModifiedTime(const String& filename) const override;
  FileInfoListPtr findFileInfo(const String& pattern, bool recursive = true, bool dirs = false) const override;

 private:
  // The full name of the member a request names, or the request itself.
  String resolve(const String& name) const;
  static bool isFolder(const FileInfo& info);
  bool matches(const FileInfo& info, const String& pattern) const;

  std::unique_ptr<CPkg> mPkg;
  // Points into mPkg, so it must be cleared before mPkg is reset; null when the package could not
  // be opened.
  CPkgDir* mDir = nullptr;
  // Entry i belongs to entry i of mFoldedNames, so both lists are filled and cleared together.
  FileInfoList mFileList;
  std::vector<String> mFoldedNames;  // full names of mFileList, case-folded
  // Also true after a load() that could not open the package; a further load() then does nothing
  // until unload().
  bool mLoaded = false;
};

class PkgDataStream : public DataStream {
 public:
  PkgDataStream(const String& name, std::unique_ptr<CBundleStore> member, size_t size);
  ~PkgDataStream() override;

  size_t read(void* buf, size_t count) override;
  void skip(long count) override;
  void seek(size_t pos) override;
  size_t tell() const override;
  bool eof() const override;
  void close() override;

 private:
  // Null once the stream is closed.
  std::unique_ptr<CBundleStore> mMember;
};

}  // namespace Ogre
