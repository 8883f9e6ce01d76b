/*
 * Makes chosen stage meshes reflect the scene. For each mirror mesh, build() creates a plane, a
 * camera reflected in it, a texture that camera renders to, and a clone of the mesh's material
 * that blends the texture in. update() keeps those cameras in step with camera_stage, and
 * setEnabled() switches between the clone and the mesh's own material. The object also listens to
 * its render textures, showing the scene before each is drawn and hiding it afterwards. The
 * stage's entities are borrowed, so release() must run while the scene manager still exists.
 */
#include "vela_world/StageMirror.h"

#include <exception>

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreException.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreMaterialManager.h>
#include <OgreMovablePlane.h>
#include <OgrePass.h>
#include <OgreRenderSystem.h>
#include <OgreRenderTexture.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>
#include <OgreViewport.h>

#include "SceneLog.h"
#include "ViewportStart.h"
#include "scene/SceneResource.h"
#include "stagecore/FullClear.h"
#include "vela_world/CameraPlacement.h"
#include "vela_world/ISceneEngine.h"

namespace {

void logError(const std::string& text) { scene::log(1, ICommonLog::LC_LIGHTRED, text); }

std::string what(const std::exception& e) {
  const Ogre::Exception* ogre = dynamic_cast<const Ogre::Exception*>(&e);
  return ogre ? ogre->getDescription() : std::string(e.what());
}

// An unset texture gives null, which lets _releaseSurface() call this on a surface that never got
// one.
Ogre::RenderTarget* targetOf(const Ogre::TexturePtr& texture) {
  return texture ? texture->getBuffer(0, 0)->getRenderTarget(0) : nullptr;
}

}  // namespace

// The reflection cameras copy the stage camera's own placement and tracking, which OGRE
// marks deprecated in favour of nodes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

CStageMirror::CStageMirror(ISceneEngine* engine, const std::string& stageName, bool enabled)
    : m_built(false), m_enabled(enabled), m_engine(engine), m_stageName(stageName), m_active(false) {}

CStageMirror::~CStageMirror() {}

// Looked up by name on each call, so no pointer is kept to a camera that may have been replaced.
Ogre::Camera* CStageMirror::_stageCamera() const {
  Ogre::SceneManager* sm = m_engine->getSceneMgr();
  return sm && sm->hasCamera("camera_stage") ? sm->getCamera("camera_stage") : nullptr;
}

// m_built records that build() ran, m_active that there are surfaces to look after. A stage
// without mirror meshes, or without camera_stage, ends up built but not active, and the other
// methods then leave the scene alone.
void CStageMirror::build(const std::vector<Ogre::Entity*>& stageEntities) {
  release();
  if (m_built) return;
  m_built = true;
  boost::shared_ptr<CResStage> res = m_engine->getResMgr()->getResStageMgr()->getStage(m_stageName);
  if (!res || res->mirrorMeshes.empty()) {
    m_active = false;
    return;
  }
  Ogre::Camera* stageCamera = _stageCamera();
  if (!stageCamera) {
    logError("CStageMirror::build() no camera_stage for the mirror of " + m_stageName);
    return;
  }
  m_active = true;
  for (size_t i = 0; i < res->mirrorMeshes.size(); ++i) {
    // Declared outside the try block so that the handler can release whatever parts were made
    // before the exception.
    _tMirrorSurface surface;
    try {
      _buildSurface(res->mirrorMeshes[i], i, stageCamera, stageEntities, surface);
    } catch (const std::exception& e) {
      logError("CStageMirror::build() no mirror on " + res->mirrorMeshes[i] + ": " + what(e));
      _releaseSurface(surface);
      continue;
    }
    m_surfaces.push_back(surface);
  }
}

