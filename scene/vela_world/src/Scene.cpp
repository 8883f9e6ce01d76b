// The scene facade: construction, folders, create and destroy, show flags.
#include "vela_world/Scene.h"

#include <cstdlib>
#include <exception>

#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include "SceneLog.h"
#include "ShownScene.h"
#include "oskit/Path.h"
#include "particlefx/ParticleSystem.h"
#include "scene/SceneResource.h"
#include "stagecore/IAvatarSystem.h"
#include "stagecore/UniqueId.h"
#include "vela_world/Actor.h"
#include "vela_world/ActorMgr.h"
#include "vela_world/CameraMgr.h"
#include "vela_world/OrbitCamera.h"
#include "vela_world/PaperDoll.h"
#include "vela_world/ParticleMgr.h"
#include "vela_world/ResLoader.h"
#include "vela_world/Stage.h"
#include "vela_world/StageMgr.h"
#include "vela_world/StageMirror.h"
#include "vela_world/StageRenderTarget.h"
#include "vela_world/ToolsMgr.h"

// Runs a singing scene by steering the stage, actor, camera, particle and render target managers
// and by turning outside calls into calls on them. The usual order is create(), setShowFlags(),
// enterStage(), startSing() or startSingAt(), then update() for each frame until leaveStage() and
// destroy(). Show flags wait in m_pending until a start copies them to m_applied, which then
// decides what runs. A deferred start only sets m_startPending, and update() carries it out. Many
// engine errors are caught and logged here so that the rest of the scene goes on.
ISceneListener::ISceneListener() {}
ISceneListener::ISceneListener(const ISceneListener&) {}
ISceneListener& ISceneListener::operator=(const ISceneListener&) { return *this; }
ISceneListener::~ISceneListener() {}

ISceneBase::ISceneBase() {}
ISceneBase::ISceneBase(const ISceneBase&) {}
ISceneBase& ISceneBase::operator=(const ISceneBase&) { return *this; }
ISceneBase::~ISceneBase() {}

// The caller owns the result and gives it back through destroyScene().
ISceneBase* createScene(ISceneListener* listener, Ci::CCoreApp* app) {
  CScene* scene = new CScene(listener);
  scene->create(app);
  return scene;
}

void destroyScene(ISceneBase* scene) {
  if (!scene) return;
  // Tears the scene down while all managers still exist. The destructor calls destroy() again,
  // which then returns at once because m_created is false.
  scene->destroy();
  delete scene;
}

CScene::CScene(ISceneListener* listener)
    : m_app(nullptr),
      m_listener(listener),
      m_created(false),
      m_stageMgr(nullptr),
      m_actorMgr(nullptr),
      m_cameraMgr(nullptr),
      m_toolsMgr(nullptr),
      m_particleMgr(nullptr),
      m_stageRenderTarget(nullptr),
      m_resMgr(nullptr),
      m_sceneMgr(nullptr),
      m_uniqueId(nullptr),
      m_singing(false),
      m_startPending(false) {
  // The program's own file name does not matter: only its folder is used.
  _construct(Os::programFolder() + "/lumora");
}

CScene::CScene(ISceneListener* listener, const std::string& programFile)
    : m_app(nullptr),
      m_listener(listener),
      m_created(false),
      m_stageMgr(nullptr),
      m_actorMgr(nullptr),
      m_cameraMgr(nullptr),
      m_toolsMgr(nullptr),
      m_particleMgr(nullptr),
      m_stageRenderTarget(nullptr),
      m_resMgr(nullptr),
      m_sceneMgr(nullptr),
      m_uniqueId(nullptr),
      m_singing(false),
      m_startPending(false) {
  _construct(programFile);
}

