/*
 * Ties together one avatar's scene node, appearance and animation, and offers them to callers
 * through a state object. CAvatar owns the parts and remembers which entity is the skin source;
 * CAvatarState holds no avatar data beyond a visibility flag and passes its calls on to the
 * appearance, the animation or the node. The appearance chooses the skin source through
 * setSkinSource, which in turn tells the animation. Construction and destruction follow a fixed
 * order because the parts reach each other through the avatar.
 */
#include "stagecore/Avatar.h"

#include <OgreEntity.h>
#include <OgreSceneNode.h>
#include <OgreSkeletonInstance.h>

#include "stagecore/Animation.h"
#include "stagecore/Appearance.h"
#include "stagecore/AvatarSystem.h"

namespace Ci {

// The node is created first, in the initialiser list, because mesh parts and decorations are
// attached to it.
CAvatar::CAvatar(CAvatarSystem* system)
    : m_system(system),
      m_node(system->getAvatarSysNode()->createChildSceneNode(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY)),
      m_skinSource(nullptr),
      m_state(nullptr) {
  m_appearance.reset(new CAppearance(system, this));
  m_animation.reset(new CAnimation(system, this));
  m_state = new CAvatarState(this);
}

CAvatar::~CAvatar() {
  delete m_state;
  m_state = nullptr;
  // The animation goes before the appearance, so nothing in the appearance's teardown may call
  // setSkinSource, which uses m_animation. The node goes last, since entities and decoration nodes
  // still hang on it until the appearance is gone.
  m_animation.reset();
  m_appearance.reset();
  m_system->getAvatarSysNode()->removeAndDestroyChild(m_node);
}

void CAvatar::setSkinSource(Ogre::Entity* entity) {
  // Null does not clear the source; resetSkinSource is there for that. Setting the same entity
  // again does not disturb the animation.
  if (!entity || entity == m_skinSource) return;
  m_skinSource = entity;
  // The source needs a skeleton instance of its own, which the other parts then share. The
  // averaging mode is set on that instance, so it comes after the split, and the animation is told
  // last, when m_skinSource and the skeleton are ready.
  if (entity->sharesSkeletonInstance()) entity->stopSharingSkeletonInstance();
  if (Ogre::SkeletonInstance* skeleton = entity->getSkeleton()) skeleton->setBlendMode(Ogre::ANIMBLEND_AVERAGE);
  m_animation->onSkinSourceChanged();
}

IAvatarState::~IAvatarState() = default;

CAvatarState::CAvatarState(CAvatar* avatar) : m_avatar(avatar), m_shown(true) {}

CAvatarState::~CAvatarState() = default;

void CAvatarState::setSkin(const std::string& part, const std::string& mesh) {
  m_avatar->getAppearance()->setSkin(part, mesh);
}

void CAvatarState::setSkinTexture(const _tTexture& texture) { m_avatar->getAppearance()->setSkinTexture(texture); }

Ogre::SceneNode* CAvatarState::addDecoration(const std::string& link, const std::string& factory,
                                             const std::vector<std::string>& params) {
  return m_avatar->getAppearance()->addDecoration(link, factory, params);
}

void CAvatarState::removeDecoration(const std::string& link) { m_avatar->getAppearance()->removeDecoration(link); }

void CAvatarState::removeDecoration(Ogre::SceneNode* node) { m_avatar->getAppearance()->removeDecoration(node); }

void CAvatarState::removeAllDecoration() { m_avatar->getAppearance()->removeAllDecoration(); }

const std::vector<_tDecoration>& CAvatarState::getDecorationList() {
  return m_avatar->getAppearance()->getDecorationList();
}

void CAvatarState::addDecal(const _tDecal& decal) { m_avatar->getAppearance()->addDecal(decal); }

void CAvatarState::removeDecal(const std::string& part, int subEntity, int layer) {
  m_avatar->getAppearance()->removeDecal(part, subEntity, layer);
}

// Loading pairs a name with a file; play then takes the name, while unloadAnimation takes the
// file.
void CAvatarState::loadAnimation(const std::string& name, const std::string& file) {
  m_avatar->getAnimation()->loadAnimation(name, file);
}

void CAvatarState::unloadAnimation(const std::string& file) { m_avatar->getAnimation()->unloadAnimation(file); }

void CAvatarState::play(const std::string& name, bool loop, float blendTime) {
  m_avatar->getAnimation()->play(name, loop, blendTime);
}

void CAvatarState::stop() { m_avatar->getAnimation()->stop(); }

void CAvatarState::setTimeScale(float scale) { m_avatar->getAnimation()->setTimeScale(scale); }

float CAvatarState::getLeftRate() { return m_avatar->getAnimation()->getLeftRate(); }

float CAvatarState::getLeftTime() { return m_avatar->getAnimation()->getLeftTime(); }

void CAvatarState::setBoneManuallyTransform(const std::string& bone, bool manual, const Ogre::Vector3& position,
                                            const Ogre::Quaternion& orientation, const Ogre::Vector3& scale) {
  m_avatar->getAnimation()->setBoneManuallyTransform(bone, manual, position, orientation, scale);
}

Ogre::SceneNode* CAvatarState::getOgreSceneNode() { return m_avatar->getAvatarNode(); }

void CAvatarState::setOrientation(const Ogre::Quaternion& q) { m_avatar->getAvatarNode()->setOrientation(q); }

const Ogre::Quaternion& CAvatarState::getOrientation() const { return m_avatar->getAvatarNode()->getOrientation(); }

// Relative to the avatar system's node, which is this node's parent, and not a world position. The
// same goes for orientation and scale.
void CAvatarState::setPosition(const Ogre::Vector3& pos) { m_avatar->getAvatarNode()->setPosition(pos); }

const Ogre::Vector3& CAvatarState::getPosition() const { return m_avatar->getAvatarNode()->getPosition(); }

void CAvatarState::setScale(const Ogre::Vector3& scale) { m_avatar->getAvatarNode()->setScale(scale); }

const Ogre::Vector3& CAvatarState::getScale() const { return m_avatar->getAvatarNode()->getScale(); }

const Ogre::AxisAlignedBox& CAvatarState::getWorldAABB() const {
  Ogre::SceneNode* node = m_avatar->getAvatarNode();
  // Bring the node and everything below it up to date first.
  node->_update(true, true);
  // The box includes child nodes, and so the decorations. The reference points into the node: it
  // changes with later updates and ends with the avatar.
  return node->_getWorldAABB();
}

void CAvatarState::show() {
  // Kept here because an Ogre scene node only passes visibility on to its objects and has no flag
  // to read back. The second argument below carries the change to child nodes too.
  m_shown = true;
  m_avatar->getAvatarNode()->setVisible(true, true);
}

void CAvatarState::hide() {
  m_shown = false;
  m_avatar->getAvatarNode()->setVisible(false, true);
}

bool CAvatarState::isShow() { return m_shown; }

}  // namespace Ci
