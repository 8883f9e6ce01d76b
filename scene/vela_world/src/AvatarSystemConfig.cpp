/*
 * Gives an avatar system its part names and bone aliases from the resources, plus a fixed box
 * alias and user link.
 */
#include "vela_world/AvatarSystemConfig.h"

#include "scene/SceneResource.h"
#include "stagecore/IAvatarSystem.h"

namespace scene {

void configAvatarSystem(Ci::IAvatarSystem* system, const CResAvatarMgr& avatars) {
  for (const std::string& part : avatars.getAvatarPartList()) system->configPartName(part);
  for (const auto& alias : avatars.getAvatarBonealiasMap()) system->configBoneAlias(alias.first, alias.second);
  system->configAABoxAlias("centertop", "center", "centerbottom");
  // CDecorationListener tests for this same name.
  system->configUserLink("barycenter");
}

}  // namespace scene
