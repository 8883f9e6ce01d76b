/*
 * Gives the plain avatar data types their starting values and the decoration interfaces their
 * default behaviour.
 */
#include "stagecore/AvatarTypes.h"
#include "stagecore/Decoration.h"

namespace Ci {

_tTexture::_tTexture() : reserved1(0), reserved2(0) {}
_tTexture::~_tTexture() = default;

_tDecalBlendOption::_tDecalBlendOption()
    : alphaBlend(false),
      colourBlend(false),
      source1(1),    // texture
      source2(0),    // current
      operation(5),  // add
      colour{1.0f, 1.0f, 1.0f, 1.0f} {}

_tDecal::_tDecal() : subEntity(0), layer(0) {}

IDecorationFactory::IDecorationFactory() = default;
IDecorationFactory::IDecorationFactory(const IDecorationFactory& other) : m_name(other.m_name) {}
IDecorationFactory& IDecorationFactory::operator=(const IDecorationFactory& other) {
  m_name = other.m_name;
  return *this;
}
IDecorationFactory::~IDecorationFactory() = default;
// Does nothing by default, so a factory without its own version leaves its nodes as they are when
// the avatar system's shadow flag changes.
void IDecorationFactory::castShadows(Ogre::SceneNode*, bool) {}

IDecorationListener::~IDecorationListener() = default;

}  // namespace Ci
