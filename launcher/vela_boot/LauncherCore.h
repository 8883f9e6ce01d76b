#pragma once
// What the launcher window does that needs no toolkit: the texts, progress values and
// enable requests that the update manager's thread leaves for the window's idle pass,
// the register-link values, the full-screen setting of the client configuration, the
// registration of the libraries of "reg.xml", the start of the main program and the
// register link.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "common/LauncherPaths.h"
#include "oskit/LinkOpener.h"
#include "vela_boot/MainMgr.h"

// One launcher at a time: an exclusive lock on a file of the program folder, held while
// the object lives; the holder removes the file when it lets go.
class CInstanceLock {
 public:
  static constexpr const char* kName = "{20EE3E8A-CD42-46b7-98D1-82CAAB428A74}";

  CInstanceLock() = default;
  ~CInstanceLock();
  CInstanceLock(const CInstanceLock&) = delete;
  CInstanceLock& operator=(const CInstanceLock&) = delete;

  // False when another holder has the lock of this folder (or the file cannot be made).
  bool acquire(const std::string& folder = getProgramFolder());
  // Removes the file, then lets go of the lock.
  void release();
  bool held() const { return m_fd >= 0; }
  const std::string& path() const { return m_path; }

 private:
  int m_fd = -1;
  std::string m_path;  // file-system form
};

class CLauncherCore : public ILauncherWindow {
 public:
  static constexpr int kStatusLines = 4;   // lines 0-3 have a text control
  static constexpr int kBars = 2;          // bars 0 and 1
  static constexpr int kControls = 4;      // 0 close, 1 minimise, 2 register, 3 enter
  static constexpr size_t kMaxLink = 511;  // the register link
  static constexpr const char* kProgram = "lumora";
  static constexpr const char* kOpener = Os::kLinkOpener;
  static constexpr int kMessageLine = 2;  // the status line of messages and the log

  explicit CLauncherCore(std::string programFolder = getProgramFolder());
  ~CLauncherCore() override;
  CLauncherCore(const CLauncherCore&) = delete;
  CLauncherCore& operator=(const CLauncherCore&) = delete;

  const std::string& programFolder() const { return m_programFolder; }
  // The client root, two folders above the program folder.
  const std::string& clientRoot() const { return m_clientRoot; }
  // The program folder + "../../media/Sonara/config/" + the file, ".." resolved.
  std::string getClientConfigPath() const { return m_configFolder + "config.xml"; }
  std::string getConfigPath() override { return m_configFolder + "launcher_config.xml"; }
  std::string getRegListPath() const { return m_configFolder + "reg.xml"; }
  // The pictures' folder: the program folder + "../../media/Launcher/LauncherRes/".
  std::string pictureFolder() const { return m_pictureFolder; }

  // State-thread side: stored for the next idle pass, then `wake` runs. None waits for
  // the window's thread.
  void setStatusText(int line, const std::string& text) override;
  void setProgress(int bar, float percent) override;
  void enableControl(int control, bool on) override;
  void setIntroducer(const std::string& text) override;
  void setSubIntroducer(const std::string& text) override;
  void setMacAddress(const std::string& text) override;
  void setWake(std::function<void()> wake);

  // Window side, at idle: what is pending, emptied. Texts of lines 0-3 (GBK), bars 0-1
  // truncated toward zero, controls 0-3; other indexes are dropped.
  std::map<int, std::string> takeTexts();
  std::map<int, int> takeProgress();
  std::map<int, bool> takeEnables();

  // Config/App/FullScreen `Value` of the client configuration: `fullScreen` becomes
  // whether it reads as 1 when all three are there, and stays otherwise. The loaded
  // file is saved again. False when it does not load.
  bool readFullScreen(bool& fullScreen) const;
  // Sets that `Value` to "1" or "0" when the elements are there (none is made) and
  // saves the file again; nothing without a file.
  void writeFullScreen(bool fullScreen) const;

  // Each `file` element of reg.xml with a `name` inside the client root, in order.
  void registerListedServers() const;
  // Loads the library ("x.dll" is "libx.so" in its folder) and calls DllRegisterServer
  // or DllUnregisterServer; true for a result of 0 or more.
  static bool registerServer(const std::string& path, bool reg);

  // Starts the main program from the program folder, without arguments, not waited for.
  bool startMainProgram() const;
  // Enter after the window disabled its button: the full-screen setting (the opposite of
  // `windowed`), the libraries, the main program, then the manager's Stop.
  void enter(bool windowed, CMainMgr* manager) const;

  // "<url>?introducer=%s&subintro=%s&mac=%s" with the three values as they are; empty
  // (with a log line) when longer than 511 characters.
  std::string registerLink(const std::string& registerUrl);
  // Opens an http or https address in the desktop's browser, as one argument. When the
  // opener cannot start, or ends without success (no browser on the machine), the
  // message line says that no browser could be opened, with the address.
  bool openLink(const std::string& link);
  void setOpener(std::string program) { m_opener = std::move(program); }
  void setProgram(std::string program) { m_program = std::move(program); }

 private:
  std::string m_programFolder;
  std::string m_clientRoot;
  std::string m_configFolder;
  std::string m_pictureFolder;
  std::string m_opener = kOpener;
  // What a waiting opener reports to; the core leaves it when it goes.
  struct LinkWatch {
    std::mutex lock;
    CLauncherCore* core = nullptr;
  };
  std::shared_ptr<LinkWatch> m_linkWatch;
  std::string m_program;  // empty: kProgram in the program folder

  std::mutex m_wakeLock;
  std::function<void()> m_wake;

  std::mutex m_textLock;
  std::map<int, std::string> m_texts;
  std::mutex m_progressLock;
  std::map<int, float> m_progress;
  std::mutex m_enableLock;
  std::map<int, bool> m_enables;
  std::mutex m_introducerLock;
  std::string m_introducer, m_subIntroducer, m_mac;

  void wake();
};