void CScene::_construct(const std::string& programFile) {
  locate(programFile, m_mediaFolder, m_configFolder);
  const std::string program = Os::toSlashes(programFile);
  const size_t slash = program.rfind('/');
  // The folder of the program file, or "." when the path has no slash: "/opt/app/bin/run" gives
  // "/opt/app/bin".
  m_toolsFolder = slash == std::string::npos ? std::string(".") : program.substr(0, slash);
  m_uniqueId = new Ci::CUniqueId();
  m_resMgr = new CResMgr(this);
  // Must be set before create() loads the resources, because the readers build their file paths
  // from this folder.
  m_resMgr->getResLoader()->setConfigFolder(m_configFolder);
  m_stageRenderTarget = new CStageRenderTarget(this);
  m_toolsMgr = new CToolsMgr(this);
  m_stageMgr = new CStageMgr(this);
  m_actorMgr = new CActorMgr(this);
  m_cameraMgr = new CCameraMgr(this);
  m_particleMgr = new CParticleMgr(this);
}

CScene::~CScene() {
  // Has to come first, since destroy() calls into the managers deleted below.
  destroy();
  delete m_cameraMgr;
  m_cameraMgr = nullptr;
  delete m_actorMgr;
  m_actorMgr = nullptr;
  delete m_stageMgr;
  m_stageMgr = nullptr;
  delete m_toolsMgr;
  m_toolsMgr = nullptr;
  delete m_stageRenderTarget;
  m_stageRenderTarget = nullptr;
  delete m_resMgr;
  m_resMgr = nullptr;
  delete m_uniqueId;
  m_uniqueId = nullptr;
  delete m_particleMgr;
  m_particleMgr = nullptr;
}

// Resolves "." and ".." and drops doubled or trailing slashes by text alone, without touching the
// disk. A leading slash yields an empty first part, which stays in the list as the mark of an
// absolute path.
std::string CScene::normalise(const std::string& path) {
  std::vector<std::string> parts;
  size_t pos = 0;
  // The bound includes path.size() so that the text after a final slash is also looked at; it is
  // empty and is dropped. pos = end + 1 then ends the loop.
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(pos, end - pos);
    if (part == "..") {
      // The empty root mark is never removed, so "/../a" becomes "/a".
      if (!parts.empty() && !parts.back().empty()) parts.pop_back();
    } else if (part != "." && !(part.empty() && !parts.empty())) {
      parts.push_back(part);
    }
    pos = end + 1;
  }
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '/';
    out += parts[i];
  }
  // For "/" the only part kept is the empty root mark, which joins to an empty string, so the
  // slash is put back.
  if (out.empty() && !path.empty() && path[0] == '/') out = "/";
  return out;
}

// Goes up two folders from the program's folder: "/opt/app/bin/run" gives the media folder
// "/opt/media/Sonara" and the config folder "/opt/media/Sonara/config".
void CScene::locate(const std::string& programFile, std::string& media, std::string& config) {
  std::string folder = Os::toSlashes(programFile);
  const size_t slash = folder.rfind('/');
  folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
  media = normalise(folder + "/../../media/Sonara");
  config = normalise(media + "/./config");
}

void CScene::create(Ci::CCoreApp* app) {
  // A repeated create() starts from a scene that has been torn down.
  destroy();
  if (m_created) return;
  // Set before the managers start, so that a later destroy() still cleans up if one of them throws
  // on the way.
  m_created = true;
  scene::log(0, ICommonLog::LC_WHITE, "CScene::create() 开始创建");
  m_app = app;
  Ogre::Root* root = Ogre::Root::getSingletonPtr();
  // Only looks the scene manager up by name. It stays null when there is no Ogre root or no
  // manager of that name.
  m_sceneMgr = root && root->hasSceneManager("scenemgr_main") ? root->getSceneManager("scenemgr_main") : nullptr;
  // A second create reads every file again into an empty store.
  m_resMgr->_clear();
  m_resMgr->load();
  m_actorMgr->create();
  try {
    m_cameraMgr->create();
  } catch (const std::exception& e) {
    // A camera failure is logged and the scene still counts as created.
    scene::log(1, ICommonLog::LC_LIGHTRED, std::string("CScene::create() ") + e.what());
  }
  scene::log(0, ICommonLog::LC_WHITE, "CScene::create() 完成创建");
}

