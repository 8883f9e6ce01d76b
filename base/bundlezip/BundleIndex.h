#pragma once
// Putting files into package files, as the launcher installs resources: a package
// file is chosen, then folders and files are added to it. Every call leaves the
// package file complete on disk. A file added under a name the package already holds
// replaces that member. Narrow paths are GBK.
#include <string>

#include "bundlezip/BundlezipApi.h"

class IBundleIndex;

extern "C" {
BUNDLEZIP_API IBundleIndex* createBundleIndex();
BUNDLEZIP_API void destroyBundleIndex(IBundleIndex* index);
}

class BUNDLEZIP_API IBundleIndex {
 public:
  // Later additions go into this package file, which is created when missing. False
  // when it cannot be created or is not a package file (additions then fail).
  virtual bool openPackage(const std::string& path) = 0;
  // The folder (parts joined by "/") and its parents exist in the package.
  virtual bool addFolder(const std::string& folder) = 0;
  // The content of the file on disk is stored under `folder` + "/" + the file's own
  // name ("" puts it at the top level).
  virtual bool addFile(const std::string& diskPath, const std::string& folder) = 0;

 protected:
  virtual ~IBundleIndex();
  friend void destroyBundleIndex(IBundleIndex* index);
};
