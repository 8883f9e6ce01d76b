#pragma once
// The textures of the generated scene, drawn with Cairo as PNG files.
#include <cstdint>
#include <string>

namespace velacontent {

// A face on skin of that colour: eyes, brows and a mouth, on the front quarter of the
// texture that a head box maps to each of its faces.
std::string drawFaceTexture(uint32_t skin, uint32_t eyes);
// Blushed cheeks on a clear texture, laid over a face.
std::string drawCheekDecal(uint32_t colour);
// A soft round spot, white in the middle and clear at the edge, for particles.
std::string drawSparkTexture();

}  // namespace velacontent