// Undoes create() but keeps the managers themselves, so create() can follow. Without a create()
// before it, it does nothing.
void CScene::destroy() {
  if (!m_created) return;
  m_created = false;
  scene::log(0, ICommonLog::LC_WHITE, "CScene::destroy() 开始销毁");
  m_cameraMgr->destroy();
  m_actorMgr->destroy();
  // The map only borrows scene nodes hung on the singer. With the actors gone, the pointers must
  // not be used for another replay.
  m_giftEffects.clear();
  m_stageMgr->destroyStage();
  m_stageRenderTarget->unbind();
  m_particleMgr->destroyAll();
  scene::log(0, ICommonLog::LC_WHITE, "CScene::destroy() 完成销毁");
}

void CScene::update(float seconds) {
  CActor* actor = getCurrentActor();
  // A deferred start waits for an actor with a controller. If the actor is to be shown, at least
  // one cue must have arrived as well; with the actor switched off, no cue is needed.
  if (m_startPending && actor && actor->getController() &&
      (!m_applied.actor || !actor->getController()->getCues().empty())) {
    try {
      if (m_applied.actor) m_actorMgr->startActors();
      _startStage();
      // The listener hears of the start once the actors and the stage are running, but before the
      // controller begins to follow the cues.
      if (m_listener) m_listener->onSingReady();
      if (m_applied.actor) actor->getController()->startCueDriven();
      _startCameras();
    } catch (const std::exception& e) {
      scene::log(1, ICommonLog::LC_LIGHTRED, std::string("CScene::update() ") + e.what());
    }
    // Reached after a caught error too, so a failed start is not tried again on the next frame.
    m_startPending = false;
    m_singing = true;
  }
  if (m_applied.actor) {
    if (m_cameraMgr->isRunning() && m_cameraMgr->getDirector()) {
      // Caught on its own so that a camera error does not keep the actors below from being updated
      // in this frame.
      try {
        m_cameraMgr->getDirector()->update(seconds);
      } catch (const std::exception& e) {
        scene::log(1, ICommonLog::LC_LIGHTRED, std::string("CCameraDirector::update() ") + e.what());
      }
    }
    m_actorMgr->update(seconds);
  }
  CStage* stage = m_stageMgr->getStage();
  CStageMirror* mirror = stage && stage->isStarted() ? stage->getMirror() : nullptr;
  // The mirror is updated after the cameras and actors have moved, and only for a started stage
  // that the applied flags show.
  if (m_applied.stage && mirror && mirror->isActive() && mirror->isEnabled()) mirror->update();
  _writeShown(seconds);
}

void CScene::_writeShown(float seconds) {
  // Read once, on the first call. Changing the variable later has no effect, and an unset or empty
  // one turns the output off.
  static const char* const file = std::getenv("VELA_SHOWN_SCENE");
  if (!file || !*file) return;
  m_shownElapsed += seconds;
  // Limits writing to about five times a second. With frames of 0.125 s the first call stops at
  // 0.125 and the second reaches 0.25 and writes. The surplus is dropped with the reset to 0.
  if (m_shownElapsed < 0.2f) return;
  m_shownElapsed = 0;
  int effects = 0;
  // Counts the nodes over both levels of the map, effect and then key.
  for (const auto& byEffect : m_giftEffects)
    for (const auto& byKey : byEffect.second) effects += int(byKey.second.size());
  writeShownScene(file, this, _shownActor() ? effects : 0);
}

