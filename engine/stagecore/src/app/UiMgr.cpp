#include "stagecore/UiMgr.h"

#include <CEGUI/RendererModules/Ogre/Renderer.h>
#include <OgreRenderWindow.h>

#include "basekit/CUtility.h"
#include "stagecore/TextureCodec.h"
#include "stagecore/UiAniMgr.h"
#include "stagecore/UiLoggerFix.h"

// Last: Xlib macros clash with CEGUI names.
#include "oskit/MainWindow.h"

namespace Ci {

CUiMgr::CUiMgr(ICoreOwner* owner)
    : m_created(false),
      m_followSystemCursor(false),
      m_owner(owner),
      m_renderWindow(nullptr),
      m_system(nullptr),
      m_renderer(nullptr),
      m_renderingRoot(nullptr),
      m_imageManager(nullptr),
      m_windowManager(nullptr),
      m_aniMgr(nullptr),
      m_codec(nullptr),
      m_bootCodec(nullptr) {}

CUiMgr::~CUiMgr() {}

void CUiMgr::create(Ogre::RenderWindow* window, const std::wstring& guiLogFile,
                    const std::vector<std::string>& aniFiles, bool followSystemCursor) {
  destroy();
  m_created = true;
  m_renderWindow = window;
  m_followSystemCursor = followSystemCursor;

  // Stays CEGUI's logger until the process ends; a later one takes over.
  CEGUI::CUiLoggerFix::releaseSingleton();
  CEGUI::CUiLoggerFix* logger = new CEGUI::CUiLoggerFix();
  std::string utf8;
  Co::CUtility::wc2utf(guiLogFile.c_str(), utf8);
  try {
    logger->setLogFilename(CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(utf8.c_str())), false);
  } catch (...) {
    m_created = false;
    m_renderWindow = nullptr;
    throw;
  }
  logger->setLoggingLevel(CEGUI::Informative);

  m_renderer = &CEGUI::OgreRenderer::bootstrapSystem(*window);
  m_system = CEGUI::System::getSingletonPtr();
  m_imageManager = CEGUI::ImageManager::getSingletonPtr();
  m_windowManager = CEGUI::WindowManager::getSingletonPtr();
  if (m_system) {
    m_renderingRoot = &m_system->getDefaultGUIContext();
    m_bootCodec = &m_system->getImageCodec();
    m_codec = new TextureCodec();
    m_system->setImageCodec(*m_codec);
  }

  m_aniMgr = new CUiAniMgr();
  m_aniMgr->setup(aniFiles);
}

namespace {

// Every window connects at its making to the global event of a font's size change, and
// CEGUI cuts each connection by a linear search through all of them: destroying thousands
// of windows one by one takes seconds. With the whole GUI going, the event goes first and
// cuts them all at once.
void dropFontSizeEvent() {
  if (CEGUI::GlobalEventSet* global = CEGUI::GlobalEventSet::getSingletonPtr())
    global->removeEvent(CEGUI::Font::EventNamespace + "/" + CEGUI::Font::EventRenderSizeChanged);
}

}  // namespace

void CUiMgr::destroy() {
  if (!m_created) return;
  m_created = false;
  delete m_aniMgr;
  m_aniMgr = nullptr;
  if (m_renderer) {
    dropFontSizeEvent();
    // The renderer destroys the codec in place as its own.
    if (m_system && m_bootCodec) m_system->setImageCodec(*m_bootCodec);
    CEGUI::OgreRenderer::destroySystem();
    m_renderer = nullptr;
  }
  delete m_codec;
  m_codec = nullptr;
  m_bootCodec = nullptr;
  m_system = nullptr;
  m_renderingRoot = nullptr;
  m_imageManager = nullptr;
  m_windowManager = nullptr;
  m_renderWindow = nullptr;
}

void CUiMgr::update(float seconds) {
  if (m_aniMgr) {
    m_aniMgr->update(seconds);
    m_aniMgr->render();
  }
  _updateCeguiCursor();
}

