#pragma once
// OGRE without a render system or display: a Root with its resource managers, its
// log written into a temporary folder.
#include <memory>
#include <string>

#include <Ogre.h>

namespace worldtest {

class HeadlessOgre {
 public:
  explicit HeadlessOgre(const std::string& logFile) {
    m_log.reset(new Ogre::LogManager());
    m_log->createLog(logFile, true, false, false);
    m_root.reset(new Ogre::Root("", "", ""));
  }
  ~HeadlessOgre() {
    m_root.reset();
    m_log.reset();
  }
  HeadlessOgre(const HeadlessOgre&) = delete;
  HeadlessOgre& operator=(const HeadlessOgre&) = delete;

  // Adds a file-system folder to the default resource group and initialises the group.
  void addFolder(const std::string& folder) const {
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation(folder, "FileSystem", Ogre::RGN_DEFAULT);
    groups.initialiseResourceGroup(Ogre::RGN_DEFAULT);
  }

 private:
  std::unique_ptr<Ogre::LogManager> m_log;
  std::unique_ptr<Ogre::Root> m_root;
};

}  // namespace worldtest
