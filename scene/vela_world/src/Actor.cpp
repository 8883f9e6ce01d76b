/*
 * Dresses a scene actor's avatar and feeds it animations. The dresser does its work in its
 * constructor, turning the actor's part and decoration ids into skins, textures and attached
 * objects through the avatar's resource description. The controller keeps a queue of animation
 * names: a start call or a phase change sets the state, update refills an empty queue from a
 * randomly picked unit and plays the front entry. The actor owns both helpers, which share its
 * avatar, so they must not outlive it.
 */
#include "vela_world/Actor.h"

#include <exception>
#include <random>

#include <OgreException.h>
#include <OgreStringConverter.h>

#include "SceneLog.h"
#include "scene/SceneResource.h"
#include "stagecore/IAvatarSystem.h"
#include "vela_world/AvatarBones.h"
#include "vela_world/IActorHost.h"
#include "vela_world/ResLoader.h"

namespace {

void logError(const std::string& text) { scene::log(1, ICommonLog::LC_LIGHTRED, text); }

// OGRE's description alone is shorter than its what() text, which adds the error number and source
// position.
std::string what(const std::exception& e) {
  const Ogre::Exception* ogre = dynamic_cast<const Ogre::Exception*>(&e);
  return ogre ? ogre->getDescription() : std::string(e.what());
}

// The upper bound 32767 must match the divisor in pickUnit.
int builtInDraw() {
  static std::mt19937 engine(std::random_device{}());
  return std::uniform_int_distribution<int>(0, 32767)(engine);
}

// One source shared by all controllers, set up on first use.
CActorState::RandomSource& randomSource() {
  static CActorState::RandomSource source = builtInDraw;
  return source;
}

boost::shared_ptr<CResAvatar> description(CActor* actor) {
  return actor->getHost()->getResMgr()->getResAvatarMgr()->getResAvatar(actor->getAvatarName(), true);
}

}  // namespace

// ---- dresser

CActorDresser::CActorDresser(Ci::IAvatarState* avatar, CActor* actor) : m_actor(actor), m_avatar(avatar) {
  boost::shared_ptr<CResAvatar> res = description(actor);
  if (!res) return;
  for (uint32_t id : actor->getPartIds()) {
    const _tAvatarPart* part = res->getPart(id);
    if (!part) {
      logError("avatar name:" + actor->getAvatarName() + " invalid part_id:" + std::to_string(id));
      continue;
    }
    // Caught per part, so one bad file does not stop the remaining parts, textures and
    // decorations.
    try {
      m_avatar->setSkin(part->part, part->file);
    } catch (const std::exception& e) {
      logError("CActorDresser: cannot put on the part " + part->file + ": " + what(e));
    }
  }
  if (const _tAvatarSkin* skin = res->getSkin(res->getBasicSkinId())) {
    for (const auto& texture : skin->textures) {
      Ci::_tTexture t;
      // The pairs hold the texture first and the part second.
      t.part = texture.second;
      t.texture = texture.first;
      try {
        m_avatar->setSkinTexture(t);
      } catch (const std::exception& e) {
        logError("CActorDresser: cannot put on the texture " + texture.first + ": " + what(e));
      }
    }
  }
  for (uint32_t id : actor->getDecorationIds()) {
    const _tAvatarDecoration* decoration = res->getDecoration(id);
    if (!decoration) {
      logError("avatar name:" + actor->getAvatarName() + " invalid decoration_id:" + std::to_string(id));
      continue;
    }
    addDecoration(*decoration);
  }
}

