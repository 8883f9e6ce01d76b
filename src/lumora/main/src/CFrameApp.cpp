/*
 * Carries the client from start-up to exit. Run() prepares the folders, the log and the settings,
 * opens the main window and then loops over window messages, posted messages and the render timer.
 * WM_CREATE leads through _onCreate and _create to the engine, its resources and the state
 * machine, and m_running turns true as the last step there. From then on timer ticks render frames
 * whose Ogre callbacks drive the current state, and input reaches the windows and the state
 * through the fault guard. Closing only hides the window and ends the loop; _shutdown and the
 * destructor take everything down in a fixed order.
 */
#include "lumora/main/CFrameApp.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include <OgreCamera.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreViewport.h>

#include <CEGUI/ResourceProvider.h>
#include <CEGUI/System.h>

#include "gui/GuiRecords.h"
#include "lumora/CommonLog/CCommonLog.h"
#include "lumora/CommonLog/CCommonMgr.h"
#include "lumora/features/GameSettingHost.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/frame/FrameHelpers.h"
#include "lumora/main/ClientMachine.h"
#include "lumora/main/UserDataStart.h"
#include "lumora/states/IStateHost.h"
#include "lumora/stores/IStoreHost.h"
#include "oskit/Profile.h"
#include "oskit/Spawn.h"
#include "oskit/Text.h"
#include "stagecore/CrashDump.h"
#include "stagecore/ProfilerLink.h"

// Static and atomic because a signal handler sets it without having an object at hand; the loop
// collects it in _dispatchPosted.
std::atomic<bool> CFrameApp::s_closeRequested{false};

namespace {

// The size in windowed mode, the basis for centring the window, and the smallest size the window
// may take in either mode.
const int kWindowWidth = 1024;
const int kWindowHeight = 768;

// The media table holds UTF-8 paths, but the engine's create() is given wide strings.
std::wstring widePath(const std::string& utf8) { return Os::utf8ToWide(utf8); }

// The stores' view of the frame: its folders, its settings and its main window.
class FrameStoreHost : public IStoreHost {
 public:
  // Only the reference is stored, so the host can be built while the frame's constructor is still
  // running. The frame owns the host and therefore outlives it.
  explicit FrameStoreHost(CFrameApp& app) : m_app(app) {}

  const CFrameMedia* media() const override { return &m_app.media(); }
  // Points at the live configuration, so a later change such as a new frame limit is seen through
  // the same pointer.
  const _tFrameConfig* config() const override { return &m_app.config(); }
  bool isFullScreen() const override { return m_app.isFullScreen(); }
  uintptr_t windowId() const override { return m_app.mainWindow().xid(); }
  bool windowPosition(int& x, int& y) const override { return m_app.mainWindow().screenPosition(x, y); }
  bool windowSize(int& width, int& height) const override { return m_app.mainWindow().clientSize(width, height); }
  void moveWindow(int x, int y) override { m_app.mainWindow().move(x, y); }
  void minimizeWindow() override { m_app.mainWindow().show(SW_MINIMIZE); }

 private:
  CFrameApp& m_app;
};

// The game states' view of the frame: its folders, its settings and its main window.
class FrameStateHost : public IStateHost {
 public:
  explicit FrameStateHost(CFrameApp& app) : m_app(app) {}

