/*
 * Copies a network player record into the two GUI records, one for the player's own card and one
 * for a room's user list; both are plain values that keep no link to the source.
 */
#include "lumora/states/PlayerRows.h"

namespace PlayerRows {

Gui::_tGuiMyInfo myInfoOf(const Net::_tNetPlayerInfo& player) {
  Gui::_tGuiMyInfo info;
  info.playerId = player.idx;
  // The account goes into name here and the nick has its own field, whereas roomUserOf puts the
  // nick into name.
  info.name = player.account;
  info.nickname = player.nick;
  info.sex = player.male != 0;
  info.age = player.age;
  info.level = static_cast<int>(player.level);
  info.experience = static_cast<int>(player.ownValue3);
  info.region1 = player.province;
  info.region2 = player.city;
  info.vipLevel = static_cast<int>(player.vipLevel);
  info.beautyFlag = player.beautyFlag;
  info.vipActive = static_cast<int>(player.isVip);
  info.text3 = player.userText;
  info.clubId = static_cast<int>(player.lobbyId);
  info.clubName = player.lobbyName;
  info.roomId = static_cast<int>(player.memberRoomId);
  info.roomName = player.memberRoomName;
  info.role = static_cast<int>(player.roleCode);
  return info;
}

Gui::_tGuiRoomUserInfo roomUserOf(const Net::_tNetPlayerInfo& player) {
  Gui::_tGuiRoomUserInfo user;
  user.userId = player.idx;
  user.name = player.nick;
  // The same test as for sex in myInfoOf: any nonzero value counts as male.
  user.flag = player.male != 0;
  user.level = static_cast<int>(player.level);
  user.role = static_cast<int>(player.roleCode);
  user.vipLevel = static_cast<int>(player.vipLevel);
  user.value = static_cast<int>(player.isVip);
  return user;
}

}  // namespace PlayerRows
