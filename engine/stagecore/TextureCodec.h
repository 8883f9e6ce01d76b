#pragma once
// The image codec of the GUI's textures: OGRE decodes the file, and the texture is made
// from the decoded image at once. CEGUI's own codec hands the pixels to
// OgreTexture::loadFromMemory, which copies them and never frees the copy, so every
// imageset and picture stays in memory a second time beside its texture.
#include <CEGUI/RendererModules/Ogre/ImageCodec.h>

#include "stagecore/StagecoreApi.h"

namespace Ci {

// Takes CEGUI's codec's place (it is one, so the renderer still hands it the file type).
class STAGECORE_API TextureCodec : public CEGUI::OgreImageCodec {
 public:
  TextureCodec();
  // `result` must be an OgreTexture; it owns the new texture. Throws CEGUI's
  // FileIOException for data OGRE cannot decode.
  CEGUI::Texture* load(const CEGUI::RawDataContainer& data, CEGUI::Texture* result) override;
};

}  // namespace Ci