  const CFrameMedia& media() const override { return m_app.media(); }
  void showMainWindow() override { m_app.showMainWindow(); }
  void close() override { m_app.close(); }
  void setCloseDirectly(bool on) override { m_app.setCloseDirectly(on); }
  void setServicesCreated(bool on) override { m_app.setServicesCreated(on); }
  bool isSoundEffectOn() const override { return m_app.config().bOpenSoundEffect; }
  int frameLimit() const override { return m_app.getFrameLimit(); }
  void setFrameLimit(int fps) override { m_app.setFrameLimit(fps); }
  void resetFrameLimit() override { m_app.resetFrameLimit(); }
  // Without a render window the result is false and stats is left untouched, so the caller must
  // test the result before reading it. The two counts are narrowed to int for the GUI record.
  bool frameStats(Gui::_tGuiFrameStats& stats) const override {
    const Ogre::RenderWindow* window = m_app.getRenderWnd();
    if (!window) return false;
    const Ogre::RenderTarget::FrameStats& frame = window->getStatistics();
    stats.lastFPS = frame.lastFPS;
    stats.avgFPS = frame.avgFPS;
    stats.bestFPS = frame.bestFPS;
    stats.worstFPS = frame.worstFPS;
    stats.triangleCount = static_cast<int>(frame.triangleCount);
    stats.batchCount = static_cast<int>(frame.batchCount);
    return true;
  }
  const _tFrameConfig* config() const override { return &m_app.config(); }
  uint32_t clientVersion() const override { return m_app.clientVersion(); }
  Introducer introducer() const override {
    return Introducer{m_app.introducerName(), m_app.introducerSubName(), m_app.introducerMacAddr()};
  }
  Ci::CCoreApp* coreApp() override { return &m_app; }
  bool isFullScreen() const override { return m_app.isFullScreen(); }
  int* cursorIndex() override { return m_app.cursorIndexAddress(); }
  void setExitCode(int code) override { m_app.setExitCode(code); }
  void setKtvMode(bool on) override { m_app.setKtvMode(on); }

 private:
  CFrameApp& m_app;
};

// The per-user settings' view of the frame: its folders, its configuration (written back
// at the end) and its frame limit.
class FrameGameSettingHost : public IGameSettingHost {
 public:
  explicit FrameGameSettingHost(CFrameApp& app) : m_app(app) {}

  const CFrameMedia* media() const override { return &m_app.media(); }
  // Not const, unlike in the other two hosts: the per-user settings edit the frame's configuration
  // in place, and _shutdown writes the result to disk.
  _tFrameConfig* config() override { return &m_app.config(); }
  void setFrameLimit(int fps) override { m_app.setFrameLimit(fps); }

 private:
  CFrameApp& m_app;
};

}  // namespace

void CFrameApp::logInfo(const std::string& text) { Frame::gameLog().info(text, ICommonLog::LC_YELLOW); }

void CFrameApp::logError(const std::string& text) { Frame::gameLog().error(text); }

// A tick draws nothing until _startMachine has finished, nor once _shutdown has begun, because
// m_running brackets the time in which the machine and the engine can be used.
void CTimerListener::onTimer() {
  CFrameApp* app = CFrameApp::getSingletonPtr();
  if (!app || !app->m_running) return;
  app->m_guiFaults.run("rendering", [app] { app->_renderFrame(); });
}

// Virtual, so a derived frame can replace what one timer tick draws while keeping the loop and the
// guard.
void CFrameApp::_renderFrame() { render(); }

// The hosts are registered in the body, after all members are initialised, so a call that arrives
// through one of them finds the media table and the configuration ready.
CFrameApp::CFrameApp()
    : m_storeHost(new FrameStoreHost(*this)),
      m_stateHost(new FrameStateHost(*this)),
      m_gameSettingHost(new FrameGameSettingHost(*this)),
      m_media(Frame::programFolder()) {
  StoreHost::set(m_storeHost.get());
  StateHost::set(m_stateHost.get());
  GameSettingHost::set(m_gameSettingHost.get());
}

// _shutdown does nothing unless the client was running, so the steps after it also cover a
// start-up that stopped halfway. Each one checks whether there is still something to release,
// since _shutdown may already have done it.
CFrameApp::~CFrameApp() {
  _shutdown();
  // A frame that never reached the running state still gives its services back.
  m_loading.stop();
  // stop() only clears a flag. The thread uses members of the loading window, so it has to end
  // before they are destroyed.
  m_loading.join();
  // The engine's render window lives inside the main window: the engine goes first.
  if (getOgreRoot()) {
    m_sceneMgr = nullptr;
    destroy();
  }
  if (m_window.isCreated()) m_window.destroy();
  if (m_factory) {
    destroyCommonMgr(m_factory.get());
    m_factory.reset();
  }
  m_timerListener.reset();
  m_profile.reset();
  // The global registrations go before the hosts themselves, which are destroyed with the members
  // after this body.
  GameSettingHost::release(m_gameSettingHost.get());
  StateHost::release(m_stateHost.get());
  StoreHost::release(m_storeHost.get());
}

