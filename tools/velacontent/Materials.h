#pragma once
// OGRE material scripts of the generated scene: a colour, lit or not, with an optional
// texture and a decal over it, added on top of what is behind it for glowing things.
#include <cstdint>
#include <string>
#include <vector>

namespace velacontent {

struct Material {
  std::string name;
  uint32_t colour;  // 0xRRGGBB
  std::string texture;
  bool lit = true;
  bool additive = false;
  // Share of the colour given off without light, for things also shown where no light is.
  float glow = 0.0f;
  // A texture laid over the first by its alpha (a decal), or none.
  std::string decal = std::string();
};

std::string materialScript(const std::vector<Material>& materials);

}  // namespace velacontent
