/*
 * Implements the camera moves that the director plays on the stage camera, one class per kind.
 * create() turns a type name into an object, which can be started many times: start() copies the
 * description and sets up tracking, nodes or animation, update() advances the move, and stop()
 * gives back what start() took. A move reports its end by clearing m_active, either when its time
 * is used up or when its animation ends. Kinds that follow the singer look the avatar up through
 * the host at each start.
 */
#include "vela_world/Camera.h"

#include <algorithm>

#include <OgreAnimation.h>
#include <OgreAnimationState.h>
#include <OgreAnimationTrack.h>
#include <OgreCamera.h>
#include <OgreKeyFrame.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include "stagecore/IAvatarSystem.h"
#include "vela_world/ICameraHost.h"

namespace {

// Animation names are unique within a scene manager, so only one track animation can exist at a
// time.
const char* const kTrackAnim = "anim_camtrack";

}  // namespace

// ---- base

const char* const ICamera_Base::kTypes[7] = {"notrackfix", "notrackmove", "trackfix",    "trackmove",
                                             "trackanim",  "trackavatar", "movetoavatar"};

ICamera_Base::ICamera_Base(ICameraHost* host) : m_host(host), m_camera(nullptr), m_info(nullptr), m_active(false) {}

ICamera_Base::~ICamera_Base() { delete m_info; }

// Keeps its own copy because _countDown() uses up the time in it. The argument must not be that
// copy, which is deleted before the new one is made.
void ICamera_Base::start(Ogre::Camera* camera, const _tCameraInfo& info) {
  m_camera = camera;
  delete m_info;
  m_info = new _tCameraInfo(info);
  m_active = true;
}

// The caller owns the result; an unknown name gives null. The names must agree with kTypes, from
// which the director builds its cache keys.
ICamera_Base* ICamera_Base::create(const std::string& type, ICameraHost* host) {
  if (type == "notrackfix") return new CCamera_NoTrackFix(host);
  if (type == "notrackmove") return new CCamera_NoTrackMove(host);
  if (type == "trackfix") return new CCamera_TrackFix(host);
  if (type == "trackmove") return new CCamera_TrackMove(host);
  if (type == "trackanim") return new CCamera_TrackAnim(host);
  if (type == "trackavatar") return new CCamera_TrackAvatar(host);
  if (type == "movetoavatar") return new CCamera_MoveToAvatar(host);
  return nullptr;
}

void ICamera_Base::_countDown(float seconds) {
  if (!m_info) return;
  // A time of 2 with steps of 0.5 ends the move on the fourth call; a time of 0 ends it on the
  // first.
  m_info->time -= seconds;
  if (m_info->time <= 0) m_active = false;
}

Ci::IAvatarState* ICamera_Base::_singerAvatar() const { return m_host ? m_host->getSingerAvatar() : nullptr; }

Ogre::SceneNode* ICamera_Base::_singerNode() const {
  Ci::IAvatarState* avatar = _singerAvatar();
  return avatar ? avatar->getOgreSceneNode() : nullptr;
}

// Prefers "scenenode_temp" as parent and falls back to the root node. Without a scene manager the
// result is null, which _attach(), _detach() and _destroyNode() accept.
Ogre::SceneNode* ICamera_Base::_makeNode() const {
  Ogre::SceneManager* sm = m_host ? m_host->getSceneMgr() : nullptr;
  if (!sm) return nullptr;
  Ogre::SceneNode* parent =
      sm->hasSceneNode("scenenode_temp") ? sm->getSceneNode("scenenode_temp") : sm->getRootSceneNode();
  return parent->createChildSceneNode();
}

// Takes the pointer by reference so that the caller's member is cleared too and a second call does
// nothing.
void ICamera_Base::_destroyNode(Ogre::SceneNode*& node) const {
  if (!node) return;
  if (Ogre::SceneManager* sm = m_host->getSceneMgr()) sm->destroySceneNode(node);
  node = nullptr;
}

