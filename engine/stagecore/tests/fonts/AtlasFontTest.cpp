// The atlas font draws every glyph as CEGUI's FreeType font does, from the same face at
// the same size, but keeps the glyphs of a Chinese text in one texture where CEGUI's
// font takes a texture per block of code points the text touches.
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AtlasFont.h"
#include "support/HeapInUse.h"
#include "support/NullGui.h"

namespace {

struct FontPeek : CEGUI::FreeTypeFont {
  static size_t textures(const CEGUI::FreeTypeFont& font) {
    auto member = &FontPeek::d_glyphTextures;
    return (font.*member).size();
  }
};

// A Chinese text's code points spread over some eighty blocks of 256, and Latin letters.
std::vector<CEGUI::utf32> codepoints() {
  std::vector<CEGUI::utf32> all;
  for (CEGUI::utf32 cp = 0x4E00; cp < 0x9FA5; cp += 97) all.push_back(cp);
  for (CEGUI::utf32 cp = 'A'; cp <= 'z'; ++cp) all.push_back(cp);
  return all;
}

struct ImagePeek : CEGUI::BasicImage {
  static CEGUI::Rectf area(const CEGUI::Image* image) {
    auto member = &ImagePeek::d_area;
    return static_cast<const CEGUI::BasicImage*>(image)->*member;
  }
  static const CEGUI::Texture* texture(const CEGUI::Image* image) {
    auto member = &ImagePeek::d_texture;
    return static_cast<const CEGUI::BasicImage*>(image)->*member;
  }
};

bool overlap(const CEGUI::Rectf& a, const CEGUI::Rectf& b) {
  return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

class AtlasFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_gui = std::make_unique<testsupport::NullGui>("atlas-font-cegui.log");
    m_gui->resources().setResourceGroupDirectory("wqy", "/usr/share/fonts/truetype/wqy/");
  }
  void TearDown() override { m_gui.reset(); }
  std::unique_ptr<testsupport::NullGui> m_gui;
};

TEST_F(AtlasFontTest, SameGlyphsAsCeguisFontInOneTexture) {
  CEGUI::FreeTypeFont& plain = static_cast<CEGUI::FreeTypeFont&>(CEGUI::FontManager::getSingleton().createFreeTypeFont(
      "plain16", 16, true, "wqy-microhei.ttc", "wqy", CEGUI::ASM_Disabled, CEGUI::Sizef(1024, 768)));
  Ci::AtlasFont atlas("atlas16", 16, true, "wqy-microhei.ttc", "wqy", CEGUI::ASM_Disabled, CEGUI::Sizef(1024, 768), 0);
  EXPECT_EQ(atlas.textureCount(), 0u);
  std::vector<const CEGUI::FontGlyph*> placed;
  for (CEGUI::utf32 cp : codepoints()) {
    const CEGUI::FontGlyph* a = atlas.getGlyphData(cp);
    const CEGUI::FontGlyph* p = plain.getGlyphData(cp);
    ASSERT_NE(a, nullptr) << cp;
    ASSERT_NE(p, nullptr) << cp;
    ASSERT_NE(a->getImage(), nullptr) << cp;
    ASSERT_NE(p->getImage(), nullptr) << cp;
    EXPECT_EQ(a->getAdvance(), p->getAdvance()) << cp;
    EXPECT_EQ(a->getSize(1, 1), p->getSize(1, 1)) << cp;
    EXPECT_EQ(a->getImage()->getRenderedOffset(), p->getImage()->getRenderedOffset()) << cp;
    placed.push_back(a);
  }
  EXPECT_EQ(atlas.getLineSpacing(), plain.getLineSpacing());
  EXPECT_EQ(atlas.getBaseline(), plain.getBaseline());
  // Two hundred glyphs in one texture; CEGUI's font took one per block touched.
  EXPECT_EQ(atlas.textureCount(), 1u);
  EXPECT_GE(FontPeek::textures(plain), 40u);
  // Each glyph has a place of its own inside the texture.
  const float side = static_cast<float>(atlas.textureSide());
  for (size_t i = 0; i < placed.size(); ++i) {
    const CEGUI::Rectf area = ImagePeek::area(placed[i]->getImage());
    EXPECT_EQ(ImagePeek::texture(placed[i]->getImage()), ImagePeek::texture(placed[0]->getImage()));
    EXPECT_GE(area.left(), 0.0f);
    EXPECT_GE(area.top(), 0.0f);
    EXPECT_LE(area.right(), side);
    EXPECT_LE(area.bottom(), side);
    for (size_t j = 0; j < i; ++j) EXPECT_FALSE(overlap(area, ImagePeek::area(placed[j]->getImage()))) << i << " " << j;
  }
  // Asked again, a glyph keeps its place.
  EXPECT_EQ(atlas.getGlyphData(0x4E00)->getImage(), placed[0]->getImage());
}

