#pragma once
// OGRE without a render system or display: Root, a default hardware-buffer manager,
// textures without pixels, the material manager and one scene manager.
#include <memory>
#include <string>

namespace Ogre {
class Root;
class SceneManager;
class LogManager;
class DefaultHardwareBufferManager;
class DefaultTextureManager;
}  // namespace Ogre

namespace testsupport {

class HeadlessOgre {
 public:
  // OGRE's log goes to outputFile(logName).
  explicit HeadlessOgre(const std::string& logName);
  ~HeadlessOgre();
  HeadlessOgre(const HeadlessOgre&) = delete;
  HeadlessOgre& operator=(const HeadlessOgre&) = delete;

  Ogre::Root& root() const { return *m_root; }
  // "DefaultSceneManager", created with the engine.
  Ogre::SceneManager* sceneMgr() const { return m_sceneMgr; }
  // Adds a file-system folder to the default resource group and initialises the group.
  void addFolder(const std::string& folder) const;

 private:
  std::unique_ptr<Ogre::LogManager> m_log;
  std::unique_ptr<Ogre::Root> m_root;
  std::unique_ptr<Ogre::DefaultHardwareBufferManager> m_buffers;
  std::unique_ptr<Ogre::DefaultTextureManager> m_textures;
  Ogre::SceneManager* m_sceneMgr = nullptr;
};

}  // namespace testsupport
