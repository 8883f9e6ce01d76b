#pragma once
// The launcher's update manager: its settings from "launcher_config.xml", the version
// file "version.dat" and "Introducer.ini" in the program folder, the version list, and
// the installation of packages into the client folder and its package files. Its state
// thread steps the update run and reports through the launcher window.
// Narrow text and paths are GBK with "/" separators; folders end in "/".
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/LauncherPaths.h"
#include "common/PingUrl.h"
#include "common/Unzipper.h"
#include "vela_boot/VersionQuery.h"

class IBundleIndex;
namespace HttpDownloader {
class IManager;
}

// What the update manager asks of the launcher window. Every call comes from the state
// thread and must return without waiting for the window's own thread.
class ILauncherWindow {
 public:
  virtual ~ILauncherWindow();
  // Line 0 the client version, 1 the activity, 2 the package or closing message, 3 the
  // percentage or the waiting dots. GBK.
  virtual void setStatusText(int line, const std::string& text) = 0;
  // Bar 0 the whole run, bar 1 the current package; 0 to 100.
  virtual void setProgress(int bar, float percent) = 0;
  // Control 3 is the enter button.
  virtual void enableControl(int id, bool on) = 0;
  virtual std::string getConfigPath() = 0;
  virtual void setIntroducer(const std::string& text) = 0;
  virtual void setSubIntroducer(const std::string& text) = 0;
  virtual void setMacAddress(const std::string& text) = 0;
};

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

// How the update manager's state thread runs.
struct tMainMgrOptions {
  uint32_t stepMs = 100;                // sleep between steps
  std::function<uint32_t()> clock;      // milliseconds for the dots; Os::tickCount by default
  bool startThread = true;              // tests may step by hand
  std::vector<std::string> candidates;  // pinged at Start; empty: the built-in file server
};

class CMainMgr {
 public:
  static constexpr const char* kVersionUrlFormat = "http://%s/res/ReInfo.aspx?version=%lld";
  static constexpr size_t kVersionFileSize = 40;
  static constexpr uint32_t kIntroducerSize = 128;  // 127 bytes and the terminator
  static constexpr int kEnterButton = 3;

  enum _eState : int32_t {
    eStopped = 1,
    eFinished = 17,
    eReadVersion = 19,
    eResolveHosts = 20,
    eQueryVersions = 21,
    eNextPackage = 22,
    eDownloadPackage = 23,
  };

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

  _eState state() const { return m_state; }
  bool updated() const { return m_updated; }
  int currentIndex() const { return m_index; }

  // One tick of the state thread without its sleep: the step of the current state, then
  // the task status. False once the run has ended.
  bool tick();
  void runStep();
  void showTaskStatus();
  void readLocalVersion();
  void resolveHosts();
  void queryServerVersions();
  void startNextPackage();
  void pollPackage();
  void finish();

  // The version-list address: the first "%s" of the format replaced by the host and the
  // first "%lld" by the id; nothing else of the format is interpreted.
  static std::string fillUrlFormat(const std::string& format, const std::string& host, int64_t id);
  std::string versionListUrl() const { return fillUrlFormat(m_urlFormat, m_checkHost, m_lastPackageId); }
  // True when the file's MD5 is the 32 hexadecimal digits of `digest` (any case).
  static bool fileMatchesDigest(const std::string& path, const std::string& digest);
  static bool isDigestText(const std::string& digest);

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
  void threadProc();
  // Ends the run for a package that is refused or cannot be installed.
  void failPackage(const std::string& why);
  bool installPackage(const tVersionInfo& info, const tPackageFolders& folders);
  void removeUpdateFolders();
  void status(int line, const std::string& text);
  void progress(int bar, float percent);
  void enableEnter(bool on);

  ILauncherWindow* m_window = nullptr;
  Options m_options;
  std::thread m_thread;
  std::mutex m_stateLock;           // keeps Start and Stop apart
  std::atomic<bool> m_stop{false};  // read by the state thread once per tick
  std::mutex m_sleepLock;
  std::condition_variable m_wake;
  HttpDownloader::IManager* m_downloader = nullptr;
  std::atomic<_eState> m_state{eStopped};
  CUnzipper m_unzipper;
  CPingUrl m_pinger;
  std::atomic<bool> m_updated{false};
  bool m_started = false;
  std::atomic<int> m_index{-1};
  std::string m_packageFile;
  bool m_failureLogged = false;
  int m_dots = 0;
  uint32_t m_dotsAt = 0;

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
