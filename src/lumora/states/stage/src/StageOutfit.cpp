/*
 * Chooses the model name for a singer and replaces outfit ids that the model does not know.
 * avatarNameOf gives a name and kind that fit checkOutfit, which asks the model's resource about
 * the ids and takes replacements from the player manager. Faults are logged, not returned to the
 * caller.
 */
#include <boost/shared_ptr.hpp>

#include "StageTurn.h"
#include "lumora/features/CPlayerMgr.h"
#include "lumora/frame/ChannelLog.h"
#include "scene/SceneResource.h"

namespace Stage {
namespace {

const char* const kYadang = "yadang";
const char* const kXiawa = "xiawa";
const size_t kCheckedParts = 6;

boost::shared_ptr<CResAvatar> avatarResource(CResMgr* resources, const std::string& avatar) {
  if (!resources || !resources->getResAvatarMgr()) return boost::shared_ptr<CResAvatar>();
  return resources->getResAvatarMgr()->getResAvatar(avatar, true);
}

}  // namespace

std::string avatarNameOf(const Net::_tNetPlayerInfo& singer, int& kind) {
  std::string name = singer.avatarModel;
  if (name != kYadang && name != kXiawa) {
    Frame::gameLog().error("avatar name invalid!");
    name = singer.male ? kYadang : kXiawa;
  }
  // Taken from the name after its correction, so that name and kind agree.
  kind = name == kYadang ? kKindYadang : kKindXiawa;
  return name;
}

void checkOutfit(CResMgr* resources, const CPlayerMgr* players, const std::string& avatar, int kind,
                 std::vector<int>& parts, std::vector<int>& decorations) {
  // Without a model no id is known: six parts then give the defaults, and a list of decorations is
  // reduced to the body id.
  const boost::shared_ptr<CResAvatar> model = avatarResource(resources, avatar);
  bool defaults = parts.size() < kCheckedParts;
  if (parts.size() == kCheckedParts) {
    for (int id : parts) {
      if (model && model->getPart(uint32_t(id))) continue;
      logSceneError("avatar name:" + avatar + " invalid part_id:" + std::to_string(id));
      defaults = true;
      break;
    }
  }
  if (defaults) {
    parts.clear();
    // Without the player manager the list stays empty.
    if (players) players->getDefaultPartList(kind, parts);
  }
  for (int id : decorations) {
    if (model && model->getDecoration(uint32_t(id))) continue;
    logSceneError("avatar name:" + avatar + " invalid decoration_id:" + std::to_string(id));
    // Clearing invalidates the iterators of this loop, so the break below must stay.
    decorations.clear();
    if (players) players->appendBodyId(kind, decorations);
    break;
  }
}

}  // namespace Stage