// The fraction is cut off: 60 frames per second give 1000 / 60 = 16.67, so 16 ms, and 30 give 33
// ms. The real rate can therefore lie slightly above the limit.
uint32_t CFrameApp::framePeriod(int fps) {
  if (fps <= 0) return 1;
  const uint32_t period = static_cast<uint32_t>(static_cast<float>(1000.0 / fps));
  return period > 0 ? period : 1;  // limits above 1000 would stop the timer
}

// Changes the running value only; iConfigFrameLimit stays as it is, which is what lets
// resetFrameLimit return to it.
void CFrameApp::setFrameLimit(int fps) {
  m_config.iFrameLimit = fps;
  m_timerPeriod = framePeriod(fps);
  m_timer.setTimer(m_timerPeriod);
}

void CFrameApp::close() { postMessage(WM_CLOSE); }

// Does nothing but store the flag, because neither the message queue nor the log may be touched
// from a signal handler.
void CFrameApp::requestClose() { s_closeRequested.store(true); }

// The message is handled later by the loop, not inside this call, and the timer is woken so that
// the loop gets to it. The queue has no lock: call this from the loop's thread only.
void CFrameApp::postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  m_posted.push_back({message, wParam, lParam});
  m_timer.postWake();
}

// The loading window is told to stop but not waited for, so it may overlap the main window for a
// moment. In windowed mode a 1920x1080 screen puts the corner at (1920 - 1024) / 2 = 448 and (1080
// - 768) / 2 = 156.
void CFrameApp::showMainWindow() {
  m_loading.stop();
  if (!m_window.isCreated()) return;
  if (!m_config.bFullScreen) m_window.move((m_screenWidth - kWindowWidth) / 2, (m_screenHeight - kWindowHeight) / 2);
  m_window.show(SW_SHOW);
  m_window.activate();
}

void CFrameApp::_makeDirs(const std::string& path) {
  std::string p = path;
  // Every folder of the path in turn, then the whole path.
  for (size_t i = 1; i < p.size(); ++i) {
    // Starting at index 1 skips a leading slash. For /a/b/c this makes /a and /a/b, and the call
    // after the loop makes /a/b/c; a folder that exists already just lets mkdir fail.
    if (p[i] == '/') ::mkdir(p.substr(0, i).c_str(), 0755);
  }
  ::mkdir(p.c_str(), 0755);
}

void CFrameApp::_loadConfig() {
  Frame::loadConfig(m_media.file(CFrameMedia::DirConfig, CFrameMedia::FileCfgConfig), m_config);
}

void CFrameApp::_loadNetConfig() {
  Frame::loadNetConfig(m_media.file(CFrameMedia::DirConfig, CFrameMedia::FileCfgNetConfig), m_config);
}

void CFrameApp::_writeConfig() {
  Frame::writeConfig(m_media.file(CFrameMedia::DirConfig, CFrameMedia::FileCfgConfig), m_config);
}

// Writes the whole configuration, so other settings changed since the last write are saved along
// with this one.
void CFrameApp::setKtvMode(bool on) {
  m_config.bKtvMode = on;
  _writeConfig();
}

void CFrameApp::_writeNetConfig() {
  Frame::writeNetConfig(m_media.file(CFrameMedia::DirConfig, CFrameMedia::FileCfgNetConfig), m_config);
}

