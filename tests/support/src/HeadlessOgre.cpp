#include "support/HeadlessOgre.h"

#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>

#include "support/TempDir.h"

namespace testsupport {

HeadlessOgre::HeadlessOgre(const std::string& logName) {
  m_log = std::make_unique<Ogre::LogManager>();
  m_log->createLog(outputFile(logName), true, false, false);
  m_root = std::make_unique<Ogre::Root>("", "", "");
  m_buffers = std::make_unique<Ogre::DefaultHardwareBufferManager>();
  m_textures = std::make_unique<Ogre::DefaultTextureManager>();
  Ogre::MaterialManager::getSingleton().initialise();
  m_sceneMgr = m_root->createSceneManager("DefaultSceneManager");
}

HeadlessOgre::~HeadlessOgre() {
  if (m_sceneMgr) m_root->destroySceneManager(m_sceneMgr);
  // Textures unregister from the resource groups that Root holds; meshes free their
  // buffers through the buffer manager while Root goes.
  m_textures.reset();
  m_root.reset();
  m_buffers.reset();
  m_log.reset();
}

void HeadlessOgre::addFolder(const std::string& folder) const {
  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  groups.addResourceLocation(folder, "FileSystem", Ogre::RGN_DEFAULT);
  groups.initialiseResourceGroup(Ogre::RGN_DEFAULT);
}

}  // namespace testsupport