void CScene::_bindStage(const std::string& window) {
  try {
    // A window that cannot be bound is only logged, so the song goes on without a picture there.
    m_stageRenderTarget->bind(window);
  } catch (const std::exception& e) {
    scene::log(1, ICommonLog::LC_LIGHTRED, "CScene: the stage cannot be shown in " + window + ": " + e.what());
  }
}

void CScene::_startCameras() {
  if (m_applied.actor) m_cameraMgr->start();
}

CActor* CScene::getCurrentActor() const { return m_actorMgr->getCurrentActor(); }

Ci::IAvatarState* CScene::getSingerAvatar() const {
  CActor* actor = getCurrentActor();
  return actor ? actor->getAvatar() : nullptr;
}

Ci::IAvatarSystem* CScene::getAvatarSystem() const { return m_actorMgr->getAvatarSystem(); }

const std::string& CScene::getStageName() const { return m_stageMgr->getStageName(); }

// The current actor, but only if the applied flags show it. Calls that should do nothing for a
// hidden singer use this in place of getCurrentActor().
CActor* CScene::_shownActor() const { return m_applied.actor ? m_actorMgr->getCurrentActor() : nullptr; }
void CScene::onDebugKey(uint32_t key) {
  switch (key) {
    case 0x3F:  // F5
      m_cameraMgr->switchMode();
      scene::log(0, ICommonLog::LC_WHITE, " 键F5：切换摄像机");
      break;
    case 0x40:  // F6
      scene::log(0, ICommonLog::LC_WHITE, "键F6：切换glow效果");
      // An empty effect name means that no effect is on, which decides the direction of the
      // switch.
      if (CStagePostEffects* effects = m_stageRenderTarget->getPostEffects()) {
        try {
          if (effects->getCurrentEffect().empty())
            effects->glowOn();
          else
            effects->glowOff();
        } catch (const std::exception& e) {
          scene::log(1, ICommonLog::LC_LIGHTRED, std::string("CScene: glow ") + e.what());
        }
      }
      break;
    case 0x41:  // F7
      scene::log(0, ICommonLog::LC_WHITE, "键F7：开关粒子特效");
      m_particleMgr->setSwitchedOff(!m_particleMgr->isSwitchedOff());
      // Reads the flag just flipped above, so the two stay opposite: switched off means not
      // enabled.
      m_particleMgr->setEnabled(!m_particleMgr->isSwitchedOff());
      break;
    case 0x42:  // F8
      scene::log(0, ICommonLog::LC_WHITE, "键F8：开关舞台镜面");
      // The setting flips even with no stage loaded; the mirror follows only if the current stage
      // has one.
      m_stageMgr->setMirrorOn(!m_stageMgr->getMirrorOn());
      if (CStageMirror* mirror = m_stageMgr->getStage() ? m_stageMgr->getStage()->getMirror() : nullptr)
        mirror->setEnabled(m_stageMgr->getMirrorOn());
      break;
    default: break;
  }
}
void CScene::onMouseMove(const OIS::MouseEvent& evt) { m_cameraMgr->onMouseMove(evt); }
void CScene::showPaperDollMe(const std::string& window, const std::string& avatar, const std::vector<uint32_t>& parts,
                             const std::vector<uint32_t>& decorations) {
  _showDoll(m_actorMgr->getDollMe(), window, avatar, parts, decorations);
}
void CScene::hidePaperDollMe() { _hideDoll(m_actorMgr->getDollMe()); }
void CScene::turnPaperDollMeLeft(float angle) { _turnDoll(m_actorMgr->getDollMe(), angle); }
// Right is the same turn with the sign reversed, so equal turns left and right cancel out.
void CScene::turnPaperDollMeRight(float angle) { _turnDoll(m_actorMgr->getDollMe(), -angle); }
void CScene::setPaperDollMePart(uint32_t part) { _setDollPart(m_actorMgr->getDollMe(), part); }
void CScene::showPaperDollMirror(const std::string& window, const std::string& avatar,
                                 const std::vector<uint32_t>& parts, const std::vector<uint32_t>& decorations) {
  _showDoll(m_actorMgr->getDollMirror(), window, avatar, parts, decorations);
}
void CScene::hidePaperDollMirror() { _hideDoll(m_actorMgr->getDollMirror()); }
void CScene::turnPaperDollMirrorLeft(float angle) { _turnDoll(m_actorMgr->getDollMirror(), angle); }
void CScene::turnPaperDollMirrorRight(float angle) { _turnDoll(m_actorMgr->getDollMirror(), -angle); }
void CScene::setPaperDollMirrorPart(uint32_t part) { _setDollPart(m_actorMgr->getDollMirror(), part); }

