#pragma once
// CEGUI on the engine's render window with the OGRE renderer: input injection into the
// default GUI context, the CEGUI cursor on the system cursor, the UI animation manager.
#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>
#include <OIS/OISKeyboard.h>
#include <OIS/OISMouse.h>

#include "stagecore/CoreOwner.h"
#include "stagecore/StagecoreApi.h"

namespace Ogre {
class RenderWindow;
}
namespace CEGUI {
class OgreRenderer;
}

namespace Ci {

class CUiAniMgr;
class TextureCodec;

class STAGECORE_API CUiMgr {
 public:
  explicit CUiMgr(ICoreOwner* owner);
  virtual ~CUiMgr();

  // Starts CEGUI; the GUI event log is truncated. Throws when the log cannot be opened.
  void create(Ogre::RenderWindow* window, const std::wstring& guiLogFile, const std::vector<std::string>& aniFiles,
              bool followSystemCursor);
  void destroy();
  void update(float seconds);

  bool onMouseMoved(const OIS::MouseEvent& evt);
  bool onMousePressed(const OIS::MouseEvent& evt, OIS::MouseButtonID id);
  bool onMouseReleased(const OIS::MouseEvent& evt, OIS::MouseButtonID id);
  bool onKeyPressed(const OIS::KeyEvent& evt);
  bool onKeyReleased(const OIS::KeyEvent& evt);
  void onWindowResized(int width, int height);

  static bool propertyCallback(CEGUI::Window* window, CEGUI::String& name, CEGUI::String& value, void* userData);
  // Drops the rasterised glyphs of the named font; throws CEGUI::UnknownObjectException
  // for a font the font manager does not hold.
  void freeFontData(const std::string& fontName);

  CEGUI::OgreRenderer* getGuiRenderer() const { return m_renderer; }
  CUiAniMgr* getUiAniMgr() const { return m_aniMgr; }
  bool isCreated() const { return m_created; }

  // OIS button -> CEGUI button: 1 right, 2 middle, 3 first extra, anything else left.
  static CEGUI::MouseButton _convertOISMouseButtonToCegui(int button);
  // Shows the CEGUI cursor at the system cursor inside the client area, hides it outside.
  void _updateCeguiCursor();

 private:
  bool m_created;
  bool m_followSystemCursor;
  ICoreOwner* m_owner;
  Ogre::RenderWindow* m_renderWindow;
  CEGUI::System* m_system;
  CEGUI::OgreRenderer* m_renderer;
  CEGUI::GUIContext* m_renderingRoot;  // the default rendering root (0.8: the default GUI context)
  CEGUI::ImageManager* m_imageManager;
  CEGUI::WindowManager* m_windowManager;
  CUiAniMgr* m_aniMgr;
  TextureCodec* m_codec;           // the GUI's image codec while CEGUI runs
  CEGUI::ImageCodec* m_bootCodec;  // the renderer's own, given back before it goes
};

}  // namespace Ci
