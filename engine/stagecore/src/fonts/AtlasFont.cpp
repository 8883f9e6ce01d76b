/*
 * Replaces CEGUI's FreeType fonts with ones that draw each glyph on first use and pack the glyphs
 * in rows on shared textures. A lookup goes through findFontGlyph to place, which renders the
 * glyph, finds room at the current pen position and opens a new texture when the last is full.
 * Fonts made from the same file also share one copy of its data, which must outlive each face that
 * reads it. A font update throws the glyphs away, so the pen and the shared data are set up again
 * after it.
 */
#include "AtlasFont.h"

#include <CEGUI/BasicImage.h>
#include <CEGUI/FontManager.h>
#include <CEGUI/PropertyHelper.h>
#include <CEGUI/Renderer.h>
#include <CEGUI/RendererModules/Ogre/Texture.h>
#include <CEGUI/ResourceProvider.h>
#include <CEGUI/System.h>
#include <CEGUI/Texture.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreTextureManager.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace Ci {

namespace {

// As CEGUI's FreeType font: pixels between glyphs, FreeType's 26.6 fixed point.
const unsigned kPad = 2;
const float kPosCoef = 1.0f / 64.0f;

// A side that holds a few hundred glyphs of the size, within what the renderer takes.
unsigned sideFor(float pointSize) {
  // Size 20 asks for 512 and size 12 for 256; a renderer limit of 256 brings the first down to
  // 256. Without a renderer the wanted side stands, and a reported limit below 64 counts as 64.
  const unsigned want = pointSize > 14.0f ? 512u : 256u;
  const CEGUI::System* system = CEGUI::System::getSingletonPtr();
  const unsigned most = system && system->getRenderer() ? system->getRenderer()->getMaxTextureSize() : want;
  return std::min(want, std::max(most, 64u));
}

// What the font manager and CEGUI's fonts keep to themselves, reached as a subclass may.
struct FontManagerAccess : CEGUI::FontManager {
  static CEGUI::Font& add(const CEGUI::String& name, CEGUI::Font* font) {
    // Naming the protected member through the subclass passes the access check, yet the pointer
    // has the base class's type, so it can be applied to the real manager. FreeTypeAccess below
    // relies on the same rule.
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

// The faces over shared data come from a FreeType library of their own, kept to the end.
FT_Library library() {
  // Runs once, on the first call. A failure stays null for good, and shareFontData then leaves
  // fonts on the data the base loaded.
  static FT_Library shared = [] {
    FT_Library made = nullptr;
    return FT_Init_FreeType(&made) == 0 ? made : nullptr;
  }();
  return shared;
}

// The data of each font file an atlas font uses, while one uses it.
std::shared_ptr<const std::vector<unsigned char>> sharedFile(const std::string& key,
                                                             const CEGUI::RawDataContainer& data) {
  // Weak pointers let the data go when the last font using it does; an entry alone keeps nothing
  // alive.
  static std::map<std::string, std::weak_ptr<const std::vector<unsigned char>>> files;
  std::shared_ptr<const std::vector<unsigned char>> file = files[key].lock();
  // The bytes are compared as well as the key, so a file that has changed under the same name gets
  // a new copy. Fonts holding the old copy keep it.
  if (file && file->size() == data.getSize() && std::memcmp(file->data(), data.getDataPtr(), data.getSize()) == 0)
    return file;
  file = std::make_shared<const std::vector<unsigned char>>(data.getDataPtr(), data.getDataPtr() + data.getSize());
  files[key] = file;
  return file;
}

// Tells whether two faces were scaled alike. The base took its line measures from its own face, so
// a replacement must agree in all of these values.
bool sameSize(const FT_Size_Metrics& a, const FT_Size_Metrics& b) {
  return a.x_ppem == b.x_ppem && a.y_ppem == b.y_ppem && a.x_scale == b.x_scale && a.y_scale == b.y_scale &&
         a.ascender == b.ascender && a.descender == b.descender && a.height == b.height &&
         a.max_advance == b.max_advance;
}

}  // namespace

AtlasFont::AtlasFont(const CEGUI::String& name, float pointSize, bool antiAliased, const CEGUI::String& fileName,
                     const CEGUI::String& resourceGroup, CEGUI::AutoScaledMode autoScaled,
                     const CEGUI::Sizef& nativeRes, float lineSpacing)
    : CEGUI::FreeTypeFont(name, pointSize, antiAliased, fileName, resourceGroup, autoScaled, nativeRes, lineSpacing),
      m_side(sideFor(pointSize)) {
  // The base's set-up ran before this class was: its data becomes the shared copy now.
  shareFontData();
}

// Members of this class are destroyed before the base destructor runs. Leaving the face to the
// base would release m_shared while the face still pointed into it.
AtlasFont::~AtlasFont() {
  // The face goes before the data it reads.
  free();
}

const CEGUI::FontGlyph* AtlasFont::findFontGlyph(const CEGUI::utf32 codepoint) const {
  const CEGUI::FontGlyph* glyph = CEGUI::FreeTypeFont::findFontGlyph(codepoint);
  // The base knows the code point but has given it no image yet, so this is the moment to draw it.
  // A code point outside the font comes back null and is passed on.
  if (glyph && !glyph->getImage()) place(d_cp_map.find(codepoint));
  return glyph;
}

void AtlasFont::updateFont() {
  // The base drops every glyph and texture before it sets the font up again.
  CEGUI::FreeTypeFont::updateFont();
  // The old texture no longer exists; null makes place open a new one for the next glyph.
  m_texture = nullptr;
  m_x = m_y = m_rowBottom = 0;
  shareFontData();
}

// Swaps the base's face for one that reads the shared copy, then unloads the base's own data. Each
// early return leaves the base's face and data in use, so the font still works, only without
// sharing.
void AtlasFont::shareFontData() {
  // Safe to drop at this point, because the current face is one the base has just made over its
  // own data.
  m_shared.reset();
  if (!d_fontFace || !d_fontData.getDataPtr() || !library()) return;
  // The line break keeps group and file name apart, so "a" with "bc" and "ab" with "c" give
  // different keys.
  std::shared_ptr<const std::vector<unsigned char>> file =
      sharedFile(std::string(d_resourceGroup.c_str()) + "\n" + d_filename.c_str(), d_fontData);
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library(), file->data(), static_cast<FT_Long>(file->size()), 0, &face) != 0) return;
  // The size as the base set it on its own face.
  float hps = d_ptSize * 64, vps = d_ptSize * 64;
  // Sizes are in 1/64 point: 12 points give 768, and a scaling of 1.5 makes that 1152.
  if (d_autoScaled != CEGUI::ASM_Disabled) {
    hps *= d_horzScaling;
    vps *= d_vertScaling;
  }
  const CEGUI::Vector2f dpi = CEGUI::System::getSingleton().getRenderer()->getDisplayDPI();
  if (!face->charmap ||
      FT_Set_Char_Size(face, FT_F26Dot6(hps), FT_F26Dot6(vps), FT_UInt(dpi.d_x), FT_UInt(dpi.d_y)) != 0 ||
      !sameSize(face->size->metrics, d_fontFace->size->metrics)) {
    FT_Done_Face(face);
    return;
  }
  // The old face reads from d_fontData, so it has to be closed before that data is unloaded.
  FT_Done_Face(d_fontFace);
  d_fontFace = face;
  CEGUI::System::getSingleton().getResourceProvider()->unloadRawDataContainer(d_fontData);
  m_shared = file;
}

