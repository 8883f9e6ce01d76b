#pragma once
// Lobby wire commands the flow tests read from the lobby peer or send through it.
#include <cstdint>

namespace lobbycmd {

constexpr uint16_t kLobbyKeepAlive = 4;
constexpr uint16_t kUserInfo = 5;
constexpr uint16_t kAddFriend = 11;
constexpr uint16_t kAddBlack = 13;
constexpr uint16_t kDelFriend = 14;
constexpr uint16_t kDelBlack = 15;
constexpr uint16_t kFriendList = 16;
constexpr uint16_t kBlackList = 17;
constexpr uint16_t kRoomInfo = 36;
constexpr uint16_t kFriendLocation = 46;
constexpr uint16_t kApplyAddFriend = 49;
constexpr uint16_t kSimple = 52;
constexpr uint16_t kCreateRoom = 65;
constexpr uint16_t kListEx = 68;
constexpr uint16_t kSimpleEx = 69;
constexpr uint16_t kOnlineTime = 75;
constexpr uint16_t kAddFriendRefused = 77;
constexpr uint16_t kGiftInfo = 81;
// GetTmpRoomInfo asks with it; the room-created notice comes with it.
constexpr uint16_t kTmpRoomInfo = 82;
constexpr uint16_t kRoomCreated = 82;
constexpr uint16_t kUserSeel = 87;
// SendSysteInfo, the machine description of the lists after the lobby login.
constexpr uint16_t kSystemInfo = 89;
constexpr uint16_t kRoomListUpdate = 1008;
constexpr uint16_t kRoomLogo = 1010;

}  // namespace lobbycmd
