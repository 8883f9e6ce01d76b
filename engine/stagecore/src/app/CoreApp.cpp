/*
 * Brings the engine up on an X window, runs its frames and takes it down again. create() opens the
 * display, then builds the OGRE root and render window, then the input, UI and movie managers.
 * render() runs one OGRE frame, and OGRE calls back into frameRenderingQueued(), which drives the
 * managers. Mouse and key events travel from the input manager through this object to the UI
 * manager. destroy() can be repeated, and create() begins with it, so the engine can be created
 * anew. Unique names can be made and freed only while the engine is created.
 */
#include "stagecore/CoreApp.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <stdexcept>

#include <OgreConfigFile.h>
#include <OgreLogManager.h>
#include <OgreRenderSystem.h>
#include <OgreRenderTargetListener.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreViewport.h>
#include "basekit/CUtility.h"
#include "stagecore/FullClear.h"
#include "stagecore/InputMgr.h"
#include "stagecore/Movie.h"
#include "stagecore/StageLog.h"
#include "stagecore/UiAniMgr.h"
#include "stagecore/UiMgr.h"
#include "stagecore/UniqueId.h"

// Last: Xlib macros clash with CEGUI names.
#include "oskit/MainWindow.h"

namespace Ci {

namespace {

std::string narrowPath(const std::wstring& wide) {
  // Linux file names are UTF-8.
  std::string out;
  Co::CUtility::wc2utf(wide.c_str(), out);
  return out;
}

bool isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

}  // namespace

// A viewport without camera is neither made current nor cleared by OGRE, and CEGUI's
// renderer needs a current viewport: this does both before each update of the window.
class CCoreApp::ViewportPrep : public Ogre::RenderTargetListener {
 public:
  explicit ViewportPrep(Ogre::Viewport* viewport) : m_viewport(viewport) {}
  void preViewportUpdate(const Ogre::RenderTargetViewportEvent& evt) override {
    // OGRE itself makes a viewport with a camera current and clears it, and other viewports of the
    // window are not this listener's concern.
    if (evt.source != m_viewport || m_viewport->getCamera()) return;
    Ogre::RenderSystem* system = Ogre::Root::getSingleton().getRenderSystem();
    system->_setViewport(m_viewport);
    if (m_viewport->getClearEveryFrame()) {
      system->clearFrameBuffer(m_viewport->getClearBuffers(), m_viewport->getBackgroundColour());
    }
  }

