// The staged "Skin2" imageset and its painted picture hold every image the singing and
// notice windows draw.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include "stagecore/CeguiCompat.h"
#include "support/NullGui.h"
#include "support/TempDir.h"

namespace {

TEST(StagedSkin, DefinesEveryImageTheWindowsDraw) {
  testsupport::NullGui gui("vela_forms_staged_skin_cegui.log");
  const std::string gui_dir = VELA_FORMS_ENGINE_GUI;
  gui.resources().setResourceGroupDirectory("imagesets", gui_dir + "imagesets/");
  CEGUI::ImageManager::setImagesetDefaultResourceGroup("imagesets");
  ASSERT_NO_THROW(CEGUI::ImageManager::getSingleton().loadImageset("Skin2.imageset", "imagesets"));
  std::vector<std::string> wanted = {"ImageSongTime",  "ImageSongCursor",    "ImageSentenceLine",
                                     "ImageCursorRed", "ImageCursorPrimary", "ImageCursorGreen",
                                     "ImageWaveMove",  "ImageLyricCursor",   "ImageSongWord"};
  for (int set = 0; set < 4; ++set)
    for (const char* piece : {"Left", "Middle", "Right"})
      wanted.push_back(std::string("ImageWave") + piece + std::to_string(set));
  for (int i = 1; i <= 13; ++i) wanted.push_back("ImageEffectVela" + std::to_string(i));
  const CEGUI::Image* any = nullptr;
  for (const std::string& name : wanted) {
    SCOPED_TRACE(name);
    const CEGUI::Image* image = Ci::CeguiCompat::findImage("Skin2/" + name);
    ASSERT_NE(image, nullptr);
    const CEGUI::Sizef size = Ci::CeguiCompat::imageAreaSize(*image);
    EXPECT_GE(size.d_width, 1.0f);
    EXPECT_GE(size.d_height, 1.0f);
    any = image;
  }
  // The picture was painted and loaded: the texture covers every image.
  ASSERT_NE(any, nullptr);
  CEGUI::Renderer* renderer = CEGUI::System::getSingleton().getRenderer();
  ASSERT_TRUE(renderer->isTextureDefined("Skin2"));
  const CEGUI::Texture& texture = renderer->getTexture("Skin2");
  EXPECT_GE(texture.getOriginalDataSize().d_width, 416.0f);
  EXPECT_GE(texture.getOriginalDataSize().d_height, 128.0f);
}

}  // namespace
