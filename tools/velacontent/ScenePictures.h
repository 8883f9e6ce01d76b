#pragma once
// The textures of the generated scene, drawn with Cairo as PNG files.
#include <cstdint>
#include <string>

namespace velacontent {

// A soft round spot, white in the middle and clear at the edge, for particles.
std::string drawSparkTexture();

}  // namespace velacontent