void ICamera_Base::_attach(Ogre::SceneNode* node) {
  if (!m_camera || !node || m_camera->getParentSceneNode() == node) return;
  // OGRE throws when an object that already has a parent is attached again.
  if (m_camera->isAttached()) m_camera->detachFromParent();
  node->attachObject(m_camera);
}

// Acts only if the camera still hangs on this node, so a camera that has since moved to another
// node is left there.
void ICamera_Base::_detach(Ogre::SceneNode* node) {
  if (m_camera && node && m_camera->getParentSceneNode() == node) node->detachObject(m_camera);
}

// ---- kinds

void CCamera_NoTrackFix::start(Ogre::Camera* camera, const _tCameraInfo& info) {
  ICamera_Base::start(camera, info);
  scene::setCameraPosition(m_camera, info.position);
  scene::cameraLookAt(m_camera, info.lookat);
}

// The node is made once here, reused by every start() and destroyed with the object.
CCamera_TrackFix::CCamera_TrackFix(ICameraHost* host) : ICamera_Base(host), m_node(_makeNode()) {}

CCamera_TrackFix::~CCamera_TrackFix() {
  _detach(m_node);
  _destroyNode(m_node);
}

void CCamera_TrackFix::start(Ogre::Camera* camera, const _tCameraInfo& info) {
  ICamera_Base::start(camera, info);
  scene::setCameraPosition(m_camera, info.position);
  // Without a singer the camera keeps the orientation it had and only its position is set.
  if (Ogre::SceneNode* singer = _singerNode()) scene::setCameraTracking(m_camera, singer, info.offset);
  _attach(m_node);
}

void CCamera_TrackFix::stop() {
  scene::setCameraTracking(m_camera, nullptr, Ogre::Vector3::ZERO);
  _detach(m_node);
}

CCamera_TrackAnim::CCamera_TrackAnim(ICameraHost* host)
    : ICamera_Base(host), m_node(_makeNode()), m_animation(nullptr), m_state(nullptr) {}

CCamera_TrackAnim::~CCamera_TrackAnim() {
  stop();
  _destroyNode(m_node);
}

void CCamera_TrackAnim::start(Ogre::Camera* camera, const _tCameraInfo& info) {
  // Must come before the base start(): it removes the old animation, whose name is about to be
  // reused, and releases the old camera while m_camera still points to it.
  stop();
  ICamera_Base::start(camera, info);
  if (Ogre::SceneNode* singer = _singerNode()) scene::setCameraTracking(m_camera, singer, info.offset);
  _attach(m_node);
  Ogre::SceneManager* sm = m_host->getSceneMgr();
  if (!sm || !m_node) return;
  float length = 0;
  // The length is the latest key time, so the keys need not be sorted for it: times 0, 4 and 2.5
  // give 4.
  for (const _tCameraKeyframe& key : info.keyframes) length = std::max(length, key.time);
  m_animation = sm->createAnimation(kTrackAnim, length);
  m_animation->setInterpolationMode(Ogre::Animation::IM_SPLINE);
  // The track moves the node, and the camera rides along as its attached object.
  Ogre::NodeAnimationTrack* track = m_animation->createNodeTrack(0, m_node);
  for (const _tCameraKeyframe& key : info.keyframes) track->createNodeKeyFrame(key.time)->setTranslate(key.position);
  // The state finds its animation by name, so the animation has to exist first.
  m_state = sm->createAnimationState(kTrackAnim);
  m_state->setEnabled(true);
  // A looping state never reports hasEnded(), and update() relies on that to finish the move.
  m_state->setLoop(false);
  m_state->setTimePosition(0);
}

// The end comes from the animation, not from the time in the description.
void CCamera_TrackAnim::update(float seconds) {
  if (!m_state) return;
  m_state->addTime(seconds);
  if (m_state->hasEnded()) m_active = false;
}

