#pragma once
// The avatars' own textures drawn with Cairo as PNG files: the faces, the cheeks' decal
// and the skin tone of the bodies.
#include <cstdint>
#include <string>

namespace velacontent {

// Skin of that tone, a little lighter at the top of each tile, for the arms, legs and
// neck; empty when Cairo fails.
std::string drawSkinTexture(uint32_t tone);
// A face on skin of that tone, 64 pixels square, what the head's geometry lacks around
// its eyes, brows and lips: lashes and lids round the eyes, the nose's shade, the
// mouth's line, the chin; the eyes of that colour; the edge plain skin.
std::string drawFaceTexture64(uint32_t tone, uint32_t eyes);
// Blushed cheeks on a clear texture, laid over a face by its alpha.
std::string drawBlushDecal(uint32_t colour);

}  // namespace velacontent
