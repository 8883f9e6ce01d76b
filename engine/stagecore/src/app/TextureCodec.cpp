/*
 * Decodes an image file held in memory and puts it into a CEGUI texture by way of OGRE. The bytes
 * are wrapped in a stream, decoded to an image, uploaded as a new OGRE texture and handed to the
 * texture the caller passed in.
 */
#include "stagecore/TextureCodec.h"

#include <CEGUI/Exceptions.h>
#include <CEGUI/RendererModules/Ogre/Texture.h>
#include <OgreDataStream.h>
#include <OgreException.h>
#include <OgreImage.h>
#include <OgreResourceGroupManager.h>
#include <OgreTextureManager.h>

namespace Ci {

TextureCodec::TextureCodec() = default;

CEGUI::Texture* TextureCodec::load(const CEGUI::RawDataContainer& data, CEGUI::Texture* result) {
  CEGUI::OgreTexture* texture = dynamic_cast<CEGUI::OgreTexture*>(result);
  if (!texture) return nullptr;
  // The false leaves the buffer with the data container: the stream must not free it.
  Ogre::DataStreamPtr stream(
      OGRE_NEW Ogre::MemoryDataStream(const_cast<CEGUI::uint8*>(data.getDataPtr()), data.getSize(), false));
  Ogre::Image image;
  try {
    image.load(stream, d_dataTypeID.c_str());
  } catch (const Ogre::Exception& e) {
    CEGUI_THROW(CEGUI::FileIOException(e.getDescription().c_str()));
  }
  // As CEGUI's own textures: no mipmaps, in the default group.
  Ogre::TexturePtr made = Ogre::TextureManager::getSingleton().loadImage(
      CEGUI::OgreTexture::getUniqueName(), Ogre::RGN_DEFAULT, image, Ogre::TEX_TYPE_2D, 0, 1.0f);
  // True makes the CEGUI texture the owner of the OGRE one.
  texture->setOgreTexture(made, true);
  return texture;
}

}  // namespace Ci
