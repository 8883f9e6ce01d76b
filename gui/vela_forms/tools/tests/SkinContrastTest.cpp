// Every text colour of the client's looks against each painted background it is drawn on:
// WCAG's contrast ratio of relative luminances is at least 4.5:1. Translucent backgrounds
// are laid over black and over white, whatever the scene behind shows; every pixel of the
// background's inside counts, so a gradient is judged at its lightest and darkest.
#include <cairo.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

const double kLeast = 4.5;

struct Rgb {
  double r, g, b;
};

double linear(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double luminance(const Rgb& c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }

double contrast(const Rgb& a, const Rgb& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb rgb(unsigned c) { return Rgb{((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0}; }

// The ratio itself, with the values WCAG's own examples give; a light grey box with white
// text (0xC8C8C8) is far below the least ratio.
TEST(SkinContrast, RatioOfRelativeLuminances) {
  struct Case {
    unsigned text, back;
    double ratio;
  };
  const Case cases[] = {{0xFFFFFF, 0x000000, 21.0}, {0x000000, 0x000000, 1.0},  {0x777777, 0xFFFFFF, 4.48},
                        {0x767676, 0xFFFFFF, 4.54}, {0xFFFFFF, 0xC8C8C8, 1.67}, {0x0000FF, 0xFFFFFF, 8.59}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_NEAR(contrast(rgb(c.text), rgb(c.back)), c.ratio, 0.01);
    EXPECT_NEAR(contrast(rgb(c.back), rgb(c.text)), c.ratio, 0.01);
  }
  EXPECT_LT(contrast(rgb(0x777777), rgb(0xFFFFFF)), kLeast);
  EXPECT_GE(contrast(rgb(0x767676), rgb(0xFFFFFF)), kLeast);
}

// The painted pictures of the staged imagesets, by "Imageset/Image".
class Pictures {
 public:
  ~Pictures() {
    for (auto& s : m_surfaces) cairo_surface_destroy(s.second);
  }
  bool load(const std::string& set) {
    const std::string folder = std::string(VELA_FORMS_ENGINE_GUI) + "imagesets/";
    cairo_surface_t* png = cairo_image_surface_create_from_png((folder + set + ".png").c_str());
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(png);
      return false;
    }
    m_surfaces[set] = png;
    const std::string text = testsupport::readFile(folder + set + ".imageset");
    const std::regex image(
        "<Image\\s+name=\"([^\"]+)\"\\s+xPos=\"(\\d+)\"\\s+yPos=\"(\\d+)\"\\s+width=\"(\\d+)\"\\s+"
        "height=\"(\\d+)\"");
    for (std::sregex_iterator it(text.begin(), text.end(), image), end; it != end; ++it)
      m_areas[set + "/" + (*it)[1].str()] = {png, std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4]),
                                             std::stoi((*it)[5])};
    return true;
  }
  bool has(const std::string& name) const { return m_areas.count(name) != 0; }

  // The colours a stack of pictures (lowest first) shows over black and over white, at
  // every pixel of the top picture's inside (two pixels in from its edge lines).
  std::vector<Rgb> shown(const std::vector<std::string>& stack) const {
    std::vector<Rgb> out;
    const Area& top = m_areas.at(stack.back());
    const int inX = std::min(2, (top.w - 1) / 2), inY = std::min(2, (top.h - 1) / 2);
    for (int y = inY; y < top.h - inY; ++y)
      for (int x = inX; x < top.w - inX; ++x)
        for (double behind : {0.0, 1.0}) {
          Rgb c{behind, behind, behind};
          for (const std::string& name : stack) {
            const Area& a = m_areas.at(name);
            // Lower pictures at the same place relative to their size.
            const int px = a.x + x * a.w / top.w, py = a.y + y * a.h / top.h;
            const uint32_t p = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(a.png) +
                                                                 py * cairo_image_surface_get_stride(a.png))[px];
            // Premultiplied: the pixel's colour plus what it lets through of the one below.
            const double alpha = (p >> 24) / 255.0;
            c = Rgb{((p >> 16) & 0xFF) / 255.0 + (1 - alpha) * c.r, ((p >> 8) & 0xFF) / 255.0 + (1 - alpha) * c.g,
                    (p & 0xFF) / 255.0 + (1 - alpha) * c.b};
          }
          out.push_back(c);
        }
    return out;
  }

 private:
  struct Area {
    cairo_surface_t* png;
    int x, y, w, h;
  };
  std::map<std::string, cairo_surface_t*> m_surfaces;
  std::map<std::string, Area> m_areas;
};