Ogre::SceneNode* CActorDresser::addDecoration(const _tAvatarDecoration& decoration) {
  // A bone link the skeleton lacks would raise while the frame renders.
  const std::map<std::string, std::string>& aliases =
      m_actor->getHost()->getResMgr()->getResAvatarMgr()->getAvatarBonealiasMap();
  // Only a link found in the alias map is checked against the skeleton; any other goes to the
  // avatar as it is.
  std::map<std::string, std::string>::const_iterator alias = aliases.find(decoration.link);
  if (alias != aliases.end() && !scene::hasBone(m_avatar, alias->second)) {
    // Logged once per bone for the life of this dresser.
    if (m_missingBones.insert(alias->second).second)
      logError("avatar name:" + m_actor->getAvatarName() + " no bone " + alias->second + " for the link " +
               decoration.link);
    return nullptr;
  }
  std::vector<std::string> params;
  params.push_back(decoration.file);
  params.push_back(Ogre::StringConverter::toString(decoration.position));
  params.push_back(Ogre::StringConverter::toString(decoration.rotate));
  try {
    return m_avatar->addDecoration(decoration.link, decoration.fileType, params);
  } catch (const std::exception& e) {
    logError("CActorDresser: cannot add the decoration " + decoration.file + ": " + what(e));
  }
  return nullptr;
}

// ---- controller

CActorState::CActorState(CActor* actor, Ci::IAvatarState* avatar)
    : m_actor(actor),
      m_avatar(avatar),
      m_wayIndex(0),
      m_restart(true),
      m_cueDriven(1),
      m_tempo(0),
      m_phase(0),
      m_poor(0),
      m_mode(2) {}

// An empty function brings the built-in draw back.
void CActorState::setRandomSource(const RandomSource& source) { randomSource() = source ? source : builtInDraw; }

// Phases other than 0 and 1 count as the finale, tempos other than 1 and 3 as middle, and poor
// matters only while singing: (1, 3, 0) gives "sing_fast_normal", (2, 0, 1) gives "finale_middle".
std::string CActorState::unitType(int phase, int tempo, int poor) {
  std::string type = phase == 0 ? "prelude" : phase == 1 ? "sing" : "finale";
  type += tempo == 1 ? "_slow" : tempo == 3 ? "_fast" : "_middle";
  if (phase == 1) type += poor ? "_poor" : "_normal";
  return type;
}

void CActorState::reset() {
  // Mode 2 is the stopped state. After halt this returns early with the old queue still in place,
  // which is why the start methods clear the queue themselves.
  if (m_mode == 2) return;
  m_mode = 2;
  m_restart = true;
  m_queue.clear();
  m_avatar->stop();
}

// Unlike reset, keeps the queued names.
void CActorState::halt() {
  m_mode = 2;
  m_avatar->stop();
}

void CActorState::startPhaseDriven(int tempo) {
  reset();
  m_mode = 0;
  m_cueDriven = 0;
  m_phase = 0;
  m_poor = 0;
  m_tempo = tempo;
  m_restart = true;
  m_queue.clear();
}

void CActorState::start(int cueDriven, int tempo, int phase) {
  reset();
  m_mode = 0;
  m_poor = 0;
  m_cueDriven = cueDriven;
  m_tempo = tempo;
  m_phase = phase;
  m_restart = true;
  m_queue.clear();
}

// Tempo, phase and poor keep their earlier values, and update still picks a unit from them once
// the queue runs dry.
void CActorState::startCueDriven() {
  reset();
  m_mode = 0;
  m_cueDriven = 1;
  m_restart = true;
  m_queue.clear();
}

void CActorState::setPhase(int phase, int poor) {
  if (m_mode != 0) return;
  // Set even when nothing changed, so the next update skips its 0.4 wait; only a real change drops
  // the queued names.
  m_restart = true;
  if (phase == m_phase && poor == m_poor) return;
  m_phase = phase;
  m_poor = poor;
  m_queue.clear();
}

std::vector<_tPlayAnimInfo> CActorState::pickUnit(const std::string& type) {
  std::vector<_tPlayAnimInfo> result;
  boost::shared_ptr<CResAvatar> res = description(m_actor);
  if (!res) return result;
  const CResAvatar::PlayAnimUnitList* units = res->getPlayAnimUnitList(type);
  if (!units || units->empty()) return result;
  const size_t n = units->size();
  // Scales the draw to an index: with 3 units, 16383 gives 1.49 and so 1. The top draw 32767 gives
  // exactly 3, one past the end, and wraps to 0 below.
  size_t index = static_cast<size_t>(randomSource()() / 32767.0 * static_cast<double>(n));
  if (index >= n) index = 0;
  const CResAvatar::PlayAnimUnit* unit = (*units)[index];
  if (!unit) return result;
  for (const _tPlayAnimInfo* entry : *unit) {
    if (!entry) continue;
    // The result is not used: the entry is kept either way, and enqueue skips what the avatar
    // cannot load.
    if (const _tAnimInfo* anim = res->getAnimInfo(entry->name)) CResLoader::loadSkeleton(anim->file);
    result.push_back(*entry);
  }
  return result;
}

