/*
 * Drives packages through Ogre's resource groups, the way an application reads them, instead of
 * calling the archive directly. One test reads back and searches what was written; the other
 * leaves a group in place so that engine shutdown has to deal with it.
 */
#include <OgreResourceGroupManager.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "PkgEngine.h"

namespace {

// The engine indexes a location by the full names its archive lists; bare-name
// resolution is the archive's own (see PkgArchiveTest).
TEST(PkgResource, ResourceGroupReadsWhatTheWriterPutIn) {
  // The fixed seed repeats the same bytes on every run. Random bytes hardly compress, and 200000
  // of them take many reads of readAll()'s 1000-byte buffer.
  std::mt19937 gen(42);
  std::string mesh(200000, '\0');
  for (auto& c : mesh) c = static_cast<char>(gen());
  const std::string pkg = PkgTest::writePackage(
      "OgreRes.pkg", {{"models/hero/", ""}, {"models/hero/hero.mesh", mesh}, {"hero.material", "material hero {}"}});

  auto& rgm = Ogre::ResourceGroupManager::getSingleton();
  rgm.createResourceGroup("PkgTest");
  rgm.addResourceLocation(pkg, "Pkg", "PkgTest", true);
  EXPECT_TRUE(rgm.resourceExists("PkgTest", "models/hero/hero.mesh"));
  EXPECT_TRUE(rgm.resourceExists("PkgTest", "hero.material"));

  Ogre::DataStreamPtr s = rgm.openResource("models/hero/hero.mesh", "PkgTest");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->size(), mesh.size());
  EXPECT_EQ(PkgTest::readAll(*s), mesh);

  Ogre::DataStreamPtr m = rgm.openResource("hero.material", "PkgTest");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->getAsString(), "material hero {}");

  // The pattern has no separator, so it is matched against base names, while the result holds the
  // full name.
  Ogre::StringVectorPtr found = rgm.findResourceNames("PkgTest", "*.mesh");
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ(found->front(), "models/hero/hero.mesh");

  Ogre::FileInfoListPtr infos = rgm.findResourceFileInfo("PkgTest", "*.material");
  ASSERT_EQ(infos->size(), 1u);
  EXPECT_EQ(infos->front().archive->getType(), "Pkg");
  rgm.destroyResourceGroup("PkgTest");
}

// The outcome shows after the last test: resetting the root stops the plug-in, and its uninstall()
// must remove this location and unload the archive before the factory goes.
TEST(PkgResource, LocationsLeftAtShutdownAreReleasedWithThePlugin) {
  const std::string pkg = PkgTest::writePackage("kept.pkg", {{"kept.txt", "kept"}});
  auto& rgm = Ogre::ResourceGroupManager::getSingleton();
  rgm.createResourceGroup("Kept");
  // Added without the recursive flag, which is enough because "kept.txt" lies at the top level.
  rgm.addResourceLocation(pkg, "Pkg", "Kept");
  Ogre::DataStreamPtr s = rgm.openResource("kept.txt", "Kept");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->getAsString(), "kept");
  // the group stays; the engine's shutdown in the test environment must not crash
}

}  // namespace