bool CUiMgr::onMouseMoved(const OIS::MouseEvent& evt) {
  if (!m_system) return false;
  CEGUI::GUIContext& context = m_system->getDefaultGUIContext();
  const float wheel = static_cast<float>(evt.state.Z.rel);
  if (wheel != 0.0f) context.injectMouseWheelChange(wheel);
  return context.injectMousePosition(static_cast<float>(evt.state.X.abs), static_cast<float>(evt.state.Y.abs));
}

CEGUI::MouseButton CUiMgr::_convertOISMouseButtonToCegui(int button) {
  switch (button) {
    case 1: return CEGUI::RightButton;
    case 2: return CEGUI::MiddleButton;
    case 3: return CEGUI::X1Button;
    default: return CEGUI::LeftButton;
  }
}

// A button acts where its own event puts the pointer: a move that came in the same
// frame is reported to the listener only after the button, so the position goes first.
bool CUiMgr::onMousePressed(const OIS::MouseEvent& evt, OIS::MouseButtonID id) {
  if (!m_system) return false;
  CEGUI::GUIContext& context = m_system->getDefaultGUIContext();
  context.injectMousePosition(static_cast<float>(evt.state.X.abs), static_cast<float>(evt.state.Y.abs));
  return context.injectMouseButtonDown(_convertOISMouseButtonToCegui(id));
}

bool CUiMgr::onMouseReleased(const OIS::MouseEvent& evt, OIS::MouseButtonID id) {
  if (!m_system) return false;
  CEGUI::GUIContext& context = m_system->getDefaultGUIContext();
  context.injectMousePosition(static_cast<float>(evt.state.X.abs), static_cast<float>(evt.state.Y.abs));
  return context.injectMouseButtonUp(_convertOISMouseButtonToCegui(id));
}

bool CUiMgr::onKeyPressed(const OIS::KeyEvent& evt) {
  if (!m_system) return false;
  return m_system->getDefaultGUIContext().injectKeyDown(static_cast<CEGUI::Key::Scan>(evt.key));
}

bool CUiMgr::onKeyReleased(const OIS::KeyEvent& evt) {
  if (!m_system) return false;
  return m_system->getDefaultGUIContext().injectKeyUp(static_cast<CEGUI::Key::Scan>(evt.key));
}

void CUiMgr::onWindowResized(int width, int height) {
  if (m_system) m_system->notifyDisplaySizeChanged(CEGUI::Sizef(static_cast<float>(width), static_cast<float>(height)));
}

bool CUiMgr::propertyCallback(CEGUI::Window* window, CEGUI::String& name, CEGUI::String& value, void* userData) {
  return CUiAniMgr::propertyCallback(window, name, value, userData);
}

void CUiMgr::freeFontData(const std::string& fontName) {
  CEGUI::Font& font = CEGUI::FontManager::getSingleton().get(CEGUI::String(fontName.c_str()));
  // Re-setting the size drops the glyph pages; they are rasterised again when drawn.
  // A change of size drops the glyph pages (the same size is ignored by the font).
  if (font.isPropertyPresent("PointSize")) {
    const CEGUI::String size = font.getProperty("PointSize");
    font.setProperty("PointSize", size == "1" ? "2" : "1");
    font.setProperty("PointSize", size);
  }
}

void CUiMgr::_updateCeguiCursor() {
  if (!m_followSystemCursor || !m_system || !m_owner) return;
  const Os::CDisplayLink* display = m_owner->getDisplayLink();
  if (!display) return;
  const uintptr_t window = m_owner->getWindowHandle();
  int x = 0, y = 0, width = 0, height = 0;
  if (!display->pointerPosition(window, x, y) || !display->windowSize(window, width, height)) return;

  CEGUI::MouseCursor& cursor = m_system->getDefaultGUIContext().getMouseCursor();
  if (x >= 0 && x <= width && y >= 0 && y <= height) {
    if (!cursor.isVisible()) cursor.show();
    cursor.setPosition(CEGUI::Vector2f(static_cast<float>(x), static_cast<float>(y)));
  } else if (cursor.isVisible()) {
    cursor.hide();
  }
}

}  // namespace Ci
