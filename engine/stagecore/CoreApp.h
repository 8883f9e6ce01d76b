#pragma once
// The engine application: OGRE root and render window in a host X window, one viewport,
// resource locations, input over OIS, CEGUI, unique engine object names.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <OgreFrameListener.h>

#include "stagecore/CoreOwner.h"
#include "stagecore/HeapTrim.h"
#include "stagecore/InputListener.h"
#include "stagecore/StagecoreApi.h"

namespace Os {
class CDisplayLink;
}

namespace Ogre {
class LogManager;
class Root;
class RenderWindow;
class Viewport;
}  // namespace Ogre

namespace Ci {

class CInputMgr;
class CUiMgr;
class CUniqueId;
class CMovieMgr;

class STAGECORE_API CCoreApp : public Ogre::FrameListener, public IInputListener, public ICoreOwner {
 public:
  CCoreApp();
  virtual ~CCoreApp();

  // `window`: in the host X window, out the window drawn into. Paths are wide text.
  // Without a reachable X display it throws std::runtime_error; engine errors pass through.
  // Whether OGRE's log also goes to the terminal (the program's "-console"); off by
  // default. Takes effect at the next create.
  void setOgreLogToTerminal(bool on) { m_ogreLogToTerminal = on; }
  void create(uintptr_t& window, const std::wstring& pluginFile, const std::wstring& configFile,
              const std::wstring& resourceFile, const std::wstring& logFile, const std::wstring& guiLogFile,
              const std::vector<std::string>& aniFiles, int width, int height, bool followSystemCursor,
              bool fullScreen);
  void destroy();
  void render();

  uintptr_t getWindowHandle() const override { return m_window; }
  uintptr_t getFrameHWnd() const { return m_frameWindow; }
  Ogre::Root* getOgreRoot() const { return m_root; }
  Ogre::RenderWindow* getRenderWnd() const { return m_renderWindow; }
  Ogre::Viewport* getViewport() const { return m_viewport; }
  CUiMgr* getUiMgr() const { return m_uiMgr; }
  CInputMgr* getInputMgr() const { return m_inputMgr; }
  // The movie manager (null before create).
  CMovieMgr* getMovieMgr() const { return m_movieMgr; }
  // The display connection of the engine's own window queries (null before create).
  const Os::CDisplayLink* getDisplayLink() const override { return m_display.get(); }

  // "cicore_" and a new id in decimal.
  std::string genUniqueName() override;
  // Gives the name's id back; throws std::invalid_argument when the rest is no decimal integer.
  void freeUniqueName(const std::string& name) override;

  void windowResized(bool fullScreen, int width, int height);
  void _onWindowResized();
  // Message parameters as the main window hands them out.
  void onWindowMsg(uint32_t message, uintptr_t wParam, intptr_t lParam, int& result);

  bool frameStarted(const Ogre::FrameEvent& evt) override;
  bool frameRenderingQueued(const Ogre::FrameEvent& evt) override;
  bool frameEnded(const Ogre::FrameEvent& evt) override;

  bool onMouseMoved(const OIS::MouseEvent& evt) override;
  bool onMousePressed(const OIS::MouseEvent& evt, OIS::MouseButtonID id) override;
  bool onMouseReleased(const OIS::MouseEvent& evt, OIS::MouseButtonID id) override;
  bool onKeyPressed(const OIS::KeyEvent& evt) override;
  bool onKeyReleased(const OIS::KeyEvent& evt) override;

  // The folder of the running program (from /proc/self/exe), with a trailing '/'.
  static std::string programFolder();

 protected:
  void _setupResources(const std::wstring& resourceFile);
  void _loadProgramPlugins(const std::string& pluginFile);

 private:
  bool m_created;
  uintptr_t m_window;
  uintptr_t m_frameWindow;
  std::string m_namePrefix;
  Ogre::Root* m_root;
  std::unique_ptr<Ogre::LogManager> m_logMgr;
  bool m_ogreLogToTerminal = false;
  Ogre::RenderWindow* m_renderWindow;
  CInputMgr* m_inputMgr;
  CUiMgr* m_uiMgr;
  CMovieMgr* m_movieMgr;
  CUniqueId* m_uniqueId;
  Ogre::Viewport* m_viewport;
  std::unique_ptr<Os::CDisplayLink> m_display;
  class ViewportPrep;
  ViewportPrep* m_viewportPrep;  // readies the camera-less viewport for CEGUI
  HeapTrim m_heapTrim;           // what a screen freed goes back to the system
};

}  // namespace Ci