// Returns only when the loop has ended or start-up failed: exit code 2 stands for no display, 1
// for no main window. Teardown is left to the destructor.
void CFrameApp::Run() {
  if (m_running) return;
  m_exitCode = 0;
  // Sockets need no start-up here; the flag stays false.

  // A user data folder named for this run that does not exist yet starts from the tree's.
  std::string startError;
  // Has to come before the folders below are made: they lie in the user data, and once that folder
  // exists nothing is copied into it. The result is kept because the log service does not exist
  // yet.
  const UserDataStart::Result userData =
      UserDataStart::startFrom(Frame::joinPath(m_media.path(CFrameMedia::DirMedia), CFrameMedia::kUserDataFolder),
                               m_media.userData(), &startError);
  // The libraries the program loads and the programs it starts find the same folder.
  ::setenv(CFrameMedia::kUserDataVariable, m_media.userData().c_str(), 1);
  // The log folder must be there before the log service is created with it further down.
  _makeDirs(m_media.path(CFrameMedia::DirUserLog));
  _makeDirs(m_media.path(CFrameMedia::DirUserPhoto));
  _makeDirs(m_media.path(CFrameMedia::DirUserSong));

  const Os::CDisplayLink display;
  if (!display.isOpen()) {
    const char* name = std::getenv("DISPLAY");
    std::fprintf(stderr, "lumora: cannot open the X display %s%s%s; start it on a desktop or set DISPLAY.\n",
                 name && *name ? "\"" : "", name && *name ? name : "(DISPLAY is not set)", name && *name ? "\"" : "");
    m_exitCode = 2;
    return;
  }
  display.screenSize(m_screenWidth, m_screenHeight);

  if (!m_factory) {
    // The log service takes its files from the frame's media table.
    CCommonLogOptions options;
    options.configPath = m_media.file(CFrameMedia::DirConfig, CFrameMedia::FileCfgLog);
    options.logFolder = m_media.path(CFrameMedia::DirUserLog);
    m_factory = std::make_unique<CCommonMgrFactory>(options);
    createCommonMgr(m_factory.get());
  }

  // The earliest point at which the outcome of the copy can be logged.
  if (userData == UserDataStart::Result::Started)
    logInfo("The user data folder " + m_media.userData() + " starts as a copy of the tree's.");
  else if (userData == UserDataStart::Result::Failed)
    logError("The user data folder " + m_media.userData() + " could not start as a copy of the tree's: " + startError);

  _loadConfig();
  _loadNetConfig();
  // Needs the loaded configuration, so it cannot move above the two load calls.
  Ci::CMiniDump::setCreateFulldumpFile(m_config.bCreateFulldumpFile);
  _writeConfig();
  _writeNetConfig();

  Os::MainWindowOptions options;
  options.fullScreen = m_config.bFullScreen;
  // Full screen takes the size measured from the display, windowed mode the fixed 1024x768.
  options.width = m_config.bFullScreen ? m_screenWidth : kWindowWidth;
  options.height = m_config.bFullScreen ? m_screenHeight : kWindowHeight;
  options.pointerInput = false;  // OIS reads the mouse from this window
  // Installed before create() so that messages raised while the window is being made, WM_CREATE
  // among them, find a handler. It passes the window's own id because m_hWnd is not set until
  // _create.
  m_window.setHandler([this](uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return wndProc(m_window.xid(), message, wParam, lParam);
  });
  if (!m_window.create("Vivra", options)) {
    logError("CFrameApp::Run - the main window was not created: " + m_window.lastError());
    std::fprintf(stderr, "lumora: the main window was not created: %s\n", m_window.lastError().c_str());
    m_exitCode = 1;
    return;
  }
  if (!m_config.bFullScreen) m_window.move((m_screenWidth - kWindowWidth) / 2, (m_screenHeight - kWindowHeight) / 2);
  m_window.setMinSize(kWindowWidth, kWindowHeight);

  // The message loop: posted and window messages first, the render timer when idle.
  for (;;) {
    const int events = m_window.isCreated() ? m_window.pump() : 0;
    if (!_dispatchPosted()) break;
    // As long as window events keep coming the loop goes round again without drawing, so the next
    // frame is based on input that has been fully taken in.
    if (events > 0) continue;
    // The timer paces the loop once it runs. Before that, or after _onClose has stopped it, the
    // bounded wait for window events keeps the loop from spinning.
    if (m_timer.isRunning())
      m_timer.processTimer();
    else if (m_window.isCreated())
      m_window.pumpWait(10);
  }
  logError("CFrameApp::Run - exiting");
}

// exchange reads and clears the flag in one step, so one request produces one WM_CLOSE. Setting
// m_closeDirectly sends that message past eventWindowClose and straight to _onClose.
bool CFrameApp::_dispatchPosted() {
  // A termination request closes as a confirmed exit does: nobody is asked.
  if (s_closeRequested.exchange(false)) {
    logInfo("Exit requested by a signal.");
    m_closeDirectly = true;
    m_posted.push_back({WM_CLOSE, 0, 0});
  }
  while (!m_posted.empty() && !m_quit) {
    // Copied and removed before it is handled, because the handler may post further messages to
    // the same queue. Those are served in this same pass, unless a quit ends it first.
    const Posted message = m_posted.front();
    m_posted.pop_front();
    wndProc(m_hWnd, message.message, message.wParam, message.lParam);
  }
  return !m_quit;
}

