#pragma once
// Reads the scene configuration files into the resource store.
#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include <OgreVector.h>

class CResMgr;
class CResAvatar;
class TiXmlElement;

class CResLoader {
 public:
  CResLoader();
  ~CResLoader();
  CResLoader(const CResLoader&) = delete;
  CResLoader& operator=(const CResLoader&) = delete;

  // The store the readers fill; set by the store that owns the loader.
  void setResMgr(CResMgr* mgr) { m_resMgr = mgr; }
  // The folder the readers read from; the scene sets its configuration folder.
  void setConfigFolder(const std::string& folder) { m_configFolder = folder; }
  std::string getConfigFolder() const { return m_configFolder; }

  // The readers of the fixed-name files return false when the file cannot be loaded.
  bool _loadAvatarConfig();
  bool _loadAnimModules();
  bool _loadStageConfig();
  bool _loadStages();
  bool _loadCameraConfig();
  bool _loadItemGift();
  // Reads the avatar of that name from the avatar and avatar-part files and registers it;
  // `result` stays empty when no avatar file holds the name.
  void _loadAvatar(const std::string& name, boost::shared_ptr<CResAvatar>& result);

  // Loads a skeleton into the default resource group; false (and an error line) when
  // OGRE cannot load it.
  static bool loadSkeleton(const std::string& file);

  const std::vector<std::string>& avatarFiles() const { return m_avatarFiles; }
  const std::vector<std::string>& avatarPartFiles() const { return m_avatarPartFiles; }
  const std::vector<std::string>& animModuleFiles() const { return m_animModuleFiles; }
  const std::vector<std::string>& stageFiles() const { return m_stageFiles; }

  // The reading conventions, open for the tests.
  // folder + name with one '/' between them and every '\' of the name turned into '/'.
  static std::string joinPath(const std::string& folder, const std::string& name);
  // Leading blanks skipped, decimal digits up to the first other character; 0 without digits.
  static uint32_t parseId(const char* text);
  // Up to three numbers split at runs of ',', ';' and ' '; a missing one repeats the one before.
  static Ogre::Vector3 parseVector(const char* text);

 private:
  void _readParts(const TiXmlElement* avatar, CResAvatar& res);

  CResMgr* m_resMgr;
  std::string m_configFolder;
  std::vector<std::string> m_avatarFiles;
  std::vector<std::string> m_avatarPartFiles;
  std::vector<std::string> m_animModuleFiles;
  std::vector<std::string> m_stageFiles;
};
