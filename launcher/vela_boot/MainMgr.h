#pragma once
// The launcher's update manager: its settings from "launcher_config.xml", the version
// file "version.dat" and "Introducer.ini" in the program folder, the version list, and
// the installation of packages into the client folder and its package files.
// Narrow text and paths are GBK with "/" separators; folders end in "/".
#include <cstdint>
#include <string>
#include <vector>

#include "common/LauncherPaths.h"
#include "vela_boot/VersionQuery.h"

class IBundleIndex;

// The nine values of launcher_config.xml, attributes of elements under Config/Launcher.
struct tLauncherSettings {
  std::string checkDns, checkBackupDns, checkIp, checkUrl;  // Check DNS, BackupDNS, IP, URL
  std::string updateDns, updateBackupDns, updateIp;         // Update DNS, BackupDNS, IP
  std::string registerUrl;                                  // Register URL
  std::string naviUrl;                                      // NaviUrl URL
};

// The values of Introducer.ini, section "Introducer".
struct tIntroducer {
  std::string name, subName, macAddr;  // "Name", "SubName", "MacAddr"
};

// Where a package of the version list passes through, inside the program folder's "Update/".
struct tPackageFolders {
  std::string folder;   // Update/<VerNum>/
  std::string file;     // Update/<VerNum>/<PkgName>, the download
  std::string extract;  // Update/<VerNum>/temp/
};

class CMainMgr {
 public:
  static constexpr const char* kVersionUrlFormat = "http://%s/res/ReInfo.aspx?version=%lld";
  static constexpr size_t kVersionFileSize = 40;
  static constexpr uint32_t kIntroducerSize = 128;  // 127 bytes and the terminator

  // `configPath` is the settings file the window names (empty: none, nothing is loaded);
  // the version and introducer files lie in `programFolder`.
  explicit CMainMgr(std::string configPath, std::string programFolder = getProgramFolder());
  virtual ~CMainMgr();
  CMainMgr(const CMainMgr&) = delete;
  CMainMgr& operator=(const CMainMgr&) = delete;

  // Settings. A missing file, `Config` or `Launcher` leaves all nine empty.
  void loadConfig();
  std::string getRegisterUrl() const { return m_settings.registerUrl; }
  std::string getNaviUrl() const { return m_settings.naviUrl; }
  const tLauncherSettings& settings() const { return m_settings; }

  // Chooses the check host and the two server addresses from the settings (names that
  // resolve first, then the stored IP), writes a changed address back into the `IP`
  // attribute of Check and Update and saves the file, changed or not. False when the
  // file cannot be loaded as an XML document.
  bool resolveServers();
  const std::string& checkHost() const { return m_checkHost; }
  const std::string& checkAddress() const { return m_checkAddress; }
  const std::string& updateAddress() const { return m_updateAddress; }
  const std::string& versionUrlFormat() const { return m_urlFormat; }

  // version.dat: client version (four 16-bit numbers), last applied id and the GoodZIP,
  // GiftZIP and ClintZIP versions, little-endian. Reading starts from 1.0.0.0 and creates
  // an empty file when there is none; false when it cannot be opened.
  bool readVersionFile();
  // Merges package record `index` (-1: the last) into the version values and rewrites
  // the file in place; nothing for an index without a record.
  void saveVersionFile(int index);
  tIntroducer readIntroducer() const;

  std::vector<tVersionInfo>& packages() { return m_packages; }
  const std::string& clientVersionText() const { return m_clientVersionText; }
  int64_t lastPackageId() const { return m_lastPackageId; }
  int64_t goodZipVersion() const { return m_goodZip; }
  int64_t giftZipVersion() const { return m_giftZip; }
  int64_t clintZipVersion() const { return m_clintZip; }

  // Folders.
  const std::string& programFolder() const { return m_programFolder; }
  // Two folders above the program folder.
  const std::string& clientRoot() const { return m_clientRoot; }
  std::string versionFilePath() const { return m_programFolder + "version.dat"; }
  std::string introducerPath() const { return m_programFolder + "Introducer.ini"; }
  // The folders of a package, its VerNum and PkgName kept inside "Update/": false, with
  // a log line, when either names a path of its own (separators, "..", NUL bytes).
  bool packageFolders(const tVersionInfo& info, tPackageFolders& out) const;

  // Moves the tree `source` into `target` (plain mode) or, in pack mode, adds its files
  // to `packageFile` under `packagePath`. Folders named OgreRes or UIRes (any letter
  // case) go into <target>/<name>.pkg. A target file in the way is deleted, or moved
  // aside to "<name>.bak" when it cannot be. False at the first file that cannot be
  // moved in or added to its package.
  bool installFolder(const std::string& source, const std::string& target, bool pack, const std::string& packagePath,
                     const std::string& packageFile);
  // Deletes the folder and everything in it; false at the first failure.
  static bool removeFolder(const std::string& folder);

 private:
  std::string m_configPath;
  std::string m_programFolder;
  std::string m_clientRoot;
  IBundleIndex* m_bundleIndex = nullptr;

  tLauncherSettings m_settings;
  std::string m_checkHost;
  std::string m_checkAddress;
  std::string m_updateAddress;
  std::string m_urlFormat = kVersionUrlFormat;

  std::vector<tVersionInfo> m_packages;
  std::string m_clientVersionText;
  uint16_t m_clientVersion[4] = {1, 0, 0, 0};
  int64_t m_lastPackageId = 0;
  int64_t m_goodZip = 0;
  int64_t m_giftZip = 0;
  int64_t m_clintZip = 0;
};
