#pragma once
// Goods pictures drawn with Cairo: what is worn in its colour, with a darker outline, on
// the silhouette of the part of a body that wears it (a hat on a head, a shirt on a
// torso, shoes on the feet); other goods and gifts as their shape alone; the rest of
// the square transparent.
#include <cstdint>
#include <string>

#include "velacontent/Goods.h"

namespace velacontent {

constexpr int kPictureSize = 80;
// The silhouette's colour, 0xRRGGBB.
constexpr uint32_t kSilhouetteColour = 0x9AA2B4;

// The PNG file's bytes; empty when Cairo fails.
std::string drawGoodPicture(const Good& good);
std::string drawGiftPicture(const Gift& gift);

}  // namespace velacontent
