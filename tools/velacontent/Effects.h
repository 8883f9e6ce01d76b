#pragma once
// Particle effects of the default content: the stages' own, the avatars' halo and one
// effect a level for each gift, with the gift effect table.
#include <cstdint>
#include <string>

namespace velacontent {

constexpr int kGiftLevels = 5;
// Counts from which a gift shows its effect of level 1 to 5.
constexpr int kGiftEndpoints[kGiftLevels] = {1, 9, 99, 365, 999};

// The effect record id of a gift at a level (1 to 5), as the gift catalogue names it.
uint32_t giftEffectId(int giftId, int level);
// The particle template of that effect.
std::string giftEffectTemplate(int giftId, int level);
// ".pu" scripts, their material and texture, and the gift effect table.
bool writeEffects(const std::string& mediaFolder, std::string& error);

}  // namespace velacontent
