#pragma once
// The scene object behind ISceneBase.
#include <map>
#include <string>
#include <vector>

#include "scene/ISceneBase.h"
#include "vela_world/IActorHost.h"
#include "vela_world/ICameraHost.h"
#include "vela_world/IRenderTargetHost.h"
#include "vela_world/IStageHost.h"
#include "vela_world/IToolsHost.h"

namespace Ogre {
class SceneManager;
class SceneNode;
}  // namespace Ogre
namespace Ci {
class CUniqueId;
}
class CParticleMgr;
class CStageMgr;
class CActorMgr;
class CCameraMgr;
class CPaperDoll;
class CStageRenderTarget;
class CToolsMgr;

// The hub of the scene: it owns the managers and answers what their objects ask upward.
class CScene : public ISceneBase,
               public IActorHost,
               public ICameraHost,
               public IStageHost,
               public IRenderTargetHost,
               public IToolsHost {
 public:
  struct ShowFlags {
    bool particles = true;
    bool gifts = true;
    bool stage = true;
    bool actor = true;
  };

  // Folders from the running program's location.
  explicit CScene(ISceneListener* listener);
  // Folders from the given program file (the tests use a temporary tree).
  CScene(ISceneListener* listener, const std::string& programFile);
  ~CScene() override;

  void create(Ci::CCoreApp* app) override;
  void destroy() override;
  void update(float seconds) override;
  void onDebugKey(uint32_t key) override;
  void onMouseMove(const OIS::MouseEvent& evt) override;
  void showPaperDollMe(const std::string& window, const std::string& avatar, const std::vector<uint32_t>& parts,
                       const std::vector<uint32_t>& decorations) override;
  void hidePaperDollMe() override;
  void turnPaperDollMeLeft(float angle) override;
  void turnPaperDollMeRight(float angle) override;
  void setPaperDollMePart(uint32_t part) override;
  void showPaperDollMirror(const std::string& window, const std::string& avatar, const std::vector<uint32_t>& parts,
                           const std::vector<uint32_t>& decorations) override;
  void hidePaperDollMirror() override;
  void turnPaperDollMirrorLeft(float angle) override;
  void turnPaperDollMirrorRight(float angle) override;
  void setPaperDollMirrorPart(uint32_t part) override;
  int leaveStage() override;
  CActor* enterStage(const std::string& stage, const std::string& avatar, const std::vector<uint32_t>& parts,
                     const std::vector<uint32_t>& decorations) override;
  void startSing(bool deferred, int tempo) override;
  void updateSingPhase(bool skip, int phase, int poor) override;
  void startSingAt(int mode, int tempo, int phase) override;
  void setSingPhase(int phase, int poor) override;
  void playMark(int a, int b, int c, int d) override;
  void execToolsCommand(const std::string& command) override;
  void fireParticleEvent(const std::string& event) override;
  const std::vector<_tSceneStageInfo>* getStageList() override;
  const _tSceneStageInfo* getStageInfo(int id) override;
  CResMgr* getResMgr() override { return m_resMgr; }
  void reserved(int32_t a, int32_t b) override;
  void playParticleAt(const std::string& templateName, float x, float y, float z) override;
  void showGiftEffect(uint32_t effect, int key) override;
  void setShowFlags(const unsigned char* flags) override;
  // Not reachable through ISceneBase.
  virtual void pushActionCue(const _tAnimInfoPack& cue);
  virtual void setActionCues(const std::vector<_tPlayAnimInfo>& cues);

  bool isCreated() const { return m_created; }
  bool isSinging() const { return m_singing; }
  bool isStartPending() const { return m_startPending; }
  const ShowFlags& appliedFlags() const { return m_applied; }
  const ShowFlags& pendingFlags() const { return m_pending; }
  Ci::CCoreApp* getApp() const override { return m_app; }
  Ogre::SceneManager* getSceneMgr() const override { return m_sceneMgr; }
  Ci::CUniqueId* getUniqueId() const override { return m_uniqueId; }
  CParticleMgr* getParticleMgr() const override { return m_particleMgr; }
  CStageMgr* getStageMgr() const override { return m_stageMgr; }
  CActorMgr* getActorMgr() const override { return m_actorMgr; }
  CCameraMgr* getCameraMgr() const override { return m_cameraMgr; }
  CStageRenderTarget* getStageRenderTarget() const override { return m_stageRenderTarget; }
  CToolsMgr* getToolsMgr() const { return m_toolsMgr; }
  // Before the singer is destroyed outside leaveStage: the director's current camera
  // stops and the gift-effect cache empties, both of which point into the singer.
  void forgetSinger() override;
  CActor* getCurrentActor() const;
  Ci::IAvatarState* getSingerAvatar() const override;
  Ci::IAvatarSystem* getAvatarSystem() const override;
  const std::string& getStageName() const override;
  bool showsActor() const override { return m_applied.actor; }
  bool showsParticles() const override { return m_applied.particles; }
  const std::string& getMediaFolder() const { return m_mediaFolder; }
  const std::string& getConfigFolder() const { return m_configFolder; }
  // The program's folder: "toolsconfig.xml" lies there.
  const std::string& getToolsFolder() const override { return m_toolsFolder; }

  // The media and configuration folders of a program file: its folder joined with
  // "../../media/Sonara" and then "config", normalised.
  static void locate(const std::string& programFile, std::string& media, std::string& config);
  // Drops "." elements and lets each ".." remove the element before it.
  static std::string normalise(const std::string& path);

 private:
  void _construct(const std::string& programFile);
  // The stage steps of the sing starts: the stage is built when it is shown.
  void _startStage();
  // The sing starts without deferral; mode -1 starts the controller phase-driven.
  void _startNow(int mode, int tempo, int phase);
  // The camera steps of the sing starts: the cameras run while the actor is shown.
  void _startCameras();
  // Binds the stage render target; a failure is logged.
  void _bindStage(const std::string& window);
  // The doll slots; a doll the engine fails to show is logged.
  void _showDoll(CPaperDoll* doll, const std::string& window, const std::string& avatar,
                 const std::vector<uint32_t>& parts, const std::vector<uint32_t>& decorations);
  void _hideDoll(CPaperDoll* doll);
  void _turnDoll(CPaperDoll* doll, float angle);
  void _setDollPart(CPaperDoll* doll, uint32_t part);
  // The shown singer actor, or null.
  CActor* _shownActor() const;
  // What the stage shows, to the file VELA_SHOWN_SCENE names, every 0.2 s.
  void _writeShown(float seconds);

  Ci::CCoreApp* m_app;
  ISceneListener* m_listener;
  bool m_created;
  CStageMgr* m_stageMgr;
  CActorMgr* m_actorMgr;
  CCameraMgr* m_cameraMgr;
  CToolsMgr* m_toolsMgr;
  CParticleMgr* m_particleMgr;
  CStageRenderTarget* m_stageRenderTarget;
  CResMgr* m_resMgr;
  Ogre::SceneManager* m_sceneMgr;
  Ci::CUniqueId* m_uniqueId;
  bool m_singing;
  bool m_startPending;
  std::string m_mediaFolder;
  std::string m_configFolder;
  std::string m_toolsFolder;
  std::map<uint32_t, std::map<int32_t, std::vector<Ogre::SceneNode*>>> m_giftEffects;
  ShowFlags m_applied;
  ShowFlags m_pending;
  float m_shownElapsed = 0;
};