intptr_t CFrameApp::_defWindowProc(uintptr_t, uint32_t message, uintptr_t, intptr_t) {
  if (message == WM_CLOSE) {
    // The X window stays until the engine is gone (its render window lives inside);
    // it is hidden now and destroyed with the frame.
    // Without an engine nothing else would end the loop: the quit comes in every case.
    m_window.show(SW_HIDE);
    m_quit = true;
  }
  return 0;
}

// While the client runs, focus, key and text messages are offered to the current state first, and
// a handled one stops there with result 1. Everything else, and whatever the state declines, goes
// to the switch and then to the default handling unless a case returns.
intptr_t CFrameApp::wndProc(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  CFrameApp* app = getSingletonPtr();
  if (!app) {
    logError("Invalid handle value.");
    return 0;
  }
  if (app->m_running && (message == WM_SETFOCUS || message == WM_KILLFOCUS || message == WM_KEYDOWN ||
                         message == WM_KEYUP || message == WM_CHAR || message == WM_IME_COMPOSITION)) {
    Machine* machine = app->m_machine.get();
    // A machine without a current state, or with something pending, must not be given an event.
    // The message is logged as an error and still goes through the switch below.
    if (!machine || !machine->current() || machine->pending()) {
      logError("State machine invalid.");
    } else {
      bool handled = false;
      // If a CEGUI exception is stopped here, handled keeps its false value and the message is
      // treated as declined.
      app->m_guiFaults.run("input", [&] { handled = (*machine)->eventWindowMessage(window, message, wParam, lParam); });
      if (handled) return 1;
    }
  }
  switch (message) {
    case WM_CREATE: return app->_onCreate(window);
    case WM_SETCURSOR: return app->_onSetCursor(window);
    case WM_GETMINMAXINFO: app->m_window.setMinSize(kWindowWidth, kWindowHeight); break;
    case WM_SYSCOMMAND:
      // By the Windows convention the low four bits of a system command are used internally, so
      // they are masked off before comparing.
      switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
          // Result 1 ends the handling here, so a minimise command has no further effect before
          // the client is running.
          if (!app->m_running) return 1;
          logInfo("最小化");
          break;
        case SC_MAXIMIZE: logInfo("最大化"); break;
        case SC_RESTORE: logInfo("还原"); break;
        default: break;
      }
      break;
    case WM_DESTROY:
      if (app->getRenderWnd()) app->m_quit = true;
      break;
    case WM_ACTIVATE:
      // The low word is zero when the window loses activation. m_active then keeps mouse movement
      // from the core application in onMouseMoved.
      if (app->getRenderWnd()) app->m_active = (wParam & 0xFFFF) != 0;
      break;
    case WM_CLOSE:
      // Three ways out: with an engine and m_closeDirectly set the frame closes at once; with a
      // machine the state is asked and the window stays open; without an engine the default
      // handling ends the loop.
      if (app->getRenderWnd()) {
        if (app->m_closeDirectly) return app->_onClose(window);
        if (app->m_machine) {
          (*app->m_machine)->eventWindowClose();
          return 0;
        }
      }
      break;
    default: break;
  }
  return app->_defWindowProc(window, message, wParam, lParam);
}

// In windowed mode the main window stays hidden behind the loading picture until showMainWindow;
// in full screen it is shown at once and the picture lies over it. A standard exception from the
// engine gives -1 and leaves m_createdOnce false.
intptr_t CFrameApp::_onCreate(uintptr_t window) {
  if (!m_createdOnce) {
    m_window.show(m_config.bFullScreen ? SW_SHOW : SW_HIDE);
    const std::string loadingMedia = m_media.path(CFrameMedia::DirMedia);
    m_loading.start(m_screenWidth, m_screenHeight, m_config.bFullScreen, Frame::joinPath(loadingMedia, "loading/"));
    try {
      _create(window);
    } catch (const std::exception& e) {
      logError(std::string("Create coreapp failed: ") + e.what());
      std::fprintf(stderr, "lumora: the engine did not start: %s\n", e.what());
      m_loading.stop();
      return -1;
    }
    m_createdOnce = true;
  }
  return 0;
}

