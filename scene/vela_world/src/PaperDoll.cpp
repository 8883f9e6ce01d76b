/*
 * Draws one avatar into an off-screen texture and shows that texture as the image of a CEGUI
 * window. init() builds the avatar system under a hidden node, createTexture() the texture and
 * camera, and createImageset(), which needs that texture, the GUI image. show() then dresses an
 * avatar and hooks the doll to the render target as a listener. While it is shown, update()
 * advances the animation and the target's callbacks make the node visible for the drawing and ask
 * the window to redraw. hide() undoes show(), and release() takes down the rest.
 */
#include "vela_world/PaperDoll.h"

#include <exception>

#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Ogre/Renderer.h>
#include <OgreCamera.h>
#include <OgreException.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreRenderSystem.h>
#include <OgreRenderTexture.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreStringConverter.h>
#include <OgreTextureManager.h>
#include <OgreViewport.h>

#include "SceneLog.h"
#include "ViewportStart.h"
#include "scene/SceneResource.h"
#include "stagecore/CeguiCompat.h"
#include "stagecore/CoreApp.h"
#include "stagecore/FullClear.h"
#include "stagecore/IAvatarSystem.h"
#include "stagecore/UiMgr.h"
#include "vela_world/AvatarBones.h"
#include "vela_world/AvatarSystemConfig.h"
#include "vela_world/DecorationFactory.h"
#include "vela_world/ISceneEngine.h"
#include "vela_world/OrbitCamera.h"
#include "vela_world/ResLoader.h"

namespace {

void logError(const std::string& text) { scene::log(1, ICommonLog::LC_LIGHTRED, text); }

// OGRE's what() includes the error number and source position; the description alone keeps the log
// line short.
std::string what(const std::exception& e) {
  const Ogre::Exception* ogre = dynamic_cast<const Ogre::Exception*>(&e);
  return ogre ? ogre->getDescription() : std::string(e.what());
}

CEGUI::Window* findWindow(const std::string& name) {
  if (name.empty() || !CEGUI::System::getSingletonPtr()) return nullptr;
  return Ci::CeguiCompat::findWindow(CEGUI::String(name));
}

}  // namespace

CPaperDoll::CPaperDoll(const std::string& name, ISceneEngine* engine)
    : m_engine(engine),
      m_initialised(false),
      m_name(name),
      m_textureName(name + "_texture"),
      m_guiTexture(nullptr),
      m_camera(nullptr),
      m_orbit(nullptr),
      m_window(nullptr),
      m_node(nullptr),
      m_avatarSystem(nullptr),
      m_effectFactory(nullptr),
      m_entityFactory(nullptr),
      m_listener(nullptr),
      m_avatar(nullptr) {}

// Deleting null does nothing, so this is harmless after release(), which clears these pointers.
CPaperDoll::~CPaperDoll() {
  delete m_orbit;
  delete m_effectFactory;
  delete m_entityFactory;
  delete m_listener;
}

// For the doll "paperdoll_me" this gives "set:paperdoll_me image:paperdoll_me"; createImageset()
// defines the image with the same name for both set and image.
std::string CPaperDoll::imageProperty() const { return "set:" + m_name + " image:" + m_name; }

void CPaperDoll::init() {
  Ogre::SceneManager* sm = m_engine->getSceneMgr();
  // A second call returns here, because m_avatarSystem is already set; without the test the node
  // and the factories would be made twice.
  if (!sm || m_avatarSystem) return;
  m_node = sm->getRootSceneNode()->createChildSceneNode(m_name);
  // The doll lives in the same scene manager as the rest of the scene, so its node stays hidden
  // except while its own texture is drawn; see preRenderTargetUpdate().
  m_node->setVisible(false, true);
  m_avatarSystem = CreateAvatarSystem(sm, m_node, m_name);
  scene::configAvatarSystem(m_avatarSystem, *m_engine->getResMgr()->getResAvatarMgr());
  m_effectFactory = new CDecorationFactoryPUEffect(m_engine);
  m_entityFactory = new CDecorationFactoryEntity(m_avatarSystem, m_engine);
  m_avatarSystem->registerDecorationFactory("pueffect", m_effectFactory);
  m_avatarSystem->registerDecorationFactory("entity", m_entityFactory);
  m_listener = new CDecorationListener();
  m_avatarSystem->setDecorationListener(m_listener);
  m_avatarSystem->setAnimTrans(Ci::ANIM_TRANS_SWITCH);
}