void CCamera_TrackAnim::stop() {
  Ogre::SceneManager* sm = m_host ? m_host->getSceneMgr() : nullptr;
  // The state goes before the animation because OGRE removes an animation's states along with it.
  // Cleared pointers make repeated calls harmless, which start() and the destructor rely on.
  if (m_state) {
    m_state->setEnabled(false);
    if (sm) sm->destroyAnimationState(kTrackAnim);
    m_state = nullptr;
  }
  if (m_animation) {
    if (sm) sm->destroyAnimation(kTrackAnim);
    m_animation = nullptr;
  }
  scene::setCameraTracking(m_camera, nullptr, Ogre::Vector3::ZERO);
  _detach(m_node);
}

CCamera_TrackAvatar::CCamera_TrackAvatar(ICameraHost* host)
    : ICamera_Base(host),
      m_avatar(nullptr),
      m_node(nullptr),
      m_base(Ogre::Vector3::ZERO),
      m_previous(Ogre::Vector3::ZERO),
      m_current(Ogre::Vector3::ZERO),
      m_total(0) {}

// The director stops every camera before the singer goes; the avatar is not touched here.
CCamera_TrackAvatar::~CCamera_TrackAvatar() {}

// Hangs a plain node on the avatar, made by the "cameranode" factory, and reads the singer's
// movement from it. m_avatar and m_node end up both set or both null.
bool CCamera_TrackAvatar::_addNode() {
  m_avatar = _singerAvatar();
  if (!m_avatar) return false;
  m_node = m_avatar->addDecoration("badorm", "cameranode", std::vector<std::string>());
  if (!m_node) m_avatar = nullptr;
  return m_node != nullptr;
}

void CCamera_TrackAvatar::_removeNode() {
  if (m_avatar && m_node) m_avatar->removeDecoration(m_node);
  m_node = nullptr;
  m_avatar = nullptr;
}

void CCamera_TrackAvatar::start(Ogre::Camera* camera, const _tCameraInfo& info) {
  stop();
  ICamera_Base::start(camera, info);
  m_base = info.position;
  m_total = info.time;
  // Both positions start equal, so the first update() sees only movement made since this call.
  m_previous = m_current = _addNode() ? m_node->getPosition() : Ogre::Vector3::ZERO;
}

void CCamera_TrackAvatar::update(float seconds) {
  if (m_node) {
    m_current = m_node->getPosition();
    const Ogre::Vector3 d = m_current - m_previous;
    // "Time" is optional: without a total the move has no share left to go.
    const float share = m_total > 0 ? m_info->time / m_total : 0.0f;
    // The step is weighted by the time left, read before _countDown() lowers it. With 3 of 4
    // seconds left the share is 0.75, so a node going from x 10 to 12 puts the camera at 10 + 1.5
    // plus the base offset.
    scene::setCameraPosition(m_camera, m_previous + m_base + d * share);
    scene::cameraLookAt(m_camera, Ogre::Vector3(-m_base.x, 15, -m_base.y));
  }
  _countDown(seconds);
  // Must stay last, since the next call measures its step from here.
  m_previous = m_current;
}

void CCamera_TrackAvatar::stop() { _removeNode(); }

void CCamera_MoveToAvatar::start(Ogre::Camera* camera, const _tCameraInfo& info) {
  CCamera_TrackAvatar::start(camera, info);
  // The base start() does not move the camera, so this is where the previous move left it.
  m_start = scene::getCameraPosition(m_camera);
}

void CCamera_MoveToAvatar::update(float seconds) {
  if (m_node) {
    m_current = m_node->getPosition();
    scene::setCameraPosition(m_camera, m_start + (m_start - m_current) * seconds);
    scene::cameraLookAt(m_camera, Ogre::Vector3(-m_base.x, 15, -m_base.y));
  }
  _countDown(seconds);
}
