#pragma once
// The launcher's update run: its state thread reads the local version, resolves the
// servers, asks for the version list, then downloads and installs each package, and
// reports through the launcher window. The settings, folders and installation belong
// to its manager, reached through IUpdateHost.
// Narrow text and paths are GBK with "/" separators; folders end in "/".
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/PingUrl.h"
#include "common/Unzipper.h"
#include "vela_boot/VersionFile.h"
#include "vela_boot/VersionQuery.h"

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

// The states of the update run.
struct tUpdateStates {
  enum _eState : int32_t {
    eStopped = 1,
    eFinished = 17,
    eReadVersion = 19,
    eResolveHosts = 20,
    eQueryVersions = 21,
    eNextPackage = 22,
    eDownloadPackage = 23,
  };
};

// What the update run asks of its manager, from the state thread.
class IUpdateHost {
 public:
  virtual ~IUpdateHost();
  // Chooses the servers from the settings; false to try again on the next tick.
  virtual bool resolveServers() = 0;
  virtual std::string versionListUrl() const = 0;
  virtual tIntroducer readIntroducer() const = 0;
  virtual const std::string& clientRoot() const = 0;
  // False, with a log line, for a package whose names leave the update folder.
  virtual bool packageFolders(const tVersionInfo& info, tPackageFolders& out) const = 0;
  virtual bool installFolder(const std::string& source, const std::string& target, bool pack,
                             const std::string& packagePath, const std::string& packageFile) = 0;
  // Deletes the update folders of the client and the program folder.
  virtual void removeUpdateFolders() = 0;
};

class CUpdateRun : public tUpdateStates {
 public:
  static constexpr int kEnterButton = 3;
  using Options = tMainMgrOptions;

  // `versions` is the manager's version file; both outlive the run.
  CUpdateRun(IUpdateHost& host, CVersionFile& versions);
  ~CUpdateRun();
  CUpdateRun(const CUpdateRun&) = delete;
  CUpdateRun& operator=(const CUpdateRun&) = delete;

  // The window the run reports to (null: none) and how its thread runs; before Start.
  void setWindow(ILauncherWindow* window, Options options);

  // Creates the downloader, starts the ping run and the state thread at eReadVersion.
  // Once in the run's life.
  void Start();
  // Ends the state thread after the step in hand, then destroys the downloader.
  void Stop();

  _eState state() const { return m_state; }
  bool updated() const { return m_updated; }
  int currentIndex() const { return m_index; }
  std::vector<tVersionInfo>& packages() { return m_packages; }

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

  // Merges package record `index` (-1: the last) into the version file; nothing for an
  // index without a record.
  void saveVersionFile(int index);

  // True when the file's MD5 is the 32 hexadecimal digits of `digest` (any case).
  static bool fileMatchesDigest(const std::string& path, const std::string& digest);
  static bool isDigestText(const std::string& digest);

 private:
  void threadProc();
  // Ends the run for a package that is refused or cannot be installed.
  void failPackage(const std::string& why);
  bool installPackage(const tVersionInfo& info, const tPackageFolders& folders);
  void status(int line, const std::string& text);
  void progress(int bar, float percent);
  void enableEnter(bool on);

  IUpdateHost& m_host;
  CVersionFile& m_versions;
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
  std::vector<tVersionInfo> m_packages;
};