void CPaperDoll::createTexture() {
  Ogre::SceneManager* sm = m_engine->getSceneMgr();
  if (!sm) return;
  // Without a render system the camera and orbit are still made. createImageset() and show() test
  // m_texture and leave out their drawing part.
  if (!m_texture && !Ogre::Root::getSingleton().getRenderSystem()) {
    logError("CPaperDoll: " + m_name + " has no render texture without a render system");
  } else if (!m_texture) {
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    // The texture outlives a released doll: the next doll of this name draws into it again.
    m_texture = textures.getByName(m_textureName, Ogre::RGN_DEFAULT);
    if (!m_texture)
      m_texture = textures.createManual(m_textureName, Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, kTextureWidth,
                                        kTextureHeight, 0, Ogre::PF_A8R8G8B8, Ogre::TU_RENDERTARGET);
    // Drawn into only while a doll is shown.
    if (m_texture) m_texture->getBuffer()->getRenderTarget()->setActive(false);
  }
  // The camera survives a repeated call, since OGRE refuses a second camera of the same name; the
  // orbit is rebuilt around it.
  if (!m_camera) {
    m_camera = sm->createCamera(m_name + "_camera");
    m_camera->setNearClipDistance(5);
  }
  delete m_orbit;
  m_orbit = new COrbitCamera(m_camera);
  // The order matters: setEnabled() applies its own preset with the target at height 10, and
  // reset() then replaces it with the doll's view at height 8.5.
  m_orbit->setEnabled(true);
  m_orbit->reset();
}

// Makes the texture known to CEGUI under the doll's name. If the GUI renderer, the texture or the
// image manager is absent it does nothing, and show() later logs the absent image.
void CPaperDoll::createImageset() {
  Ci::CCoreApp* app = m_engine->getApp();
  CEGUI::OgreRenderer* renderer = app && app->getUiMgr() ? app->getUiMgr()->getGuiRenderer() : nullptr;
  if (!renderer || !m_texture || !CEGUI::ImageManager::getSingletonPtr()) return;
  const CEGUI::String name(m_name);
  // CEGUI refuses to create a texture under a name already in use, so an existing one is taken.
  // The false leaves ownership of the OGRE texture outside CEGUI, which lets it outlive the GUI's
  // entry.
  m_guiTexture =
      renderer->isTextureDefined(name) ? &renderer->getTexture(name) : &renderer->createTexture(name, m_texture, false);
  CEGUI::ImageManager& images = CEGUI::ImageManager::getSingleton();
  const CEGUI::String image = Ci::CeguiCompat::imageName(name, name);
  if (images.isDefined(image)) return;
  CEGUI::BasicImage& basic = static_cast<CEGUI::BasicImage&>(images.create("BasicImage", image));
  basic.setTexture(m_guiTexture);
  // The area is in pixels and spans the whole texture; a smaller one would crop the doll.
  basic.setArea(CEGUI::Rectf(0, 0, float(kTextureWidth), float(kTextureHeight)));
  basic.setOffset(CEGUI::Vector2f(0, 0));
  basic.setAutoScaled(CEGUI::ASM_Disabled);
}

