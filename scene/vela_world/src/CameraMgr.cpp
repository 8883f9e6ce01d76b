/*
 * Owns the stage camera and decides who steers it: a director that plays randomly drawn camera
 * descriptions, or a free orbit camera moved by the mouse. create() puts the stage camera into the
 * viewport, start() enables the one that m_mode names, and switchMode() flips the mode and starts
 * again. The director keeps one object per camera type and draws a new description whenever the
 * current move becomes inactive. destroy() takes the helpers down first and then hands the
 * viewport back its former camera.
 */
#include "vela_world/CameraMgr.h"

#include <OgreCamera.h>
#include <OgreMath.h>
#include <OgreSceneManager.h>
#include <OgreViewport.h>

#include "scene/SceneResource.h"
#include "stagecore/CoreApp.h"
#include "vela_world/Camera.h"
#include "vela_world/CameraPlacement.h"
#include "vela_world/ICameraHost.h"
#include "vela_world/OrbitCamera.h"

// ---- director

CCameraDirector::CCameraDirector(ICameraHost* host, Ogre::Camera* stageCamera)
    : m_host(host), m_running(false), m_stageCamera(stageCamera), m_current(nullptr) {
  // Every known type gets an empty slot; pickCamera() fills it on first use and treats a type
  // without a slot as unknown.
  for (const char* type : ICamera_Base::kTypes) m_cache[type] = nullptr;
}

CCameraDirector::~CCameraDirector() {
  stopCurrent();
  for (Cache::value_type& entry : m_cache) {
    if (!entry.second) continue;
    // Needed before the delete, because the destructor of CCamera_TrackAvatar does not remove its
    // decoration.
    entry.second->stop();
    delete entry.second;
    entry.second = nullptr;
  }
}

// With no current camera, the next update() draws a new one.
void CCameraDirector::stopCurrent() {
  if (m_current) m_current->stop();
  m_current = nullptr;
}

void CCameraDirector::update(float seconds) {
  if (!m_running) return;
  if (!m_current) m_current = pickCamera();
  if (!m_current) return;
  m_current->update(seconds);
  if (m_current->isActive()) return;
  // Stop before drawing: the draw may return this same object, and a stop afterwards would undo
  // its fresh start. The new move gets its first update on the next call.
  m_current->stop();
  m_current = pickCamera();
}

ICamera_Base* CCameraDirector::pickCamera() {
  const CResCamera* cameras = m_host->getResMgr()->getResCamera().get();
  const unsigned int n = cameras ? cameras->getCameraNum() : 0;
  if (n == 0) return nullptr;
  // The first and the last description come up half as often as the others.
  const float x = Ogre::Math::UnitRandom() * static_cast<float>(n - 1);
  int i = Ogre::Math::IFloor(x);
  // Rounds to the nearest index, with an exact half going down. For n = 4, x runs from 0 to 3: 0.5
  // gives 0, 0.6 gives 1, 2.4 gives 2 and 2.6 gives 3.
  if (x - static_cast<float>(i) > 0.5f) ++i;
  if (i < 0) i = 0;
  if (static_cast<unsigned int>(i) >= n) i = static_cast<int>(n - 1);
  const _tCameraInfo* info = cameras->getCamera(static_cast<unsigned int>(i));
  if (!info) return nullptr;
  Cache::iterator entry = m_cache.find(info->type);
  // Null here, as with a missing description, only means that update() draws again next time.
  if (entry == m_cache.end()) return nullptr;
  if (!entry->second) entry->second = ICamera_Base::create(info->type, m_host);
  entry->second->start(m_stageCamera, *info);
  return entry->second;
}

// ---- manager

CCameraMgr::CCameraMgr(ICameraHost* host)
    : m_host(host),
      m_running(false),
      m_stageCamera(nullptr),
      m_mode(MODE_DIRECTOR),
      m_freeCamera(nullptr),
      m_director(nullptr),
      m_viewportCamera(nullptr) {}

