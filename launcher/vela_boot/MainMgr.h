#pragma once
// The launcher's update manager: its settings from "launcher_config.xml", the version
// file "version.dat" and "Introducer.ini" in the program folder, the version list, and
// the installation of packages into the client folder and its package files. Its update
// run steps on a state thread and reports through the launcher window.
// Narrow text and paths are GBK with "/" separators; folders end in "/".
#include <cstdint>
#include <string>
#include <vector>

#include "common/LauncherPaths.h"
#include "vela_boot/UpdateRun.h"
#include "vela_boot/VersionFile.h"
#include "vela_boot/VersionQuery.h"

class IBundleIndex;

// The nine values of launcher_config.xml, attributes of elements under Config/Launcher.
struct tLauncherSettings {
  std::string checkDns, checkBackupDns, checkIp, checkUrl;  // Check DNS, BackupDNS, IP, URL
  std::string updateDns, updateBackupDns, updateIp;         // Update DNS, BackupDNS, IP
  std::string registerUrl;                                  // Register URL
  std::string naviUrl;                                      // NaviUrl URL
};

class CMainMgr : public tUpdateStates, private IUpdateHost {
 public:
  static constexpr const char* kVersionUrlFormat = "http://%s/res/ReInfo.aspx?version=%lld";
  static constexpr size_t kVersionFileSize = CVersionFile::kSize;
  static constexpr uint32_t kIntroducerSize = CVersionFile::kIntroducerSize;
  static constexpr int kEnterButton = CUpdateRun::kEnterButton;

  using Options = tMainMgrOptions;

  // `configPath` is the settings file the window names (empty: none, nothing is loaded);
  // the version and introducer files lie in `programFolder`.
  explicit CMainMgr(std::string configPath, std::string programFolder = getProgramFolder());
  // The manager of a launcher window, which names the settings file.
  explicit CMainMgr(ILauncherWindow* window, std::string programFolder = getProgramFolder(),
                    Options options = Options());
  virtual ~CMainMgr();
  CMainMgr(const CMainMgr&) = delete;
  CMainMgr& operator=(const CMainMgr&) = delete;

  // Creates the downloader, starts the ping run and the state thread at eReadVersion.
  // Once in the manager's life.
  virtual void Start();
  // Ends the state thread after the step in hand, then destroys the downloader.
  virtual void Stop();

  _eState state() const { return m_run.state(); }
  bool updated() const { return m_run.updated(); }
  int currentIndex() const { return m_run.currentIndex(); }

  // One tick of the state thread without its sleep: the step of the current state, then
  // the task status. False once the run has ended.
  bool tick() { return m_run.tick(); }
  void runStep() { m_run.runStep(); }
  void showTaskStatus() { m_run.showTaskStatus(); }
  void readLocalVersion() { m_run.readLocalVersion(); }
  void resolveHosts() { m_run.resolveHosts(); }
  void queryServerVersions() { m_run.queryServerVersions(); }
  void startNextPackage() { m_run.startNextPackage(); }
  void pollPackage() { m_run.pollPackage(); }
  void finish() { m_run.finish(); }

  // The version-list address: the first "%s" of the format replaced by the host and the
  // first "%lld" by the id; nothing else of the format is interpreted.
  static std::string fillUrlFormat(const std::string& format, const std::string& host, int64_t id);
  std::string versionListUrl() const override {
    return fillUrlFormat(m_urlFormat, m_checkHost, m_versions.lastPackageId());
  }
  // True when the file's MD5 is the 32 hexadecimal digits of `digest` (any case).
  static bool fileMatchesDigest(const std::string& path, const std::string& digest) {
    return CUpdateRun::fileMatchesDigest(path, digest);
  }
  static bool isDigestText(const std::string& digest) { return CUpdateRun::isDigestText(digest); }

  // Settings. A missing file, `Config` or `Launcher` leaves all nine empty.
  void loadConfig();
  std::string getRegisterUrl() const { return m_settings.registerUrl; }
  std::string getNaviUrl() const { return m_settings.naviUrl; }
  const tLauncherSettings& settings() const { return m_settings; }

  // Chooses the check host and the two server addresses from the settings (names that
  // resolve first, then the stored IP), writes a changed address back into the `IP`
  // attribute of Check and Update and saves the file, changed or not. False when the
  // file cannot be loaded as an XML document.
  bool resolveServers() override;
  const std::string& checkHost() const { return m_checkHost; }
  const std::string& checkAddress() const { return m_checkAddress; }
  const std::string& updateAddress() const { return m_updateAddress; }
  const std::string& versionUrlFormat() const { return m_urlFormat; }

  // version.dat: client version (four 16-bit numbers), last applied id and the GoodZIP,
  // GiftZIP and ClintZIP versions, little-endian. Reading starts from 1.0.0.0 and creates
  // an empty file when there is none; false when it cannot be opened.
  bool readVersionFile() { return m_versions.read(); }
  // Merges package record `index` (-1: the last) into the version values and rewrites
  // the file in place; nothing for an index without a record.
  void saveVersionFile(int index) { m_run.saveVersionFile(index); }
  tIntroducer readIntroducer() const override { return CVersionFile::readIntroducer(introducerPath()); }

  std::vector<tVersionInfo>& packages() { return m_run.packages(); }
  const std::string& clientVersionText() const { return m_versions.clientVersionText(); }
  int64_t lastPackageId() const { return m_versions.lastPackageId(); }
  int64_t goodZipVersion() const { return m_versions.goodZipVersion(); }
  int64_t giftZipVersion() const { return m_versions.giftZipVersion(); }
  int64_t clintZipVersion() const { return m_versions.clintZipVersion(); }

  // Folders.
  const std::string& programFolder() const { return m_programFolder; }
  // Two folders above the program folder.
  const std::string& clientRoot() const override { return m_clientRoot; }
  std::string versionFilePath() const { return m_programFolder + "version.dat"; }
  std::string introducerPath() const { return m_programFolder + "Introducer.ini"; }
  // The folders of a package, its VerNum and PkgName kept inside "Update/": false, with
  // a log line, when either names a path of its own (separators, "..", NUL bytes).
  bool packageFolders(const tVersionInfo& info, tPackageFolders& out) const override;

  // Moves the tree `source` into `target` (plain mode) or, in pack mode, adds its files
  // to `packageFile` under `packagePath`. Folders named OgreRes or UIRes (any letter
  // case) go into <target>/<name>.pkg. A target file in the way is deleted, or moved
  // aside to "<name>.bak" when it cannot be. False at the first file that cannot be
  // moved in or added to its package.
  bool installFolder(const std::string& source, const std::string& target, bool pack, const std::string& packagePath,
                     const std::string& packageFile) override;
  // Deletes the folder and everything in it; false at the first failure.
  static bool removeFolder(const std::string& folder);
  void removeUpdateFolders() override;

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

  CVersionFile m_versions;
  CUpdateRun m_run{*this, m_versions};
};