// Reports failure by throwing. Each part is stored in the surface as soon as it exists, since
// _releaseSurface() decides from those fields what to undo.
void CStageMirror::_buildSurface(const std::string& mesh, size_t i, Ogre::Camera* stageCamera,
                                 const std::vector<Ogre::Entity*>& stageEntities, _tMirrorSurface& surface) {
  Ogre::SceneManager* sm = m_engine->getSceneMgr();
  const std::string& stageName = m_stageName;
  const std::string number = std::to_string(i);

  // Only a mesh the stage built reflects.
  for (Ogre::Entity* entity : stageEntities)
    if (entity->getName() == mesh) surface.entity = entity;
  if (!surface.entity) OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND, "not an entity of the stage", "CStageMirror");
  if (surface.entity->getNumSubEntities() == 0)
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "the entity has no sub-entity", "CStageMirror");
  // The name is read from the first sub-entity, but Entity::setMaterialName sets it on the whole
  // entity, so this is the material that all its sub-entities get when the mirror is off.
  surface.ownMaterial = surface.entity->getSubEntity(0)->getMaterialName();
  Ogre::MaterialPtr own = Ogre::MaterialManager::getSingleton().getByName(
      surface.ownMaterial, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
  if (!own) OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND, "no material " + surface.ownMaterial, "CStageMirror");

  surface.plane = new Ogre::MovablePlane(surface.normal, surface.distance);

  // Stage name and index keep the names apart: surface 1 of a stage "hall" uses
  // camera_stagemirror_hall_1 and the texture halltexture1.
  surface.camera = sm->createCamera("camera_stagemirror_" + stageName + "_" + number);
  surface.camera->setPosition(stageCamera->getPosition());
  surface.camera->setOrientation(stageCamera->getOrientation());
  surface.camera->setNearClipDistance(stageCamera->getNearClipDistance());
  surface.camera->setFarClipDistance(stageCamera->getFarClipDistance());
  surface.camera->setFOVy(stageCamera->getFOVy());
  surface.camera->setAspectRatio(stageCamera->getAspectRatio());
  surface.camera->setFixedYawAxis(true, Ogre::Vector3::UNIT_Y);
  surface.camera->setAutoTracking(false);
  // Clips at the mirror plane, so that geometry behind the mirror does not get into the
  // reflection. The camera keeps using the plane, which therefore has to outlive both settings.
  surface.camera->enableCustomNearClipPlane(surface.plane);
  if (m_enabled)
    surface.camera->enableReflection(surface.plane);
  else
    surface.camera->disableReflection();

  surface.texture = Ogre::TextureManager::getSingleton().createManual(
      stageName + "texture" + number, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, Ogre::TEX_TYPE_2D,
      kTextureSize, kTextureSize, 0, Ogre::PF_A8R8G8B8, Ogre::TU_RENDERTARGET);
  Ogre::RenderTarget* target = targetOf(surface.texture);
  // Priority 1: drawn before the render window and the other render textures.
  Ogre::RenderSystem* rs = Ogre::Root::getSingleton().getRenderSystem();
  // OGRE sorts a render target by its priority when it is attached, so it is taken out and
  // attached again for the new value to count.
  rs->detachRenderTarget(target->getName());
  target->setPriority(1);
  rs->attachRenderTarget(*target);
  target->addListener(this);
  Ogre::Viewport* viewport = target->addViewport(surface.camera, 0);
  viewport->setOverlaysEnabled(false);
  viewport->setClearEveryFrame(true, Ci::kFullClear);
  viewport->setBackgroundColour(Ogre::ColourValue::Black);

  Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
  const std::string base = surface.ownMaterial + stageName + number;
  std::string name = base;
  // The clone goes into the own material's group, whose names OGRE keeps apart.
  const std::string& group = own->getGroup();
  // A taken name gets a counter appended. With material "floor", stage "hall" and surface 0 the
  // tries are floorhall0, floorhall00, floorhall01 and so on.
  for (int n = 0; materials.resourceExists(name, group) || materials.resourceExists(name); ++n)
    name = base + std::to_string(n);
  Ogre::MaterialPtr mirror = own->clone(name);
  // Stored right after cloning, so a failure further down still removes the clone.
  surface.mirrorMaterial = name;
  surface.materialGroup = group;
  mirror->load();
  Ogre::Technique* technique = mirror->getNumTechniques() ? mirror->getTechnique(0) : nullptr;
  Ogre::Pass* pass = technique && technique->getNumPasses() ? technique->getPass(0) : nullptr;
  if (!pass) OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "the material has no pass", "CStageMirror");
  Ogre::TextureUnitState* unit = pass->createTextureUnitState(surface.texture->getName());
  // The unit is added last, so LBS_CURRENT is the result of the units before it. The factor mixes
  // a quarter reflection with three quarters of that: a reflection of 1.0 over 0.2 gives 0.25 +
  // 0.15 = 0.40.
  unit->setColourOperationEx(Ogre::LBX_BLEND_MANUAL, Ogre::LBS_TEXTURE, Ogre::LBS_CURRENT, Ogre::ColourValue::White,
                             Ogre::ColourValue::White, 0.25f);
  // Projected coordinates can fall outside 0 to 1; clamping keeps the opposite edge of the
  // reflection from wrapping in.
  unit->setTextureAddressingMode(Ogre::TAM_CLAMP);
  unit->setProjectiveTexturing(true, surface.camera);

  surface.enabled = m_enabled;
  surface.entity->setMaterialName(m_enabled ? surface.mirrorMaterial : surface.ownMaterial,
                                  Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
}

