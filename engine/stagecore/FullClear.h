#pragma once
// What a viewport clears each frame: colour, depth and stencil. The depth buffers carry a
// stencil; a clear of the depth alone must keep it, which software GL does texel by texel
// (a read and a write of each), at several times the cost of the whole clear.
#include <OgreCommon.h>

namespace Ci {

const unsigned kFullClear = Ogre::FBT_COLOUR | Ogre::FBT_DEPTH | Ogre::FBT_STENCIL;

}  // namespace Ci
