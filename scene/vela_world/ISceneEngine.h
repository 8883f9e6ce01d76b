#pragma once
// What every object of the scene draws on: the application, its scene manager, the
// pool of name numbers, the resource store and the particle systems. The scene
// implements it and hands it to the objects it makes.
namespace Ogre {
class SceneManager;
}
namespace Ci {
class CCoreApp;
class CUniqueId;
}  // namespace Ci
class CResMgr;
class CParticleMgr;

class ISceneEngine {
 public:
  // Null until the scene is created on an application.
  virtual Ci::CCoreApp* getApp() const = 0;
  // "scenemgr_main", or null when the engine has none.
  virtual Ogre::SceneManager* getSceneMgr() const = 0;
  virtual Ci::CUniqueId* getUniqueId() const = 0;
  virtual CResMgr* getResMgr() = 0;
  virtual CParticleMgr* getParticleMgr() const = 0;

 protected:
  ~ISceneEngine() = default;
};
