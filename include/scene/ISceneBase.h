#pragma once
// The scene contract: one scene object made by createScene, released by destroyScene.
// Everything is called on the main thread (the render thread); strings and id lists
// are copied. Times are seconds, angles radians.
#include <cstdint>
#include <string>
#include <vector>

#include "base/VelaExport.h"
#include "scene/SceneTypes.h"

namespace Ci {
class CCoreApp;
}
namespace OIS {
class MouseEvent;
}
class CResMgr;
class CActor;

// Implemented by the client; outlives the scene. Called on the main thread, inside
// update or startSingAt.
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

  // Builds the scene on the application, which outlives it.
  virtual void create(Ci::CCoreApp* app) = 0;
  virtual void destroy() = 0;
  // Per frame; seconds since the previous frame.
  virtual void update(float seconds) = 0;
  // OIS key code.
  virtual void onDebugKey(uint32_t key) = 0;
  virtual void onMouseMove(const OIS::MouseEvent& evt) = 0;
  // Shows the avatar preview in the named window: avatar name, part and decoration ids.
  virtual void showPaperDollMe(const std::string& window, const std::string& avatar, const std::vector<uint32_t>& parts,
                               const std::vector<uint32_t>& decorations) = 0;
  virtual void hidePaperDollMe() = 0;
  // Turns the preview about its up axis by the angle in radians.
  virtual void turnPaperDollMeLeft(float angle) = 0;
  virtual void turnPaperDollMeRight(float angle) = 0;
  // Dresses the preview in the avatar part of that id.
  virtual void setPaperDollMePart(uint32_t part) = 0;
  // As the Me preview, for the mirror preview.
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
  // Starts the stage show; deferred: once the stage is ready (onSingReady). Tempo 1 slow,
  // 3 fast, else middle.
  virtual void startSing(bool deferred, int tempo) = 0;
  // Phase 0 before the sung part, 1 singing, 2 after; poor non-zero for poor singing.
  // Nothing when skip is set.
  virtual void updateSingPhase(bool skip, int phase, int poor) = 0;
  // Starts at once; mode 0 phase-driven, 1 cue-driven (onSingReady at once).
  virtual void startSingAt(int mode, int tempo, int phase) = 0;
  virtual void setSingPhase(int phase, int poor) = 0;
  // The singer's "mark" animation; the arguments are not read.
  virtual void playMark(int ignored1, int ignored2, int ignored3, int ignored4) = 0;
  // A command line for the editing tool.
  virtual void execToolsCommand(const std::string& command) = 0;
  // Every stage particle runs its action for the named event.
  virtual void fireParticleEvent(const std::string& event) = 0;
  // The stages in file order; owned by the scene, valid until it is destroyed.
  virtual const std::vector<_tSceneStageInfo>* getStageList() = 0;
  // Null for an id no stage has.
  virtual const _tSceneStageInfo* getStageInfo(int id) = 0;
  // Owned by the scene.
  virtual CResMgr* getResMgr() = 0;
  // Does nothing.
  virtual void reserved(int32_t ignored1, int32_t ignored2) = 0;
  // Starts the particle template at a point of the stage, in world units.
  virtual void playParticleAt(const std::string& templateName, float x, float y, float z) = 0;
  // The gift's effect on the singer; a second call with the same effect id and key replays it.
  virtual void showGiftEffect(uint32_t effect, int key) = 0;
  // Four bytes: particles, gifts, actor, stage; applied at the next sing start.
  virtual void setShowFlags(const unsigned char* flags) = 0;
};

// Makes the scene for the listener and creates it on the application; the caller owns it
// and hands it back to destroyScene.
VELA_WORLD_API ISceneBase* createScene(ISceneListener* listener, Ci::CCoreApp* app);
// Destroys and deletes the scene; nothing for null.
VELA_WORLD_API void destroyScene(ISceneBase* scene);
