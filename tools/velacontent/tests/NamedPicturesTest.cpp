// Every picture the staged windows name is there: each imageset's picture file exists,
// is a picture and holds every area of the imageset, and every image a layout or a look
// names is defined by one of the staged imagesets.
#include <gtest/gtest.h>

#include <cairo.h>
#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The fixture reads each .imageset below this folder into a map from set name to picture file and
// areas, and the two tests check that map from opposite sides: against the PNG files on disk, and
// against the image names gathered from layouts and looks. Both spellings of an image reference
// are first brought to Set/Image, which the lookup splits again at the slash. Folder names are
// appended to this path without a separator, so it has to end in one.
const std::string kGui = VELA_FORMS_ENGINE_GUI;

// The extension is compared with its dot and in exact case. A folder that can't be opened sets ec
// and gives an empty list instead of throwing, so a caller that needs files has to check the
// count. Sorting makes the order, and with it the failure messages, independent of the file
// system.
std::vector<std::string> filesOf(const std::string& folder, const std::string& extension) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(kGui + folder, ec))
    if (entry.path().extension() == extension) out.push_back(entry.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

// "Set/Image" or "set:Set image:Image" as "Set/Image"; empty for other texts.
std::string imageName(const std::string& value) {
  // rfind from position 0 is a prefix test. In "set:Skin2 image:Ok" the mark " image:" is found at
  // 9, so the set is the 5 characters from 4 and the image starts at 16, giving "Skin2/Ok".
  if (value.rfind("set:", 0) == 0) {
    const size_t image = value.find(" image:");
    return image == std::string::npos
               ? std::string()
               : value.substr(4, image - 4) + "/" + value.substr(image + std::string(" image:").size());
  }
  const size_t slash = value.find('/');
  if (slash == std::string::npos || slash == 0 || slash + 1 == value.size()) return std::string();
  // Names, not numbers ("0/0" is no image).
  if (value[0] >= '0' && value[0] <= '9') return std::string();
  return value;
}

// Every image the element and its children name, with where they name it.
void namedImages(const TiXmlElement* e, const std::string& file, std::map<std::string, std::string>& out) {
  // Siblings are walked by the loop and children by recursion; a null element, as a childless
  // parent passes, ends it at once.
  for (; e; e = e->NextSiblingElement()) {
    const std::string tag = e->Value();
    const char* name = e->Attribute("name");
    const char* value = e->Attribute("value");
    if (tag == "Property" && name && value) {
      const std::string property = name;
      if (property.find("Image") != std::string::npos && property.find("Colour") == std::string::npos) {
        const std::string image = imageName(value);
        // emplace keeps the first entry, so an image named in several places is reported with the
        // first place only.
        if (!image.empty()) out.emplace(image, file + " (" + property + ")");
      }
    }
    // An imagery's picture, as the looks name it.
    if (tag == "Image" && name) {
      const std::string image = imageName(name);
      if (!image.empty()) out.emplace(image, file);
    }
    namedImages(e->FirstChildElement(), file, out);
  }
}

class NamedPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& path : filesOf("imagesets", ".imageset")) {
      TiXmlDocument doc;
      ASSERT_TRUE(doc.LoadFile(path)) << path;
      const TiXmlElement* root = doc.RootElement();
      ASSERT_NE(root, nullptr) << path;
      ASSERT_NE(root->Attribute("name"), nullptr) << path;
      ASSERT_NE(root->Attribute("imagefile"), nullptr) << path;
      Imageset set;
      set.file = root->Attribute("imagefile");
      for (const TiXmlElement* e = root->FirstChildElement("Image"); e; e = e->NextSiblingElement("Image")) {
        // A missing attribute leaves its 0. An area at x 10 without a width becomes 10 to 10 and
        // fails the size check later.
        int x = 0, y = 0, w = 0, h = 0;
        e->QueryIntAttribute("xPos", &x);
        e->QueryIntAttribute("yPos", &y);
        e->QueryIntAttribute("width", &w);
        e->QueryIntAttribute("height", &h);
        // Kept as left, top, right, bottom, with right and bottom just past the area: x 96 and
        // width 32 give 128, which still fits a picture 128 wide.
        set.areas[e->Attribute("name") ? e->Attribute("name") : ""] = {x, y, x + w, y + h};
      }
      m_sets[root->Attribute("name")] = set;
    }
  }
  // Expects the Set/Image form that imageName returns, and splits at the first slash.
  bool defined(const std::string& image) const {
    const size_t slash = image.find('/');
    const auto set = m_sets.find(image.substr(0, slash));
    return set != m_sets.end() && set->second.areas.count(image.substr(slash + 1));
  }

  struct Imageset {
    std::string file;
    std::map<std::string, std::array<int, 4>> areas;
  };
  std::map<std::string, Imageset> m_sets;
};

TEST_F(NamedPictures, EveryImagesetsPictureIsThereAndHoldsItsAreas) {
  // The program's own skins and the toolkit's look.
  for (const char* set : {"Skin2", "Skin_Avatar", "Skin_Button", "Skin_Stage", "TaharezLook"})
    EXPECT_TRUE(m_sets.count(set)) << set;
  for (const auto& set : m_sets) {
    SCOPED_TRACE(set.first);
    const std::string path = kGui + "imagesets/" + set.second.file;
    ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
    cairo_surface_t* picture = cairo_image_surface_create_from_png(path.c_str());
    const bool read = cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS;
    const int width = read ? cairo_image_surface_get_width(picture) : 0;
    const int height = read ? cairo_image_surface_get_height(picture) : 0;
    // Released before the assertion below, which leaves the test on failure. Cairo returns an
    // error surface, not null, for an unreadable file, so the status query and this call are valid
    // either way.
    cairo_surface_destroy(picture);
    ASSERT_TRUE(read) << path;
    for (const auto& area : set.second.areas) {
      SCOPED_TRACE(area.first);
      EXPECT_GE(area.second[0], 0);
      EXPECT_GE(area.second[1], 0);
      EXPECT_LE(area.second[2], width);
      EXPECT_LE(area.second[3], height);
      EXPECT_GT(area.second[2], area.second[0]);
      EXPECT_GT(area.second[3], area.second[1]);
    }
  }
}

TEST_F(NamedPictures, EveryImageALayoutOrALookNamesIsDefined) {
  std::map<std::string, std::string> named;
  std::vector<std::string> files = filesOf("layouts", ".layout");
  // Without a lower bound, a missing or empty folder would leave nothing to check and the test
  // would pass.
  ASSERT_GT(files.size(), 20u);
  for (const std::string& look : filesOf("looknfeel", ".looknfeel")) files.push_back(look);
  for (const std::string& path : files) {
    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(path)) << path;
    namedImages(doc.RootElement(), std::filesystem::path(path).filename().string(), named);
  }
  // The skins' buttons and the toolkit's frames at least.
  EXPECT_GT(named.size(), 50u);
  for (const auto& image : named) EXPECT_TRUE(defined(image.first)) << image.first << " named by " << image.second;
}

}  // namespace
