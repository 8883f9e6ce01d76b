// The audio/video listener's video images on a real engine under X: textures and images
// made and removed once, a host frame copied into its texture and bound to its window.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreImage.h>
#include <OgreTextureManager.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "lumora/features/CAvListener.h"
#include "lumora/features/CGameInfo.h"
#include "support/GlEngine.h"
#include "vela_root/testing/RecordingLog.h"

namespace {

using Av::CAvListener;

// The "Image" property of a window, counting the times it is set.
class ImageProperty : public CEGUI::Property {
 public:
  ImageProperty() : CEGUI::Property("Image", "", "", false, "test", "Image") {}
  CEGUI::String get(const CEGUI::PropertyReceiver*) const override { return value; }
  void set(CEGUI::PropertyReceiver*, const CEGUI::String& v) override {
    value = v;
    ++sets;
  }
  // CEGUI's Property requires a clone; the copy takes over value and count, then counts on its
  // own.
  CEGUI::Property* clone() const override { return new ImageProperty(*this); }
  CEGUI::String value;
  int sets = 0;
};

const char* const kImages[] = {"ui_image_vj_video", "ui_image_singer_video", "ui_image_setup_video"};
const char* const kImageNames[] = {"ui_imageset_vj_video/ui_image_vj_video",
                                   "ui_imageset_singer_video/ui_image_singer_video",
                                   "ui_imageset_setup_video/ui_image_setup_video"};

int textureCount() {
  int n = 0;
  // The bool adds 1 for each name present, so 3 means the full set and 0 that none is left.
  for (const char* name : kImages) n += Ogre::TextureManager::getSingleton().resourceExists(name);
  return n;
}

int imageCount() {
  int n = 0;
  for (const char* name : kImageNames) n += CEGUI::ImageManager::getSingleton().isDefined(name);
  return n;
}

// The texture's pixels as 3-byte RGB.
std::vector<unsigned char> readBack(const CAvListener::_tVideoTarget& target) {
  std::vector<unsigned char> bytes(size_t(target.width) * target.height * 3);
  Ogre::PixelBox box(unsigned(target.width), unsigned(target.height), 1, Ogre::PF_R8G8B8, bytes.data());
  // The blit converts from the texture's own format to the box's, so the 76032 bytes of a 176 by
  // 144 target compare directly with an RGB frame.
  target.texture->getBuffer(0, 0)->blitToMemory(box);
  return bytes;
}

// Runs through one listener's life in order: create twice, bind and fill by frames, refuse a frame
// of another size, destroy twice. Each phase builds on the state the one before it left.
TEST(AvListenerGl, VideoImagesAreMadeOnceFilledByFramesAndRemovedOnce) {
  gltest::GlEngine engine{"lumora_av_gl"};
  if (!engine.app) GTEST_SKIP() << "no display: set VELA_TEST_DISPLAY or DISPLAY";
  testlog::Scope logs;
  CGameInfo gameInfo;
  CAvListener listener(nullptr, nullptr, &gameInfo, engine.app->getUiMgr());

  listener.createRenderTextures();
  ASSERT_TRUE(listener.created());
  EXPECT_EQ(textureCount(), 3);
  EXPECT_EQ(imageCount(), 3);
  // The address is kept to show that a second create reuses the texture instead of replacing it.
  const Ogre::Texture* first = listener.vjTarget().texture.get();
  listener.createRenderTextures();
  EXPECT_EQ(listener.vjTarget().texture.get(), first);
  EXPECT_EQ(textureCount(), 3);

  CEGUI::Window* window = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "VJVideoRenderTarget");
  ImageProperty image;
  window->addProperty(&image);

  std::vector<unsigned char> pixels(size_t(176) * 144 * 3);
  // Neighbouring bytes differ (3, 10, 17, ...) and repeat only after 256, so swapped channels or
  // shifted rows would show up in the comparison.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (unsigned char)(i * 7 + 3);
  Ogre::Image frame;
  // The image uses the vector's memory without copying it, so pixels must outlive frame.
  frame.loadDynamicImage(pixels.data(), 176, 144, 1, Ogre::PF_R8G8B8);
  // Taken before the first frame, to prove that the later match comes from the frame and not from
  // earlier content.
  const std::vector<unsigned char> before = readBack(listener.vjTarget());

  listener.onOpenVj();
  listener.onVjVideoFrame(&frame);
  listener.onVjVideoFrame(&frame);
  // Two frames but one set: the window is bound with the first frame and not again for the next.
  EXPECT_EQ(image.sets, 1);
  EXPECT_EQ(image.value, "ui_imageset_vj_video/ui_image_vj_video");
  const std::vector<unsigned char> after = readBack(listener.vjTarget());
  EXPECT_NE(after, before);
  EXPECT_EQ(after, pixels);

  // Another size, and frames into the preview.
  Ogre::Image small;
  small.loadDynamicImage(pixels.data(), 88, 72, 1, Ogre::PF_R8G8B8);
  listener.onVjVideoFrame(&small);
  listener.onVjVideoFrame(&small);
  // The refused frames leave the last full-size picture in the texture.
  EXPECT_EQ(readBack(listener.vjTarget()), pixels);
  size_t dropped = 0;
  for (const testlog::Line& line : logs.lines())
    dropped += line.text.find("frame of 88x72 dropped") != std::string::npos;
  // Two refused frames give one log line, so a stream of the wrong size does not flood the log.
  EXPECT_EQ(dropped, 1u);

  // The property is a local object the window only points to, so it is taken out before the window
  // goes.
  window->removeProperty("Image");
  CEGUI::WindowManager::getSingleton().destroyWindow(window);

  listener.destroyRenderTextures();
  EXPECT_FALSE(listener.created());
  EXPECT_EQ(textureCount(), 0);
  EXPECT_EQ(imageCount(), 0);
  EXPECT_FALSE(listener.vjTarget().texture);
  // A second destroy must find nothing left to do.
  listener.destroyRenderTextures();
  EXPECT_EQ(textureCount(), 0);
  // Frames after the textures went are dropped.
  listener.onVjVideoFrame(&frame);
}

}  // namespace
