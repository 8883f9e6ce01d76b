#pragma once
// The technique a sub-entity renders with. When the material has no supported
// technique (no render system to judge it), its first technique stands in.
#include <OgreMaterial.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>

namespace Ci {

inline Ogre::Technique* renderTechnique(Ogre::SubEntity* sub) {
  if (Ogre::Technique* tech = sub->getTechnique()) return tech;
  const Ogre::MaterialPtr& material = sub->getMaterial();
  if (!material || !material->getSupportedTechniques().empty() || material->getNumTechniques() == 0) return nullptr;
  return material->getTechnique(0);
}

}  // namespace Ci
