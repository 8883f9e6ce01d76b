/*
 * Plays skeletal animations on an avatar's skin entity. CAnimation is the front: it owns one
 * player, picked by the transition kind, and passes its calls on to it. CAnimationBase holds what
 * the players share: linking animations from skeleton files to the skin's skeleton, looking up
 * their states by name and driving bones by hand. The states in m_current and m_second belong to
 * the entity, so they have to be dropped when the skin source changes.
 */
#include "stagecore/Animation.h"

#include <OgreAnimationState.h>
#include <OgreBone.h>
#include <OgreEntity.h>
#include <OgreResourceGroupManager.h>
#include <OgreSkeletonInstance.h>
#include <OgreSkeletonManager.h>
#include <OgreStringConverter.h>

#include "stagecore/Avatar.h"
#include "stagecore/AvatarSystem.h"

namespace Ci {

CAnimationBase::CAnimationBase(CAvatar* avatar)
    : m_avatar(avatar), m_current(nullptr), m_second(nullptr), m_timeScale(1.0f) {}

CAnimationBase::~CAnimationBase() = default;

void CAnimationBase::loadAnimation(const std::string& name, const std::string& file) {
  // Noted before any early return, because onSkinSourceChanged() looks this name up on the next
  // entity.
  m_lastLoaded = name;
  std::string lower = file;
  // unloadAnimation() lowers the name in the same way, so both reach the same resource.
  Ogre::StringUtil::toLowerCase(lower);
  std::string base, ext;
  Ogre::StringUtil::splitBaseFilename(lower, base, ext);
  if (ext != "skeleton") return;

  Ogre::SkeletonManager& mgr = Ogre::SkeletonManager::getSingleton();
  Ogre::SkeletonPtr skeleton = mgr.getByName(lower, Ogre::RGN_AUTODETECT);
  if (!skeleton)
    skeleton = Ogre::static_pointer_cast<Ogre::Skeleton>(mgr.load(lower, Ogre::RGN_DEFAULT));
  else if (!skeleton->isLoaded())
    skeleton->load();  // unloaded earlier by unloadAnimation
  if (!skeleton || !skeleton->hasAnimation(name)) return;

  Ogre::Entity* skin = m_avatar->getSkinSource();
  if (!skin || !skin->getSkeleton()) return;
  Ogre::AnimationStateSet* states = skin->getAllAnimationStates();
  // The entity already has a state of this name, so the skeleton is not linked again.
  if (states && states->hasAnimationState(name)) return;
  Ogre::SkeletonInstance* instance = skin->getSkeleton();
  instance->addLinkedSkeletonAnimationSource(skeleton->getName(), 1.0f);
  // OGRE resolves a link only while the linking skeleton loads; ours is
  // loaded already, so hand the entry the skeleton found above.
  auto& links =
      const_cast<Ogre::Skeleton::LinkedSkeletonAnimSourceList&>(instance->getLinkedSkeletonAnimationSources());
  for (Ogre::LinkedSkeletonAnimationSource& link : links)
    if (link.skeletonName == skeleton->getName() && !link.pSkeleton) link.pSkeleton = skeleton;
  // Gives the entity states for the newly linked animations; without it _getAnimationState() would
  // not find the name.
  skin->refreshAvailableAnimationState();
}

void CAnimationBase::unloadAnimation(const std::string& file) {
  std::string lower = file;
  Ogre::StringUtil::toLowerCase(lower);
  Ogre::SkeletonManager::getSingleton().unload(lower, Ogre::RGN_AUTODETECT);
}

// Takes a bone out of the animation's control and poses it, or gives it back when manual is false,
// in which case the transform is ignored.
void CAnimationBase::setBoneManuallyTransform(const std::string& boneName, bool manual, const Ogre::Vector3& position,
                                              const Ogre::Quaternion& orientation, const Ogre::Vector3& scale) {
  Ogre::Entity* skin = m_avatar->getSkinSource();
  if (!skin || !skin->getSkeleton()) return;
  Ogre::Bone* bone = skin->getSkeleton()->getBone(boneName);
  bone->setManuallyControlled(manual);
  if (!manual) return;
  // Back to the binding pose first: the three calls below are relative, so without this repeated
  // calls would add up.
  bone->reset();
  bone->translate(position, Ogre::Node::TS_PARENT);
  bone->rotate(orientation, Ogre::Node::TS_LOCAL);
  bone->scale(scale);
}

// Starts the last loaded animation at full weight on the new entity, if that entity has it;
// otherwise the player is left without a state.
void CAnimationBase::onSkinSourceChanged() {
  // The states held so far belong to the previous entity, which may be gone.
  m_current = nullptr;
  m_second = nullptr;
  Ogre::AnimationState* state = _getAnimationState(m_lastLoaded);
  if (!state) return;
  m_current = state;
  m_current->setEnabled(true);
  m_current->setWeight(1.0f);
}

Ogre::AnimationState* CAnimationBase::_getAnimationState(const std::string& name) const {
  if (name.empty()) return nullptr;
  Ogre::Entity* skin = m_avatar->getSkinSource();
  if (!skin) return nullptr;
  Ogre::AnimationStateSet* states = skin->getAllAnimationStates();
  if (!states || !states->hasAnimationState(name)) return nullptr;
  return states->getAnimationState(name);
}

// Sets looping on the state before the player decides what to do with it. Null means the skin has
// no such animation, and the play() methods then return without disturbing what is running.
Ogre::AnimationState* CAnimationBase::_prepareTarget(const std::string& name, bool loop) const {
  Ogre::AnimationState* target = _getAnimationState(name);
  if (target) target->setLoop(loop);
  return target;
}

CAnimation::CAnimation(CAvatarSystem* system, CAvatar* avatar)
    : m_system(system), m_avatar(avatar), m_kind(system->getAnimTrans()) {
  _createAnimation();
}

CAnimation::~CAnimation() { _destroyAnimation(); }

// An unknown kind falls back to the plain switch player.
void CAnimation::_createAnimation() {
  switch (m_kind) {
    case ANIM_TRANS_BLEND: m_player.reset(new CAnimationBlend(m_avatar)); break;
    case ANIM_TRANS_FADEOUT: m_player.reset(new CAnimationFadeout(m_avatar)); break;
    default: m_player.reset(new CAnimationSwitch(m_avatar)); break;
  }
}

void CAnimation::_destroyAnimation() { m_player.reset(); }

// The new player starts from scratch: the time scale is back at 1.0 and no animation is current,
// so the caller has to set and play again. An unchanged kind keeps the running player.
void CAnimation::onAnimTransChanged(_eAnimTrans kind) {
  if (kind == m_kind) return;
  _destroyAnimation();
  m_kind = kind;
  _createAnimation();
}

void CAnimation::loadAnimation(const std::string& name, const std::string& file) {
  if (m_player) m_player->loadAnimation(name, file);
}

void CAnimation::unloadAnimation(const std::string& file) {
  if (m_player) m_player->unloadAnimation(file);
}

void CAnimation::play(const std::string& name, bool loop, float blendTime) {
  if (m_player) m_player->play(name, loop, blendTime);
}

void CAnimation::stop() {
  if (m_player) m_player->stop();
}

void CAnimation::setTimeScale(float scale) {
  if (m_player) m_player->setTimeScale(scale);
}

// Both queries answer 0 when there is no player, the same value the players give when nothing is
// current.
float CAnimation::getLeftRate() { return m_player ? m_player->getLeftRate() : 0.0f; }

float CAnimation::getLeftTime() { return m_player ? m_player->getLeftTime() : 0.0f; }

void CAnimation::setBoneManuallyTransform(const std::string& bone, bool manual, const Ogre::Vector3& position,
                                          const Ogre::Quaternion& orientation, const Ogre::Vector3& scale) {
  if (m_player) m_player->setBoneManuallyTransform(bone, manual, position, orientation, scale);
}

void CAnimation::onSkinSourceChanged() {
  if (m_player) m_player->onSkinSourceChanged();
}

}  // namespace Ci