// The text colours of a look file: look name and property name to the colours it holds
// (a colour rectangle's four corners), from its property definitions and initialisers.
std::map<std::pair<std::string, std::string>, std::vector<unsigned>> textColours(const std::string& file) {
  std::map<std::pair<std::string, std::string>, std::vector<unsigned>> out;
  TiXmlDocument doc;
  if (!doc.LoadFile(file.c_str()) || !doc.RootElement()) return out;
  const std::regex hex("[0-9A-Fa-f]{8}");
  for (TiXmlElement* look = doc.RootElement()->FirstChildElement("WidgetLook"); look;
       look = look->NextSiblingElement("WidgetLook")) {
    for (TiXmlElement* e = look->FirstChildElement(); e; e = e->NextSiblingElement()) {
      const std::string tag = e->ValueStr();
      const char* name = e->Attribute("name");
      const char* value = e->Attribute(tag == "Property" ? "value" : "initialValue");
      if ((tag != "Property" && tag != "PropertyDefinition") || !name || !value) continue;
      if (!std::regex_search(name, std::regex("TextColours?$"))) continue;
      std::vector<unsigned>& colours = out[{look->Attribute("name"), name}];
      const std::string text = value;
      for (std::sregex_iterator it(text.begin(), text.end(), hex), end; it != end; ++it)
        colours.push_back(static_cast<unsigned>(std::stoul(it->str(), nullptr, 16)));
    }
  }
  return out;
}

// Where each look's text is drawn: the backgrounds as stacks of pictures, lowest first.
using Stack = std::vector<std::string>;
const Stack kPanel{"Skin_Look/PanelBack"}, kTitle{"Skin_Look/PanelTitle"},
    kBox{"Skin_Look/PanelBack", "Skin_Look/BoxBack"}, kTip{"Skin_Look/BoxBack", "Skin_Button/MsgTipsBack"},
    kNormal{"Skin_Look/ButtonNormalMiddle"}, kHover{"Skin_Look/ButtonHoverMiddle"},
    kPushed{"Skin_Look/ButtonPushedMiddle"}, kDisabled{"Skin_Look/ButtonDisabledMiddle"};
struct Drawn {
  const char* look;
  const char* property;
  std::vector<Stack> backgrounds;
};
const Drawn kDrawn[] = {
    // Texts on panels, their title bars, the boxes inside, the message tips and (the
    // system menu's labels) on buttons of every state.
    {"Lumora/StaticText", "TextColours", {kPanel, kTitle, kBox, kTip, kNormal, kHover, kPushed, kDisabled}},
    {"Lumora/Button", "NormalTextColour", {kNormal}},
    {"Lumora/Button", "HoverTextColour", {kHover}},
    {"Lumora/Button", "PushedTextColour", {kPushed}},
    {"Lumora/Button", "DisabledTextColour", {kDisabled}},
    {"Lumora/RadioButton", "NormalTextColour", {kPanel, kTitle, kBox}},
    {"Lumora/RadioButton", "HoverTextColour", {kPanel, kTitle, kBox}},
    {"Lumora/RadioButton", "PushedTextColour", {kPanel, kTitle, kBox}},
    {"Lumora/RadioButton", "DisabledTextColour", {kPanel, kTitle, kBox}},
    {"Lumora/Checkbox", "NormalTextColour", {kPanel, kTitle, kBox}},
    {"Lumora/Checkbox", "HoverTextColour", {kPanel, kTitle, kBox}},
    {"Lumora/Checkbox", "PushedTextColour", {kPanel, kTitle, kBox}},
    {"Lumora/Checkbox", "DisabledTextColour", {kPanel, kTitle, kBox}},
};

TEST(SkinContrast, EveryTextColourOfTheLooksStandsOutFromItsBackgrounds) {
  Pictures pictures;
  for (const char* set : {"Skin_Look", "Skin_Button"}) ASSERT_TRUE(pictures.load(set)) << set;
  const auto colours = textColours(std::string(VELA_FORMS_ENGINE_GUI) + "looknfeel/Lumora.looknfeel");
  ASSERT_FALSE(colours.empty());
  // Every text colour of the looks is in the table.
  std::set<std::pair<std::string, std::string>> drawn;
  for (const Drawn& d : kDrawn) drawn.insert({d.look, d.property});
  for (const auto& c : colours) EXPECT_TRUE(drawn.count(c.first)) << c.first.first << " " << c.first.second;
  int judged = 0;
  for (const Drawn& d : kDrawn) {
    SCOPED_TRACE(std::string(d.look) + " " + d.property);
    const auto found = colours.find({d.look, d.property});
    ASSERT_NE(found, colours.end());
    ASSERT_FALSE(found->second.empty());
    for (const Stack& stack : d.backgrounds) {
      SCOPED_TRACE(stack.back());
      for (const std::string& name : stack) ASSERT_TRUE(pictures.has(name)) << name;
      double worst = 21;
      for (const Rgb& back : pictures.shown(stack))
        for (unsigned text : found->second) worst = std::min(worst, contrast(rgb(text), back)), ++judged;
      EXPECT_GE(worst, kLeast);
    }
  }
  EXPECT_GT(judged, 1000);
}

}  // namespace