 private:
  Ogre::Viewport* m_viewport;
};

CCoreApp::CCoreApp()
    : m_created(false),
      m_window(0),
      m_frameWindow(0),
      m_namePrefix("cicore_"),
      m_root(nullptr),
      m_renderWindow(nullptr),
      m_inputMgr(nullptr),
      m_uiMgr(nullptr),
      m_movieMgr(nullptr),
      m_uniqueId(nullptr),
      m_viewport(nullptr),
      m_display(nullptr),
      m_viewportPrep(nullptr) {}

CCoreApp::~CCoreApp() {}

// Keeps the trailing slash so that a file name can be appended directly: "/opt/app/bin/game" gives
// "/opt/app/bin/". If the link cannot be read, the working folder stands in.
std::string CCoreApp::programFolder() {
  char buffer[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (length <= 0) return "./";
  std::string path(buffer, static_cast<size_t>(length));
  return path.substr(0, path.rfind('/') + 1);
}

// The window argument works both ways: windowed mode reads the host window from it, full screen
// writes the new window's id to it. The width and height arguments count only for full screen.
void CCoreApp::create(uintptr_t& window, const std::wstring& pluginFile, const std::wstring& configFile,
                      const std::wstring& resourceFile, const std::wstring& logFile, const std::wstring& guiLogFile,
                      const std::vector<std::string>& aniFiles, int width, int height, bool followSystemCursor,
                      bool fullScreen) {
  destroy();

  // Without a display neither OGRE nor OIS can run: stop here with a clear error.
  auto display = std::make_unique<Os::CDisplayLink>();
  if (!display->isOpen()) {
    const char* name = std::getenv("DISPLAY");
    std::string text = "CCoreApp::create: cannot open the X display";
    text += name && *name ? std::string(" \"") + name + "\"" : std::string(" (DISPLAY is not set)");
    stageLog(1, text);
    throw std::runtime_error(text);
  }
  m_display = std::move(display);
  // Set before the steps that may throw, so that destroy() can clean up a create() that stopped
  // halfway. A failed display leaves it false, as there is nothing to undo.
  m_created = true;

  const std::string plugins = narrowPath(pluginFile);
  const std::string config = narrowPath(configFile);
  const std::string log = narrowPath(logFile);

  // The root takes the log manager made here, whose log writes the file and reaches the
  // terminal only when asked.
  if (!Ogre::LogManager::getSingletonPtr()) {
    // A log manager that already exists is used as it is, and since m_logMgr then stays empty,
    // destroy() does not delete it.
    m_logMgr = std::make_unique<Ogre::LogManager>();
    m_logMgr->createLog(log, true, m_ogreLogToTerminal, false);
  }
  m_root = new Ogre::Root(plugins, config, log);
  // The saved configuration can name a render system that comes from a plug-in, so the plug-ins
  // load before restoreConfig().
  _loadProgramPlugins(plugins);
  m_root->restoreConfig();
  // False keeps OGRE from making a window of its own; the window is made below.
  m_root->initialise(false, "", "");

  if (fullScreen) {
    m_renderWindow =
        m_root->createRenderWindow(plugins, static_cast<unsigned>(width), static_cast<unsigned>(height), true);
    unsigned long xid = 0;
    m_renderWindow->getCustomAttribute("WINDOW", &xid);
    window = static_cast<uintptr_t>(xid);
  } else {
    // OGRE's GLX window keeps no size of an "externalWindowHandle" window; as a child
    // filling the host ("parentWindowHandle") it follows the host's size.
    unsigned width = 0, height = 0;
    // The host's real size counts here, through locals that hide the arguments of the same name.
    // They stay 0 when the size cannot be read.
    int hostWidth = 0, hostHeight = 0;
    if (m_display->windowSize(window, hostWidth, hostHeight)) {
      width = static_cast<unsigned>(hostWidth);
      height = static_cast<unsigned>(hostHeight);
    }
    Ogre::NameValuePairList params;
    params["parentWindowHandle"] = std::to_string(window);
    m_renderWindow = m_root->createRenderWindow(plugins, width, height, false, &params);
  }
  m_window = window;
  m_frameWindow = window;

  // No camera is attached, which is why the viewport needs ViewportPrep below.
  m_viewport = m_renderWindow->addViewport(nullptr, 1, 0.0f, 0.0f, 1.0f, 1.0f);
  m_viewport->setBackgroundColour(Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f));
  m_viewport->setClearEveryFrame(true, kFullClear);
  m_viewportPrep = new ViewportPrep(m_viewport);
  m_renderWindow->addListener(m_viewportPrep);

  m_root->addFrameListener(this);
  _setupResources(resourceFile);

  // genUniqueName() throws without this object, so it exists before the managers, which are handed
  // this application.
  m_uniqueId = new CUniqueId();

  m_inputMgr = new CInputMgr(this);
  // Events that arrive before the UI manager exists are answered with false by the handlers at the
  // end.
  m_inputMgr->create(m_window, this);

  m_uiMgr = new CUiMgr(this);
  m_uiMgr->create(m_renderWindow, guiLogFile, aniFiles, followSystemCursor);

  m_movieMgr = new CMovieMgr(this);
  m_movieMgr->create();
}

void CCoreApp::_loadProgramPlugins(const std::string& pluginFile) {
  // "ProgramPlugin=<name>": plug-ins of ours, beside the program (OGRE's own list
  // has a single plug-in folder, the system one).
  Ogre::ConfigFile list;
  try {
    // The same file also goes to Ogre::Root as its plug-in list. If it cannot be read, no program
    // plug-ins are loaded and create() goes on.
    list.load(pluginFile);
  } catch (const Ogre::Exception&) {
    return;
  }
  for (const std::string& name : list.getMultiSetting("ProgramPlugin")) {
    if (name.empty()) continue;
    m_root->loadPlugin(isAbsolute(name) ? name : programFolder() + name);
  }
}

void CCoreApp::_setupResources(const std::wstring& resourceFile) {
  Ogre::ConfigFile file;
  // A tab, colon or equals sign separates key and value. Unlike the plug-in list, a file that
  // fails to load ends create() with an exception.
  file.load(narrowPath(resourceFile), "\t:=", true);
  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  const std::string base = programFolder();
  for (const auto& section : file.getSettingsBySection()) {
    for (const auto& setting : section.second) {
      // Relative locations are taken from the program folder, never the working folder.
      const std::string location = isAbsolute(setting.second) ? setting.second : base + setting.second;
      // The section names the resource group, the key the location type and the value the path;
      // the final true includes subfolders. "FileSystem=media" under "[General]" adds the
      // program's own media folder to the group General.
      groups.addResourceLocation(location, setting.first, section.first, true);
    }
  }
}

// The flag is cleared first, so a second call returns at once. Each part is tested for null,
// because create() may have thrown before making it.
void CCoreApp::destroy() {
  if (!m_created) return;
  m_created = false;
  // The movie manager loses its video manager and goes first.
  if (m_movieMgr) {
    m_movieMgr->destroy();
    delete m_movieMgr;
    m_movieMgr = nullptr;
  }
  if (m_uiMgr) {
    m_uiMgr->destroy();
    delete m_uiMgr;
    m_uiMgr = nullptr;
  }
  if (m_inputMgr) {
    m_inputMgr->destroy();
    delete m_inputMgr;
    m_inputMgr = nullptr;
  }
  delete m_uniqueId;
  m_uniqueId = nullptr;
  // The listener is taken off while the render window still exists, and only then deleted.
  if (m_renderWindow && m_viewportPrep) m_renderWindow->removeListener(m_viewportPrep);
  delete m_viewportPrep;
  m_viewportPrep = nullptr;
  // Deleting the root also destroys the render window and its viewport, so those pointers are
  // merely cleared below.
  delete m_root;
  m_root = nullptr;
  // The root logs while it shuts down, so the log manager must outlive it.
  m_logMgr.reset();
  m_renderWindow = nullptr;
  m_viewport = nullptr;
  m_display.reset();
}

void CCoreApp::render() {
  if (m_root) m_root->renderOneFrame();
}

// The first name is "cicore_1". Names passed to freeUniqueName() come back in later calls.
std::string CCoreApp::genUniqueName() {
  if (!m_uniqueId) throw std::logic_error("CCoreApp::genUniqueName: the engine is not created");
  return m_namePrefix + std::to_string(m_uniqueId->genUniqueId());
}

// Undoes genUniqueName(): "cicore_12" becomes "12" and id 12 is free again. The name must no
// longer be in use, since the next call may hand it out.
void CCoreApp::freeUniqueName(const std::string& name) {
  if (!m_uniqueId) throw std::logic_error("CCoreApp::freeUniqueName: the engine is not created");
  std::string rest = name;
  const size_t at = rest.find(m_namePrefix);
  if (at != std::string::npos) rest.erase(at, m_namePrefix.size());
  size_t used = 0;
  int id = 0;
  try {
    id = std::stoi(rest, &used, 10);
  } catch (const std::exception&) {
    // Covers text without digits as well as numbers too large for an int.
    throw std::invalid_argument("CCoreApp::freeUniqueName: not a unique name: " + name);
  }
  // stoi stops at the first character that is no digit: for "12x" it has used 2 of 3 characters,
  // so the name is refused.
  if (used != rest.size()) throw std::invalid_argument("CCoreApp::freeUniqueName: not a unique name: " + name);
  m_uniqueId->freeUniqueId(id);
}

void CCoreApp::windowResized(bool fullScreen, int width, int height) {
  if (m_renderWindow)
    m_renderWindow->setFullscreen(fullScreen, static_cast<unsigned>(width), static_cast<unsigned>(height));
}

void CCoreApp::_onWindowResized() {
  int width = 0, height = 0;
  // A size that cannot be read becomes 0 by 0. The render window is then not resized to it, but
  // the UI and input managers are still told.
  if (m_display && m_window && !m_display->windowSize(m_window, width, height)) width = height = 0;
  if (m_renderWindow && !m_renderWindow->isClosed()) {
    // OGRE picks up the window's present size first, so the comparison below resizes only when the
    // child really differs from the host.
    m_renderWindow->windowMovedOrResized();
    // The child window takes the host's new size.
    if (width > 0 && height > 0 &&
        (m_renderWindow->getWidth() != static_cast<unsigned>(width) ||
         m_renderWindow->getHeight() != static_cast<unsigned>(height))) {
      m_renderWindow->resize(static_cast<unsigned>(width), static_cast<unsigned>(height));
    }
  }
  if (m_uiMgr) m_uiMgr->onWindowResized(width, height);
  if (m_inputMgr && m_inputMgr->getMouse()) m_inputMgr->onWindowResized(width, height);
}

void CCoreApp::onWindowMsg(uint32_t, uintptr_t, intptr_t, int& result) { result = 0; }

bool CCoreApp::frameStarted(const Ogre::FrameEvent&) { return true; }
bool CCoreApp::frameEnded(const Ogre::FrameEvent&) { return true; }

// OGRE calls this once the frame's rendering commands are issued and before the buffers are
// swapped. Input comes first, so its events reach the UI before the animations advance; returning
// true keeps OGRE rendering.
bool CCoreApp::frameRenderingQueued(const Ogre::FrameEvent& evt) {
  if (m_inputMgr) m_inputMgr->update(evt.timeSinceLastFrame);
  if (m_uiMgr) {
    if (CUiAniMgr* ani = m_uiMgr->getUiAniMgr()) {
      // The clock moves before drawing, so render() shows the values of the new time.
      ani->update(evt.timeSinceLastFrame);
      ani->render();
    }
    m_uiMgr->_updateCeguiCursor();
  }
  if (m_movieMgr) m_movieMgr->update(evt.timeSinceLastFrame);
  m_heapTrim.tick(evt.timeSinceLastFrame);
  return true;
}

// Like the handlers below, this answers false while there is no UI manager, as during parts of
// create() and destroy().
bool CCoreApp::onMouseMoved(const OIS::MouseEvent& evt) { return m_uiMgr ? m_uiMgr->onMouseMoved(evt) : false; }
bool CCoreApp::onMousePressed(const OIS::MouseEvent& evt, OIS::MouseButtonID id) {
  return m_uiMgr ? m_uiMgr->onMousePressed(evt, id) : false;
}
bool CCoreApp::onMouseReleased(const OIS::MouseEvent& evt, OIS::MouseButtonID id) {
  return m_uiMgr ? m_uiMgr->onMouseReleased(evt, id) : false;
}
bool CCoreApp::onKeyPressed(const OIS::KeyEvent& evt) { return m_uiMgr ? m_uiMgr->onKeyPressed(evt) : false; }
bool CCoreApp::onKeyReleased(const OIS::KeyEvent& evt) { return m_uiMgr ? m_uiMgr->onKeyReleased(evt) : false; }

}  // namespace Ci
