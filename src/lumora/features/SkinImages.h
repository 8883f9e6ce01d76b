#pragma once
// The badge and level images of the chat lines, in the imageset "Skin2".
#include <cstdint>
#include <string>

namespace SkinImages {

extern const char* const kSkin;

// True when "Skin2/<image>" is defined.
bool has(const std::string& image);
// The "L%d" images of a VIP level's number within its hundred, level % 100 + 1 but at
// most 99: the tens digit from 10 on, then the units digit, each only when defined.
void appendLevelDigits(std::string& markup, uint32_t level);

}  // namespace SkinImages