TEST_F(AtlasFontTest, FullTextureGivesWayToANewOne) {
  Ci::AtlasFont atlas("big24", 24, true, "wqy-microhei.ttc", "wqy", CEGUI::ASM_Disabled, CEGUI::Sizef(1024, 768), 0);
  std::vector<const CEGUI::Image*> images;
  for (CEGUI::utf32 cp = 0x4E00; cp < 0x4E00 + 800; ++cp) images.push_back(atlas.getGlyphData(cp)->getImage());
  EXPECT_GE(atlas.textureCount(), 2u);
  for (const CEGUI::Image* image : images) {
    EXPECT_LE(ImagePeek::area(image).bottom(), static_cast<float>(atlas.textureSide()));
    EXPECT_LE(ImagePeek::area(image).right(), static_cast<float>(atlas.textureSide()));
  }
  // A new size drops the glyphs; they are placed again when asked for.
  atlas.setPointSize(12);
  EXPECT_EQ(atlas.textureCount(), 0u);
  ASSERT_NE(atlas.getGlyphData(0x4E00)->getImage(), nullptr);
  EXPECT_EQ(atlas.textureCount(), 1u);
}

TEST_F(AtlasFontTest, ManagerFontsAreReplacedUnderTheirNamesWithTheirSettings) {
  CEGUI::FontManager& fonts = CEGUI::FontManager::getSingleton();
  fonts.createFreeTypeFont("simhei12", 12, true, "wqy-microhei.ttc", "wqy", CEGUI::ASM_Disabled,
                           CEGUI::Sizef(1024, 768));
  fonts.createFreeTypeFont("simhei20", 20, false, "wqy-microhei.ttc", "wqy", CEGUI::ASM_Disabled,
                           CEGUI::Sizef(1024, 768));
  EXPECT_EQ(Ci::useAtlasFonts(), 2);
  for (const char* name : {"simhei12", "simhei20"}) {
    ASSERT_TRUE(fonts.isDefined(name)) << name;
    EXPECT_NE(dynamic_cast<Ci::AtlasFont*>(&fonts.get(name)), nullptr) << name;
  }
  const auto& twelve = static_cast<const Ci::AtlasFont&>(fonts.get("simhei12"));
  const auto& twenty = static_cast<const Ci::AtlasFont&>(fonts.get("simhei20"));
  EXPECT_EQ(twelve.getPointSize(), 12.0f);
  EXPECT_TRUE(twelve.isAntiAliased());
  EXPECT_EQ(twenty.getPointSize(), 20.0f);
  EXPECT_FALSE(twenty.isAntiAliased());
  EXPECT_EQ(twenty.getNativeResolution(), CEGUI::Sizef(1024, 768));
  EXPECT_NE(twenty.getGlyphData(0x4E2D)->getImage(), nullptr);
  // Done once: the atlas fonts stay.
  EXPECT_EQ(Ci::useAtlasFonts(), 0);
}

// Atlas fonts of one file read one copy of it: a second size costs the heap less than
// the file (five megabytes), where each CEGUI font keeps a copy of its own.
TEST_F(AtlasFontTest, FontsOfOneFileShareItsData) {
  Ci::AtlasFont first("share12", 12, true, "wqy-microhei.ttc", "wqy", CEGUI::ASM_Disabled, CEGUI::Sizef(1024, 768), 0);
  ASSERT_NE(first.sharedData(), nullptr);
  const size_t file = first.sharedData()->size();
  EXPECT_GT(file, 4000000u);
  const size_t before = testsupport::heapInUse();
  Ci::AtlasFont second("share20", 20, false, "wqy-microhei.ttc", "wqy", CEGUI::ASM_Disabled, CEGUI::Sizef(1024, 768),
                       0);
  const size_t after = testsupport::heapInUse();
  EXPECT_EQ(second.sharedData(), first.sharedData());
  EXPECT_LT(after > before ? after - before : 0, file);
  // Set up again at a new size, it still reads the shared copy and draws.
  second.setPointSize(14);
  EXPECT_EQ(second.sharedData(), first.sharedData());
  EXPECT_NE(second.getGlyphData(0x4E2D)->getImage(), nullptr);
  EXPECT_NE(first.getGlyphData(0x4E2D)->getImage(), nullptr);
}

}  // namespace