// Accepts a half-built surface, testing each part before undoing it.
void CStageMirror::_releaseSurface(_tMirrorSurface& surface) {
  Ogre::SceneManager* sm = m_engine->getSceneMgr();
  // Set once the clone exists.
  if (!surface.mirrorMaterial.empty())
    Ogre::MaterialManager::getSingleton().remove(surface.mirrorMaterial, surface.materialGroup);
  // The render target goes with its texture: OGRE's GL textures destroy their own and
  // crash on one destroyed before them.
  if (Ogre::RenderTarget* target = targetOf(surface.texture)) {
    // The viewport refers to the camera destroyed below, so it is removed first.
    target->removeAllViewports();
    target->removeListener(this);
  }
  if (surface.texture) Ogre::TextureManager::getSingleton().remove(surface.texture);
  surface.texture.reset();
  if (surface.camera) {
    // Reflection and clipping both use the plane, so they are switched off before it is deleted.
    surface.camera->disableReflection();
    surface.camera->disableCustomNearClipPlane();
    if (sm) sm->destroyCamera(surface.camera);
  }
  surface.camera = nullptr;
  delete surface.plane;
  surface.plane = nullptr;
}

// A second call does nothing, as the flags are cleared before the work. A surface that throws is
// logged and the others are still released.
void CStageMirror::release() {
  if (!m_built) return;
  m_built = false;
  if (!m_active) return;
  m_active = false;
  for (_tMirrorSurface& surface : m_surfaces) {
    try {
      _releaseSurface(surface);
    } catch (const std::exception& e) {
      logError("CStageMirror::release() " + what(e));
    }
  }
  m_surfaces.clear();
}

void CStageMirror::update() {
  if (!m_active) return;
  Ogre::Camera* stageCamera = _stageCamera();
  if (!stageCamera) return;
  for (_tMirrorSurface& surface : m_surfaces) {
    Ogre::Camera* camera = surface.camera;
    Ogre::SceneNode* stageParent = stageCamera->getParentSceneNode();
    // The mirror camera moves to whatever node carries the stage camera. On the same node it
    // inherits the node's movement, so its local placement is copied only at the change.
    if (stageParent != camera->getParentSceneNode()) {
      if (Ogre::SceneNode* parent = camera->getParentSceneNode()) parent->detachObject(camera);
      if (stageParent) {
        camera->setPosition(stageCamera->getPosition());
        camera->setOrientation(stageCamera->getOrientation());
        stageParent->attachObject(camera);
      }
    }
    // Without a node nothing carries the camera along, so its placement is copied on each update.
    if (!camera->getParentSceneNode()) {
      camera->setPosition(stageCamera->getPosition());
      camera->setOrientation(stageCamera->getOrientation());
    }
    Ogre::SceneNode* tracked = stageCamera->getAutoTrackTarget();
    // Tracking is set only when the target differs, and cleared once the stage camera tracks
    // nothing.
    if (tracked && camera->getAutoTrackTarget() != tracked)
      scene::setCameraTracking(camera, tracked, stageCamera->getAutoTrackOffset());
    else if (!tracked && camera->getAutoTrackTarget())
      scene::setCameraTracking(camera, nullptr, Ogre::Vector3::ZERO);
  }
}

void CStageMirror::_apply(_tMirrorSurface& surface) {
  surface.enabled = m_enabled;
  if (m_enabled)
    surface.camera->enableReflection(surface.plane);
  else
    surface.camera->disableReflection();
  surface.entity->setMaterialName(m_enabled ? surface.mirrorMaterial : surface.ownMaterial,
                                  Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
}

// Before build() only the flag changes, and _buildSurface() reads it later. With surfaces present,
// each is switched at once.
void CStageMirror::setEnabled(bool on) {
  if (on == m_enabled) return;
  m_enabled = on;
  if (!m_active || !m_built) return;
  for (_tMirrorSurface& surface : m_surfaces) {
    try {
      _apply(surface);
    } catch (const std::exception& e) {
      logError("CStageMirror::setEnabled() " + what(e));
    }
  }
}

// Shows scenenode_main and all below it for the reflection. With two surfaces this is needed again
// for the second, because postRenderTargetUpdate() has hidden everything after the first.
void CStageMirror::preRenderTargetUpdate(const Ogre::RenderTargetEvent&) {
  if (!m_enabled || !m_active) return;
  Ogre::SceneManager* sm = m_engine->getSceneMgr();
  if (sm && sm->hasSceneNode("scenenode_main")) sm->getSceneNode("scenenode_main")->setVisible(true, true);
}

void CStageMirror::preViewportUpdate(const Ogre::RenderTargetViewportEvent& evt) { startViewportUnclipped(evt.source); }

// Hides the graph from the root node down, not just scenenode_main, so whatever is drawn next has
// to be made visible again. With the mirror off, both callbacks leave visibility untouched.
void CStageMirror::postRenderTargetUpdate(const Ogre::RenderTargetEvent&) {
  if (!m_enabled || !m_active) return;
  if (Ogre::SceneManager* sm = m_engine->getSceneMgr()) sm->getRootSceneNode()->setVisible(false, true);
}

#pragma GCC diagnostic pop
