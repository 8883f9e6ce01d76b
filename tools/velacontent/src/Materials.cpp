/*
 * Turns a list of materials into the text of an Ogre material script, one technique with one pass
 * each. The order of the texture units matters: the base texture is written first, so that the
 * decal, blended by its own alpha, lies over it.
 */
#include "velacontent/Materials.h"

#include <cstdio>

namespace velacontent {

namespace {

// Takes a colour packed as 0xRRGGBB and scales each channel after bringing it to 0..1: 0x3080E0 at
// 0.6 gives "0.113 0.301 0.527".
std::string rgb(uint32_t c, float scale) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.3f %.3f %.3f", ((c >> 16) & 0xFF) / 255.0 * scale,
                ((c >> 8) & 0xFF) / 255.0 * scale, (c & 0xFF) / 255.0 * scale);
  return text;
}

}  // namespace

std::string materialScript(const std::vector<Material>& materials) {
  std::string s;
  for (const Material& m : materials) {
    s += "material " + m.name + "\n{\n  technique\n  {\n    pass\n    {\n";
    if (m.lit) {
      s += "      ambient " + rgb(m.colour, 0.6f) + "\n      diffuse " + rgb(m.colour, 1.0f) + "\n";
      s += "      specular 0.2 0.2 0.2 1 16\n";
      // The glow scales the material's own colour; at zero or below the line is left out.
      if (m.glow > 0) s += "      emissive " + rgb(m.colour, m.glow) + "\n";
    } else {
      s += "      lighting off\n      diffuse " + rgb(m.colour, 1.0f) + "\n";
    }
    // A picture adds only where it is drawn: its alpha weighs what it adds.
    if (m.additive)
      s += std::string("      scene_blend ") + (m.texture.empty() ? "add" : "src_alpha one") +
           "\n      depth_write off\n";
    if (!m.texture.empty()) {
      s += "      texture_unit\n      {\n        texture " + m.texture + "\n      }\n";
    }
    if (!m.decal.empty())
      s += "      texture_unit\n      {\n        texture " + m.decal + "\n        colour_op alpha_blend\n      }\n";
    s += "    }\n  }\n}\n\n";
  }
  return s;
}

}  // namespace velacontent