// Leaves the stage camera alone; destroy() is what returns it to the scene manager.
CCameraMgr::~CCameraMgr() {
  delete m_director;
  delete m_freeCamera;
}

// On a repeated call the stage camera is kept, while the orbit camera and the director are rebuilt
// around it.
void CCameraMgr::create() {
  Ogre::SceneManager* sm = m_host->getSceneMgr();
  if (sm && !m_stageCamera) {
    m_stageCamera = sm->createCamera("camera_stage");
    m_stageCamera->setNearClipDistance(1.0f);
    scene::setCameraPosition(m_stageCamera, Ogre::Vector3(0, 12, 100));
    scene::cameraLookAt(m_stageCamera, Ogre::Vector3(0, 8, 0));
    Ogre::Viewport* viewport = m_host->getApp() ? m_host->getApp()->getViewport() : nullptr;
    if (viewport) {
      // Remembered so that destroy() can put it back.
      m_viewportCamera = viewport->getCamera();
      viewport->setCamera(m_stageCamera);
      // A viewport of zero height would divide by zero. 1600 by 900 gives about 1.78.
      if (viewport->getActualHeight() > 0)
        m_stageCamera->setAspectRatio(static_cast<float>(viewport->getActualWidth()) /
                                      static_cast<float>(viewport->getActualHeight()));
    }
  }
  delete m_freeCamera;
  m_freeCamera = new COrbitCamera(m_stageCamera);
  delete m_director;
  m_director = new CCameraDirector(m_host, m_stageCamera);
}

void CCameraMgr::start() {
  // Turns both helpers off first, so that the chosen mode begins from a known state. It also
  // clears m_running, which is why the flag is set afterwards.
  stop();
  m_running = true;
  if (m_mode == MODE_DIRECTOR) {
    if (m_freeCamera) m_freeCamera->setEnabled(false);
    if (m_director && !m_director->isRunning()) {
      m_director->stopCurrent();
      m_director->setRunning(true);
    }
    return;
  }
  if (m_freeCamera) m_freeCamera->setEnabled(true);
  if (m_director && m_director->isRunning()) {
    m_director->stopCurrent();
    m_director->setRunning(false);
  }
}

void CCameraMgr::stop() {
  if (!m_running) return;
  m_running = false;
  if (m_freeCamera) m_freeCamera->setEnabled(false);
  if (m_director && m_director->isRunning()) {
    m_director->stopCurrent();
    m_director->setRunning(false);
  }
}

void CCameraMgr::destroy() {
  stop();
  // The director goes while the stage camera still exists, since its moves detach from that camera
  // and end its tracking when stopped.
  delete m_director;
  m_director = nullptr;
  delete m_freeCamera;
  m_freeCamera = nullptr;
  if (!m_stageCamera) return;
  // The viewport would keep drawing through a destroyed camera.
  Ogre::Viewport* viewport = m_host->getApp() ? m_host->getApp()->getViewport() : nullptr;
  // Skipped if another camera has been put into the viewport meanwhile.
  if (viewport && viewport->getCamera() == m_stageCamera) viewport->setCamera(m_viewportCamera);
  m_viewportCamera = nullptr;
  if (Ogre::SceneManager* sm = m_host->getSceneMgr()) sm->destroyCamera(m_stageCamera);
  m_stageCamera = nullptr;
}

void CCameraMgr::switchMode() {
  // While stopped, the mode stays as it is.
  if (!m_running) return;
  m_mode = m_mode == MODE_DIRECTOR ? MODE_FREE : MODE_DIRECTOR;
  start();
}

void CCameraMgr::onMouseMove(const OIS::MouseEvent& evt) {
  // In director mode start() has disabled the orbit camera, so the mouse has no effect.
  if (m_freeCamera && m_freeCamera->isEnabled()) m_freeCamera->onMouseMove(evt);
}