// The order matters: the engine needs the window, the scene and the resource groups need the
// engine, and the states started last need all of them. An exception on the way is caught in
// _onCreate.
void CFrameApp::_create(uintptr_t window) {
  _shutdown();
  m_hWnd = window;
  logInfo("Create coreapp begin.");
  const std::wstring plugins = widePath(m_media.file(CFrameMedia::DirConfig, CFrameMedia::FileCfgOgrePluginRelease));
  const std::wstring config = widePath(m_media.file(CFrameMedia::DirConfig, CFrameMedia::FileCfgOgre));
  const std::wstring resources = widePath(m_media.file(CFrameMedia::DirConfig, CFrameMedia::FileCfgOgreResource));
  const std::wstring ogreLog = widePath(m_media.file(CFrameMedia::DirUserLog, CFrameMedia::FileLogOgre));
  const std::wstring guiLog = widePath(m_media.file(CFrameMedia::DirUserLog, CFrameMedia::FileLogCegui));
  uintptr_t handle = window;
  setOgreLogToTerminal(CCommonLog::wantsConsole(Os::commandLine()));
  create(handle, plugins, config, resources, ogreLog, guiLog, std::vector<std::string>{"test.ani"}, 0, 0, true, false);
  logInfo("Create coreapp end.");
  logInfo("Init resource begin.");
  _initResource();
  logInfo("Init resource end.");

  logInfo("Create state machine.");
  _startMachine(StateMachine::makeAlias<CStateGameNew>());
  logInfo("Create state machine end.");
}

void CFrameApp::_startMachine(const StateMachine::Alias& alias) {
  // ClientMachine holds a plain pointer, so the old machine is withdrawn before the assignment
  // below destroys it. With no old machine this passes null.
  ClientMachine::release(m_machine.get());
  m_machine = std::make_unique<Machine>(alias);
  ClientMachine::set(m_machine.get());
  (*m_machine)->eventAppStart();

  if (m_hWnd) m_profile = std::make_unique<Ci::CProfile>(static_cast<uint32_t>(m_hWnd));
  if (!m_timerListener) m_timerListener = std::make_unique<CTimerListener>();
  m_timer.setListener(m_timerListener.get());
  // Passing the present limit back leaves the setting unchanged; the call is made to work out the
  // period and set the timer.
  setFrameLimit(getFrameLimit());
  _readLauncherFiles();
  // Set last, because timer ticks and window messages start using the machine as soon as this is
  // true.
  m_running = true;
}

void CFrameApp::_readLauncherFiles() {
  const std::string folder = Frame::programFolder();
  m_clientVersion = readVersionFile(Frame::joinPath(folder, "version.dat"));
  Os::CProfile introducer(Frame::joinPath(folder, "Introducer.ini"));
  // One buffer serves all three values, so each is copied into its string before the next read
  // overwrites it. A missing entry gives the empty default.
  char buffer[128];
  introducer.getString("Introducer", "Name", "", buffer, sizeof buffer);
  m_introducerName = buffer;
  introducer.getString("Introducer", "SubName", "", buffer, sizeof buffer);
  m_introducerSubName = buffer;
  introducer.getString("Introducer", "MacAddr", "", buffer, sizeof buffer);
  m_introducerMacAddr = buffer;
}

