// The staged "Skin2" imageset and its painted picture hold every image the singing and
// notice windows draw; no image of the painted skins is a plain white square.
#include <cairo.h>
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "stagecore/CeguiCompat.h"
#include "support/NullGui.h"
#include "support/TempDir.h"

namespace {

TEST(StagedSkin, DefinesEveryImageTheWindowsDraw) {
  formstest::releaseSharedGui();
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

// A picture left white reads as a missing one on the screen: every image of the painted
// skins has a look of its own (the selection brush alone is white, the lists tint it).
TEST(StagedSkin, NoImageOfThePaintedSkinsIsAPlainWhiteSquare) {
  const std::string folder = std::string(VELA_FORMS_ENGINE_GUI) + "imagesets/";
  const std::regex image(
      "<Image\\s+name=\"([^\"]+)\"\\s+xPos=\"(\\d+)\"\\s+yPos=\"(\\d+)\"\\s+width=\"(\\d+)\"\\s+"
      "height=\"(\\d+)\"");
  int checked = 0;
  for (const char* set : {"Skin2", "Skin_Button", "Skin_Avatar", "Skin_Stage", "Skin_Look"}) {
    SCOPED_TRACE(set);
    std::ifstream in(folder + set + ".imageset");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    cairo_surface_t* png = cairo_image_surface_create_from_png((folder + set + ".png").c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    const unsigned char* data = cairo_image_surface_get_data(png);
    const int stride = cairo_image_surface_get_stride(png), width = cairo_image_surface_get_width(png),
              height = cairo_image_surface_get_height(png);
    for (std::sregex_iterator it(text.begin(), text.end(), image), end; it != end; ++it) {
      const std::string name = (*it)[1];
      if (name == "ImageSelectionBrush") continue;
      const int x = std::stoi((*it)[2]), y = std::stoi((*it)[3]), w = std::stoi((*it)[4]), h = std::stoi((*it)[5]);
      ASSERT_LE(x + w, width) << name;
      ASSERT_LE(y + h, height) << name;
      int white = 0;
      for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col)
          if (reinterpret_cast<const uint32_t*>(data + row * stride)[col] == 0xFFFFFFFFu) ++white;
      EXPECT_LT(white, w * h * 9 / 10) << name;
      ++checked;
    }
    cairo_surface_destroy(png);
  }
  EXPECT_GT(checked, 150);
}

}  // namespace
