/*
 * Defines the call interface through which the client hands its requests to the plug-in. One macro
 * table names the operations with their slots, parameters and argument lists, and the class at the
 * end expands that table into pure virtual functions. The small structs above the table carry
 * requests that have too many values for a plain parameter list. Every operation returns void, so
 * the return from a call says nothing about success and a caller has to wait for the listener's
 * report. Struct layouts, parameter types and table order all have to match on both sides of the
 * binary boundary.
 */
#pragma once
// The client's operations on the servers, called on the client's main thread. Every
// operation returns at once; its outcome arrives later through Net::INetListener.
// Texts are GBK; arguments are copied before the operation returns. idx values are
// players' server indexes, times ms.
// The slot order is the binary contract between the plug-in and the client.
#include <cstdint>
#include <string>
#include <vector>

#include "net/NetRecords.h"

namespace Net {

// The argument of loginGame.
struct _tNetLoginInfo {
  // Two endpoints travel in one record, an address and port for each of the two servers. Both
  // pairs have the same types, so exchanging them by mistake still compiles, and so does a brace
  // list with its values in the wrong order. The record crosses the boundary by reference: the
  // receiver finds fields by their offset, and a field inserted or moved here needs both sides
  // rebuilt together.
  std::string authAddress;
  // The unsigned 16-bit type holds the whole port range, 0 to 65535. A wider integer assigned to
  // it is reduced modulo 65536 without an error, so 70000 would be stored as 4464. A range check
  // therefore has to happen before the assignment. The default 0 marks a port that nobody has
  // filled in.
  uint16_t authPort = 0;
  std::string channelAddress;
  uint16_t channelPort = 0;
  // The string holds bytes in the client's GBK encoding, so size() counts bytes and not
  // characters. A text of two Chinese characters has a size of 4, and cutting it at an odd byte
  // would split a character.
  std::string account;
  std::string password;
  // Starts at 0 like the line choice below it, so a caller who leaves both untouched sends the
  // same record as one who sets both to 0 on purpose. The receiver cannot tell the two cases
  // apart.
  int32_t channelSelector = 0;
  // 0 the line detected at start, 1 the first address of a server, 2 the second.
  int32_t line = 0;
};

// The argument of createRoom after the caller's idx.
struct _tNetCreateRoomInfo {
  // createRoom takes this record by value, whereas loginGame takes its record by const reference.
  // The copy includes both strings, so the callee works on its own object and the caller's stays
  // unchanged. Passing by value and by reference are different calling conventions, so changing
  // one into the other in the table alters the binary contract even though calls in the source
  // would still compile.
  std::string name;
  std::string password;
  // The create dialog's two switches, sent as they are.
  uint8_t flagA = 0;
  // Two one-byte switches stand before a four-byte integer that is normally aligned to four bytes.
  // With flagA at offset n, flagB is at n+1 and value at n+4, leaving two padding bytes between
  // them. Widening a switch to int would move value and break a side built with the old layout.
  uint8_t flagB = 0;
  // Since just the low byte goes out, values that differ by a multiple of 256 become the same
  // request: 2 and 258 (0x102) both send 2, and 256 sends 0. Keep a new mode within 0 to 255.
  int32_t value = 0;  // room mode (2: practice room); its low byte is sent
};

// One entry of buyGoods and giveGoods (at most 10 per call).
struct _tNetGoodsItem {
  // Entries sit side by side in a std::vector that crosses the boundary, and common library
  // implementations work out the element count from the byte distance divided by the element size.
  // With two 4-byte fields an entry takes 8 bytes, so three entries span 24. If one side grew the
  // struct to 12 bytes, it would read those same 24 bytes as two entries. Both sides must
  // therefore change together.
  int32_t goodsId = 0;
  // Both fields default to 0, so enlarging the list with resize() creates entries for goods id 0
  // with count 0, and these use up places among the ten allowed. Use reserve() followed by
  // push_back() when only the capacity should grow.
  int32_t count = 0;
};

// The operations in slot order, slot 0 being the destructor:
// X(slot, name, (parameters), (arguments)).
// Arguments named ignored are not read; setRoomPermission does not read roomId.
// waitMic: pk non-zero for the PK queue (with pkValue), else the song queue with the song
// id, the selection and the mode. requestVjMic: the pressed tip button, 0 accepts.
// changeAvatar: mode 1 replaces the worn parts. sendPcData: loss percentages (low
// bytes sent) and the delay. roleCode of setRoomPermission: 1001..1005.
#define NET_INET_OPERATIONS(X)                                                                                       \
  X(1, loginGame, (const Net::_tNetLoginInfo& info), (info))                                                         \
  X(2, loginLobby, (int ignored1, int ignored2, int lobbyId), (ignored1, ignored2, lobbyId))                         \
  X(3, logoutLobby, (), ())                                                                                          \
  X(4, createAvatar,                                                                                                 \
    (const std::string& nickname, const std::string& avatarText, const std::vector<Net::_tNetAvatarPart>& parts),    \
    (nickname, avatarText, parts))                                                                                   \
  X(5, reserved5, (), ())                                                                                            \
  X(6, loginRoom, (const std::string& roomAddress, int roomPort, int roomId, const std::string& password),           \
    (roomAddress, roomPort, roomId, password))                                                                       \
  X(7, logoutRoom, (), ())                                                                                           \
  X(8, reserved8, (), ())                                                                                            \
  X(9, chatToUser, (int idx, const std::string& text), (idx, text))                                                  \
  X(10, chatToClub, (const std::string& text), (text))                                                               \
  X(11, chatToRoom, (const std::string& text), (text))                                                               \
  X(12, speakerToAll, (const std::string& text), (text))                                                             \
  X(13, speakerToLobby, (int lobbyId, const std::string& text), (lobbyId, text))                                     \
  X(14, addFriend, (int idx, int ignored), (idx, ignored))                                                           \
  X(15, replyAddFriend, (int idx, int answer), (idx, answer))                                                        \
  X(16, addBlack, (int idx), (idx))                                                                                  \
  X(17, delFriend, (int idx), (idx))                                                                                 \
  X(18, delBlack, (int idx), (idx))                                                                                  \
  X(19, waitMic, (int pk, int pkValue, int songId, int selection, int mode), (pk, pkValue, songId, selection, mode)) \
  X(20, cancelWaitMic, (), ())                                                                                       \
  X(21, moveWaitMic, (int idx, int direction), (idx, direction))                                                     \
  X(22, reserved22, (int ignored), (ignored))                                                                        \
  X(23, giveOffMic, (int idx), (idx))                                                                                \
  X(24, onMicReadyOK, (), ())                                                                                        \
  X(25, roomScore, (const Net::_tNetSingScore* score), (score))                                                      \
  X(26, onVjMic, (), ())                                                                                             \
  X(27, offVjMic, (), ())                                                                                            \
  X(28, giveOffVjMic, (), ())                                                                                        \
  X(29, giveVjMic, (int idx), (idx))                                                                                 \
  X(30, setRoomInfo,                                                                                                 \
    (int roomId, const std::string& name, int hasPassword, const std::string& password, int getMic, int onMic,       \
     int inOutNotice, int denyNormalPlayer, int roomState, int allChat),                                             \
    (roomId, name, hasPassword, password, getMic, onMic, inOutNotice, denyNormalPlayer, roomState, allChat))         \
  X(31, getRoomMemberList, (), ())                                                                                   \
  X(32, setRoomPermission, (int roomId, int idx, int roleCode), (roomId, idx, roleCode))                             \
  X(33, getRoomApplyList, (), ())                                                                                    \
  X(34, applyRoomMember, (int idx, int roomId), (idx, roomId))                                                       \
  X(35, acceptApply, (int applicantIdx, int roomId), (applicantIdx, roomId))                                         \
  X(36, refuseApply, (int applicantIdx, int roomId), (applicantIdx, roomId))                                         \
  X(37, getRoomBlackList, (), ())                                                                                    \
  X(38, addRoomBlack, (int idx), (idx))                                                                              \
  X(39, delRoomBlack, (int idx), (idx))                                                                              \
  X(40, setRoomTexts, (const std::string& affiche, const std::string& salutatory), (affiche, salutatory))            \
  X(41, sendRoomNotice, (const std::string& text), (text))                                                           \
  X(42, reserved42, (int ignored1, int ignored2), (ignored1, ignored2))                                              \
  X(43, queryPlayerInfo, (int idx), (idx))                                                                           \
  X(44, getLobbyInfo, (int lobbyId), (lobbyId))                                                                      \
  X(45, getRoomInfo, (int roomId), (roomId))                                                                         \
  X(46, roomIgnored46, (int ignored1, int ignored2, int ignored3), (ignored1, ignored2, ignored3))                   \
  X(47, kickFromRoom, (int idx), (idx))                                                                              \
  X(48, forbidRoomChat, (int idx), (idx))                                                                            \
  X(49, sendFireworks, (int giftId, int count), (giftId, count))                                                     \
  X(50, sendFlower, (int giftId, int count, int receiverIdx), (giftId, count, receiverIdx))                          \
  X(51, changeAvatar, (int mode, const std::string& avatarText, const std::vector<Net::_tNetAvatarPart>& parts),     \
    (mode, avatarText, parts))                                                                                       \
  X(52, requestVjMic, (int inviterIdx, int answer), (inviterIdx, answer))                                            \
  X(53, resetData, (), ())                                                                                           \
  X(54, clearRoomData, (), ())                                                                                       \
  X(55, checkMicUserInfo, (), ())                                                                                    \
  X(56, getRoomMemberStatistics, (), ())                                                                             \
  X(57, buyGoods, (const std::vector<Net::_tNetGoodsItem>& goods), (goods))                                          \
  X(58, giveGoods, (int receiverIdx, const std::vector<Net::_tNetGoodsItem>& goods), (receiverIdx, goods))           \
  X(59, takePackItems, (int ignored), (ignored))                                                                     \
  X(60, delPack, (int globalId), (globalId))                                                                         \
  X(61, usePack, (int globalId), (globalId))                                                                         \
  X(62, createRoom, (int ownIdx, Net::_tNetCreateRoomInfo info), (ownIdx, info))                                     \
  X(63, getGiftTopList, (), ())                                                                                      \
  X(64, changeNickName, (int ownIdx, std::string nickname), (ownIdx, nickname))                                      \
  X(65, showRoomIncome, (), ())                                                                                      \
  X(66, getRoomIncome, (), ())                                                                                       \
  X(67, getRoomPanelInfo, (), ())                                                                                    \
  X(68, getNewUserTask, (), ())                                                                                      \
  X(69, submitTaskStep, (int step), (step))                                                                          \
  X(70, sendPcData, (int upLoss, int downLoss, int totalLoss, int delayMs), (upLoss, downLoss, totalLoss, delayMs))  \
  X(71, inviteJoinRoom, (int idx), (idx))                                                                            \
  X(72, replyInviteJoinRoom, (int ignored, int accept), (ignored, accept))                                           \
  X(73, getGiftRecv, (int ignored), (ignored))                                                                       \
  X(74, getGiftSend, (int ignored), (ignored))                                                                       \
  X(75, reportUiLoginTime, (int phase, int milliseconds), (phase, milliseconds))

// An abstract class with 75 operations behind the destructor, so an implementation can be created
// only once it has overridden all of them, the reserved and ignored ones included. Those
// placeholders have to stay: they hold the positions of the operations after them. Dropping
// reserved5, for instance, would put loginRoom in slot 5, and a client built earlier that calls
// slot 6 would reach logoutRoom. The virtual destructor is declared first because it has to occupy
// slot 0.
class INet {
 public:
  // Slot 0.
  virtual ~INet() = default;

// Turns one table row into one declaration. The params argument brings its own parentheses, which
// also stop the preprocessor from splitting it at its inner commas, so X(15, replyAddFriend, (int
// idx, int answer), (idx, answer)) becomes virtual void replyAddFriend (int idx, int answer) = 0.
// The slot and args values are dropped here; args is the bare name list that another expansion of
// the table can use to forward a call. Types in the table are written with Net:: so that such an
// expansion also works outside the namespace.
#define NET_INET_DECLARE(slot, name, params, args) virtual void name params = 0;
  // Expands into the declarations in table order, and that order alone decides the layout: the
  // slot number in a row is not checked by anything here. Renumbering a row without moving it
  // changes nothing, while moving it without renumbering changes the contract silently. Add new
  // operations after slot 75 so that the existing positions stay put. With 4-byte pointers and a
  // destructor that takes one entry, addBlack in slot 16 is found 64 bytes into the function
  // table.
  NET_INET_OPERATIONS(NET_INET_DECLARE)
#undef NET_INET_DECLARE
};

}  // namespace Net
