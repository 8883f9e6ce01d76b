#pragma once
// The bones of an avatar's skeletons, as the actors and the dolls check a decoration's link.
#include <string>

namespace Ci {
class IAvatarState;
}

namespace scene {
// Whether a skeleton of the avatar's entities has the bone; false for a null avatar.
bool hasBone(Ci::IAvatarState* avatar, const std::string& bone);
}  // namespace scene
