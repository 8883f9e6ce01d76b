// The category radios of the shop's grid and the pack's clothes list are captioned by
// the shop menu entry of the category each radio sends ("全部" where no entry filters),
// and the stamp box's kinds have names; no caption is a placeholder.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "velacontent/Goods.h"

namespace {

const std::string kLayouts = std::string(VELACONTENT_DATA_DIR) + "/media/engine/gui/layouts/";

const TiXmlElement* findWindow(const TiXmlElement* from, const std::string& name) {
  for (const TiXmlElement* w = from->FirstChildElement("Window"); w; w = w->NextSiblingElement("Window")) {
    if (w->Attribute("name") && name == w->Attribute("name")) return w;
    if (const TiXmlElement* found = findWindow(w, name)) return found;
  }
  return nullptr;
}

std::string textOf(const TiXmlElement* window) {
  for (const TiXmlElement* p = window->FirstChildElement("Property"); p; p = p->NextSiblingElement("Property"))
    if (p->Attribute("name") && std::string(p->Attribute("name")) == "Text" && p->Attribute("value"))
      return p->Attribute("value");
  return std::string();
}

void collectTexts(const TiXmlElement* from, std::vector<std::string>& texts) {
  for (const TiXmlElement* w = from->FirstChildElement("Window"); w; w = w->NextSiblingElement("Window")) {
    texts.push_back(textOf(w));
    collectTexts(w, texts);
  }
}

// The clothing menu's title for a category the windows send.
std::string captionOf(int category) {
  for (const velacontent::GoodsMenu& m : velacontent::goodsMenus())
    if (m.parent == 1 && m.ui == category) return m.title;
  return u8"全部";
}

}  // namespace

TEST(LayoutCaptions, NoPlaceholderCaptions) {
  const std::regex placeholder(u8"类[0-9]");
  for (const char* file : {"FormShopPanel.layout", "FormPackPanel.layout", "FormStampBox.layout"}) {
    SCOPED_TRACE(file);
    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile((kLayouts + file).c_str(), TIXML_ENCODING_UTF8));
    std::vector<std::string> texts;
    collectTexts(doc.RootElement(), texts);
    EXPECT_GT(texts.size(), 10u);
    for (const std::string& text : texts) EXPECT_FALSE(std::regex_search(text, placeholder)) << text;
  }
}

// The radios' categories as the windows send them: the shop grid's Radio1 all, Radio2
// to Radio7 the categories 1 to 6, Radio8 category 8, the rest all; the pack list's
// Radio1 to Radio6 the categories 1 to 6, the rest all.
TEST(LayoutCaptions, CategoryRadiosNameTheirMenus) {
  const struct {
    const char* file;
    const char* list;
    std::vector<int> categories;  // of Radio1, Radio2, ...
  } windows[] = {{"FormShopPanel.layout", "ShopRecommendCtrl", {0, 1, 2, 3, 4, 5, 6, 8, 0, 0}},
                 {"FormPackPanel.layout", "PackClothesCtrl", {1, 2, 3, 4, 5, 6, 0, 0, 0, 0}}};
  std::set<std::string> named;
  for (const auto& w : windows) {
    SCOPED_TRACE(w.file);
    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile((kLayouts + w.file).c_str(), TIXML_ENCODING_UTF8));
    const TiXmlElement* list = findWindow(doc.RootElement(), w.list);
    ASSERT_NE(list, nullptr);
    for (size_t i = 0; i < w.categories.size(); ++i) {
      const std::string radio = "Radio" + std::to_string(i + 1);
      SCOPED_TRACE(radio);
      const TiXmlElement* button = findWindow(list, radio);
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(textOf(button), captionOf(w.categories[i]));
      named.insert(textOf(button));
    }
  }
  // Every clothing menu has its radio.
  for (const velacontent::GoodsMenu& m : velacontent::goodsMenus())
    EXPECT_TRUE(m.parent != 1 || named.count(m.title)) << m.title;
}

TEST(LayoutCaptions, StampKindsHaveDistinctNames) {
  TiXmlDocument doc;
  ASSERT_TRUE(doc.LoadFile((kLayouts + "FormStampBox.layout").c_str(), TIXML_ENCODING_UTF8));
  std::set<std::string> names;
  for (int kind = 1; kind <= 5; ++kind) {
    const TiXmlElement* radio = findWindow(doc.RootElement(), "Radio" + std::to_string(kind));
    ASSERT_NE(radio, nullptr) << kind;
    EXPECT_FALSE(textOf(radio).empty()) << kind;
    names.insert(textOf(radio));
  }
  EXPECT_EQ(names.size(), 5u);
}