// Replaces whatever is shown with a newly dressed avatar. hide() has to run before createAvatar(),
// because it destroys the avatar m_avatar points to, and that pointer is overwritten here. Without
// a window the avatar is still made and its texture drawn.
void CPaperDoll::show(const std::string& window, const std::string& avatar, const std::vector<uint32_t>& parts,
                      const std::vector<uint32_t>& decorations) {
  m_window = findWindow(window);
  if (m_window) m_windowName = CEGUI::String(window);
  hide();
  if (!m_avatarSystem) return;
  m_avatarName = avatar;
  m_avatar = m_avatarSystem->createAvatar();
  boost::shared_ptr<CResAvatar> res = m_engine->getResMgr()->getResAvatarMgr()->getResAvatar(avatar, true);
  // An avatar name without a description leaves an undressed m_avatar and an inactive target; the
  // next hide() destroys that avatar.
  if (!res) return;
  for (uint32_t id : parts) {
    // Ids the description does not hold are skipped, so one stale id does not cost the doll its
    // other parts.
    if (const _tAvatarPart* part = res->getPart(id)) _setSkin(part->part, part->file);
  }
  for (uint32_t id : decorations) {
    if (const _tAvatarDecoration* decoration = res->getDecoration(id)) addDecoration(*decoration);
  }
  // Asked for after the decorations, because addDecoration() may have asked for the glasses or
  // microphone animation.
  playUnit("paperdoll_idle");
  if (m_window) {
    fitCameraToWindow();
    // Without its image (no GUI renderer when the scene was made) CEGUI would refuse the property.
    if (CEGUI::ImageManager::getSingleton().isDefined(Ci::CeguiCompat::imageName(m_name, m_name)))
      Ci::CeguiCompat::setProperty(m_window, "Image", imageProperty());
    else
      logError("CPaperDoll: " + m_name + " has no image for the window " + window);
  }
  if (!m_texture || !m_camera) return;
  Ogre::RenderTarget* target = m_texture->getBuffer()->getRenderTarget();
  target->addListener(this);
  // The texture may come from an earlier doll, and OGRE refuses a second viewport at the same
  // depth order, here 0.
  target->removeAllViewports();
  Ogre::Viewport* viewport = target->addViewport(m_camera, 0);
  viewport->setClearEveryFrame(true, Ci::kFullClear);
  // Alpha 0 leaves the texture transparent around the figure, so what lies behind the image in the
  // GUI can show through.
  viewport->setBackgroundColour(Ogre::ColourValue(0, 0, 0, 0));
  viewport->setOverlaysEnabled(false);
  viewport->setSkiesEnabled(false);
  viewport->setShadowsEnabled(false);
  // Switched on last, when the viewport is complete and the listener is in place.
  target->setActive(true);
}

void CPaperDoll::_unbind() {
  if (!m_texture) return;
  Ogre::RenderTarget* target = m_texture->getBuffer()->getRenderTarget();
  target->removeListener(this);
  target->removeAllViewports();
  // Nothing to draw: the texture is left out of each frame until the next show.
  target->setActive(false);
}

// Does nothing when no avatar is shown, so show() and release() can call it freely. Afterwards
// m_avatar is null, which turns setPart(), addDecoration(), playUnit() and update() into no-ops
// until the next show().
void CPaperDoll::hide() {
  if (!m_avatar) return;
  m_avatarSystem->destroyAvatar(m_avatar);
  m_avatar = nullptr;
  _unbind();
  // The window is found by its name rather than through m_window, which could point to a window
  // destroyed since.
  if (CEGUI::Window* window = findWindow(m_windowName.c_str())) Ci::CeguiCompat::setProperty(window, "Image", "");
}

// Needs a live m_avatar. A part that raises is logged and left off, so the loop in show() goes on
// with the next one.
void CPaperDoll::_setSkin(const std::string& part, const std::string& file) {
  try {
    m_avatar->setSkin(part, file);
  } catch (const std::exception& e) {
    logError("CPaperDoll: " + m_name + " cannot put on the part " + file + ": " + what(e));
  }
}

// Changes one part of the shown avatar, looking the id up in the description of the name last
// given to show(). The part record belongs to that description, so res has to stay in scope while
// it is used.
void CPaperDoll::setPart(uint32_t id) {
  if (!m_avatar) return;
  boost::shared_ptr<CResAvatar> res = m_engine->getResMgr()->getResAvatarMgr()->getResAvatar(m_avatarName, true);
  const _tAvatarPart* part = res ? res->getPart(id) : nullptr;
  if (part) _setSkin(part->part, part->file);
}

