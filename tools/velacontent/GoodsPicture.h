#pragma once
// Goods pictures drawn with Cairo: the item's shape in its colour on a transparent
// square, with a darker outline.
#include <string>

#include "velacontent/Goods.h"

namespace velacontent {

constexpr int kPictureSize = 80;

// The PNG file's bytes; empty when Cairo fails.
std::string drawGoodPicture(const Good& good);
std::string drawGiftPicture(const Gift& gift);

}  // namespace velacontent
