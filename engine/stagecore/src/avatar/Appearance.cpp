/*
 * Gathers an avatar's looks behind one object. Meshes, textures, decorations and decals each have
 * their own part, created and owned here, and calls are forwarded to the part concerned. The parts
 * are not independent: decals are drawn on the mesh part's entities, which they find through
 * getSkin().
 */
#include "stagecore/Appearance.h"

#include "stagecore/AppearanceDecal.h"
#include "stagecore/AppearanceDecoration.h"
#include "stagecore/AppearanceMesh.h"
#include "stagecore/AppearanceTexture.h"

namespace Ci {

CAppearance::CAppearance(CAvatarSystem* system, CAvatar* avatar) : m_system(system), m_avatar(avatar) {
  m_mesh.reset(new CAppearanceMesh(system, avatar));
  m_texture.reset(new CAppearanceTexture(system, avatar));
  m_decoration.reset(new CAppearanceDecoration(system, avatar));
  m_decal.reset(new CAppearanceDecal(system, avatar));
}

// Spelled out to fix the order, whatever order the members are declared in. The mesh goes last
// because getSkin(), which the decal part uses, reads it.
CAppearance::~CAppearance() {
  m_decoration.reset();
  m_decal.reset();
  m_texture.reset();
  m_mesh.reset();
}

void CAppearance::setSkin(const std::string& part, const std::string& mesh) { m_mesh->setSkin(part, mesh); }

Ogre::Entity* CAppearance::getSkin(const std::string& part) const { return m_mesh->getSkin(part); }

// Meshes take both settings; decorations are told about casting, and the receive flag does not
// reach them.
void CAppearance::castShadows(bool cast, bool receive) {
  m_mesh->castShadows(cast, receive);
  m_decoration->castShadows(cast);
}

void CAppearance::setSkinTexture(const _tTexture& texture) { m_texture->setSkinTexture(texture); }

void CAppearance::updateDecoration() { m_decoration->updateDecoration(); }

Ogre::SceneNode* CAppearance::addDecoration(const std::string& link, const std::string& factory,
                                            const std::vector<std::string>& params) {
  return m_decoration->addDecoration(link, factory, params);
}

void CAppearance::removeDecoration(const std::string& link) { m_decoration->removeDecoration(link); }

void CAppearance::removeDecoration(Ogre::SceneNode* node) { m_decoration->removeDecoration(node); }

void CAppearance::removeAllDecoration() { m_decoration->removeAllDecoration(); }

const std::vector<_tDecoration>& CAppearance::getDecorationList() const { return m_decoration->getDecorationList(); }

void CAppearance::addDecal(const _tDecal& decal) { m_decal->addDecal(decal); }

void CAppearance::removeDecal(const std::string& part, int subEntity, int layer) {
  m_decal->removeDecal(part, subEntity, layer);
}

}  // namespace Ci