void CPaperDoll::addDecoration(const _tAvatarDecoration& decoration) {
  if (!m_avatar) return;
  // A bone link the skeleton lacks would raise while the frame renders.
  const std::map<std::string, std::string>& aliases = m_engine->getResMgr()->getResAvatarMgr()->getAvatarBonealiasMap();
  std::map<std::string, std::string>::const_iterator alias = aliases.find(decoration.link);
  // A link with no alias passes this test unchecked; one whose alias names an absent bone is
  // dropped.
  if (alias != aliases.end() && !scene::hasBone(m_avatar, alias->second)) {
    // insert() reports true for a new name only, so each absent bone is logged once per doll
    // however often it is asked for.
    if (m_missingBones.insert(alias->second).second)
      logError("CPaperDoll: " + m_name + " avatar name:" + m_avatarName + " no bone " + alias->second +
               " for the link " + decoration.link);
    return;
  }
  // The factories read these strings by position: file, then position, then rotation. Changing the
  // order here means changing it in them too.
  std::vector<std::string> params;
  params.push_back(decoration.file);
  params.push_back(Ogre::StringConverter::toString(decoration.position));
  params.push_back(Ogre::StringConverter::toString(decoration.rotate));
  try {
    m_avatar->addDecoration(decoration.link, decoration.fileType, params);
  } catch (const std::exception& e) {
    logError("CPaperDoll: " + m_name + " cannot add the decoration " + decoration.file + ": " + what(e));
  }
  if (decoration.link == "glasses")
    playUnit("paperdoll_glasses");
  else if (decoration.link == "rhand")
    playUnit("paperdoll_microphone");
}

// Plays the first animation of the first unit stored for this type: the unit gives a name, the
// name gives the record, and the record gives the skeleton file. A gap anywhere on that path ends
// the call silently and leaves the current animation as it was.
void CPaperDoll::playUnit(const std::string& type) {
  if (!m_avatar) return;
  boost::shared_ptr<CResAvatar> res = m_engine->getResMgr()->getResAvatarMgr()->getResAvatar(m_avatarName, true);
  if (!res) return;
  const CResAvatar::PlayAnimUnitList* units = res->getPlayAnimUnitList(type);
  if (!units || units->empty() || !units->front() || units->front()->empty() || !units->front()->front()) return;
  const _tAnimInfo* anim = res->getAnimInfo(units->front()->front()->name);
  if (!anim) return;
  // The skeleton is loaded before the avatar is asked to use it. A failure is logged in there and
  // not tested here; what loadAnimation() raises is caught below.
  CResLoader::loadSkeleton(anim->file);
  try {
    m_avatar->loadAnimation(anim->name, anim->file);
  } catch (const std::exception& e) {
    // update() asks for the idle animation again on every call while no time is left, so a broken
    // file would otherwise fill the log.
    if (m_failedFiles.insert(anim->file).second)
      logError("CPaperDoll: " + m_name + " cannot load the animation " + anim->file + ": " + what(e));
    return;
  }
  m_avatar->play(anim->name, false, 0);
}

void CPaperDoll::update(float seconds) {
  if (!m_avatarSystem || !m_avatar) return;
  m_avatarSystem->updateAvatar(seconds);
  // With under a hundredth of a second left the idle animation is asked for again. This repeats
  // idle and also brings the doll back to it after the glasses or microphone animation.
  if (m_avatar->getLeftTime() < 0.01f) playUnit("paperdoll_idle");
}

void CPaperDoll::updateDecoration() {
  if (!m_avatarSystem || !m_avatar) return;
  // Caught here so that a failing decoration is logged and does not break off the caller's frame.
  try {
    m_avatarSystem->updateDecoration();
  } catch (const std::exception& e) {
    logError("CPaperDoll::updateDecoration() " + m_name + ": " + what(e));
  }
}