void CActorState::enqueue(const std::vector<_tPlayAnimInfo>& entries) {
  boost::shared_ptr<CResAvatar> res = description(m_actor);
  if (!res) return;
  for (const _tPlayAnimInfo& entry : entries) {
    const _tAnimInfo* anim = res->getAnimInfo(entry.name);
    if (!anim) continue;
    try {
      m_avatar->loadAnimation(anim->name, anim->file);
    } catch (const std::exception&) {
      if (m_failedFiles.insert(anim->file).second) logError(anim->file);
      continue;
    }
    // An entry with num 3 is queued three times, one with 0 or less not at all.
    for (int i = 0; i < entry.num; ++i) m_queue.push_back(anim->name);
  }
}

// Appends behind whatever is already queued; update does the playing.
void CActorState::playAnimUnit(const std::string& type) {
  if (type.empty()) return;
  enqueue(pickUnit(type));
}

// Plays at most one queued name per call, once the current animation has 0.4 or less left or a
// restart was asked for.
void CActorState::update() {
  if (m_restart)
    m_restart = false;
  else if (m_avatar->getLeftTime() > 0.4f)
    return;
  if (m_queue.empty()) {
    enqueue(pickUnit(unitType(m_phase, m_tempo, m_poor)));
    // Still empty when the unit type is unknown or none of its animations loaded.
    if (m_queue.empty()) return;
  }
  const std::string front = m_queue.front();
  // The same animation again waits longer: with 0.3 left a different name starts now, a repeat
  // only at 0.1 or less.
  if (front == m_lastPlayed && m_avatar->getLeftTime() > 0.1f) return;
  m_avatar->play(front, false, 0.4f);
  m_lastPlayed = front;
  m_queue.pop_front();
}

void CActorState::resetWayPath() {
  IActorHost* host = m_actor->getHost();
  boost::shared_ptr<CResStage> stage = host->getResMgr()->getResStageMgr()->getStage(host->getStageName());
  // Without a usable first segment the previous path and index stay.
  if (!stage || stage->wayPoints.segs.empty() || !stage->wayPoints.segs[0]) return;
  m_waySeg = *stage->wayPoints.segs[0];
  m_wayIndex = 0;
}

// ---- actor

CActor::CActor(const std::string& avatarName, IActorHost* host, const std::vector<uint32_t>& parts,
               const std::vector<uint32_t>& decorations)
    : m_host(host),
      m_avatar(host->getAvatarSystem()->createAvatar()),
      m_dresser(nullptr),
      m_controller(nullptr),
      m_avatarName(avatarName),
      m_parts(parts),
      m_decorations(decorations),
      m_started(false) {
  // The controller exists from construction on, the dresser only after start.
  m_controller = new CActorState(this, m_avatar);
}

CActor::~CActor() {
  // Both helpers hold the avatar pointer, so they go before the avatar is destroyed.
  delete m_dresser;
  delete m_controller;
  if (Ci::IAvatarSystem* system = m_host->getAvatarSystem()) system->destroyAvatar(m_avatar);
}

void CActor::start() {
  delete m_dresser;
  // Creating the dresser is what dresses the avatar; it reads the actor's id lists at this point.
  m_dresser = new CActorDresser(m_avatar, this);
  m_started = true;
}

void CActor::playAction(std::string type) {
  // While the actor is hidden the request is dropped, not kept for later.
  if (m_host->showsActor()) m_controller->playAnimUnit(type);
}

void CActor::updateSingPhase(int phase, int poor) {
  // A cue-driven controller ignores phase changes that come this way.
  if (m_host->showsActor() && m_controller->isRunning() && m_controller->getCueDriven() == 0)
    m_controller->setPhase(phase, poor);
}
