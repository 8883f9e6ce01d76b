#include "AtlasFont.h"

#include <CEGUI/BasicImage.h>
#include <CEGUI/FontManager.h>
#include <CEGUI/PropertyHelper.h>
#include <CEGUI/Renderer.h>
#include <CEGUI/System.h>
#include <CEGUI/Texture.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Ci {

namespace {

// As CEGUI's FreeType font: pixels between glyphs, FreeType's 26.6 fixed point.
const unsigned kPad = 2;
const float kPosCoef = 1.0f / 64.0f;

// A side that holds a few hundred glyphs of the size, within what the renderer takes.
unsigned sideFor(float pointSize) {
  const unsigned want = pointSize > 14.0f ? 512u : 256u;
  const CEGUI::System* system = CEGUI::System::getSingletonPtr();
  const unsigned most = system && system->getRenderer() ? system->getRenderer()->getMaxTextureSize() : want;
  return std::min(want, std::max(most, 64u));
}

// What the font manager and CEGUI's fonts keep to themselves, reached as a subclass may.
struct FontManagerAccess : CEGUI::FontManager {
  static CEGUI::Font& add(const CEGUI::String& name, CEGUI::Font* font) {
    auto action = &FontManagerAccess::doExistingObjectAction;
    return (CEGUI::FontManager::getSingleton().*action)(name, font, CEGUI::XREA_THROW);
  }
};

struct FreeTypeAccess : CEGUI::FreeTypeFont {
  static const CEGUI::String& resourceGroup(const CEGUI::Font& font) {
    auto group = &FreeTypeAccess::d_resourceGroup;
    return font.*group;
  }
  static float lineSpacing(const CEGUI::FreeTypeFont& font) {
    auto spacing = &FreeTypeAccess::d_specificLineSpacing;
    return font.*spacing;
  }
};

}  // namespace

AtlasFont::AtlasFont(const CEGUI::String& name, float pointSize, bool antiAliased, const CEGUI::String& fileName,
                     const CEGUI::String& resourceGroup, CEGUI::AutoScaledMode autoScaled,
                     const CEGUI::Sizef& nativeRes, float lineSpacing)
    : CEGUI::FreeTypeFont(name, pointSize, antiAliased, fileName, resourceGroup, autoScaled, nativeRes, lineSpacing),
      m_side(sideFor(pointSize)) {}

const CEGUI::FontGlyph* AtlasFont::findFontGlyph(const CEGUI::utf32 codepoint) const {
  const CEGUI::FontGlyph* glyph = CEGUI::FreeTypeFont::findFontGlyph(codepoint);
  if (glyph && !glyph->getImage()) place(d_cp_map.find(codepoint));
  return glyph;
}

void AtlasFont::updateFont() {
  // The base drops every glyph and texture before it sets the font up again.
  CEGUI::FreeTypeFont::updateFont();
  m_texture = nullptr;
  m_x = m_y = m_rowBottom = 0;
}

void AtlasFont::newTexture() const {
  CEGUI::Renderer* renderer = CEGUI::System::getSingleton().getRenderer();
  const CEGUI::String name =
      d_name + "_atlas_glyphs_" + CEGUI::PropertyHelper<unsigned long>::toString(d_glyphTextures.size());
  const CEGUI::Sizef size(static_cast<float>(m_side), static_cast<float>(m_side));
  CEGUI::Texture& texture = renderer->createTexture(name, size);
  d_glyphTextures.push_back(&texture);
  const std::vector<CEGUI::argb_t> clear(static_cast<size_t>(m_side) * m_side, 0);
  texture.loadFromMemory(clear.data(), size, CEGUI::Texture::PF_RGBA);
  m_texture = &texture;
  m_x = m_y = m_rowBottom = kPad;
}

void AtlasFont::place(CodepointMap::iterator glyph) const {
  if (glyph == d_cp_map.end()) return;
  const CEGUI::String name(CEGUI::PropertyHelper<unsigned long>::toString(glyph->first));
  const FT_Int32 flags =
      FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT | (d_antiAliased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
  if (FT_Load_Char(d_fontFace, glyph->first, flags) != 0) {
    // An empty image, as CEGUI gives a glyph FreeType cannot draw.
    CEGUI::BasicImage* image = new CEGUI::BasicImage(name, nullptr, CEGUI::Rectf(0, 0, 0, 0), CEGUI::Vector2f(0, 0),
                                                     CEGUI::ASM_Disabled, d_nativeResolution);
    d_glyphImages.push_back(image);
    glyph->second.setImage(image);
    return;
  }
  const FT_GlyphSlot slot = d_fontFace->glyph;
  const unsigned width = slot->bitmap.width, rows = slot->bitmap.rows;
  if (width + 2 * kPad > m_side || rows + 2 * kPad > m_side) return;  // larger than a texture: not drawn
  if (!m_texture) newTexture();
  if (m_x + width + kPad > m_side) {
    m_x = kPad;
    m_y = m_rowBottom;
  }
  if (m_y + rows + kPad > m_side) {
    newTexture();
  }
  const CEGUI::Rectf area(static_cast<float>(m_x), static_cast<float>(m_y), static_cast<float>(m_x + width),
                          static_cast<float>(m_y + rows));
  if (width > 0 && rows > 0) {
    std::vector<CEGUI::argb_t> pixels(static_cast<size_t>(width) * rows, 0);
    drawGlyphToBuffer(pixels.data(), width);
    m_texture->blitFromMemory(pixels.data(), area);
  }
  const CEGUI::Vector2f offset(slot->metrics.horiBearingX * kPosCoef, -slot->metrics.horiBearingY * kPosCoef);
  CEGUI::BasicImage* image =
      new CEGUI::BasicImage(name, m_texture, area, offset, CEGUI::ASM_Disabled, d_nativeResolution);
  d_glyphImages.push_back(image);
  glyph->second.setImage(image);
  m_x += width + kPad;
  m_rowBottom = std::max(m_rowBottom, m_y + rows + kPad);
}

int useAtlasFonts() {
  CEGUI::FontManager* fonts = CEGUI::FontManager::getSingletonPtr();
  if (!fonts) return 0;
  std::vector<CEGUI::FreeTypeFont*> plain;
  for (CEGUI::FontManager::FontIterator it = fonts->getIterator(); !it.isAtEnd(); ++it) {
    CEGUI::FreeTypeFont* font = dynamic_cast<CEGUI::FreeTypeFont*>(it.getCurrentValue());
    if (font && !dynamic_cast<AtlasFont*>(font)) plain.push_back(font);
  }
  for (CEGUI::FreeTypeFont* font : plain) {
    const CEGUI::String name = font->getName();
    AtlasFont* atlas = new AtlasFont(name, font->getPointSize(), font->isAntiAliased(), font->getFileName(),
                                     FreeTypeAccess::resourceGroup(*font), font->getAutoScaled(),
                                     font->getNativeResolution(), FreeTypeAccess::lineSpacing(*font));
    fonts->destroy(name);
    FontManagerAccess::add(name, atlas);
  }
  return static_cast<int>(plain.size());
}

}  // namespace Ci
