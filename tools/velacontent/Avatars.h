#pragma once
// The avatars of the default content: a male and a female body on one bone layout,
// their animations, parts for every body slot, skins and decorations, with the avatar
// configuration, avatar files and animation modules the scene reads.
#include <cstdint>
#include <string>
#include <vector>

namespace velacontent {

// The body slots of the avatar configuration, by the item table's part number (1 to 6).
const std::vector<std::string>& bodySlots();

struct AvatarPart {
  uint32_t id;  // the item id the part is worn as
  int slot;     // 1 to 6, an index into bodySlots() plus one
};

struct AvatarFacts {
  const char* name;  // "yadang" or "xiawa"
  int sex;           // 1 male, 2 female
  std::vector<AvatarPart> parts;
  std::vector<uint32_t> basicParts;  // one a slot, in slot order
  std::vector<uint32_t> decorations;
};

const std::vector<AvatarFacts>& defaultAvatars();
// The unit types of the animation modules: the phases at each tempo, the mark and the dolls'.
const std::vector<std::string>& animationUnits();
// Skeletons, meshes, materials, textures and the configuration files; needs an OgreSession.
bool writeAvatars(const std::string& mediaFolder, std::string& error);

}  // namespace velacontent