// Shared by both dolls. A missing doll is ignored, and an engine error is logged under the doll's
// name.
void CScene::_showDoll(CPaperDoll* doll, const std::string& window, const std::string& avatar,
                       const std::vector<uint32_t>& parts, const std::vector<uint32_t>& decorations) {
  if (!doll) return;
  try {
    doll->show(window, avatar, parts, decorations);
  } catch (const std::exception& e) {
    scene::log(1, ICommonLog::LC_LIGHTRED, "CScene: " + doll->getName() + " cannot be shown: " + e.what());
  }
}

void CScene::_hideDoll(CPaperDoll* doll) {
  if (!doll) return;
  try {
    doll->hide();
  } catch (const std::exception& e) {
    scene::log(1, ICommonLog::LC_LIGHTRED, "CScene: " + doll->getName() + " cannot be hidden: " + e.what());
  }
}

void CScene::_turnDoll(CPaperDoll* doll, float angle) {
  COrbitCamera* orbit = doll ? doll->getOrbit() : nullptr;
  if (!orbit) return;
  // Adds to the present yaw, so repeated calls accumulate; the turn is handed on by apply().
  orbit->setYaw(orbit->getYaw() + angle);
  orbit->apply();
}

void CScene::_setDollPart(CPaperDoll* doll, uint32_t part) {
  if (doll) doll->setPart(part);
}

// Stops the cameras first, then removes the singer, then the stage, and last releases the window.
// Also serves as the first step of enterStage(), so it must cope with a scene that has no actor.
// The result is always -1.
int CScene::leaveStage() {
  try {
    m_cameraMgr->stop();
    if (CActor* actor = m_actorMgr->getCurrentActor()) {
      m_actorMgr->destroyActor(actor);
      // Clears the current actor right after it is destroyed, so that getCurrentActor() does not
      // hand out a dead pointer.
      m_actorMgr->setCurrentActor(nullptr);
      m_giftEffects.clear();
    }
    m_stageMgr->destroyStage();
    m_stageRenderTarget->unbind();
  } catch (const std::exception& e) {
    scene::log(1, ICommonLog::LC_LIGHTRED, std::string("CScene::leaveStage() ") + e.what());
  }
  // Outside the try block, so singing ends even when the teardown fails halfway.
  m_singing = false;
  return -1;
}

// Replaces the present stage and singer. If the new actor cannot be created, the stage stays
// loaded and the current actor remains as leaveStage() left it, normally null.
CActor* CScene::enterStage(const std::string& stage, const std::string& avatar, const std::vector<uint32_t>& parts,
                           const std::vector<uint32_t>& decorations) {
  leaveStage();
  m_stageMgr->loadStage(stage);
  try {
    m_actorMgr->setCurrentActor(m_actorMgr->createActor(avatar, parts, decorations));
  } catch (const std::exception& e) {
    scene::log(1, ICommonLog::LC_LIGHTRED, std::string("CScene::enterStage() ") + e.what());
  }
  return m_actorMgr->getCurrentActor();
}

void CScene::_startStage() {
  CStage* stage = m_stageMgr->getStage();
  if (!m_applied.stage || !stage) return;
  try {
    stage->start();
  } catch (const std::exception& e) {
    scene::log(1, ICommonLog::LC_LIGHTRED, std::string("CScene: the stage failed to start: ") + e.what());
  }
}

