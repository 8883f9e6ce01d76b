/*
 * Keeps the decoration nodes that hang below an avatar's scene node and moves them with the
 * avatar. addDecoration has a named factory build a node and stores a record of the node, the
 * factory name and the resolved link; the removal methods take records out of the list and hand
 * the nodes back through the factory name. updateDecoration places the nodes from the skin
 * source's bones, from the box around the mesh parts, or through the listener.
 */
#include "stagecore/AppearanceDecoration.h"

#include <OgreBone.h>
#include <OgreEntity.h>
#include <OgreSceneNode.h>
#include <OgreSkeletonInstance.h>

#include "stagecore/Appearance.h"
#include "stagecore/AppearanceMesh.h"
#include "stagecore/Avatar.h"
#include "stagecore/AvatarSystem.h"
#include "stagecore/Decoration.h"

namespace Ci {

CAppearanceDecoration::CAppearanceDecoration(CAvatarSystem* system, CAvatar* avatar)
    : m_system(system), m_avatar(avatar) {}

// Each node goes back through m_system, so the system and its factories must still be alive at
// this point.
CAppearanceDecoration::~CAppearanceDecoration() { removeAllDecoration(); }

Ogre::SceneNode* CAppearanceDecoration::addDecoration(const std::string& link, const std::string& factory,
                                                      const std::vector<std::string>& params) {
  if (link.empty()) return nullptr;
  IDecorationFactory* maker = m_system->getDecorationFactory(factory);
  if (!maker) return nullptr;
  Ogre::SceneNode* node = maker->createDecoration(params);
  if (!node) return nullptr;
  m_avatar->getAvatarNode()->addChild(node);
  // The record copies type and target, so giving the alias a new meaning later does not move
  // decorations that are already attached.
  const _tLinkInfo& entry = m_system->getLinkInfo(link);
  _tDecoration record;
  record.node = node;
  record.factory = factory;
  record.params = params;
  record.link = _tLinkInfo{entry.type, entry.target, link};
  m_decorations.push_back(std::move(record));
  return node;
}

void CAppearanceDecoration::_destroy(const _tDecoration& decoration) {
  // The factory of that name now; a name that maps to nothing drops the record only.
  if (IDecorationFactory* maker = m_system->getDecorationFactory(decoration.factory))
    maker->destroyDecoration(decoration.node);
}

template <typename Pred>
void CAppearanceDecoration::_removeIf(Pred pred) {
  // Records leave m_decorations before a factory is called, so a destroyDecoration that comes back
  // to this object finds a list without them.
  std::vector<_tDecoration> kept;
  std::vector<_tDecoration> gone;
  for (_tDecoration& d : m_decorations) (pred(d) ? gone : kept).push_back(std::move(d));
  m_decorations.swap(kept);
  for (const _tDecoration& d : gone) _destroy(d);
}

void CAppearanceDecoration::removeDecoration(Ogre::SceneNode* node) {
  if (!node) return;
  _removeIf([node](const _tDecoration& d) { return d.node == node; });
}

void CAppearanceDecoration::removeDecoration(const std::string& link) {
  if (link.empty()) return;
  // The match is on what the link resolves to, not on its name: with aliases "a" and "b" both set
  // to bone "Head", removing "a" also removes what was added under "b".
  const _tLinkInfo entry = m_system->getLinkInfo(link);
  _removeIf([&entry](const _tDecoration& d) { return d.link.type == entry.type && d.link.target == entry.target; });
}

void CAppearanceDecoration::removeAllDecoration() {
  std::vector<_tDecoration> gone;
  gone.swap(m_decorations);
  for (const _tDecoration& d : gone) _destroy(d);
}

bool CAppearanceDecoration::_anchors(Ogre::Vector3& top, Ogre::Vector3& center, Ogre::Vector3& bottom) const {
  // Only the part entities count: the decorations below the avatar node would
  // otherwise grow the box they are placed on.
  Ogre::AxisAlignedBox box;
  for (const auto& entry : m_avatar->getAppearance()->getMesh()->getParts()) {
    Ogre::Entity* entity = entry.second.entity;
    if (entity && entity->isAttached()) box.merge(entity->getWorldBoundingBox(true));
  }
  if (box.isNull()) return false;
  // An unrotated, unscaled avatar at x = 10 with a world box of x 9 to 11 and y 0 to 2 gives mid
  // (10, 1, 0), so top becomes (0, 2, 0) and bottom (0, 0, 0) in the node's space.
  const Ogre::Vector3 mid = box.getCenter();
  // Into the avatar node's space, where the decoration nodes live.
  Ogre::SceneNode* avatarNode = m_avatar->getAvatarNode();
  center = avatarNode->convertWorldToLocalPosition(mid);
  top = avatarNode->convertWorldToLocalPosition(Ogre::Vector3(mid.x, box.getMaximum().y, mid.z));
  bottom = avatarNode->convertWorldToLocalPosition(Ogre::Vector3(mid.x, box.getMinimum().y, mid.z));
  return true;
}

void CAppearanceDecoration::updateDecoration() {
  Ogre::Entity* skin = m_avatar->getSkinSource();
  Ogre::SkeletonInstance* skeleton = skin ? skin->getSkeleton() : nullptr;
  Ogre::Vector3 top, center, bottom;
  bool anchored = false, anchorsDone = false;
  IDecorationListener* listener = m_system->getDecorationListener();

  // By index: a listener may add or remove decorations while it runs.
  for (size_t i = 0; i < m_decorations.size(); ++i) {
    const _tDecoration& d = m_decorations[i];
    switch (d.link.type) {
      case LINK_BONE:
        if (skeleton) {
          Ogre::Bone* bone = skeleton->getBone(d.link.target);
          // Derived bone transforms are relative to the skeleton, and the part entities sit
          // directly on the avatar node, so the values fit a child of that node unchanged.
          d.node->setOrientation(bone->_getDerivedOrientation());
          d.node->setPosition(bone->_getDerivedPosition());
        }
        break;
      case LINK_AABOX:
        // The box is worked out when the first box link turns up; anchorsDone is separate from
        // anchored so that a failed try is not repeated in the same call.
        if (!anchorsDone) {
          anchored = _anchors(top, center, bottom);
          anchorsDone = true;
        }
        if (!anchored) break;
        if (d.link.target == "center")
          d.node->setPosition(center);
        else if (d.link.target == "top")
          d.node->setPosition(top);
        else if (d.link.target == "bottom")
          d.node->setPosition(bottom);
        break;
      case LINK_USER:
        // The callback may grow m_decorations and move its storage, so d must not be read after
        // it.
        if (listener) listener->onAttachDecoration(m_avatar, d.link.target, d.node);
        break;
      default: break;
    }
  }
}

void CAppearanceDecoration::castShadows(bool cast) {
  for (const _tDecoration& d : m_decorations) {
    if (IDecorationFactory* maker = m_system->getDecorationFactory(d.factory)) maker->castShadows(d.node, cast);
  }
}

}  // namespace Ci
