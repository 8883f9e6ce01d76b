/*
 * Starts one Ogre root for the whole test program and writes the packages the tests read. The
 * environment object registers itself during static initialisation; its SetUp() loads the plug-in
 * through a generated plug-in list before the first test, and its TearDown() shuts the engine down
 * after the last. Files go into one temporary folder, which workDir() creates on first use.
 */
#include "PkgEngine.h"

#include <OgreLogManager.h>
#include <OgreRoot.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "bundlezip/PkgWriter.h"
#include "support/TempDir.h"

namespace PkgTest {

namespace {

class Engine : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_FALSE(workDir().empty());
    // Made before the root, which would otherwise create a log manager of its own; the log must
    // land in the work folder, where a test reads it.
    logs_ = std::make_unique<Ogre::LogManager>();
    logs_->createLog(workDir() + "/ogre.log", true, false, false);
    const std::string cfg = workDir() + "/plugins.cfg";
    std::ofstream(cfg) << "PluginFolder=" << BUNDLEFS_PLUGIN_DIR << "\nPlugin=bundlefs\n";
    root_ = std::make_unique<Ogre::Root>(cfg, "", "");
  }
  void TearDown() override {
    // The root goes first: shutting it down unloads the plug-in, which may still log.
    root_.reset();
    logs_.reset();
  }

 private:
  std::unique_ptr<Ogre::LogManager> logs_;
  std::unique_ptr<Ogre::Root> root_;
};

// GoogleTest takes ownership of the environment; the variable exists only so that the registration
// runs.
const auto* const g_engine = ::testing::AddGlobalTestEnvironment(new Engine);

}  // namespace

// Removed with everything in it when the program ends.
const std::string& workDir() {
  static const testsupport::TempDir dir("bundlefs");
  return dir.path();
}

std::string writePackage(const std::string& file, const std::vector<std::pair<std::string, std::string>>& members) {
  const std::string path = workDir() + "/" + file;
  Bundle::CPkgWriter w;
  // Failures are recorded but do not stop the helper, so the path comes back either way.
  EXPECT_TRUE(w.open(path)) << w.lastError();
  for (const auto& [name, bytes] : members) {
    if (!name.empty() && name.back() == '/') {
      EXPECT_TRUE(w.addFolder(name)) << w.lastError();
    } else {
      EXPECT_TRUE(w.addBytes(name, bytes.data(), bytes.size())) << w.lastError();
    }
  }
  EXPECT_TRUE(w.close()) << w.lastError();
  return path;
}

std::string writeRawZip(const std::string& file, const std::vector<std::pair<std::string, std::string>>& members) {
  const std::string path = workDir() + "/" + file;
  zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  EXPECT_NE(zf, nullptr);
  if (!zf) return path;
  for (const auto& [name, bytes] : members) {
    zip_fileinfo zi{};
    // minizip stores the name as given, which lets tests write names such as "../evil.txt".
    zipOpenNewFileInZip64(zf, name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0);
    if (!bytes.empty()) zipWriteInFileInZip(zf, bytes.data(), static_cast<unsigned>(bytes.size()));
    zipCloseFileInZip(zf);
  }
  zipClose(zf, nullptr);
  return path;
}

// Reads until a call returns 0. A read error also returns 0, so callers compare the content to
// notice a short result.
std::string readAll(Ogre::DataStream& s) {
  std::string out;
  char buf[1000];
  while (size_t n = s.read(buf, sizeof buf)) out.append(buf, n);
  return out;
}

}  // namespace PkgTest