// Starts the stage, actors, cameras and controller at once. A negative mode selects the
// phase-driven start, which uses the tempo and ignores phase; other modes pass all three values to
// the controller.
void CScene::_startNow(int mode, int tempo, int phase) {
  _startStage();
  CActor* actor = m_actorMgr->getCurrentActor();
  try {
    if (m_applied.actor) m_actorMgr->startActors();
    _startCameras();
    // Puts the actor into its idle action even when the flags hide it; the controller below starts
    // only for a shown actor.
    if (actor) actor->playAction("paperdoll_idle");
    if (actor && m_applied.actor) {
      if (mode < 0)
        actor->getController()->startPhaseDriven(tempo);
      else
        actor->getController()->start(mode, tempo, phase);
    }
  } catch (const std::exception& e) {
    scene::log(1, ICommonLog::LC_LIGHTRED, std::string("CScene: the actor failed to start: ") + e.what());
  }
  m_singing = true;
}

// When deferred, the tempo is not used: update() later starts the controller from the cues.
void CScene::startSing(bool deferred, int tempo) {
  // The flags are fixed for this song here. Changes made through setShowFlags() afterwards wait
  // for the next start.
  m_applied = m_pending;
  if (deferred)
    m_startPending = true;
  else
    _startNow(-1, tempo, 0);
  _bindStage("StageRenderTarget");
}

// Goes to the current actor whether or not it is shown, unlike setSingPhase().
void CScene::updateSingPhase(bool skip, int phase, int poor) {
  CActor* actor = m_actorMgr->getCurrentActor();
  if (!skip && actor) actor->updateSingPhase(phase, poor);
}

void CScene::startSingAt(int mode, int tempo, int phase) {
  m_applied = m_pending;
  _startNow(mode, tempo, phase);
  _bindStage("StageRenderTarget");
  // Of the immediate starts only mode 1 reports ready here; a deferred start reports from
  // update().
  if (mode == 1 && m_listener) m_listener->onSingReady();
}

void CScene::setSingPhase(int phase, int poor) {
  if (CActor* actor = _shownActor()) actor->getController()->setPhase(phase, poor);
}
void CScene::playMark(int, int, int, int) {
  CActor* actor = m_actorMgr->getCurrentActor();
  // With a cue-driven controller the action plays only once singing has begun; otherwise it plays
  // at any time.
  if (actor && (actor->getController()->getCueDriven() == 0 || m_singing)) actor->playAction("mark");
}

void CScene::pushActionCue(const _tAnimInfoPack& cue) {
  if (CActor* actor = _shownActor()) actor->getController()->pushCue(cue);
}

void CScene::setActionCues(const std::vector<_tPlayAnimInfo>& cues) {
  CActor* actor = _shownActor();
  // Accepts cues only for a shown actor whose controller is running and cue-driven. Other calls
  // are dropped, not kept for later.
  if (!actor || !actor->getController()->isRunning() || actor->getController()->getCueDriven() != 1) return;
  // Set even for an empty list, so a call without cues still asks for a restart.
  actor->getController()->setRestart(true);
  if (!cues.empty()) actor->getController()->enqueue(cues);
}
// Splits the command at spaces, and runs of spaces count as one: "load  a b" gives three words. An
// empty command still reaches the tools manager, with no words.
void CScene::execToolsCommand(const std::string& command) {
  std::vector<std::string> words;
  size_t pos = 0;
  while (pos < command.size()) {
    const size_t start = command.find_first_not_of(' ', pos);
    if (start == std::string::npos) break;
    size_t end = command.find(' ', start);
    if (end == std::string::npos) end = command.size();
    words.push_back(command.substr(start, end - start));
    pos = end;
  }
  try {
    m_toolsMgr->execCommand(words);
  } catch (const std::exception& e) {
    scene::log(1, ICommonLog::LC_LIGHTRED, "CScene::execToolsCommand() " + command + ": " + e.what());
  }
}

