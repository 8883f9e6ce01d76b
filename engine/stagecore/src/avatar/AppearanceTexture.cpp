/*
 * Swaps the base texture of one avatar part while keeping its decal layers. Texture units are told
 * apart by markers in their lower-cased texture names, and the change is made in the first pass of
 * the technique each material renders with. Because setSkin gave the part its own material copies,
 * the swap stays with this avatar. Afterwards the part's materials stop receiving shadows, whether
 * or not a unit was replaced.
 */
#include "stagecore/AppearanceTexture.h"

#include <map>
#include <vector>

#include <OgreEntity.h>
#include <OgrePass.h>
#include <OgreStringConverter.h>
#include <OgreSubEntity.h>
#include <OgreSubMesh.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include "RenderTechnique.h"
#include "stagecore/Appearance.h"
#include "stagecore/Avatar.h"

namespace Ci {

namespace {

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool has(const std::string& lowered, const char* what) { return lowered.find(what) != std::string::npos; }

// Values saved from a unit, since removing the units of a pass destroys them.
struct UnitCopy {
  std::string texture;
  Ogre::LayerBlendModeEx colour;
  Ogre::LayerBlendModeEx alpha;
};

void appendUnit(Ogre::Pass* pass, const UnitCopy& copy) {
  Ogre::TextureUnitState* unit = pass->createTextureUnitState(copy.texture, 0);
  const Ogre::LayerBlendModeEx& c = copy.colour;
  const Ogre::LayerBlendModeEx& a = copy.alpha;
  unit->setColourOperationEx(c.operation, c.source1, c.source2, c.colourArg1, c.colourArg2, c.factor);
  unit->setAlphaOperation(a.operation, a.source1, a.source2, a.alphaArg1, a.alphaArg2, a.factor);
}

}  // namespace

CAppearanceTexture::CAppearanceTexture(CAvatarSystem* system, CAvatar* avatar) : m_system(system), m_avatar(avatar) {}

CAppearanceTexture::~CAppearanceTexture() = default;

void CAppearanceTexture::setSkinTexture(const _tTexture& texture) {
  Ogre::Entity* entity = m_avatar->getAppearance()->getSkin(texture.part);
  if (!entity) return;

  // One sub-entity per material name: emplace keeps the first, so a pass shared by several
  // sub-entities is edited once.
  std::map<std::string, Ogre::SubEntity*> firstUsers;
  for (size_t i = 0; i < entity->getNumSubEntities(); ++i) {
    Ogre::SubEntity* sub = entity->getSubEntity(i);
    firstUsers.emplace(sub->getMaterialName(), sub);
  }

  for (auto& user : firstUsers) {
    Ogre::Technique* tech = renderTechnique(user.second);
    if (!tech || tech->getNumPasses() == 0) continue;
    Ogre::Pass* pass = tech->getPass(0);
    // Fixed before the loop, so units appended during it are not visited as well.
    const size_t count = pass->getNumTextureUnitStates();
    for (size_t i = 0; i < count && i < pass->getNumTextureUnitStates(); ++i) {
      Ogre::TextureUnitState* unit = pass->getTextureUnitState(static_cast<unsigned short>(i));
      // A copy, because the unit it comes from may be gone when the name is used again below.
      const std::string name = unit->getTextureName();
      const std::string low = lower(name);
      const bool basic = has(low, "_texbasic_");
      const bool decal = has(low, "_decal_");
      const bool eye = has(low, "_eye");
      if (basic && !eye) {
        // Decal units after the basic one come back behind the new texture.
        std::vector<UnitCopy> following;
        // For units [base, decal] and a new texture T, following holds the decal, the pass is
        // emptied and then refilled as [T, decal], with the decal's blending restored.
        for (size_t j = i + 1; j < pass->getNumTextureUnitStates(); ++j) {
          Ogre::TextureUnitState* next = pass->getTextureUnitState(static_cast<unsigned short>(j));
          if (has(lower(next->getTextureName()), "_decal_"))
            following.push_back({next->getTextureName(), next->getColourBlendMode(), next->getAlphaBlendMode()});
        }
        pass->removeAllTextureUnitStates();
        pass->createTextureUnitState(texture.texture, 0);
        for (const UnitCopy& copy : following) appendUnit(pass, copy);
        if (decal) pass->createTextureUnitState(name, 0);
        break;  // what followed is in place again
      }
      // A decal ahead of the base unit is appended again here, so the search behind the base finds
      // it: [decal, base] becomes [decal, base, decal] and then [T, decal].
      if (decal) pass->createTextureUnitState(name, 0);
    }
  }

  for (size_t i = 0; i < entity->getNumSubEntities(); ++i) {
    Ogre::SubEntity* sub = entity->getSubEntity(i);
    // The engine's default material, shown for a missing one, is left alone.
    if (sub->getSubMesh()->getMaterial() && sub->getMaterial()) sub->getMaterial()->setReceiveShadows(false);
  }
}

}  // namespace Ci
