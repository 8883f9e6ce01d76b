#pragma once
// A FreeType font that puts each glyph, when it is first drawn or measured, into the next
// free place of a few shared textures. CEGUI's own FreeType font rasterises a whole block
// of 256 code points at a time into a texture of its own and fills the rest of that
// texture with the glyphs after them, so a Chinese text costs a texture per block touched.
// Atlas fonts of one font file share one copy of its data, where CEGUI's keep one each.
#include <CEGUI/FreeTypeFont.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "stagecore/AtlasFonts.h"
#include "stagecore/StagecoreApi.h"

namespace Ci {

class STAGECORE_API AtlasFont : public CEGUI::FreeTypeFont {
 public:
  AtlasFont(const CEGUI::String& name, float pointSize, bool antiAliased, const CEGUI::String& fileName,
            const CEGUI::String& resourceGroup, CEGUI::AutoScaledMode autoScaled, const CEGUI::Sizef& nativeRes,
            float lineSpacing);
  ~AtlasFont() override;

  // The textures that hold the glyphs drawn so far, and their side in pixels.
  size_t textureCount() const { return d_glyphTextures.size(); }
  unsigned textureSide() const { return m_side; }
  // The font file's data the face reads, shared with the other atlas fonts of the file;
  // null when the font keeps a copy of its own.
  const std::vector<unsigned char>* sharedData() const { return m_shared.get(); }

 protected:
  const CEGUI::FontGlyph* findFontGlyph(const CEGUI::utf32 codepoint) const override;
  // Glyphs are placed one by one as they are asked for.
  void rasterise(CEGUI::utf32, CEGUI::utf32) const override {}
  void updateFont() override;

 private:
  void place(CodepointMap::iterator glyph) const;
  void newTexture() const;
  void shareFontData();

  unsigned m_side;
  std::shared_ptr<const std::vector<unsigned char>> m_shared;
  mutable CEGUI::Texture* m_texture = nullptr;
  mutable unsigned m_x = 0, m_y = 0, m_rowBottom = 0;
};

}  // namespace Ci
