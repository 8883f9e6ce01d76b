/*
 * Shows the stage in a viewport of the render window, placed over the area of a named GUI window,
 * with an optional glow compositor on top. bind() finds the window and the stage camera, adds the
 * viewport, registers for the render window's events and creates the post effects; unbind() takes
 * all of that down again. While bound, the event callbacks switch the scene's visibility so that
 * the main scene node is drawn in this viewport and not in the window's other ones. A second
 * listener, on the compositor's glow map, hides the singer while that map is drawn.
 */
#include "vela_world/StageRenderTarget.h"

#include <exception>

#include <CEGUI/CEGUI.h>
#include <OgreCamera.h>
#include <OgreCompositorChain.h>
#include <OgreCompositorInstance.h>
#include <OgreCompositorManager.h>
#include <OgreException.h>
#include <OgreRenderSystem.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreViewport.h>

#include "SceneLog.h"
#include "ViewportStart.h"
#include "scene/SceneResource.h"
#include "stagecore/CeguiCompat.h"
#include "stagecore/CoreApp.h"
#include "stagecore/FullClear.h"
#include "stagecore/IAvatarSystem.h"
#include "stagecore/PostEffectManager.h"
#include "vela_world/IRenderTargetHost.h"

namespace {

void logError(const std::string& text) { scene::log(1, ICommonLog::LC_LIGHTRED, text); }

std::string what(const std::exception& e) {
  const Ogre::Exception* ogre = dynamic_cast<const Ogre::Exception*>(&e);
  return ogre ? ogre->getDescription() : std::string(e.what());
}

const char* const kGlowMap = "glowMap";

// The "glowMap" target of the viewport's first compositor instance, or null.
Ogre::RenderTarget* glowMap(Ogre::Viewport* viewport) {
  Ogre::CompositorManager& compositors = Ogre::CompositorManager::getSingleton();
  // getCompositorChain() creates a chain for a viewport that has none, so the existence test comes
  // first and a mere lookup changes nothing.
  if (!viewport || !compositors.hasCompositorChain(viewport)) return nullptr;
  const Ogre::CompositorChain::Instances& instances =
      compositors.getCompositorChain(viewport)->getCompositorInstances();
  if (instances.empty()) return nullptr;
  try {
    return instances[0]->getRenderTarget(kGlowMap);
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace

// ---- glow listener

CGlowRenderTarget::CGlowRenderTarget(IRenderTargetHost* host) : m_host(host), m_hidden(nullptr) {}

CGlowRenderTarget::~CGlowRenderTarget() {}

void CGlowRenderTarget::attach(Ogre::Viewport* viewport) {
  Ogre::RenderTarget* target = glowMap(viewport);
  if (!target) {
    logError(std::string("CGlowRenderTarget::attach() the glow compositor has no target ") + kGlowMap);
    return;
  }
  target->addListener(this);
}

// Looks the target up anew instead of keeping a pointer from attach(), so it has to run while the
// glow compositor is still on the viewport.
void CGlowRenderTarget::detach(Ogre::Viewport* viewport) {
  if (Ogre::RenderTarget* target = glowMap(viewport)) target->removeListener(this);
}

void CGlowRenderTarget::preRenderTargetUpdate(const Ogre::RenderTargetEvent&) {
  m_hidden = nullptr;
  Ci::IAvatarState* avatar = m_host->getSingerAvatar();
  if (!avatar || !avatar->getOgreSceneNode()) return;
  m_hidden = avatar->getOgreSceneNode();
  m_hidden->setVisible(false, true);
}

// m_hidden is dereferenced only when the present avatar still reports that very node, so a node
// destroyed since the pre-update is not touched.
void CGlowRenderTarget::postRenderTargetUpdate(const Ogre::RenderTargetEvent&) {
  Ci::IAvatarState* avatar = m_host->getSingerAvatar();
  // The singer of the pre-update only: a singer made in between was never hidden.
  if (avatar && m_hidden && avatar->getOgreSceneNode() == m_hidden) m_hidden->setVisible(true, true);
  m_hidden = nullptr;
}

// ---- post effects

CStagePostEffects::CStagePostEffects(Ogre::Viewport* viewport)
    : m_setUp(false),
      m_viewport(viewport),
      m_manager(nullptr),
      m_glow(nullptr),
      m_hasGlow(false),
      m_bright(0),
      m_sharp(0),
      m_blur(0) {}

CStagePostEffects::~CStagePostEffects() { teardown(); }

// Starts from a clean state and collects the names of the known compositors. glowOn() consults
// that list, so a resource set without "Glow" simply shows no glow.
void CStagePostEffects::setup(IRenderTargetHost* host) {
  teardown();
  if (m_setUp) return;
  m_setUp = true;
  Ogre::ResourceManager::ResourceMapIterator it = Ogre::CompositorManager::getSingleton().getResourceIterator();
  while (it.hasMoreElements()) {
    const std::string& name = it.getNext()->getName();
    if (name != "Ogre/Scene") m_names.insert(name);
  }
  m_manager = new Ci::CPostEffectManager(m_viewport);
  m_glow = new CGlowRenderTarget(host);
}

// glowOff() goes first, since it needs both the manager and the listener. m_setUp makes a repeated
// call harmless: unbind() calls this and then deletes the object, whose destructor calls it again.
// The values stored by setGlow() are kept.
void CStagePostEffects::teardown() {
  if (!m_setUp) return;
  m_setUp = false;
  glowOff();
  delete m_manager;
  m_manager = nullptr;
  delete m_glow;
  m_glow = nullptr;
  m_names.clear();
  m_current.clear();
}

// Stores the values only; they reach the manager at the next glowOn().
void CStagePostEffects::setGlow(float bright, float sharp, float blur) {
  m_hasGlow = true;
  m_bright = bright;
  m_sharp = sharp;
  m_blur = blur;
}

void CStagePostEffects::glowOn() {
  if (!m_manager || !m_names.count("Glow")) return;
  if (!m_current.empty()) m_manager->removeEffect(m_current);
  m_current = "Glow";
  if (m_hasGlow)
    m_manager->setGlowParams(m_bright, m_sharp, m_blur);
  else
    m_manager->setGlowParams(kBright, kSharp, kBlur);
  m_manager->insertEffect("Glow", -1);
  // attach() searches the viewport's compositor chain for the glow map, so the effect must have
  // been inserted before.
  m_glow->attach(m_viewport);
}

// The listener is detached before the effect is removed, because detach() finds its target through
// the compositor. An empty m_current means that no effect is on.
void CStagePostEffects::glowOff() {
  if (m_current.empty()) return;
  if (m_glow) m_glow->detach(m_viewport);
  if (m_manager) m_manager->removeEffect(m_current);
  m_current.clear();
}

// ---- stage render target

CStageRenderTarget::CStageRenderTarget(IRenderTargetHost* host)
    : m_host(host), m_bound(false), m_camera(nullptr), m_window(nullptr), m_postEffects(nullptr) {}

CStageRenderTarget::~CStageRenderTarget() { unbind(); }

// Null while unbound: the post effects, which hold the viewport, exist from bind() to unbind()
// only.
Ogre::Viewport* CStageRenderTarget::getViewport() const {
  return m_postEffects ? m_postEffects->getViewport() : nullptr;
}

// Any earlier binding is released first. Every check, and the creation of the viewport, comes
// before m_bound is set, so a failure leaves the target unbound and the GUI window still visible.
void CStageRenderTarget::bind(const std::string& name) {
  unbind();
  if (m_bound) return;
  Ci::CCoreApp* app = m_host->getApp();
  Ogre::RenderWindow* renderWindow = app ? app->getRenderWnd() : nullptr;
  Ogre::SceneManager* sm = m_host->getSceneMgr();
  CEGUI::Window* window = CEGUI::System::getSingletonPtr() ? Ci::CeguiCompat::findWindow(CEGUI::String(name)) : nullptr;
  if (!window) {
    logError("CStageRenderTarget::bind() no GUI window " + name);
    return;
  }
  if (!renderWindow || !sm || !sm->hasCamera("camera_stage")) {
    logError("CStageRenderTarget::bind() no render window or camera_stage for " + name);
    return;
  }
  const CEGUI::Rectf area = window->getOuterRectClipper();
  const float width = area.right() - area.left(), height = area.bottom() - area.top();
  const float w = static_cast<float>(renderWindow->getWidth()), h = static_cast<float>(renderWindow->getHeight());
  // A window clipped away entirely has an empty rectangle. The test also keeps zero out of the
  // divisors below.
  if (width <= 0 || height <= 0 || w <= 0 || h <= 0) {
    logError("CStageRenderTarget::bind() the GUI window " + name + " has no area");
    return;
  }
  Ogre::Camera* camera = sm->getCamera("camera_stage");
  Ogre::Viewport* viewport = nullptr;
  // OGRE throws when a viewport with this Z-order already exists on the window.
  try {
    // OGRE takes the viewport's place as fractions of the window. An area from (200, 100) to
    // (1000, 700) in a 1600x1000 window gives left 0.125, top 0.1, width 0.5 and height 0.6.
    viewport = renderWindow->addViewport(camera, kZOrder, area.left() / w, area.top() / h, width / w, height / h);
  } catch (const std::exception& e) {
    logError("CStageRenderTarget::bind() " + name + ": " + what(e));
    return;
  }
  m_bound = true;
  m_window = window;
  m_windowName = name;
  m_camera = camera;
  window->hide();
  // Taken from the pixel sizes, 800 / 600 = 1.333 in the example above; the fractions would give
  // 0.5 / 0.6 = 0.833 and distort the picture.
  camera->setAspectRatio(width / height);
  viewport->setOverlaysEnabled(false);
  viewport->setClearEveryFrame(true, Ci::kFullClear);
  renderWindow->addListener(this);
  m_postEffects = new CStagePostEffects(viewport);
  m_postEffects->setup(m_host);
  boost::shared_ptr<CResStage> stage = m_host->getResMgr()->getResStageMgr()->getStage(m_host->getStageName());
  // A stage without glow values leaves the defaults kBright, kSharp and kBlur for glowOn(). The
  // stage's name is read here, at bind time.
  if (stage && stage->glow) m_postEffects->setGlow(stage->glow->bright, stage->glow->sharp, stage->glow->blur);
}

void CStageRenderTarget::unbind() {
  if (!m_bound) return;
  m_bound = false;
  // The post effects still work on the viewport while they are torn down, so they go before it is
  // removed.
  if (m_postEffects) m_postEffects->teardown();
  delete m_postEffects;
  m_postEffects = nullptr;
  Ci::CCoreApp* app = m_host->getApp();
  if (Ogre::RenderWindow* renderWindow = app ? app->getRenderWnd() : nullptr) {
    renderWindow->removeListener(this);
    if (renderWindow->hasViewportWithZOrder(kZOrder)) renderWindow->removeViewport(kZOrder);
    // A removed viewport that was the render system's current one leaves none current,
    // and CEGUI, drawing later in the same frame, cannot begin its frame without one:
    // the window's own viewport is current again.
    Ogre::RenderSystem* system = Ogre::Root::getSingleton().getRenderSystem();
    if (system && !system->_getViewport() && app->getViewport()) system->_setViewport(app->getViewport());
  }
  // The window's black picture covers the stage's place again (looked up by name: the
  // window may have gone with its frame).
  if (CEGUI::System::getSingletonPtr()) {
    CEGUI::Window* window = Ci::CeguiCompat::findWindow(CEGUI::String(m_windowName));
    // The pointer is compared as well, so a new window under the old name, which bind() never hid,
    // is left alone.
    if (window && window == m_window) window->show();
  }
  m_camera = nullptr;
  m_window = nullptr;
}

void CStageRenderTarget::_showMain() {
  Ogre::SceneManager* sm = m_host->getSceneMgr();
  if (sm && sm->hasSceneNode("scenenode_main")) sm->getSceneNode("scenenode_main")->setVisible(true, true);
}

// OGRE keeps visibility as a flag on each attached object, so this marks what hangs in the tree
// now; an object attached later keeps its own flag until the next call.
void CStageRenderTarget::_hideAll() {
  if (Ogre::SceneManager* sm = m_host->getSceneMgr()) sm->getRootSceneNode()->setVisible(false, true);
}

void CStageRenderTarget::preRenderTargetUpdate(const Ogre::RenderTargetEvent&) { _showMain(); }

void CStageRenderTarget::postRenderTargetUpdate(const Ogre::RenderTargetEvent&) { _hideAll(); }

// OGRE calls this before each viewport of the window that it updates, and before that viewport
// clears itself, so the unclipped start covers the clear too. Viewports with another Z-order find
// the scene hidden.
void CStageRenderTarget::preViewportUpdate(const Ogre::RenderTargetViewportEvent& evt) {
  if (evt.source->getZOrder() == kZOrder) {
    startViewportUnclipped(evt.source);
    _showMain();
  } else {
    _hideAll();
  }
}

void CStageRenderTarget::postViewportUpdate(const Ogre::RenderTargetViewportEvent& evt) {
  if (evt.source->getZOrder() == kZOrder) _hideAll();
}
