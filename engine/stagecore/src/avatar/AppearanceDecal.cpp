/*
 * Puts decals on an avatar's skin as extra texture units in the first pass of a sub-entity's
 * render technique. m_decals records what was added, keyed by part, sub-entity and layer, and a
 * key occurs at most once. Adding and removing both get the pass from _getPass(), so they work on
 * the same one.
 */
#include "stagecore/AppearanceDecal.h"

#include <OgreEntity.h>
#include <OgreLogManager.h>
#include <OgrePass.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>

#include "RenderTechnique.h"
#include "stagecore/Appearance.h"
#include "stagecore/Avatar.h"

namespace Ci {

namespace {

bool sameKey(const _tDecal& d, const std::string& part, int subEntity, int layer) {
  return d.part == part && d.subEntity == subEntity && d.layer == layer;
}

// Values outside the engine's enumerations are refused, not cast.
bool validBlend(const _tDecalBlendOption& b) {
  // Both ends belong to the range, which relies on OGRE numbering these enumerators without gaps.
  auto source = [](int32_t s) { return s >= Ogre::LBS_CURRENT && s <= Ogre::LBS_MANUAL; };
  return source(b.source1) && source(b.source2) && b.operation >= Ogre::LBX_SOURCE1 &&
         b.operation <= Ogre::LBX_BLEND_DIFFUSE_COLOUR;
}

}  // namespace

CAppearanceDecal::CAppearanceDecal(CAvatarSystem* system, CAvatar* avatar) : m_system(system), m_avatar(avatar) {}

CAppearanceDecal::~CAppearanceDecal() { m_decals.clear(); }

void CAppearanceDecal::addDecal(const _tDecal& decal) {
  // A decal under the same key is replaced: its unit and texture go before the new one is made.
  if (_findDecal(decal.part, decal.subEntity, decal.layer)) removeDecal(decal.part, decal.subEntity, decal.layer);
  Ogre::Pass* pass = _getPass(decal.part, decal.subEntity);
  // With no such part, sub-entity or pass nothing is recorded, so the list holds no decal that was
  // not applied.
  if (!pass) return;
  m_decals.push_back(decal);

  Ogre::TextureUnitState* unit = pass->createTextureUnitState(decal.texture, 0);
  const _tDecalBlendOption& b = decal.blend;
  // With neither flag set the unit keeps OGRE's default blending.
  if (!b.alphaBlend && !b.colourBlend) return;
  if (!validBlend(b)) {
    if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
      log->logMessage("avatar: decal '" + decal.texture + "' has blend values out of range, " + "default blending kept",
                      Ogre::LML_CRITICAL);
    return;
  }
  const auto op = static_cast<Ogre::LayerBlendOperationEx>(b.operation);
  const auto s1 = static_cast<Ogre::LayerBlendSource>(b.source1);
  const auto s2 = static_cast<Ogre::LayerBlendSource>(b.source2);
  // The trailing numbers matter to OGRE just for manual sources and manual blending.
  if (b.alphaBlend) unit->setAlphaOperation(op, s1, s2, 1.0f, 1.0f, 0.0f);
  if (b.colourBlend) unit->setColourOperationEx(op, s1, s2, Ogre::ColourValue::White, Ogre::ColourValue::White, 0.0f);
}

void CAppearanceDecal::removeDecal(const std::string& part, int subEntity, int layer) {
  if (!_findDecal(part, subEntity, layer)) return;
  Ogre::Pass* pass = _getPass(part, subEntity);
  if (!pass) return;
  // The layer serves as the unit's index in the pass. A negative one wraps to a large number, -1
  // to 65535, and is refused by the range test below.
  const unsigned short index = static_cast<unsigned short>(layer);
  if (index >= pass->getNumTextureUnitStates()) return;

  // The texture's name is read from the unit, so the unit has to be removed after the texture.
  Ogre::TextureUnitState* unit = pass->getTextureUnitState(index);
  // Looked up by name, so that an unloaded texture is not loaded just to go away.
  if (Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr()) {
    Ogre::TexturePtr texture = textures->getByName(unit->getTextureName(), Ogre::RGN_AUTODETECT);
    if (texture) textures->remove(texture->getHandle());
  }
  pass->removeTextureUnitState(index);

  for (auto it = m_decals.begin(); it != m_decals.end(); ++it) {
    if (sameKey(*it, part, subEntity, layer)) {
      m_decals.erase(it);
      break;
    }
  }
}

Ogre::Pass* CAppearanceDecal::_getPass(const std::string& part, int subEntity) const {
  Ogre::Entity* entity = m_avatar->getAppearance()->getSkin(part);
  // The sign is tested before the cast, which would turn a negative index into a huge one.
  if (!entity || subEntity < 0 || static_cast<size_t>(subEntity) >= entity->getNumSubEntities()) return nullptr;
  Ogre::Technique* tech = renderTechnique(entity->getSubEntity(subEntity));
  if (!tech || tech->getNumPasses() == 0) return nullptr;
  return tech->getPass(0);
}

// The pointer leads into m_decals, so it must not be kept across an add or a remove.
const _tDecal* CAppearanceDecal::_findDecal(const std::string& part, int subEntity, int layer) const {
  for (const _tDecal& d : m_decals)
    if (sameKey(d, part, subEntity, layer)) return &d;
  return nullptr;
}

}  // namespace Ci
