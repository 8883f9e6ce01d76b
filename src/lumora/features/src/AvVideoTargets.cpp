/*
 * Puts video frames on GUI windows and on scene materials through one dynamic texture per target.
 * createRenderTextures builds the texture, links it to materials that name it and wraps it as a
 * GUI image. From then on _videoFrame checks each frame, ties the image to its window, paints the
 * level bars and uploads the pixels. destroyRenderTextures undoes the setup, after which it can be
 * created again.
 */
#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Ogre/Renderer.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreImage.h>
#include <OgreMaterialManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>

#include "lumora/features/CAvListener.h"
#include "lumora/frame/ChannelLog.h"
#include "stagecore/CeguiCompat.h"
#include "stagecore/UiMgr.h"

namespace Av {

namespace {

const Frame::CChannelLog& avLog() {
  static const Frame::CChannelLog log("av");
  return log;
}

// A material script that names a video texture (a stage screen) declares a texture of
// that name to be read from a file when the scripts are parsed, before the video
// textures exist: the declaration gives way, and the script's texture units take the
// video texture.
void replaceDeclaredTexture(const std::string& name) {
  Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
  Ogre::TexturePtr declared = textures.getByName(name, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
  // A texture made by createManual is left alone; only one declared for loading from a file is
  // removed.
  if (declared && !declared->isManuallyLoaded()) textures.remove(declared);
}

// Visits the texture units in every pass of every technique of the materials, since a script may
// name the video texture in more than one place.
void bindNamedUnits(const Ogre::TexturePtr& texture) {
  Ogre::ResourceManager::ResourceMapIterator it = Ogre::MaterialManager::getSingleton().getResourceIterator();
  while (it.hasMoreElements()) {
    Ogre::Material* material = static_cast<Ogre::Material*>(it.getNext().get());
    for (Ogre::Technique* technique : material->getTechniques())
      for (Ogre::Pass* pass : technique->getPasses())
        for (Ogre::TextureUnitState* unit : pass->getTextureUnitStates())
          if (unit->getTextureName() == texture->getName()) unit->setTexture(texture);
  }
}

}  // namespace

void CAvListener::createRenderTextures() {
  if (mCreated) return;
  CEGUI::OgreRenderer* renderer = m_ui ? m_ui->getGuiRenderer() : nullptr;
  // Returning before mCreated is set lets a later call try again once the renderer exists.
  if (!renderer || !Ogre::TextureManager::getSingletonPtr()) {
    avLog().error("CAvListener::createRenderTextures no renderer");
    return;
  }
  mCreated = true;
  // The results are not needed here: a target that fails does not stop the others, and _videoFrame
  // checks for the texture itself.
  _createTarget(mVjTarget);
  _createTarget(mSingerTarget);
  _createTarget(mPreviewTarget);
}

void CAvListener::destroyRenderTextures() {
  if (!mCreated) return;
  mCreated = false;
  _destroyTarget(mSingerTarget);
  _destroyTarget(mVjTarget);
  _destroyTarget(mPreviewTarget);
}

bool CAvListener::_createTarget(_tVideoTarget& target) {
  try {
    // Must come before createManual, which throws when the name is already taken in the group.
    replaceDeclaredTexture(target.imageName);
    target.texture = Ogre::TextureManager::getSingleton().createManual(
        target.imageName, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, Ogre::TEX_TYPE_2D,
        unsigned(target.width), unsigned(target.height), 1, 0, Ogre::PF_R8G8B8, Ogre::TU_DYNAMIC_WRITE_ONLY, nullptr,
        false, 0);
    bindNamedUnits(target.texture);
    CEGUI::OgreRenderer* renderer = m_ui->getGuiRenderer();
    // The imageset's texture carries the imageset's name; an older one of that name goes.
    if (renderer->isTextureDefined(target.imagesetName)) renderer->destroyTexture(target.imagesetName);
    // The false leaves ownership of the Ogre texture with the target, so _destroyTarget has to
    // remove it.
    target.guiTexture = &renderer->createTexture(target.imagesetName, target.texture, false);
    CEGUI::ImageManager& images = CEGUI::ImageManager::getSingleton();
    const CEGUI::String name = Ci::CeguiCompat::imageName(target.imagesetName, target.imageName);
    CEGUI::BasicImage& image =
        static_cast<CEGUI::BasicImage&>(images.isDefined(name) ? images.get(name) : images.create("BasicImage", name));
    // An image that was already defined is reused, so its texture and area are set anew each time.
    image.setTexture(target.guiTexture);
    image.setArea(CEGUI::Rectf(0, 0, float(target.width), float(target.height)));
    image.setOffset(CEGUI::Vector2f(0, 0));
    image.setAutoScaled(CEGUI::ASM_Disabled);
    return true;
  } catch (const Ogre::Exception& e) {
    avLog().error("CAvListener::createRenderTextures " + target.imageName + ": " + e.getDescription());
  } catch (const CEGUI::Exception& e) {
    avLog().error("CAvListener::createRenderTextures " + target.imageName + ": " + e.getMessage().c_str());
  }
  return false;
}

void CAvListener::_destroyTarget(_tVideoTarget& target) {
  // The GUI side goes first because it draws from the Ogre texture removed below.
  Ci::CeguiCompat::destroyImageset(target.imagesetName);
  target.guiTexture = nullptr;
  target.window = nullptr;
  if (target.texture) {
    // The manager's reference goes here and the target's own with the reset; the texture lives
    // until the last one is gone.
    Ogre::TextureManager::getSingleton().remove(target.texture->getHandle());
    target.texture.reset();
  }
}

bool CAvListener::bindImage(_tVideoTarget& target) {
  // The window is looked up on each call, so one that appears later is still found. False tells
  // _videoFrame to keep its rebind flag and try again.
  target.window = Ci::CeguiCompat::findWindow(target.windowName);
  if (!target.window || !target.window->isPropertyPresent("Image")) return false;
  Ci::CeguiCompat::setProperty(target.window, "Image", target.imageValue);
  return true;
}

void CAvListener::_videoFrame(_tVideoTarget& target, bool* rebind, const int32_t* status, Ogre::Image* frame) {
  if (!frame || !frame->getData()) return;
  // A frame of 176 x 144 needs 76032 bytes; a smaller buffer would be read past its end by the
  // upload.
  const size_t bytes = size_t(target.width) * size_t(target.height) * 3;
  if (int(frame->getWidth()) != target.width || int(frame->getHeight()) != target.height || frame->getSize() < bytes) {
    if (!target.sizeLogged)
      avLog().error("CAvListener " + target.windowName + " frame of " + std::to_string(frame->getWidth()) + "x" +
                    std::to_string(frame->getHeight()) + " dropped");
    // One log line per target, however many frames of a wrong size follow.
    target.sizeLogged = true;
    return;
  }
  // With no flag the image is bound on every frame; with one, only until a bind succeeds.
  if (!rebind) {
    bindImage(target);
  } else if (*rebind && bindImage(target)) {
    *rebind = false;
  }
  // Paints into the caller's own frame, and before the upload so that the bars reach the texture.
  if (status) drawStatusBars(frame->getData(), target.width, target.height, status);
  if (!target.texture) return;
  // The box only points at the frame's pixels; the blit below does the copying.
  const Ogre::PixelBox box(unsigned(target.width), unsigned(target.height), 1, Ogre::PF_R8G8B8, frame->getData());
  target.texture->getBuffer(0, 0)->blitFromMemory(box);
}

}  // namespace Av
