// The pictures the windows and chat lines name beyond the goods: the badges, crown digits
// and loudspeaker marks of the "Skin2" imageset, the stages' previews of "Skin_Stage" and
// the generated room icons, each loaded as the windows load it and painted in its area.
#include <gtest/gtest.h>

#include <cairo.h>
#include <tinyxml.h>

#include <set>

#include "ContentFixture.h"
#include "vela_forms/core/Window.h"
#include "vela_forms/shell/tests/ShellMgrFixture.h"
#include "velacontent/Files.h"
#include "velacontent/RoomIcons.h"
#include "velacontent/Stages.h"

namespace {

// What one image of an imageset shows: its share of painted pixels and its colours.
struct Painted {
  double covered = 0;
  size_t colours = 0;
};

Painted painted(const std::string& png, const CEGUI::Rectf& area) {
  Painted p;
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    std::set<uint32_t> colours;
    size_t seen = 0, covered = 0;
    for (int y = int(area.top()); y < int(area.bottom()) && y < cairo_image_surface_get_height(s); ++y)
      for (int x = int(area.left()); x < int(area.right()) && x < cairo_image_surface_get_width(s); ++x) {
        const uint32_t pixel = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
        ++seen;
        covered += (pixel >> 24) > 0x40;
        colours.insert(pixel);
      }
    p.covered = seen ? double(covered) / double(seen) : 0;
    p.colours = colours.size();
  }
  cairo_surface_destroy(s);
  return p;
}

class WindowPictures : public formstest::ShellMgr {
 protected:
  void SetUp() override {
    ShellMgr::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(useStagedSkin());
    if (!Ci::CeguiCompat::isImagesetDefined("Skin_Stage")) {
      ASSERT_NO_THROW(CEGUI::ImageManager::getSingleton().loadImageset("Skin_Stage.imageset", "imagesets"));
    }
  }
  // The image's area, as its staged imageset file gives it, of the imageset's picture.
  static Painted imageOf(const std::string& imageset, const std::string& image) {
    const std::string folder = std::string(VELA_FORMS_ENGINE_GUI) + "imagesets/";
    TiXmlDocument doc;
    if (!doc.LoadFile(folder + imageset + ".imageset") || !doc.RootElement()) return Painted();
    for (const TiXmlElement* e = doc.RootElement()->FirstChildElement("Image"); e; e = e->NextSiblingElement("Image")) {
      if (!e->Attribute("name") || image != e->Attribute("name")) continue;
      int x = 0, y = 0, w = 0, h = 0;
      e->QueryIntAttribute("xPos", &x);
      e->QueryIntAttribute("yPos", &y);
      e->QueryIntAttribute("width", &w);
      e->QueryIntAttribute("height", &h);
      return painted(folder + imageset + ".png", CEGUI::Rectf(float(x), float(y), float(x + w), float(y + h)));
    }
    return Painted();
  }
};

TEST_F(WindowPictures, ChatBadgesCrownDigitsAndLoudspeakerMarksArePainted) {
  // The player badges by beauty flag and VIP tier, the digits of a crown's level and the
  // marks of the two loudspeakers.
  std::vector<std::string> names = {"ImageBeauty", "ImageImperial", "ImageSuper",      "ImagePurple",
                                    "ImageRed",    "ImageVIP",      "ImageSpeakerAll", "ImageSpeakerLobby"};
  for (int d = 0; d <= 9; ++d) names.push_back("L" + std::to_string(d));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(CEGUI::ImageManager::getSingleton().isDefined("Skin2/" + name));
    const Painted p = imageOf("Skin2", name);
    EXPECT_GT(p.covered, 0.2);
    EXPECT_GE(p.colours, 2u);
  }
}

TEST_F(WindowPictures, EveryStageHasAPreviewPicture) {
  std::set<std::string> previews;
  for (const velacontent::StageFacts& stage : velacontent::defaultStages()) {
    SCOPED_TRACE(stage.prefix);
    ASSERT_TRUE(CEGUI::ImageManager::getSingleton().isDefined(std::string("Skin_Stage/") + stage.preview));
    previews.insert(stage.preview);
    // A picture of a stage, not a plain placeholder.
    const Painted p = imageOf("Skin_Stage", stage.preview);
    EXPECT_GT(p.covered, 0.95);
    EXPECT_GE(p.colours, 5u);
  }
  EXPECT_EQ(previews.size(), velacontent::defaultStages().size());
}

TEST_F(WindowPictures, RoomIconsLoadAsTheRoomManagerLoadsThem) {
  const testsupport::TempDir root("velacontent_roomicons");
  const std::string media = contenttest::prepareTree(root);
  std::string error;
  ASSERT_TRUE(velacontent::writeRoomIcons(media, error)) << error;
  ASSERT_GE(velacontent::roomIconNames().size(), 3u);
  for (const std::string& file : velacontent::roomIconNames()) {
    SCOPED_TRACE(file);
    const std::string path = media + "/Sonara/userdata/roomicon/" + file;
    std::string bytes;
    ASSERT_TRUE(velacontent::readFile(path, bytes));
    // Where the windows' resource group finds it.
    writeFile(file, bytes);
    std::string name;
    ASSERT_EQ(Gui::Core::Window::createImagesetFromFile(path, name), file);
    const CEGUI::Image& image = CEGUI::ImageManager::getSingleton().get(file + "/full_image");
    EXPECT_EQ(image.getRenderedSize(), CEGUI::Sizef(velacontent::kRoomIconSize, velacontent::kRoomIconSize));
    const Painted p = painted(path, CEGUI::Rectf(0, 0, velacontent::kRoomIconSize, velacontent::kRoomIconSize));
    EXPECT_GT(p.covered, 0.8);
    EXPECT_GE(p.colours, 5u);
  }
}

}  // namespace
