#pragma once
// The configuration every avatar system of the scene gets, the actors' and the dolls'.
namespace Ci {
class IAvatarSystem;
}
class CResAvatarMgr;

namespace scene {
// Body slots, bone aliases, box links and "barycenter", as the avatar manager lists them.
void configAvatarSystem(Ci::IAvatarSystem* system, const CResAvatarMgr& avatars);
}  // namespace scene