// Opens an empty texture and puts the pen at its top left, one pad in from both edges. Earlier
// textures stay in d_glyphTextures, since the images already placed still point to them.
void AtlasFont::newTexture() const {
  CEGUI::Renderer* renderer = CEGUI::System::getSingleton().getRenderer();
  // The number of textures so far makes the name unique within the font: the first ends in 0, the
  // next in 1.
  const CEGUI::String name =
      d_name + "_atlas_glyphs_" + CEGUI::PropertyHelper<unsigned long>::toString(d_glyphTextures.size());
  const CEGUI::Sizef size(static_cast<float>(m_side), static_cast<float>(m_side));
  CEGUI::Texture& texture = renderer->createTexture(name, size);
  d_glyphTextures.push_back(&texture);
  // Transparent pixels fill the texture, so the gaps between glyphs show nothing when filtering
  // samples past an edge.
  std::vector<CEGUI::argb_t> clear(static_cast<size_t>(m_side) * m_side, 0);
  if (CEGUI::OgreTexture* ogre = dynamic_cast<CEGUI::OgreTexture*>(&texture)) {
    // A cleared texture of OGRE's own: the OGRE renderer's loadFromMemory keeps a copy of
    // every buffer it takes.
    Ogre::TexturePtr cleared =
        Ogre::TextureManager::getSingleton().createManual(CEGUI::OgreTexture::getUniqueName(), Ogre::RGN_DEFAULT,
                                                          Ogre::TEX_TYPE_2D, m_side, m_side, 0, Ogre::PF_A8R8G8B8);
    cleared->getBuffer()->blitFromMemory(Ogre::PixelBox(m_side, m_side, 1, Ogre::PF_A8R8G8B8, clear.data()));
    // The true flag hands the OGRE texture to the CEGUI one, which then removes it.
    ogre->setOgreTexture(cleared, true);
  } else {
    texture.loadFromMemory(clear.data(), size, CEGUI::Texture::PF_RGBA);
  }
  m_texture = &texture;
  m_x = m_y = m_rowBottom = kPad;
}

