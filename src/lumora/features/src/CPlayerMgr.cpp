#include "lumora/features/CPlayerMgr.h"

#include "CDataPack.h"
#include "gui/GuiRecords.h"
#include "lumora/frame/CMsgCenter.h"

Net::_tNetPlayerInfo* CPlayerMgr::findPlayerById(int id) {
  auto found = m_players.find(id);
  return found == m_players.end() ? nullptr : &found->second;
}

void CPlayerMgr::updatePlayer(const Net::_tNetPlayerInfo& info) {
  const bool self = isSelf(info.idx);
  if (self) m_self = info;
  m_players[info.idx] = info;
  Gui::_tGuiPlayerInfo gui;
  toGuiPlayerInfo(gui, info);
  if (CMsgCenter* center = CMsgCenter::getSingletonPtr()) {
    CDataPack pack;
    CMsgCenter::writePlayerMsg(pack, &gui, self);
    center->sendMsg(MSG_PLAYER_INFO_CHANGED, pack);
  }
}

void CPlayerMgr::toGuiPlayerInfo(Gui::_tGuiPlayerInfo& out, const Net::_tNetPlayerInfo& info) const {
  out.id = info.idx;
  out.nickname = info.account;
  out.text2 = info.nick;
  out.sex = info.male != 0;
  out.number = info.age;
  out.level = int(info.level);
  out.experience = int(info.ownValue3);
  out.area1 = info.province;
  out.area2 = info.city;
  out.vipValue = int(info.vipLevel);
  out.specialVip = info.beautyFlag;
  out.vipFlag = int(info.isVip);
  out.text3 = info.userText;
  out.avatar.model = info.avatarModel;
  out.avatar.parts.clear();
  for (const Net::_tNetAvatarPart& part : info.avatarParts) {
    Gui::_tGuiAvatarPart copy;
    copy.partId = part.id;
    copy.itemId = part.itemId;
    copy.value = 0;
    out.avatar.parts.push_back(copy);
  }
  out.clubId = int(info.lobbyId);
  out.clubName = info.lobbyName;
  out.roomId = int(info.memberRoomId);
  out.roomName = info.memberRoomName;
  out.role = int(info.roleCode);
  const bool inOwnRoom = m_roomId != 0 && int(info.memberRoomId) == m_roomId;
  out.effectiveRole = (out.role == 1006 || inOwnRoom) ? out.role : 1005;
}
