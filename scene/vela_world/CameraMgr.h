#pragma once
// The stage camera "camera_stage" on the main viewport, moved either by the director
// (camera descriptions drawn at random) or by the free orbit camera under the mouse.
#include <map>
#include <string>

namespace Ogre {
class Camera;
}
namespace OIS {
class MouseEvent;
}
class ICameraHost;
class ICamera_Base;
class COrbitCamera;

class CCameraDirector {
 public:
  typedef std::map<std::string, ICamera_Base*> Cache;

  // Not running, no camera; the cache holds the seven type names without objects.
  CCameraDirector(ICameraHost* host, Ogre::Camera* stageCamera);
  // Stops the current camera, then stops and deletes every cached one.
  ~CCameraDirector();
  CCameraDirector(const CCameraDirector&) = delete;
  CCameraDirector& operator=(const CCameraDirector&) = delete;

  void update(float seconds);
  // A description drawn at random, its kind's object started on it; null without
  // descriptions or for a type name outside the seven.
  ICamera_Base* pickCamera();
  // Stops the current camera and forgets it.
  void stopCurrent();

  bool isRunning() const { return m_running; }
  void setRunning(bool on) { m_running = on; }
  ICamera_Base* getCurrent() const { return m_current; }
  const Cache& getCache() const { return m_cache; }
  Ogre::Camera* getStageCamera() const { return m_stageCamera; }

 private:
  ICameraHost* m_host;
  bool m_running;
  Ogre::Camera* m_stageCamera;
  ICamera_Base* m_current;
  Cache m_cache;
};

class CCameraMgr {
 public:
  enum { MODE_FREE = 0, MODE_DIRECTOR = 1 };

  explicit CCameraMgr(ICameraHost* host);
  ~CCameraMgr();
  CCameraMgr(const CCameraMgr&) = delete;
  CCameraMgr& operator=(const CCameraMgr&) = delete;

  // The stage camera on the main viewport, a new free camera and a new director.
  void create();
  void start();
  void stop();
  void destroy();
  // F5: while running, the other mode, started again.
  void switchMode();
  // The free camera follows the mouse while it is enabled.
  void onMouseMove(const OIS::MouseEvent& evt);

  bool isRunning() const { return m_running; }
  int getMode() const { return m_mode; }
  Ogre::Camera* getStageCamera() const { return m_stageCamera; }
  COrbitCamera* getFreeCamera() const { return m_freeCamera; }
  CCameraDirector* getDirector() const { return m_director; }

 private:
  ICameraHost* m_host;
  bool m_running;
  Ogre::Camera* m_stageCamera;
  int m_mode;
  COrbitCamera* m_freeCamera;
  CCameraDirector* m_director;
  Ogre::Camera* m_viewportCamera;  // the main viewport's camera before ours
};
