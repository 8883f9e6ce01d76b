#pragma once
// What the editing tool drives besides the scene's engine: the managers of the stage,
// the actors, the cameras and the stage view.
#include <string>

#include "vela_world/ISceneEngine.h"

class CStageMgr;
class CActorMgr;
class CCameraMgr;
class CStageRenderTarget;

class IToolsHost : public virtual ISceneEngine {
 public:
  // The program's folder: "toolsconfig.xml" lies there.
  virtual const std::string& getToolsFolder() const = 0;
  virtual CStageMgr* getStageMgr() const = 0;
  virtual CActorMgr* getActorMgr() const = 0;
  virtual CCameraMgr* getCameraMgr() const = 0;
  virtual CStageRenderTarget* getStageRenderTarget() const = 0;
  // The actor show flag of the last sing start.
  virtual bool showsActor() const = 0;
  // Before the singer is destroyed: nothing of the scene may point into it.
  virtual void forgetSinger() = 0;

 protected:
  ~IToolsHost() = default;
};