uint32_t CFrameApp::readVersionFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // Append mode creates a missing file but does not empty one that exists and merely could not
    // be opened for reading.
    std::ofstream create(path, std::ios::binary | std::ios::app);
    return 0;
  }
  // Eight bytes are read but only the first four count. With 02 01 00 00 at offset 8 the result is
  // 2 + 1 * 256 = 258. The zeros set here remain where the file ends early, so a file of exactly 8
  // bytes gives 0.
  unsigned char bytes[8] = {0};
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 8) return 0;
  in.seekg(8);
  in.read(reinterpret_cast<char*>(bytes), 8);
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Runs once the engine exists. Scene objects are created under fixed names, which have to be
// unique within the scene manager. A missing resource group is logged and skipped, so start-up
// goes on without it.
void CFrameApp::_initResource() {
  Ogre::Root* root = getOgreRoot();
  m_sceneMgr = root->createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME, "scenemgr_main");
  m_sceneMgr->setDisplaySceneNodes(false);

  Ogre::Camera* camera = m_sceneMgr->createCamera("camera_main");
  camera->setNearClipDistance(1);
  Ogre::SceneNode* cameraNode = m_sceneMgr->getRootSceneNode()->createChildSceneNode("scenenode_camera");
  cameraNode->attachObject(camera);
  cameraNode->setPosition(0, 0, 5);
  cameraNode->lookAt(Ogre::Vector3(0, 0, 0), Ogre::Node::TS_WORLD);
  Ogre::Viewport* viewport = getViewport();
  viewport->setCamera(camera);
  // Skips the division while the viewport has no height; the camera then keeps its default aspect
  // ratio.
  if (viewport->getActualHeight() > 0)
    camera->setAspectRatio(Ogre::Real(viewport->getActualWidth()) / Ogre::Real(viewport->getActualHeight()));

  m_sceneMgr->getRootSceneNode()->createChildSceneNode("scenenode_main");
  m_sceneMgr->getRootSceneNode()->createChildSceneNode("scenenode_temp");

  logInfo("Init ogre resource groups.");
  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  for (const char* group : {"Ogre", "Cegui", "Sound", "Movie"}) {
    if (groups.resourceGroupExists(group))
      groups.initialiseResourceGroup(group);
    else
      logError(std::string("Resource group missing: ") + group);
  }
  // The stages, avatars and effects of this tree's resource list are in the default group:
  // initialised too, so their material and particle scripts are parsed.
  if (groups.resourceGroupExists(Ogre::RGN_DEFAULT)) groups.initialiseResourceGroup(Ogre::RGN_DEFAULT);
  logInfo("Init ogre resource groups end.");
  // CEGUI's files without a group of their own (the window resources, layouts) come from
  // the engine's group "Cegui".
  if (CEGUI::System* gui = CEGUI::System::getSingletonPtr())
    if (CEGUI::ResourceProvider* provider = gui->getResourceProvider()) provider->setDefaultResourceGroup("Cegui");
}

// Stops drawing and ends the loop, but releases neither the machine nor the engine. The listener
// is detached from the timer before it is deleted, since the timer refers to it by plain pointer.
intptr_t CFrameApp::_onClose(uintptr_t window) {
  m_timer.killTimer();
  m_timer.setListener(nullptr);
  m_timerListener.reset();
  m_createdOnce = false;
  return _defWindowProc(window, WM_CLOSE, 0, 0);
}

// By the Windows convention a non-zero result means the cursor has been dealt with, so no default
// cursor is set.
intptr_t CFrameApp::_onSetCursor(uintptr_t) { return 1; }

// Called at the start of _create and by the destructor; the flag makes a repeated call harmless.
// The states go first because they use the engine, and the common manager goes last because the
// steps before it still write to the log.
void CFrameApp::_shutdown() {
  if (!m_running) return;
  // Cleared before anything is released, so that no tick or window message reaches the machine
  // while it is being taken down.
  m_running = false;
  if (m_framesRendered > 0) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_firstFrame).count();
    char text[96];
    std::snprintf(text, sizeof text, "Rendered %llu frames in %.2f s.",
                  static_cast<unsigned long long>(m_framesRendered), seconds);
    logInfo(text);
  }
  logInfo("Write config.");
  _writeConfig();
  if (m_machine) {
    logInfo("Release state machine.");
    (*m_machine)->eventAppRelease();
    ClientMachine::release(m_machine.get());
    m_machine.reset();
    logInfo("State machine destroyed.");
  }
  // Without services the engine is left alone here, and the destructor destroys it after joining
  // the loading thread. The scene manager belongs to the engine, so its pointer is cleared first.
  if (m_servicesCreated) {
    logInfo("Destroy coreapp.");
    m_sceneMgr = nullptr;
    destroy();
    logInfo("Coreapp destroyed.");
  }
  if (m_factory) {
    logInfo("Destroy common manager.");
    destroyCommonMgr(m_factory.get());
    m_factory.reset();
  }
}

