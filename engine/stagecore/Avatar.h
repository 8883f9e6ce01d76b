/*
 * Ties together what makes up one avatar: its scene node, the entity that supplies the skeleton,
 * its looks and its animation. CAvatarState is the side callers see; it implements IAvatarState
 * and points back to its CAvatar, which in turn holds a pointer to the state. The avatar system
 * maps the interface pointer to the avatar, so callers need only the state.
 */
#pragma once
// One avatar and the facade handed to the scene library.
#include <memory>

#include "stagecore/IAvatarSystem.h"

namespace Ogre {
class Entity;
}

namespace Ci {

class CAvatarSystem;
class CAvatarState;
class CAppearance;
class CAnimation;

class STAGECORE_API CAvatar {
 public:
  explicit CAvatar(CAvatarSystem* system);
  CAvatar(const CAvatar&) = delete;
  CAvatar& operator=(const CAvatar&) = delete;
  // Must be defined where CAppearance and CAnimation are complete types, since the unique_ptr
  // members delete them.
  ~CAvatar();

  CAvatarSystem* getAvatarSys() const { return m_system; }
  Ogre::SceneNode* getAvatarNode() const { return m_node; }
  // Null after resetSkinSource, so check it before use, and fetch it again after a skin change
  // rather than keeping the pointer.
  Ogre::Entity* getSkinSource() const { return m_skinSource; }
  CAvatarState* getAvatarState() const { return m_state; }
  CAppearance* getAppearance() const { return m_appearance.get(); }
  CAnimation* getAnimation() const { return m_animation.get(); }
  // Makes the entity the owner of the avatar's skeleton instance (averaging blend).
  void setSkinSource(Ogre::Entity* entity);
  // Leaves the avatar without a skin source (its last part went away).
  void resetSkinSource() { m_skinSource = nullptr; }

 private:
  CAvatarSystem* m_system;
  Ogre::SceneNode* m_node;
  Ogre::Entity* m_skinSource;
  CAvatarState* m_state;
  std::unique_ptr<CAppearance> m_appearance;
  // Declared after m_appearance and so destroyed before it by default. The player holds plain
  // pointers to animation states of the skin source, an entity that belongs to the appearance's
  // meshes.
  std::unique_ptr<CAnimation> m_animation;
};

// Carries no looks or animation data of its own, just the avatar pointer and the shown flag; the
// rest lives in the objects reached through CAvatar.
class STAGECORE_API CAvatarState : public IAvatarState {
 public:
  explicit CAvatarState(CAvatar* avatar);
  CAvatarState(const CAvatarState&) = delete;
  CAvatarState& operator=(const CAvatarState&) = delete;
  ~CAvatarState() override;

  CAvatar* getAvatar() const { return m_avatar; }

  void setSkin(const std::string& part, const std::string& mesh) override;
  void setSkinTexture(const _tTexture& texture) override;
  Ogre::SceneNode* addDecoration(const std::string& link, const std::string& factory,
                                 const std::vector<std::string>& params) override;
  void removeDecoration(const std::string& link) override;
  void removeDecoration(Ogre::SceneNode* node) override;
  void removeAllDecoration() override;
  const std::vector<_tDecoration>& getDecorationList() override;
  void addDecal(const _tDecal& decal) override;
  void removeDecal(const std::string& part, int subEntity, int layer) override;
  void loadAnimation(const std::string& name, const std::string& file) override;
  void unloadAnimation(const std::string& file) override;
  // What blendTime does depends on the player the system's animation kind selects: the
  // cross-fading player passes it on in its PlayParam, while the fade-out player's PlayParam has
  // no field for it.
  void play(const std::string& name, bool loop, float blendTime) override;
  void stop() override;
  void setTimeScale(float scale) override;
  float getLeftRate() override;
  float getLeftTime() override;
  void setBoneManuallyTransform(const std::string& bone, bool manual, const Ogre::Vector3& position,
                                const Ogre::Quaternion& orientation, const Ogre::Vector3& scale) override;
  Ogre::SceneNode* getOgreSceneNode() override;
  void setOrientation(const Ogre::Quaternion& q) override;
  const Ogre::Quaternion& getOrientation() const override;
  void setPosition(const Ogre::Vector3& pos) override;
  const Ogre::Vector3& getPosition() const override;
  void setScale(const Ogre::Vector3& scale) override;
  const Ogre::Vector3& getScale() const override;
  const Ogre::AxisAlignedBox& getWorldAABB() const override;
  void show() override;
  void hide() override;
  bool isShow() override;

 private:
  CAvatar* m_avatar;
  bool m_shown;
};

}  // namespace Ci
