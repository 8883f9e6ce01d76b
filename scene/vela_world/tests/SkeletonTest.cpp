// Skeletons loaded through OGRE's skeleton manager, on a Root without a render system.
#include <gtest/gtest.h>

#include "HeadlessOgre.h"

#include <OgreSkeletonSerializer.h>
#include "TestFiles.h"
#include "vela_root/testing/RecordingLog.h"
#include "vela_world/ResLoader.h"

namespace {

// Loads skeleton files by name through the loader, on an OGRE root without a render system. The
// fixture writes one valid skeleton with OGRE's serializer and one file of plain text, and then
// makes their folder known to OGRE. The tests compare the loader's answer with what the skeleton
// manager holds and what was logged.
class LoadSkeleton : public ::testing::Test {
 protected:
  LoadSkeleton() : m_ogre(m_dir.file("ogre.log")) {
    m_dir.write("media/broken.skeleton", "this is no skeleton");
    // A two-bone skeleton written through OGRE's serializer, then dropped from the manager.
    Ogre::SkeletonPtr skeleton =
        Ogre::SkeletonManager::getSingleton().create("made.skeleton", Ogre::RGN_INTERNAL, true);
    skeleton->load();  // loaded, so that unloading frees the bones
    Ogre::Bone* root = skeleton->createBone("root", 0);
    root->createChild(1)->setPosition(0, 1, 0);
    skeleton->setBindingPose();
    Ogre::SkeletonSerializer().exportSkeleton(skeleton.get(), m_dir.file("media/fixture.skeleton"));
    // Dropped from memory, so that the tests work with the exported file alone.
    Ogre::SkeletonManager::getSingleton().remove(skeleton);
    m_ogre.addFolder(m_dir.file("media"));
    m_log.lines().clear();  // the registry's own line
  }

  // Declared before m_ogre, because the constructor already places OGRE's log file in this folder;
  // members are built in the order of declaration.
  worldtest::TempFolder m_dir{};
  worldtest::HeadlessOgre m_ogre;
  testlog::Scope m_log;
};

TEST_F(LoadSkeleton, ASerializedSkeletonLoads) {
  ASSERT_TRUE(CResLoader::loadSkeleton("fixture.skeleton"));
  Ogre::SkeletonPtr loaded = Ogre::SkeletonManager::getSingleton().getByName("fixture.skeleton");
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->isLoaded());
  EXPECT_EQ(loaded->getNumBones(), 2u);
  // Asking again for a loaded skeleton succeeds and logs nothing.
  EXPECT_TRUE(CResLoader::loadSkeleton("fixture.skeleton"));
  EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(LoadSkeleton, AMissingOrBrokenSkeletonIsLoggedAndRefused) {
  for (const char* file : {"missing.skeleton", "broken.skeleton"}) {
    EXPECT_FALSE(CResLoader::loadSkeleton(file)) << file;
    ASSERT_EQ(m_log.lines().size(), 1u) << file;
    const testlog::Line& line = m_log.lines()[0];
    EXPECT_EQ(line.kind, 1);
    EXPECT_EQ(line.text.rfind("<5>scene ：", 0), 0u) << line.text;
    EXPECT_NE(line.text.find(file), std::string::npos) << line.text;
    // Each file has to log exactly one line, so the log is emptied before the next one.
    m_log.lines().clear();
  }
}

}  // namespace
