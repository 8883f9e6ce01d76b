#pragma once
// The client's operations on the servers. Every operation returns at once on
// the caller's thread; its outcome arrives later through Net::INetListener.
// The slot order is the binary contract between the plug-in and the client.
#include <cstdint>
#include <string>
#include <vector>

#include "net/NetRecords.h"

namespace Net {

// The argument of loginGame.
struct _tNetLoginInfo {
  std::string authAddress;
  uint16_t authPort = 0;
  std::string channelAddress;
  uint16_t channelPort = 0;
  std::string account;
  std::string password;
  int32_t channelSelector = 0;
  // 0 the line detected at start, 1 the first address of a server, 2 the second.
  int32_t line = 0;
};

// The argument of createRoom after the caller's idx.
struct _tNetCreateRoomInfo {
  std::string name;
  std::string password;
  uint8_t flagA = 0;
  uint8_t flagB = 0;
  int32_t value = 0;
};

// One entry of buyGoods and giveGoods (at most 10 per call).
struct _tNetGoodsItem {
  int32_t goodsId = 0;
  int32_t count = 0;
};

// The operations in slot order, slot 0 being the destructor:
// X(slot, name, (parameters), (arguments)).
#define NET_INET_OPERATIONS(X)                                                                                    \
  X(1, loginGame, (const Net::_tNetLoginInfo& info), (info))                                                      \
  X(2, loginLobby, (int unused1, int unused2, int lobbyId), (unused1, unused2, lobbyId))                          \
  X(3, logoutLobby, (), ())                                                                                       \
  X(4, createAvatar,                                                                                              \
    (const std::string& nickname, const std::string& avatarText, const std::vector<Net::_tNetAvatarPart>& parts), \
    (nickname, avatarText, parts))                                                                                \
  X(5, reserved5, (), ())                                                                                         \
  X(6, loginRoom, (const std::string& roomAddress, int roomPort, int roomId, const std::string& password),        \
    (roomAddress, roomPort, roomId, password))                                                                    \
  X(7, logoutRoom, (), ())                                                                                        \
  X(8, reserved8, (), ())                                                                                         \
  X(9, chatToUser, (int idx, const std::string& text), (idx, text))                                               \
  X(10, chatToClub, (const std::string& text), (text))                                                            \
  X(11, chatToRoom, (const std::string& text), (text))                                                            \
  X(12, speakerToAll, (const std::string& text), (text))                                                          \
  X(13, speakerToLobby, (int value, const std::string& text), (value, text))                                      \
  X(14, addFriend, (int idx, int unused), (idx, unused))                                                          \
  X(15, replyAddFriend, (int idx, int answer), (idx, answer))                                                     \
  X(16, addBlack, (int idx), (idx))                                                                               \
  X(17, delFriend, (int idx), (idx))                                                                              \
  X(18, delBlack, (int idx), (idx))                                                                               \
  X(19, waitMic, (int pk, int pkValue, int a, int b, int mode), (pk, pkValue, a, b, mode))                        \
  X(20, cancelWaitMic, (), ())                                                                                    \
  X(21, moveWaitMic, (int idx, int direction), (idx, direction))                                                  \
  X(22, reserved22, (int unused), (unused))                                                                       \
  X(23, giveOffMic, (int idx), (idx))                                                                             \
  X(24, onMicReadyOK, (), ())                                                                                     \
  X(25, roomScore, (const Net::_tNetSingScore* score), (score))                                                   \
  X(26, onVjMic, (), ())                                                                                          \
  X(27, offVjMic, (), ())                                                                                         \
  X(28, giveOffVjMic, (), ())                                                                                     \
  X(29, giveVjMic, (int idx), (idx))                                                                              \
  X(30, setRoomInfo,                                                                                              \
    (int roomId, const std::string& name, int hasPassword, const std::string& password, int getMic, int onMic,    \
     int inOutNotice, int denyNormalPlayer, int roomState, int allChat),                                          \
    (roomId, name, hasPassword, password, getMic, onMic, inOutNotice, denyNormalPlayer, roomState, allChat))      \
  X(31, getRoomMemberList, (), ())                                                                                \
  X(32, setRoomPermission, (int unused, int idx, int roleCode), (unused, idx, roleCode))                          \
  X(33, getRoomApplyList, (), ())                                                                                 \
  X(34, applyRoomMember, (int idx, int value), (idx, value))                                                      \
  X(35, acceptApply, (int idx, int idx2), (idx, idx2))                                                            \
  X(36, refuseApply, (int idx, int idx2), (idx, idx2))                                                            \
  X(37, getRoomBlackList, (), ())                                                                                 \
  X(38, addRoomBlack, (int idx), (idx))                                                                           \
  X(39, delRoomBlack, (int idx), (idx))                                                                           \
  X(40, setRoomTexts, (const std::string& affiche, const std::string& salutatory), (affiche, salutatory))         \
  X(41, sendRoomNotice, (const std::string& text), (text))                                                        \
  X(42, reserved42, (int unused1, int unused2), (unused1, unused2))                                               \
  X(43, queryPlayerInfo, (int idx), (idx))                                                                        \
  X(44, getLobbyInfo, (int lobbyId), (lobbyId))                                                                   \
  X(45, getRoomInfo, (int roomId), (roomId))                                                                      \
  X(46, roomIgnored46, (int a, int b, int c), (a, b, c))                                                          \
  X(47, kickFromRoom, (int idx), (idx))                                                                           \
  X(48, forbidRoomChat, (int idx), (idx))                                                                         \
  X(49, sendFireworks, (int a, int b), (a, b))                                                                    \
  X(50, sendFlower, (int a, int b, int receiverIdx), (a, b, receiverIdx))                                         \
  X(51, changeAvatar, (int value, const std::string& avatarText, const std::vector<Net::_tNetAvatarPart>& parts), \
    (value, avatarText, parts))                                                                                   \
  X(52, requestVjMic, (int idx, int value), (idx, value))                                                         \
  X(53, resetData, (), ())                                                                                        \
  X(54, clearRoomData, (), ())                                                                                    \
  X(55, checkMicUserInfo, (), ())                                                                                 \
  X(56, getRoomMemberStatistics, (), ())                                                                          \
  X(57, buyGoods, (const std::vector<Net::_tNetGoodsItem>& goods), (goods))                                       \
  X(58, giveGoods, (int receiverIdx, const std::vector<Net::_tNetGoodsItem>& goods), (receiverIdx, goods))        \
  X(59, takePackItems, (int unused), (unused))                                                                    \
  X(60, delPack, (int globalId), (globalId))                                                                      \
  X(61, usePack, (int globalId), (globalId))                                                                      \
  X(62, createRoom, (int ownIdx, Net::_tNetCreateRoomInfo info), (ownIdx, info))                                  \
  X(63, getGiftTopList, (), ())                                                                                   \
  X(64, changeNickName, (int value, std::string nickname), (value, nickname))                                     \
  X(65, showRoomIncome, (), ())                                                                                   \
  X(66, getRoomIncome, (), ())                                                                                    \
  X(67, getRoomPanelInfo, (), ())                                                                                 \
  X(68, getNewUserTask, (), ())                                                                                   \
  X(69, submitTaskStep, (int step), (step))                                                                       \
  X(70, sendPcData, (int a, int b, int c, int d), (a, b, c, d))                                                   \
  X(71, inviteJoinRoom, (int idx), (idx))                                                                         \
  X(72, replyInviteJoinRoom, (int unused, int accept), (unused, accept))                                          \
  X(73, getGiftRecv, (int unused), (unused))                                                                      \
  X(74, getGiftSend, (int unused), (unused))                                                                      \
  X(75, reportUiLoginTime, (int phase, int milliseconds), (phase, milliseconds))

class INet {
 public:
  // Slot 0.
  virtual ~INet() = default;

#define NET_INET_DECLARE(slot, name, params, args) virtual void name params = 0;
  NET_INET_OPERATIONS(NET_INET_DECLARE)
#undef NET_INET_DECLARE
};

}  // namespace Net
