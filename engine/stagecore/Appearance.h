/*
 * Gives an avatar a single entry point for its looks and owns four helpers, for meshes, textures,
 * decorations and decals. The helpers share no state through this class; each can be reached
 * through a getter that lends a plain pointer, valid only as long as this object lives.
 */
#pragma once
// The looks of an avatar: meshes, textures, decorations and decals.
#include <memory>
#include <string>
#include <vector>

#include "stagecore/AvatarTypes.h"

namespace Ogre {
class Entity;
class SceneNode;
}  // namespace Ogre

namespace Ci {

class CAvatarSystem;
class CAvatar;
class CAppearanceMesh;
class CAppearanceTexture;
class CAppearanceDecoration;
class CAppearanceDecal;

class STAGECORE_API CAppearance {
 public:
  CAppearance(CAvatarSystem* system, CAvatar* avatar);
  CAppearance(const CAppearance&) = delete;
  CAppearance& operator=(const CAppearance&) = delete;
  // Decorations go first, then decals, textures and last the meshes.
  ~CAppearance();

  void setSkin(const std::string& part, const std::string& mesh);
  Ogre::Entity* getSkin(const std::string& part) const;
  void castShadows(bool cast, bool receive);
  void setSkinTexture(const _tTexture& texture);
  void updateDecoration();
  Ogre::SceneNode* addDecoration(const std::string& link, const std::string& factory,
                                 const std::vector<std::string>& params);
  void removeDecoration(const std::string& link);
  void removeDecoration(Ogre::SceneNode* node);
  void removeAllDecoration();
  const std::vector<_tDecoration>& getDecorationList() const;
  void addDecal(const _tDecal& decal);
  void removeDecal(const std::string& part, int subEntity, int layer);

  CAppearanceMesh* getMesh() const { return m_mesh.get(); }
  CAppearanceTexture* getTexture() const { return m_texture.get(); }
  CAppearanceDecoration* getDecoration() const { return m_decoration.get(); }
  CAppearanceDecal* getDecal() const { return m_decal.get(); }

 private:
  CAvatarSystem* m_system;
  CAvatar* m_avatar;
  // The helper types are only forward declared here, so the constructor and destructor must be
  // defined where these types are complete.
  std::unique_ptr<CAppearanceMesh> m_mesh;
  std::unique_ptr<CAppearanceTexture> m_texture;
  // Members are destroyed in reverse order, which alone would drop m_decal before this one. The
  // order stated at the destructor therefore depends on the destructor's body, not on these
  // declarations.
  std::unique_ptr<CAppearanceDecoration> m_decoration;
  std::unique_ptr<CAppearanceDecal> m_decal;
};

}  // namespace Ci
