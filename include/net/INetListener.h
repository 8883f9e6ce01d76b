/*
 * Defines the callback interface through which the plug-in tells the client what happened. A
 * single macro table holds, for each callback, its slot, message id, signature, argument names,
 * packing order and log switch, and the class at the end uses the name and signature to declare
 * pure virtual functions. The other columns serve expansions that forward a call or pack it into a
 * message. Slot and message id are separate numberings: slot 57 has id 107 and slot 58 has id 57,
 * so neither can be computed from the other. Both have to stay stable for existing clients.
 */
#pragma once
// The plug-in's reports to the client: results of the client's operations,
// server notices and changes of the lists the client shows. Called only on
// the plug-in's logic thread; records and lists are borrowed for the call.
// Slot order and message ids are the binary contract between the plug-in and
// the client.
#include <string>
#include <vector>

#include "net/NetRecords.h"

namespace Net {

// The operations in slot order, slot 0 being the destructor:
// X(slot, message id, name, (parameters), (arguments), (pack order), log line).
// Message id -1 posts nothing. Log line 1: the client logs the operation's
// name before it packs.
// failed is 0 on success, text the message to show; idx values are players' server
// indexes. senderIdx: who sent a chat or notice; kind of systemAnnouncement: 0 and 1
// are shown. onUseGift: the gift id and count of the request, then the own coins after
// the payment. onSetRoomPlayerPermissions: who changed whose role to roleCode
// (1001..1005). changeAvatar's mode comes back in onChangeAvatar.
#define NET_LISTENER_OPERATIONS(X)                                                                                     \
  X(1, 0, onLogin, (int failed, const std::string& text), (failed, text), (failed, text), 0)                           \
  X(2, 1, addLobbyListItem, (const Net::_tNetLobbyInfo& lobby), (lobby), (lobby), 0)                                   \
  X(3, 2, updateLobbyListItem, (const Net::_tNetLobbyInfo& lobby), (lobby), (lobby), 0)                                \
  X(4, 3, deleteLobbyListItem, (int lobbyId), (lobbyId), (lobbyId), 0)                                                 \
  X(5, 4, onLoginLobby,                                                                                                \
    (int failed, const std::string& text, const Net::_tNetLobbyInfo& lobby, const Net::_tNetPlayerInfo& player),       \
    (failed, text, lobby, player), (failed, text, lobby, player), 0)                                                   \
  X(6, 5, updateOnlineTime, (int dayTime, int onlineTime), (dayTime, onlineTime), (dayTime, onlineTime), 0)            \
  X(7, 6, onLogoutLobby, (int failed, const std::string& text), (failed, text), (failed, text), 0)                     \
  X(8, 7, systemAnnouncement, (int kind, const std::string& text), (kind, text), (kind, text), 0)                      \
  X(9, 8, onCreateAvatar,                                                                                              \
    (int failed, const std::string& text, const std::string& nickname, const std::string& model,                       \
     const std::vector<Net::_tNetAvatarPart>& parts),                                                                  \
    (failed, text, nickname, model, parts), (failed, text, nickname, model, parts), 0)                                 \
  X(10, 9, onLoginRoom,                                                                                                \
    (int failed, int code, const std::string& text, const Net::_tNetRoomInfo& room,                                    \
     const Net::_tNetPlayerInfo& singer),                                                                              \
    (failed, code, text, room, singer), (failed, code, text, room, singer), 0)                                         \
  X(11, 10, onLogoutRoom, (int failed, const std::string& text), (failed, text), (failed, text), 0)                    \
  X(12, 11, onChat2User, (int idx, const std::string& name, const std::string& message), (idx, name, message),         \
    (idx, name, message), 0)                                                                                           \
  X(13, 12, onChat2Club, (int senderIdx, const std::string& name, const std::string& message),                         \
    (senderIdx, name, message), (senderIdx, name, message), 0)                                                         \
  X(14, 13, onChat2Room,                                                                                               \
    (int failed, const std::string& text, int idx, const std::string& name, const std::string& message),               \
    (failed, text, idx, name, message), (failed, text, idx, name, message), 0)                                         \
  X(15, 14, onChat2All, (int failed, const std::string& text, int coin1, int coin2), (failed, text, coin1, coin2),     \
    (failed, text, coin1, coin2), 0)                                                                                   \
  X(16, 15, onChat2Lobby, (int failed, const std::string& text, int coin1, int coin2), (failed, text, coin1, coin2),   \
    (failed, text, coin1, coin2), 0)                                                                                   \
  X(17, 16, speak2All, (int senderIdx, const std::string& name, const std::string& message),                           \
    (senderIdx, name, message), (senderIdx, name, message), 0)                                                         \
  X(18, 17, speak2Lobby, (int senderIdx, const std::string& name, int lobbyId, const std::string& message),            \
    (senderIdx, name, lobbyId, message), (senderIdx, name, lobbyId, message), 0)                                       \
  X(19, 18, systemSpeak, (const std::string& message), (message), (message), 0)                                        \
  X(20, 19, addRoomListItem, (const Net::_tNetRoomInfo& room), (room), (room), 0)                                      \
  X(21, 20, updateRoomListItem, (const Net::_tNetRoomInfo& room), (room), (room), 0)                                   \
  X(22, 21, deleteRoomListItem, (int roomId), (roomId), (roomId), 0)                                                   \
  X(23, 22, addFriendListItem, (const Net::_tNetFriendInfo& item), (item), (item), 0)                                  \
  X(24, 23, updateFriendListItem, (const Net::_tNetFriendInfo& item, int change), (item, change), (item, change), 0)   \
  X(25, 24, deleteFriendListItem, (int idx), (idx), (idx), 0)                                                          \
  X(26, 25, addBlackListItem, (const Net::_tNetBlackItem& item), (item), (item), 0)                                    \
  X(27, 26, updateBlackListItem, (const Net::_tNetBlackItem& item), (item), (item), 0)                                 \
  X(28, 27, deleteBlackListItem, (int idx), (idx), (idx), 0)                                                           \
  X(29, 28, onResponseAddFriend, (int failed, const std::string& text, const Net::_tNetFriendInfo& item, int mode),    \
    (failed, text, item, mode), (failed, text, item, mode), 0)                                                         \
  X(30, 29, forwardAddFriend, (const Net::_tNetFriendInfo& item, const std::string& text), (item, text), (item, text), \
    0)                                                                                                                 \
  X(31, 30, onReplyAddFriend, (int failed, const std::string& text, const Net::_tNetFriendInfo& item, int accepted),   \
    (failed, text, item, accepted), (failed, text, item, accepted), 0)                                                 \
  X(32, 31, onAddBlack, (int failed, const std::string& text, const Net::_tNetBlackItem& item), (failed, text, item),  \
    (failed, text, item), 0)                                                                                           \
  X(33, 32, onDeleteFriend, (int failed, const std::string& text, int idx), (failed, text, idx), (failed, text, idx),  \
    0)                                                                                                                 \
  X(34, 33, onDeleteBlack, (int failed, const std::string& text, int idx), (failed, text, idx), (failed, text, idx),   \
    0)                                                                                                                 \
  X(35, 34, insertRoomMicOrderListItem, (int afterIdx, const Net::_tNetMicOrderItem& item), (afterIdx, item),          \
    (afterIdx, item), 0)                                                                                               \
  X(36, 35, insertRoomMicOrderListItem, (const Net::_tNetMicOrderItem& item), (item), (item), 0)                       \
  X(37, 36, deleteRoomMicOrderListItem, (int idx), (idx), (idx), 0)                                                    \
  X(38, 37, addRoomUserListItem, (const Net::_tNetRoomUserItem& item), (item), (item), 0)                              \
  X(39, 38, updateRoomUserListItem, (const Net::_tNetRoomUserItem& item), (item), (item), 0)                           \
  X(40, 39, deleteRoomUserListItem, (int idx), (idx), (idx), 0)                                                        \
  X(41, 40, addRoomManageListItem, (const Net::_tNetRoomUserItem& item), (item), (item), 0)                            \
  X(42, 41, updateRoomManageListItem, (const Net::_tNetRoomUserItem& item), (item), (item), 0)                         \
  X(43, 42, deleteRoomManageListItem, (int idx), (idx), (idx), 0)                                                      \
  X(44, 43, onGetMicOrder, (int failed, const std::string& text), (failed, text), (failed, text), 0)                   \
  X(45, 44, onGiveupMicOrder, (int failed, const std::string& text), (failed, text), (failed, text), 0)                \
  X(46, 45, onChangeMicOrder, (int failed, const std::string& text, int idx, int direction),                           \
    (failed, text, idx, direction), (failed, text, idx, direction), 0)                                                 \
  X(47, 46, onInviteMicOrder, (int failed, const std::string& text, const Net::_tNetMicOrderItem& item),               \
    (failed, text, item), (failed, text, item), 0)                                                                     \
  X(48, 47, onKickMicOrder, (int failed, const std::string& text, int idx), (failed, text, idx), (failed, text, idx),  \
    0)                                                                                                                 \
  X(49, 48, prepareGetMic, (), (), (), 0)                                                                              \
  X(50, 49, onGetMic, (int failed, const std::string& text), (failed, text), (failed, text), 0)                        \
  X(51, 51, giveupMic, (int idx, int result1, int result2, const Net::_tNetSingScore& score),                          \
    (idx, result1, result2, score), (idx, result1, result2, score), 0)                                                 \
  X(52, 52, onGetVjMic, (int failed, const std::string& text, int idx, const std::string& name),                       \
    (failed, text, idx, name), (failed, text, idx, name), 0)                                                           \
  X(53, 53, onGiveupVjMic, (int failed, const std::string& text, int idx), (failed, text, idx), (failed, text, idx),   \
    0)                                                                                                                 \
  X(54, 54, onKickVjMic, (int failed, const std::string& text, int idx), (failed, text, idx), (failed, text, idx), 0)  \
  X(55, 55, onSetRoomInfo, (int failed, const std::string& text, const Net::_tNetRoomInfo& room),                      \
    (failed, text, room), (failed, text, room), 0)                                                                     \
  X(56, 56, onGetRoomMemberList, (int failed, const std::string& text), (failed, text), (failed, text), 0)             \
  X(57, 107, onStatisticsRoomMember, (int deputyOwners, int hosts, int hostAssistants, int members),                   \
    (deputyOwners, hosts, hostAssistants, members), (deputyOwners, hosts, hostAssistants, members), 0)                 \
  X(58, 57, addRoomMemberListItem, (const Net::_tNetRoomMemberItem& item), (item), (item), 0)                          \
  X(59, 58, updateRoomMemberListItem, (const Net::_tNetRoomMemberItem& item), (item), (item), 0)                       \
  X(60, 59, deleteRoomMemberListItem, (int idx), (idx), (idx), 0)                                                      \
  X(61, 62, onGetRoomMemberApplyList, (int failed, const std::string& text), (failed, text), (failed, text), 0)        \
  X(62, 63, addRoomMemberApplyListItem, (const Net::_tNetMemberApplyInfo& item), (item), (item), 0)                    \
  X(63, 64, updateRoomMemberApplyListItem, (const Net::_tNetMemberApplyInfo& item), (item), (item), 0)                 \
  X(64, 65, deleteRoomMemberApplyListItem, (int idx), (idx), (idx), 0)                                                 \
  X(65, 68, onGetRoomBlackList, (int failed, const std::string& text), (failed, text), (failed, text), 0)              \
  X(66, 69, addRoomBlackListItem, (const Net::_tNetRoomBlackItem& item), (item), (item), 0)                            \
  X(67, 70, updateRoomBlackListItem, (const Net::_tNetRoomBlackItem& item), (item), (item), 0)                         \
  X(68, 71, deleteRoomBlackListItem, (int idx), (idx), (idx), 0)                                                       \
  X(69, 61, onSetRoomPlayerPermissions,                                                                                \
    (int failed, const std::string& text, const std::string& message, int operatorIdx, int playerIdx, int roleCode),   \
    (failed, text, message, operatorIdx, playerIdx, roleCode),                                                         \
    (failed, text, message, operatorIdx, playerIdx, roleCode), 0)                                                      \
  X(70, 60, onSetRoomPlayerPermissions1, (int failed, const std::string& text, int idx), (failed, text, idx),          \
    (failed, text, idx), 0)                                                                                            \
  X(71, 66, onApplyRoomMember, (int failed, const std::string& text), (failed, text), (failed, text), 0)               \
  X(72, 67, onApplyRoomMemberResult,                                                                                   \
    (int failed, const std::string& text, int refused, int auditorIdx, const std::string& auditorName,                 \
     int applicantIdx, const std::string& applicantName),                                                              \
    (failed, text, refused, auditorIdx, auditorName, applicantIdx, applicantName),                                     \
    (failed, text, refused, auditorIdx, applicantIdx, applicantName), 0)                                               \
  X(73, 72, onAddRoomBlackListItem, (int failed, const std::string& text, int idx, const std::string& name),           \
    (failed, text, idx, name), (failed, text), 0)                                                                      \
  X(74, 73, onDeleteRoomBlackListItem, (int failed, const std::string& text, int idx, const std::string& name),        \
    (failed, text, idx, name), (failed, text), 0)                                                                      \
  X(75, 74, onSetRoomMsg, (int failed, const std::string& text, const Net::_tNetRoomInfo& room), (failed, text, room), \
    (failed, text, room), 0)                                                                                           \
  X(76, 75, onRoomTmpMsg, (int senderIdx, const std::string& name, const std::string& message),                        \
    (senderIdx, name, message), (senderIdx, name, message), 0)                                                         \
  X(77, 76, onUploadRoomPic, (int failed, const std::string& text), (failed, text), (failed, text), 0)                 \
  X(78, 77, onGetPlayerInfo, (int failed, const std::string& text, int idx, const Net::_tNetPlayerInfo& player),       \
    (failed, text, idx, player), (failed, text, idx, player), 0)                                                       \
  X(79, 78, onGetPlayerInfo, (const Net::_tNetPlayerInfo& player), (player), (player), 0)                              \
  X(80, 79, onGetLobbyServerInfo, (int failed, const std::string& text, const Net::_tNetLobbyInfo& lobby),             \
    (failed, text, lobby), (failed, text, lobby), 0)                                                                   \
  X(81, 80, onGetRoomInfo, (int failed, const std::string& text, int roomId, const Net::_tNetRoomInfo& room),          \
    (failed, text, roomId, room), (failed, text, roomId, room), 0)                                                     \
  X(82, -1, onIgnoredEvent, (int ignored1, int ignored2, int ignored3), (ignored1, ignored2, ignored3),                \
    (ignored1, ignored2, ignored3), 0)                                                                                 \
  X(83, 81, playerEnterRoom, (const Net::_tNetPlayerInfo& player), (player), (player), 0)                              \
  X(84, 82, playerLeaveRoom, (int idx, const std::string& name, const std::string& text), (idx, name, text),           \
    (idx, name, text), 0)                                                                                              \
  X(85, 83, kickoutLobby, (const std::string& text), (text), (text), 0)                                                \
  X(86, 84, onKickoutRoom, (int failed, const std::string& text, int idx, const std::string& text2),                   \
    (failed, text, idx, text2), (failed, text, idx, text2), 0)                                                         \
  X(87, 85, onForbidRoomChat, (int failed, const std::string& text, int idx, const std::string& text2),                \
    (failed, text, idx, text2), (failed, text, idx, text2), 0)                                                         \
  X(88, 86, broadcastForbidRoomChat, (int idx, const std::string& name), (idx, name), (idx, name), 0)                  \
  X(89, 87, onRenewShop, (int length, const char* data), (length, data), (length, data), 0)                            \
  X(90, 88, onUseGift,                                                                                                 \
    (int failed, const std::string& text, int giftId, int count, int receiverIdx, const std::string& receiverName,     \
     int coin1, int coin2),                                                                                            \
    (failed, text, giftId, count, receiverIdx, receiverName, coin1, coin2),                                            \
    (failed, text, giftId, count, receiverIdx, receiverName, coin1, coin2), 0)                                         \
  X(91, 90, _broadcastGift2, (int kind, int value1, int value2, int value3, int value4),                               \
    (kind, value1, value2, value3, value4), (kind, value1, value2, value3, value4), 1)                                 \
  X(92, 89, broadcastGift, (const std::vector<Net::_tNetGiftInfo>& gifts), (gifts), (gifts), 0)                        \
  X(93, 111, broadcastRemoveStamp, (int idx), (idx), (idx), 0)                                                         \
  X(94, 112, getStampPlayerList, (int idx, int stampCount), (idx, stampCount), (idx, stampCount), 0)                   \
  X(95, 113, broadcastRaffleWinners, (int idx, const std::string& name, int prize1, int prize2),                       \
    (idx, name, prize1, prize2), (idx, name, prize1, prize2), 0)                                                       \
  X(96, 91, changeCoin, (int coin1, int coin2), (coin1, coin2), (coin1, coin2), 0)                                     \
  X(97, 92, onChangeAvatar,                                                                                            \
    (int failed, const std::string& text, int mode, const std::string& model,                                          \
     const std::vector<Net::_tNetAvatarPart>& parts),                                                                  \
    (failed, text, mode, model, parts), (failed, text, mode, model, parts), 0)                                         \
  X(98, 93, onRespondInviteToVJMic, (int failed, const std::string& text, int idx, const std::string& name),           \
    (failed, text, idx, name), (failed, text, idx, name), 0)                                                           \
  X(99, 94, onFeedbackInviteToVJMic,                                                                                   \
    (int failed, const std::string& text, int idx, const std::string& name, int refused),                              \
    (failed, text, idx, name, refused), (failed, text, idx, name, refused), 0)                                         \
  X(100, 108, onLoginElsewhere, (int failed, const std::string& text), (failed, text), (failed, text), 0)              \
  X(101, 95, onGetSingerMicState, (const Net::_tNetSingerMicInfo& state), (state), (state), 0)                         \
  X(102, 97, _onBuyGoods2, (const std::vector<Net::_tNetBoughtItem>& goods), (goods), (goods), 0)                      \
  X(103, 96, _onBuyGoods, (int failed, const std::string& text, int coin1, int coin2), (failed, text, coin1, coin2),   \
    (failed, text, coin1, coin2), 0)                                                                                   \
  X(104, 99, _onPresentGoods2, (int idx, const std::vector<Net::_tNetBoughtItem>& goods), (idx, goods), (idx, goods),  \
    0)                                                                                                                 \
  X(105, 98, _onPresentGoods, (int failed, const std::string& text, int coin1, int coin2),                             \
    (failed, text, coin1, coin2), (failed, text, coin1, coin2), 0)                                                     \
  X(106, 100, _addBagInfo, (int count1, int count2, const std::vector<Net::_tNetBagItem>& items),                      \
    (count1, count2, items), (count1, count2, items), 0)                                                               \
  X(107, 101, _updateBagInfo, (int count1, int count2, const std::vector<Net::_tNetBagItem>& items),                   \
    (count1, count2, items), (count1, count2, items), 0)                                                               \
  X(108, 102, _expiredBagItem, (const std::vector<int>& ids), (ids), (ids), 0)                                         \
  X(109, 103, _deleteBagInfo, (int count1, int count2, const std::vector<int>& ids), (count1, count2, ids),            \
    (count1, count2, ids), 0)                                                                                          \
  X(110, 104, _onDeleteBagItem, (int failed, const std::string& text, int globalId), (failed, text, globalId),         \
    (failed, text, globalId), 0)                                                                                       \
  X(111, 105, _clearBagInfo, (), (), (), 0)                                                                            \
  X(112, 106, _onUseBagItem, (int failed, const std::string& text, int globalId), (failed, text, globalId),            \
    (failed, text, globalId), 0)                                                                                       \
  X(113, 109, onFeedbackCreateRoom, (const Net::_tNetRoomInfo& room, const int& failed, const std::string& text),      \
    (room, failed, text), (room, failed, text), 0)                                                                     \
  X(114, 110, onReceiveRankingListGiftInfo,                                                                            \
    (int count1, int count2, const std::string& title, const std::vector<Net::_tNetGiftStatItem>& rows),               \
    (count1, count2, title, rows), (count1, count2, rows, title), 1)                                                   \
  X(115, 114, onFeedbackChangeNickname, (int failed, const std::string& text, const std::string& nickname),            \
    (failed, text, nickname), (failed, text, nickname), 1)                                                             \
  X(116, 115, onReceiveRoomShareLog,                                                                                   \
    (int failed, const std::string& text, const std::vector<Net::_tNetRoomIncomeItem>& rows, int count),               \
    (failed, text, rows, count), (failed, rows, count, text), 1)                                                       \
  X(117, 116, onFeedbackGetRoomShare, (int failed, const std::string& text), (failed, text), (failed, text), 1)        \
  X(118, 123, onFeedbackGetRoomPassword, (const std::string& text), (text), (text), 1)                                 \
  X(119, 117, onUpdateAVIpAndPort, (const std::string& address, const short& port), (address, port), (address, port),  \
    1)                                                                                                                 \
  X(120, 124, onReceiveSystemNotice, (const std::string& text, const int& seconds), (text, seconds), (text, seconds),  \
    1)                                                                                                                 \
  X(121, 118, onMissionStepComplete, (int step, int failed, const std::string& text, int coin1, int coin2),            \
    (step, failed, text, coin1, coin2), (step, failed, text, coin1, coin2), 1)                                         \
  X(122, 119, onMissionStepStart, (int step), (step), (step), 1)                                                       \
  X(123, 120, changePower, (), (), (), 1)                                                                              \
  X(124, 121, changeGift, (), (), (), 1)                                                                               \
  X(125, 122, changeGoods, (), (), (), 1)                                                                              \
  X(126, 125, setCheckAvNet, (), (), (), 1)                                                                            \
  X(127, 126, onUpDataPcInfo, (int value, int upLevel, int downLevel, const std::string& text),                        \
    (value, upLevel, downLevel, text), (value, upLevel, downLevel, text), 1)                                           \
  X(128, 127, onInviteToJoinRoom, (int failed, const std::string& text, int idx, const std::string& name),             \
    (failed, text, idx, name), (failed, text, idx, name), 1)                                                           \
  X(129, 128, onRespondInviteToJoinRoom, (int idx, const std::string& name), (idx, name), (idx, name), 1)              \
  X(130, 129, _onReceiveToken, (const std::string& token), (token), (token), 0)                                        \
  X(131, 130, getUserLog, (std::string address, short port), (address, port), (address, port), 1)                      \
  X(132, 131, onGetReceGiftStatInfo, (const std::vector<Net::_tNetGiftStatItem>& rows), (rows), (rows), 1)             \
  X(133, 132, onGetGiveGiftStatInfo, (const std::vector<Net::_tNetGiftStatItem>& rows), (rows), (rows), 1)             \
  X(134, 134, addRoomGroup, (int groupId, const std::string& name, bool enabled, const std::vector<int>& roomIds),     \
    (groupId, name, enabled, roomIds), (groupId, name, enabled, roomIds), 0)                                           \
  X(135, 135, updataRoomGroup, (int groupId, const std::string& name, bool enabled, const std::vector<int>& roomIds),  \
    (groupId, name, enabled, roomIds), (groupId, name, enabled, roomIds), 0)                                           \
  X(136, 136, deleteRoomGroup, (int groupId), (groupId), (groupId), 0)

// A concrete listener has to override all 136 operations, including onIgnoredEvent, which has a
// slot but posts no message. Since records, strings and lists are only lent for the call, an
// implementation that passes work to another thread has to copy the contents first; a stored
// reference or pointer would outlive its object. This also covers onRenewShop, whose data is a
// bare pointer: copy exactly length bytes and do not count on a terminating zero. Two names,
// insertRoomMicOrderListItem and onGetPlayerInfo, are overloaded, and overriding one form in a
// derived class hides the other from calls through that class.
class INetListener {
 public:
  // Slot 0; does nothing.
  virtual ~INetListener() {}

// Uses just the name and params of a row; slot, id, args, pack and log are discarded here. The
// args and pack lists contain parameter names, so they compile only inside a function that has
// those parameters. Do not treat the two lists as equal: rows 114 and 116 pack in a different
// order from their arguments, row 72 packs no auditorName, and rows 73 and 74 pack only failed and
// text. Whoever unpacks a message has to follow the pack column, so for row 116 that means failed,
// rows, count, text.
#define NET_LISTENER_DECLARE(slot, id, name, params, args, pack, log) virtual void name params = 0;
  // Declaration order fixes the function table, so append new rows after slot 136; removing even
  // the silent row 82 would shift playerEnterRoom and everything after it. A new row also needs an
  // unused message id: 0 to 136 are taken except 50 and 133. Signatures count too, as const int&
  // and const short& pass an address where int and short pass a value. The port parameters of
  // onUpdateAVIpAndPort and getUserLog are signed 16-bit, so port 40000 would read as -25536, and
  // converting it to uint16_t gives 40000 again.
  NET_LISTENER_OPERATIONS(NET_LISTENER_DECLARE)
#undef NET_LISTENER_DECLARE
};

}  // namespace Net