bool CFrameApp::frameStarted(const Ogre::FrameEvent& evt) {
  const bool result = Ci::CCoreApp::frameStarted(evt);
  // The clock starts at the first frame rather than at program start, so the summary in _shutdown
  // leaves out the loading time.
  if (m_framesRendered++ == 0) m_firstFrame = std::chrono::steady_clock::now();
  // The first argument leaves the children out: only the root node's own transform is refreshed.
  if (m_sceneMgr) m_sceneMgr->getRootSceneNode()->_update(false, true);
  return result;
}

// The state is updated before the core application's part, so changes it makes are in place when
// that runs. The machine can be null during teardown, hence the test.
bool CFrameApp::frameRenderingQueued(const Ogre::FrameEvent& evt) {
  if (m_machine) (*m_machine)->eventFrameUpdate(evt.timeSinceLastFrame);
  return Ci::CCoreApp::frameRenderingQueued(evt);
}

bool CFrameApp::frameEnded(const Ogre::FrameEvent& evt) {
  if (m_machine) (*m_machine)->eventFrameEnded();
  return Ci::CCoreApp::frameEnded(evt);
}

// The two receivers are guarded separately, so an exception from the windows does not cost the
// state its event. The result comes from the core application, or is true when the window is
// inactive.
bool CFrameApp::onMouseMoved(const OIS::MouseEvent& evt) {
  bool result = true;
  if (m_active) m_guiFaults.run("input", [&] { result = Ci::CCoreApp::onMouseMoved(evt); });
  if (m_machine) m_guiFaults.run("input", [&] { (*m_machine)->eventMouseInput(evt); });
  return result;
}

// A press outside the mouse area is dropped with result false.
bool CFrameApp::onMousePressed(const OIS::MouseEvent& evt, OIS::MouseButtonID id) {
  bool result = false;
  if (isInsideWindow(evt.state)) m_guiFaults.run("input", [&] { result = Ci::CCoreApp::onMousePressed(evt, id); });
  return result;
}

// Passed on wherever the pointer is, unlike a press, so a button pressed inside and let go outside
// does not stay down for the windows.
bool CFrameApp::onMouseReleased(const OIS::MouseEvent& evt, OIS::MouseButtonID id) {
  bool result = false;
  m_guiFaults.run("input", [&] { result = Ci::CCoreApp::onMouseReleased(evt, id); });
  return result;
}

bool CFrameApp::onKeyReleased(const OIS::KeyEvent& evt) {
  bool result = false;
  m_guiFaults.run("input", [&] { result = Ci::CCoreApp::onKeyReleased(evt); });
  return result;
}

// The borders are excluded: with a width of 1024 the positions 1 to 1023 count as inside, 0 and
// 1024 do not. OIS clamps the absolute position to this range, so a pointer pushed past an edge
// rests on an excluded value.
bool CFrameApp::isInsideWindow(const OIS::MouseState& state) {
  return state.X.abs > 0 && state.X.abs < state.width && state.Y.abs > 0 && state.Y.abs < state.height;
}

// Passing these keys on from OIS as well would make one keystroke act twice, for example by
// deleting two characters. A key added here must also arrive as a window message, or it is lost.
bool CFrameApp::isConsumedKey(OIS::KeyCode key) {
  switch (key) {
    case OIS::KC_BACK:
    case OIS::KC_TAB:
    case OIS::KC_HOME:
    case OIS::KC_UP:
    case OIS::KC_LEFT:
    case OIS::KC_RIGHT:
    case OIS::KC_END:
    case OIS::KC_DOWN:
    case OIS::KC_DELETE: return true;
    default: return false;
  }
}

// For the remaining keys the windows come first and the state second, each under its own guard.
// The state gets the key even if the windows have used it, and the result reflects the windows'
// side only.
bool CFrameApp::onKeyPressed(const OIS::KeyEvent& evt) {
  if (isConsumedKey(evt.key)) return true;
  bool result = false;
  m_guiFaults.run("input", [&] { result = Ci::CCoreApp::onKeyPressed(evt); });
  if (m_machine) m_guiFaults.run("input", [&] { (*m_machine)->eventKeyInput(static_cast<uint16_t>(evt.key)); });
  return result;
}
