/*
 * Creates and owns avatars below one scene node and holds the settings they share: the link
 * aliases, decoration factories, listener, shadow flag and animation transition mode. Avatars look
 * these up through their system pointer, while changes to the transition mode or shadow flag are
 * pushed to the existing ones. Callers know an avatar by its state object, which is the key in
 * m_avatars. Animations advance in updateAvatar and decorations are placed by the separate
 * updateDecoration.
 */
#include "stagecore/AvatarSystem.h"

#include <algorithm>

#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include "stagecore/Animation.h"
#include "stagecore/Appearance.h"
#include "stagecore/AppearanceDecal.h"
#include "stagecore/AppearanceDecoration.h"
#include "stagecore/AppearanceMesh.h"
#include "stagecore/Avatar.h"

extern "C" {

// C linkage keeps the symbol name plain, so a host can look it up in a loaded library. The parent
// node is used at once and must not be null.
Ci::IAvatarSystem* CreateAvatarSystem(Ogre::SceneManager* sceneMgr, Ogre::SceneNode* parent,
                                      const std::string& uniquePrefix) {
  return new Ci::CAvatarSystem(sceneMgr, parent, uniquePrefix);
}

// Deletes in the library that did the allocation. Avatars that still exist are destroyed too, so
// their state pointers end here.
void DestroyAvatarSystem(Ci::IAvatarSystem* system) { delete system; }

}  // extern "C"

namespace Ci {

IAvatarSystem::~IAvatarSystem() = default;

CAvatarSystem::CAvatarSystem(Ogre::SceneManager* sceneMgr, Ogre::SceneNode* parent, const std::string& uniquePrefix)
    : m_sceneMgr(sceneMgr),
      m_parent(parent),
      m_root(parent->createChildSceneNode(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY)),
      m_prefix(uniquePrefix),
      m_animTrans(ANIM_TRANS_SWITCH),
      m_castShadows(false),
      m_listener(nullptr) {}

CAvatarSystem::~CAvatarSystem() {
  // Avatars the owner left behind go first, while their nodes still exist.
  for (auto& entry : m_avatars) delete entry.second;
  m_avatars.clear();
  m_updateOrder.clear();
  m_parent->removeAndDestroyChild(m_root);
}

void CAvatarSystem::setAnimTrans(_eAnimTrans trans) {
  if (trans == m_animTrans) return;
  m_animTrans = trans;
  for (auto& entry : m_avatars) entry.second->getAnimation()->onAnimTransChanged(trans);
}

void CAvatarSystem::setCastShadows(bool cast, bool receive) {
  // Only a change of cast is carried out, and receive travels along with it. Parts created later
  // read the flag through getCastShadows.
  if (cast == m_castShadows) return;
  m_castShadows = cast;
  for (auto& entry : m_avatars) {
    CAppearance* look = entry.second->getAppearance();
    look->getMesh()->castShadows(cast, receive);
    look->getDecoration()->castShadows(cast);
  }
}

bool CAvatarSystem::getCastShadows() const { return m_castShadows; }

void CAvatarSystem::configPartName(const std::string& name) { m_partNames.insert(name); }

void CAvatarSystem::configBoneAlias(const std::string& alias, const std::string& bone) {
  m_links[alias] = _tLinkInfo{LINK_BONE, bone, alias};
}

void CAvatarSystem::configAABoxAlias(const std::string& top, const std::string& center, const std::string& bottom) {
  // The targets are fixed words that updateDecoration compares against; the caller's names are
  // only keys. With top named "hat", the link "hat" resolves to target "top".
  m_links[top] = _tLinkInfo{LINK_AABOX, "top", top};
  m_links[center] = _tLinkInfo{LINK_AABOX, "center", center};
  m_links[bottom] = _tLinkInfo{LINK_AABOX, "bottom", bottom};
}

void CAvatarSystem::configUserLink(const std::string& name) { m_links[name] = _tLinkInfo{LINK_USER, name, name}; }

void CAvatarSystem::registerDecorationFactory(const std::string& name, IDecorationFactory* factory) {
  // The factory stays the caller's and is not deleted here. Decorations remember its name, so
  // registering another under that name makes it the one that destroys older nodes too.
  m_factories[name] = factory;
}

void CAvatarSystem::setDecorationListener(IDecorationListener* listener) { m_listener = listener; }

IAvatarState* CAvatarSystem::createAvatar() {
  CAvatar* avatar = new CAvatar(this);
  IAvatarState* state = avatar->getAvatarState();
  m_avatars[state] = avatar;
  // A list of its own keeps updates in order of creation, whereas m_avatars is keyed by pointer.
  m_updateOrder.push_back(avatar->getAnimation());
  return state;
}

void CAvatarSystem::destroyAvatar(IAvatarState* state) {
  auto it = m_avatars.find(state);
  if (it == m_avatars.end()) return;
  CAvatar* avatar = it->second;
  m_avatars.erase(it);
  // The animation pointer is read from the avatar, so this comes before the delete. createAvatar
  // always adds an entry, so find has one to return.
  m_updateOrder.erase(std::find(m_updateOrder.begin(), m_updateOrder.end(), avatar->getAnimation()));
  delete avatar;
}

void CAvatarSystem::updateAvatar(float seconds) {
  for (CAnimation* animation : m_updateOrder) animation->updateAnimation(seconds);
}

void CAvatarSystem::updateDecoration() {
  for (auto& entry : m_avatars) entry.second->getAppearance()->updateDecoration();
}

void CAvatarSystem::removeDecal(const std::string& part, int subEntity, int layer) {
  for (auto& entry : m_avatars) entry.second->getAppearance()->removeDecal(part, subEntity, layer);
}

// An unknown name is added with a default entry, so the reference is valid for any name.
_tLinkInfo& CAvatarSystem::getLinkInfo(const std::string& name) { return m_links[name]; }

IDecorationFactory* CAvatarSystem::getDecorationFactory(const std::string& name) const {
  auto it = m_factories.find(name);
  return it == m_factories.end() ? nullptr : it->second;
}

}  // namespace Ci