// Drops the node pointers without destroying the nodes, so the next showGiftEffect() hangs its
// effect anew.
void CScene::forgetSinger() {
  if (CCameraDirector* director = m_cameraMgr->getDirector()) director->stopCurrent();
  m_giftEffects.clear();
}
void CScene::fireParticleEvent(const std::string& event) { m_particleMgr->fireEvent(event); }

// Points into the resource store, whose contents are replaced on the next create().
const std::vector<_tSceneStageInfo>* CScene::getStageList() { return &m_resMgr->getResStageMgr()->stageList(); }

const _tSceneStageInfo* CScene::getStageInfo(int id) { return m_resMgr->getResStageMgr()->getStageInfoById(id); }

void CScene::reserved(int32_t, int32_t) {}
void CScene::playParticleAt(const std::string& templateName, float x, float y, float z) {
  // The stage catches what the engine raises.
  if (CStage* stage = m_stageMgr->getStage()) stage->playParticleAt(templateName, x, y, z);
}
// The first call for an effect and key hangs the decoration on the singer; later calls replay it.
// Nothing happens before singing starts, with gifts switched off, or for an unknown effect.
void CScene::showGiftEffect(uint32_t effect, int key) {
  if (!m_singing || !m_applied.gifts) return;
  const _tItemGift* gift = m_resMgr->getResItemGift()->getItemGift(effect);
  CActor* actor = m_actorMgr->getCurrentActor();
  if (!gift || !actor) return;
  // Creates an empty entry if there is none. Empty means not yet hung, so a failed addDecoration()
  // is tried again on the next call.
  std::vector<Ogre::SceneNode*>& nodes = m_giftEffects[effect][key];
  if (nodes.empty()) {
    if (!actor->getDresser()) return;
    _tAvatarDecoration decoration;
    decoration.link = gift->link;
    decoration.fileType = gift->type;
    decoration.file = gift->file;
    decoration.position = gift->position;
    decoration.rotate = gift->rotate;
    if (Ogre::SceneNode* node = actor->getDresser()->addDecoration(decoration)) nodes.push_back(node);
    return;
  }
  // Replays the effect's particle systems that have run over half a second.
  for (Ogre::SceneNode* node : nodes) {
    for (Ogre::Node* child : node->getChildren()) {
      Ogre::SceneNode* sceneChild = static_cast<Ogre::SceneNode*>(child);
      for (unsigned short i = 0; i < sceneChild->numAttachedObjects(); ++i) {
        Ogre::MovableObject* object = sceneChild->getAttachedObject(i);
        // The type name is compared first because the cast below does no check of its own.
        if (object->getMovableType() != ParticleUniverse::ParticleSystemFactory::PU_FACTORY_TYPE_NAME) continue;
        ParticleUniverse::ParticleSystem* system = static_cast<ParticleUniverse::ParticleSystem*>(object);
        // Keeps quick repeats from cutting an effect short: one that has run 0.3 s is left alone,
        // one at 0.8 s starts over.
        if (system->getTimeElapsedSinceStart() <= 0.5f) continue;
        if (system->isRunning()) system->stop();
        system->start();
      }
    }
  }
}

// Expects at least four bytes. The flags depend on each other: the stage needs the actor, and
// particles and gifts need the stage. With {1, 1, 1, 0} only the actor is on, because flags[3]
// switches off the stage and the other two with it.
void CScene::setShowFlags(const unsigned char* flags) {
  if (!flags) return;
  m_pending.actor = flags[2] != 0;
  m_pending.stage = m_pending.actor && flags[3] != 0;
  m_pending.particles = m_pending.stage && flags[0] != 0;
  m_pending.gifts = m_pending.stage && flags[1] != 0;
}