// The texture is stretched over the whole window, so the camera takes the window's own
// shape, whatever part of it is shown and wherever its frame has put it since.
void CPaperDoll::fitCameraToWindow() {
  // Looked up by name: the doll outlives a window its frame destroys.
  CEGUI::Window* window = m_window && !m_windowName.empty() ? findWindow(m_windowName.c_str()) : nullptr;
  if (!window || !m_camera) return;
  const CEGUI::Sizef size = window->getPixelSize();
  // A window of 200 by 400 pixels gives 0.5. The figure is then distorted in the texture and comes
  // out right when stretched over the window. A zero height would divide by zero, so the old ratio
  // stays.
  if (size.d_width > 0 && size.d_height > 0) m_camera->setAspectRatio(size.d_width / size.d_height);
}

// Called by OGRE just before the texture is drawn. The aspect ratio is taken anew each time, so a
// resized window is followed without another show().
void CPaperDoll::preRenderTargetUpdate(const Ogre::RenderTargetEvent&) {
  fitCameraToWindow();
  if (m_avatar && m_node) m_node->setVisible(true, true);
}

// The GUI leaves the scissor test on with the rectangle of the last window it drew: the
// doll would be cut to that rectangle of its texture, or not drawn at all beside it.
void CPaperDoll::preViewportUpdate(const Ogre::RenderTargetViewportEvent& evt) { startViewportUnclipped(evt.source); }

void CPaperDoll::postRenderTargetUpdate(const Ogre::RenderTargetEvent&) {
  Ogre::SceneManager* sm = m_engine->getSceneMgr();
  if (m_avatar && sm) sm->getRootSceneNode()->setVisible(false, true);
  // CEGUI keeps what it drew of a window (and of the frame around it) until told: the new
  // picture is drawn only when the window is redrawn.
  CEGUI::Window* window = m_window && !m_windowName.empty() ? findWindow(m_windowName.c_str()) : nullptr;
  if (window) window->invalidate();
}

// Takes things down in reverse order of use. The avatar goes first, while its system and the
// texture still exist; the orbit goes before the camera it points to; the avatar system goes
// before the factories and listener registered with it, and before the node it was built on.
void CPaperDoll::release() {
  if (!m_initialised) return;
  m_initialised = false;
  hide();
  // CEGUI 0.8 names its textures: a forgotten one would refuse the next doll's.
  Ci::CeguiCompat::destroyImageset(CEGUI::String(m_name));
  m_guiTexture = nullptr;
  delete m_orbit;
  m_orbit = nullptr;
  Ogre::SceneManager* sm = m_engine->getSceneMgr();
  if (m_camera && sm) sm->destroyCamera(m_camera);
  m_camera = nullptr;
  DestroyAvatarSystem(m_avatarSystem);
  m_avatarSystem = nullptr;
  delete m_effectFactory;
  m_effectFactory = nullptr;
  delete m_entityFactory;
  m_entityFactory = nullptr;
  delete m_listener;
  m_listener = nullptr;
  // Its own node only: a second scene's doll that failed to build must not take the first one's.
  if (sm && m_node) sm->destroySceneNode(m_node);
  m_node = nullptr;
  // The render texture stays with OGRE; the next doll of this name takes it over.
  m_texture.reset();
}

// The texture name is replaced in the constructor, before createTexture() can look a texture up by
// it.
CPaperDollMe::CPaperDollMe(ISceneEngine* engine) : CPaperDoll("paperdoll_me", engine) { setTextureName("OgreRttTex"); }
CPaperDollMe::~CPaperDollMe() {}

// A texture name of its own keeps the mirror from drawing into the other doll's picture.
CPaperDollMirror::CPaperDollMirror(ISceneEngine* engine) : CPaperDoll("paperdoll_mirror", engine) {
  setTextureName("OgreRttTexMirror");
}
CPaperDollMirror::~CPaperDollMirror() {}
