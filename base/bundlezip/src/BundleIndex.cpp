/*
 * Puts the index interface on top of CPkgWriter. Opening a package remembers its path and runs a
 * writer over it once, which creates a missing file and refuses one that is not a package. Each
 * later addition opens that path again, adds its item and closes, so no handle is held between
 * calls. The first step that fails ends the chain, and its error goes to the log.
 */
#include "bundlezip/BundleIndex.h"

#include "bundlezip/PkgLog.h"
#include "bundlezip/PkgName.h"
#include "bundlezip/PkgWriter.h"

namespace {

class CBundleIndex : public IBundleIndex {
 public:
  bool openPackage(const std::string& path) override {
    m_package = path;
    Bundle::CPkgWriter writer;
    return report(writer.open(path) && writer.close(), writer);
  }

  bool addFolder(const std::string& folder) override {
    Bundle::CPkgWriter writer;
    return report(writer.open(m_package) && writer.addFolder(folder) && writer.close(), writer);
  }

  bool addFile(const std::string& diskPath, const std::string& folder) override {
    std::string path, base;
    Bundle::splitName(Bundle::genericPath(diskPath), path, base);
    std::string member = Bundle::genericPath(folder);
    while (!member.empty() && member.back() == '/') member.pop_back();
    member = member.empty() ? base : member + "/" + base;
    Bundle::CPkgWriter writer;
    return report(writer.open(m_package) && writer.addFile(diskPath, member) && writer.close(), writer);
  }

 private:
  static bool report(bool ok, const Bundle::CPkgWriter& writer) {
    if (!ok) Bundle::log("package index: " + writer.lastError());
    return ok;
  }

  std::string m_package;
};

}  // namespace

IBundleIndex::~IBundleIndex() = default;

IBundleIndex* createBundleIndex() { return new CBundleIndex; }

void destroyBundleIndex(IBundleIndex* index) { delete index; }