// Draws one glyph and gives it an image. Each path that sets an image also adds it to
// d_glyphImages, the list the base frees its images from.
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
  // Starts a new row below the tallest glyph so far. On a side of 256, x = 240 with a width of 15
  // needs 257 and wraps.
  if (m_x + width + kPad > m_side) {
    m_x = kPad;
    m_y = m_rowBottom;
  }
  // Checked after the row change, because that may have moved m_y down. newTexture also resets the
  // pen, so area must be worked out afterwards.
  if (m_y + rows + kPad > m_side) {
    newTexture();
  }
  const CEGUI::Rectf area(static_cast<float>(m_x), static_cast<float>(m_y), static_cast<float>(m_x + width),
                          static_cast<float>(m_y + rows));
  // A space has no pixels but still gets an image, so it is not rendered again at the next lookup.
  if (width > 0 && rows > 0) {
    std::vector<CEGUI::argb_t> pixels(static_cast<size_t>(width) * rows, 0);
    drawGlyphToBuffer(pixels.data(), width);
    m_texture->blitFromMemory(pixels.data(), area);
  }
  // FreeType measures the bearing upwards from the baseline while the screen's y runs down, hence
  // the minus: a horiBearingY of 640 becomes -10 pixels.
  const CEGUI::Vector2f offset(slot->metrics.horiBearingX * kPosCoef, -slot->metrics.horiBearingY * kPosCoef);
  CEGUI::BasicImage* image =
      new CEGUI::BasicImage(name, m_texture, area, offset, CEGUI::ASM_Disabled, d_nativeResolution);
  d_glyphImages.push_back(image);
  glyph->second.setImage(image);
  m_x += width + kPad;
  m_rowBottom = std::max(m_rowBottom, m_y + rows + kPad);
}

// Returns how many fonts were replaced: 0 without a font manager, and 0 on a second call if no
// plain font has been added since.
int useAtlasFonts() {
  CEGUI::FontManager* fonts = CEGUI::FontManager::getSingletonPtr();
  if (!fonts) return 0;
  // Collected first, because destroying and adding fonts changes the container the iterator walks.
  std::vector<CEGUI::FreeTypeFont*> plain;
  for (CEGUI::FontManager::FontIterator it = fonts->getIterator(); !it.isAtEnd(); ++it) {
    CEGUI::FreeTypeFont* font = dynamic_cast<CEGUI::FreeTypeFont*>(it.getCurrentValue());
    if (font && !dynamic_cast<AtlasFont*>(font)) plain.push_back(font);
  }
  for (CEGUI::FreeTypeFont* font : plain) {
    // A copy, since the name is still needed after the font that owns it is destroyed.
    const CEGUI::String name = font->getName();
    AtlasFont* atlas = new AtlasFont(name, font->getPointSize(), font->isAntiAliased(), font->getFileName(),
                                     FreeTypeAccess::resourceGroup(*font), font->getAutoScaled(),
                                     font->getNativeResolution(), FreeTypeAccess::lineSpacing(*font));
    // The old font has to go first: adding a second one under the same name would throw.
    fonts->destroy(name);
    FontManagerAccess::add(name, atlas);
  }
  return static_cast<int>(plain.size());
}

}  // namespace Ci
