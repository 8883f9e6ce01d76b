/*
 * Checks the skin for images and appends a level to chat markup as digit images, leaving out
 * digits the skin lacks.
 */
#include "lumora/features/SkinImages.h"

#include <vector>

#include "lumora/features/ChatMarkup.h"
#include "stagecore/CeguiCompat.h"

namespace SkinImages {

const char* const kSkin = "Skin2";

bool has(const std::string& image) { return Ci::CeguiCompat::findImage(std::string(kSkin) + "/" + image) != nullptr; }

void appendLevelDigits(std::string& markup, uint32_t level) {
  // The shown number is 1 to 99: level 0 gives 1, 11 gives 12, 98 and 99 both give 99, and 100
  // gives 1 again.
  const uint32_t rest = level % 100;
  const uint32_t number = rest == 99 ? 99 : rest + 1;
  std::vector<uint32_t> digits;
  if (number < 10)
    digits = {number};
  else
    digits = {number / 10, number % 10};
  for (uint32_t digit : digits) {
    const std::string image = "L" + std::to_string(digit);
    if (has(image)) appendChatImg(markup, kSkin, image);
  }
}

}  // namespace SkinImages
