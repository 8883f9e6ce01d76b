#pragma once
// The scene contract: one scene object made by createScene, released by destroyScene.
#include <cstdint>
#include <string>
#include <vector>

#include "SceneTypes.h"
#include "vela_world/VelaWorldApi.h"

namespace Ci {
class CCoreApp;
}
namespace OIS {
class MouseEvent;
}
class CResMgr;
class CActor;

// Implemented by the client; outlives the scene.
class VELA_WORLD_API ISceneListener {
 public:
  ISceneListener();
  ISceneListener(const ISceneListener&);
  ISceneListener& operator=(const ISceneListener&);
  virtual ~ISceneListener();

  // A block of animation data and its length; the scene never calls it.
  virtual void onSceneEvent(const char* data, int length) = 0;
  // A sing start has completed.
  virtual void onSingReady() = 0;
};

class VELA_WORLD_API ISceneBase {
 public:
  ISceneBase();
  ISceneBase(const ISceneBase&);
  ISceneBase& operator=(const ISceneBase&);
  virtual ~ISceneBase();

  virtual void create(Ci::CCoreApp* app) = 0;
  virtual void destroy() = 0;
  virtual void update(float seconds) = 0;
  // OIS key code.
  virtual void onDebugKey(uint32_t key) = 0;
  virtual void onMouseMove(const OIS::MouseEvent& evt) = 0;
  virtual void showPaperDollMe(const std::string& window, const std::string& avatar, const std::vector<uint32_t>& parts,
                               const std::vector<uint32_t>& decorations) = 0;
  virtual void hidePaperDollMe() = 0;
  virtual void turnPaperDollMeLeft(float angle) = 0;
  virtual void turnPaperDollMeRight(float angle) = 0;
  virtual void setPaperDollMePart(uint32_t part) = 0;
  virtual void showPaperDollMirror(const std::string& window, const std::string& avatar,
                                   const std::vector<uint32_t>& parts, const std::vector<uint32_t>& decorations) = 0;
  virtual void hidePaperDollMirror() = 0;
  virtual void turnPaperDollMirrorLeft(float angle) = 0;
  virtual void turnPaperDollMirrorRight(float angle) = 0;
  virtual void setPaperDollMirrorPart(uint32_t part) = 0;
  // Always -1.
  virtual int leaveStage() = 0;
  // The new singer actor, opaque to the caller.
  virtual CActor* enterStage(const std::string& stage, const std::string& avatar, const std::vector<uint32_t>& parts,
                             const std::vector<uint32_t>& decorations) = 0;
  virtual void startSing(bool deferred, int tempo) = 0;
  virtual void updateSingPhase(bool skip, int phase, int poor) = 0;
  virtual void startSingAt(int mode, int tempo, int phase) = 0;
  virtual void setSingPhase(int phase, int poor) = 0;
  virtual void playMark(int a, int b, int c, int d) = 0;
  virtual void execToolsCommand(const std::string& command) = 0;
  virtual void fireParticleEvent(const std::string& event) = 0;
  virtual const std::vector<_tSceneStageInfo>* getStageList() = 0;
  // Null for an id no stage has.
  virtual const _tSceneStageInfo* getStageInfo(int id) = 0;
  virtual CResMgr* getResMgr() = 0;
  virtual void reserved(int32_t a, int32_t b) = 0;
  virtual void playParticleAt(const std::string& templateName, float x, float y, float z) = 0;
  virtual void showGiftEffect(uint32_t effect, int key) = 0;
  // Four bytes: particles, gifts, actor, stage; applied at the next sing start.
  virtual void setShowFlags(const unsigned char* flags) = 0;
};

// Makes the scene for the listener and creates it on the application.
VELA_WORLD_API ISceneBase* createScene(ISceneListener* listener, Ci::CCoreApp* app);
// Destroys and deletes the scene; nothing for null.
VELA_WORLD_API void destroyScene(ISceneBase* scene);
