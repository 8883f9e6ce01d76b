#pragma once
// The application frame of the client: start-up, the message loop that paces rendering,
// the main window "MAINWND", the client state machine and the shutdown.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "base/ICommonMgr.h"
#include "basekit/CTimerEx.h"
#include "basekit/Singleton.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/frame/FrameConfig.h"
#include "lumora/frame/StateMachine.h"
#include "lumora/main/GuiFaultGuard.h"
#include "lumora/main/LoadingWnd.h"
#include "lumora/states/CStateGameNew.h"
#include "oskit/MainWindow.h"
#include "stagecore/CoreApp.h"

namespace Ogre {
class SceneManager;
}
class CCommonMgrFactory;
class IStoreHost;
class IStateHost;
class IGameSettingHost;

namespace Ci {
class CProfile;
}

class CTimerListener : public Co::ITimerListener {
 public:
  void onTimer() override;
};

// One instance per process, registered by the constructor and cleared by the destructor;
// it is the stores', the game states' and the per-user settings' host for as long.
class CFrameApp : public Ci::CCoreApp, public Co::Singleton<CFrameApp> {
 public:
  typedef StateMachine::Machine<CStateGameNew> Machine;

  CFrameApp();
  ~CFrameApp() override;

  // Start-up, then the message loop until the quit message.
  void Run();
  // 0 after a normal end; non-zero when start-up failed (no display, no engine).
  int exitCode() const { return m_exitCode; }
  void setExitCode(int code) { m_exitCode = code; }

  uintptr_t getHWnd() const { return m_hWnd; }
  Os::CMainWindow& mainWindow() { return m_window; }
  Ogre::SceneManager* getSceneMgr() const { return m_sceneMgr; }
  Machine* machine() const { return m_machine.get(); }

  // The render timer's period for a frame limit: 1000 / fps ms, 1 ms for fps <= 0.
  static uint32_t framePeriod(int fps);
  void setFrameLimit(int fps);
  int getFrameLimit() const { return m_config.iFrameLimit; }
  void resetFrameLimit() { setFrameLimit(m_config.iConfigFrameLimit); }
  uint32_t timerPeriod() const { return m_timerPeriod; }
  bool isFullScreen() const { return m_config.bFullScreen; }

  // Posts WM_CLOSE to the main window.
  void close();
  // Ends the loading window and shows the main window.
  void showMainWindow();

  bool isRunning() const { return m_running; }
  bool isActive() const { return m_active; }
  bool isCloseDirectly() const { return m_closeDirectly; }
  void setCloseDirectly(bool on) { m_closeDirectly = on; }
  bool isServicesCreated() const { return m_servicesCreated; }
  void setServicesCreated(bool on) { m_servicesCreated = on; }
  // The cursor index, 0 to 4; the system menu writes it through this address.
  int* cursorIndexAddress() { return &m_cursorIndex; }

  _tFrameConfig& config() { return m_config; }
  // The lyric display setting, written to the configuration file at once.
  void setKtvMode(bool on);
  const CFrameMedia& media() const { return m_media; }
  uint32_t clientVersion() const { return m_clientVersion; }
  const std::string& introducerName() const { return m_introducerName; }
  const std::string& introducerSubName() const { return m_introducerSubName; }
  const std::string& introducerMacAddr() const { return m_introducerMacAddr; }
  uint64_t framesRendered() const { return m_framesRendered; }

  // The window procedure of "MAINWND".
  static intptr_t wndProc(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam);
  // Queues a message for the main window (PostMessage).
  void postMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
  // Asks the loop to end the program as a confirmed exit does; safe inside a signal
  // handler.
  static void requestClose();

  // Log lines of the client frame.
  static void logInfo(const std::string& text);
  static void logError(const std::string& text);

  // The client version from a launcher version file: bytes 8 to 11, little-endian; 0 when
  // the file is shorter. A missing file is created empty.
  static uint32_t readVersionFile(const std::string& path);
  // Creates every folder of the path in turn; failures are ignored.
  static void _makeDirs(const std::string& path);

  bool frameStarted(const Ogre::FrameEvent& evt) override;
  bool frameRenderingQueued(const Ogre::FrameEvent& evt) override;
  bool frameEnded(const Ogre::FrameEvent& evt) override;

  bool onMouseMoved(const OIS::MouseEvent& evt) override;
  bool onMousePressed(const OIS::MouseEvent& evt, OIS::MouseButtonID id) override;
  // True when the absolute position lies strictly inside the mouse area.
  static bool isInsideWindow(const OIS::MouseState& state);
  // True for the keys the window messages already carry to the state and the windows.
  static bool isConsumedKey(OIS::KeyCode key);
  bool onKeyPressed(const OIS::KeyEvent& evt) override;
  bool onMouseReleased(const OIS::MouseEvent& evt, OIS::MouseButtonID id) override;
  bool onKeyReleased(const OIS::KeyEvent& evt) override;

  // What stops the windows' exceptions in the frame loop.
  const GuiFaultGuard& guiFaults() const { return m_guiFaults; }

 protected:
  void _shutdown();
  void _loadConfig();
  void _loadNetConfig();
  void _writeConfig();
  void _writeNetConfig();

  intptr_t _onCreate(uintptr_t window);
  void _create(uintptr_t window);
  void _initResource();
  intptr_t _onClose(uintptr_t window);
  intptr_t _onSetCursor(uintptr_t window);
  intptr_t _defWindowProc(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam);

  // The machine at `alias` followed by the start event; the render timer; running set.
  void _startMachine(const StateMachine::Alias& alias);
  // The version file and the introducer file of the program folder.
  void _readLauncherFiles();
  // Serves posted messages and close requests; false once the quit message came.
  bool _dispatchPosted();
  // One frame of the engine, run by the render timer inside the GUI fault guard.
  virtual void _renderFrame();

  bool m_running = false;
  bool m_active = false;
  uintptr_t m_hWnd = 0;
  Ogre::SceneManager* m_sceneMgr = nullptr;
  std::unique_ptr<CCommonMgrFactory> m_factory;
  std::unique_ptr<IStoreHost> m_storeHost;
  std::unique_ptr<IStateHost> m_stateHost;
  std::unique_ptr<IGameSettingHost> m_gameSettingHost;
  std::unique_ptr<Machine> m_machine;
  CFrameMedia m_media;
  _tFrameConfig m_config;
  std::unique_ptr<Ci::CProfile> m_profile;
  Co::CTimerEx m_timer;
  std::unique_ptr<CTimerListener> m_timerListener;
  bool m_createdOnce = false;
  bool m_closeDirectly = true;
  bool m_servicesCreated = false;
  int m_cursorIndex = 0;
  uint32_t m_clientVersion = 0;
  std::string m_introducerName;
  std::string m_introducerSubName;
  std::string m_introducerMacAddr;

  Os::CMainWindow m_window;
  LoadingWnd m_loading;
  int m_screenWidth = 1024;
  int m_screenHeight = 768;
  uint32_t m_timerPeriod = 0;
  bool m_quit = false;
  int m_exitCode = 0;
  uint64_t m_framesRendered = 0;
  std::chrono::steady_clock::time_point m_firstFrame;
  struct Posted {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
  };
  std::deque<Posted> m_posted;
  GuiFaultGuard m_guiFaults;
  static std::atomic<bool> s_closeRequested;

  friend class CTimerListener;
};
