/*
 * Lets tests check which network events reach a client state, with which arguments and in what
 * order. One macro table names each event with its parameters and its arguments; expanding it
 * inside the state generates an override per entry. Each override passes its arguments to
 * describeCall, which joins the texts from the describe overloads, and the finished line goes to
 * record. From there it lands in a static list, and a hook set beforehand can react while the
 * event is still being handled, for example by changing state.
 */
#pragma once
// A state below the client's top state that records every network event it receives,
// in the events' own forms: each is marked override, so a form that differs from the top
// state's does not compile.
#include <functional>
#include <string>
#include <vector>

#include "lumora/states/CStateGameNew.h"

namespace nbtest {

// Argument texts: numbers in decimal, texts as they are (long ones by their size),
// records by their key fields, lists by their elements' keys.
std::string describe(int value);
// Keeps flags readable as true or false; without this overload a bool would promote to int and
// print as 1 or 0. A string literal passed straight to describe also lands here, because pointer
// to bool is a standard conversion and beats building a std::string, so it would print "true".
// Wrap literals in std::string first.
std::string describe(bool value);
// An exact match for the port arguments, such as the second one of eventNetUploadLog. Types with
// neither an exact match nor a promotion, such as unsigned int or long, are ambiguous between int,
// bool and unsigned short and do not compile, so an event that carries one needs its own overload.
std::string describe(unsigned short value);
// The text is not quoted or escaped, so commas, spaces and brackets inside it look just like the
// separators added around it. Compare whole lines rather than splitting them. The size limit
// applies to texts that pass through this overload, not to names or nicks that the record
// overloads append directly.
std::string describe(const std::string& value);
// Lobby 3 named blue at host h, port 9000, gives "lobby:3:blue:h:9000". The leading word tells the
// kind of record, and the name and address are appended uncut, whatever their length.
std::string describe(const Net::_tNetLobbyInfo& value);
// Starts with "player:", the idx, the nick and the roleCode, for example "player:7:ann:2:", and
// ends with whatever describe makes of avatarParts. That nested call picks its overload by the
// field's type, so a change to the avatar part text also changes the expected lines of events that
// carry a player.
std::string describe(const Net::_tNetPlayerInfo& value);
// Room 12 named blue with serverPort 9000 gives "room:12:blue:9000". A test cannot see a
// difference in a field outside these three; add the field to the text if an event must be checked
// for it, and adapt the expected lines of the room events with it.
std::string describe(const Net::_tNetRoomInfo& value);
// The roomName comes last, so when it is empty the text simply ends in a colon: "friend:7:ann:".
// Expected lines have to keep that colon.
std::string describe(const Net::_tNetFriendInfo& value);
// Gives "black:7:ann" for idx 7. The room's own black list has a separate record type and the
// prefix "roomblack:", although both texts hold the same two fields.
std::string describe(const Net::_tNetBlackItem& value);
// Gives "order:7:ann:31" for idx 7 and songIdx 31. The insert event puts its int in front as an
// argument of its own: "eventNetInsertRoomMicOrderListItem(2,order:7:ann:31)". The same text is
// also embedded at the end of the singer record.
std::string describe(const Net::_tNetMicOrderItem& value);
// Gives "user:7:ann:2". The user list and the manage list events both carry this record, so the
// item text is the same for both and the event name in front of the bracket tells which list was
// meant.
std::string describe(const Net::_tNetRoomUserItem& value);
// Gives "member:7:ann", with the idx ahead of the nick, as in the other records about people.
std::string describe(const Net::_tNetRoomMemberItem& value);
// Gives "apply:7:ann:hello". The free text goes last and is appended uncut, so colons or commas
// inside it stay as they are and cannot be told from separators.
std::string describe(const Net::_tNetMemberApplyInfo& value);
// Gives "roomblack:7:ann". The delete event for this list carries an int instead of the record, so
// its line holds a bare number without a prefix.
std::string describe(const Net::_tNetRoomBlackItem& value);
// The seven values are joined by slashes within one "score:" text, so in eventNetGiveupMic, where
// three ints come first, they still read as a single argument:
// "eventNetGiveupMic(0,7,1,score:1/2/3/4/5/6/7)".
std::string describe(const Net::_tNetSingScore& value);
// Nests two other records: the state number is followed by the full player text and then the full
// order text, each with its own prefix. State 1 therefore starts "singer:1:player:" and has
// ":order:" further on. Changing either nested format changes this one too.
std::string describe(const Net::_tNetSingerMicInfo& value);
// Has no prefix word, since a part appears as an element of a list: id 5, kind 2, itemId 301 gives
// "5/2/301", and two parts in a list read "[5/2/301 6/3/302]".
std::string describe(const Net::_tNetAvatarPart& value);
// Sender stands left of the ">" and receiver right of it, so "gift:3:ann>bob" and "gift:3:bob>ann"
// differ and swapped nicks show up in a comparison.
std::string describe(const Net::_tNetGiftInfo& value);
// The globalId comes before the goodsId: "bought:900:12:hat" means globalId 900 and goodsId 12.
// Both are plain numbers, so a mix-up shows only by their position.
std::string describe(const Net::_tNetBoughtItem& value);
// Same layout as the bought record up to the last field, which is the expiry here. An empty expiry
// leaves a closing colon, as in "bag:900:12:".
std::string describe(const Net::_tNetBagItem& value);
// Gives "stat:3:20:ann" for giftIdx 3 and count 20. Three events carry lists of this record, among
// them eventNetOnGiftStatList1 and eventNetOnGiftStatList2, whose lines differ only in the name
// when the lists are equal.
std::string describe(const Net::_tNetGiftStatItem& value);
// Puts the value before the text, as in "income:50:song", and reaches the tests inside the list
// argument of eventNetOnReceiveRoomShareLog.
std::string describe(const Net::_tNetRoomIncomeItem& value);
// Must stay below the overloads for single values. The describe call in its body finds what is
// declared above it, plus functions in the namespaces of the element type, and for the Net records
// that is not nbtest. An overload declared further down would not be found, and a list of that
// record would fail to compile. The same goes for describeCall below, so add an overload for a new
// record above this line.
template <class T>
std::string describe(const std::vector<T>& list) {
  // The brackets are written even when there is nothing to list, so an empty vector reads "[]" and
  // cannot be mistaken for an empty text, which leaves nothing between the commas.
  std::string text = "[";
  // Elements are parted by a space because the comma already parts arguments:
  // eventNetExpiredBagItem with 4 and 5 gives "eventNetExpiredBagItem([4 5])", not something that
  // looks like two ints. Index 0 gets no separator. The element order is kept, so the same items
  // in another order make a different line.
  for (size_t i = 0; i < list.size(); ++i) text += (i ? " " : "") + describe(list[i]);
  // No limit is set on the number of elements; a long list is written out whole, unlike a long
  // text argument.
  return text + "]";
}

// "name(arg,arg,...)".
template <class... A>
std::string describeCall(const char* name, const A&... values) {
  // The conversion to std::string is needed, as two C strings cannot be added with +. The name
  // must not be null; the event table passes literals. It bypasses describe, where a C string
  // would be taken for a bool.
  std::string text = std::string(name) + "(";
  // Tracks whether a comma is due. The fold below runs left to right over the arguments: for 5 and
  // "a" the first round appends "5" and clears the flag, the second appends ",a". With no
  // arguments the fold is empty and the flag is never read, so the cast to void keeps compilers
  // from warning about an unused variable.
  bool first = true;
  ((text += (first ? "" : ",") + describe(values), first = false), ...);
  (void)first;
  // An event without arguments still gets its brackets, as in "eventNetClearBag()". An empty text
  // adds nothing between them, so eventNetOnWebToken with an empty string reads
  // "eventNetOnWebToken()", and two empty texts read "(,)".
  return text + ")";
}

// The network events in the order the top state declares them.
#define NBTEST_NET_EVENTS(X)                                                                                           \
  X(eventNetOnLogin, (int a0, const std::string& a1), ("eventNetOnLogin", a0, a1))                                     \
  X(eventNetAddLobbyListItem, (const Net::_tNetLobbyInfo& a0), ("eventNetAddLobbyListItem", a0))                       \
  X(eventNetUpdateLobbyListItem, (const Net::_tNetLobbyInfo& a0), ("eventNetUpdateLobbyListItem", a0))                 \
  X(eventNetDeleteLobbyListItem, (int a0), ("eventNetDeleteLobbyListItem", a0))                                        \
  X(eventNetOnLoginLobby,                                                                                              \
    (int a0, const std::string& a1, const Net::_tNetLobbyInfo& a2, const Net::_tNetPlayerInfo& a3),                    \
    ("eventNetOnLoginLobby", a0, a1, a2, a3))                                                                          \
  X(eventNetAddRoomGroup, (int a0, const std::string& a1, bool a2, const std::vector<int>& a3),                        \
    ("eventNetAddRoomGroup", a0, a1, a2, a3))                                                                          \
  X(eventNetUpdataRoomGroup, (int a0, const std::string& a1, bool a2, const std::vector<int>& a3),                     \
    ("eventNetUpdataRoomGroup", a0, a1, a2, a3))                                                                       \
  X(eventNetDeleteRoomGroup, (int a0), ("eventNetDeleteRoomGroup", a0))                                                \
  X(eventNetUpdateOnlineTime, (int a0, int a1), ("eventNetUpdateOnlineTime", a0, a1))                                  \
  X(eventNetOnLogoutLobby, (int a0, const std::string& a1), ("eventNetOnLogoutLobby", a0, a1))                         \
  X(eventNetOnCreateAvatar,                                                                                            \
    (int a0, const std::string& a1, const std::string& a2, const std::string& a3,                                      \
     const std::vector<Net::_tNetAvatarPart>& a4),                                                                     \
    ("eventNetOnCreateAvatar", a0, a1, a2, a3, a4))                                                                    \
  X(eventNetSystemAnnouncement, (int a0, const std::string& a1), ("eventNetSystemAnnouncement", a0, a1))               \
  X(eventNetAddRoomListItem, (const Net::_tNetRoomInfo& a0), ("eventNetAddRoomListItem", a0))                          \
  X(eventNetUpdateRoomListItem, (const Net::_tNetRoomInfo& a0), ("eventNetUpdateRoomListItem", a0))                    \
  X(eventNetDeleteRoomListItem, (int a0), ("eventNetDeleteRoomListItem", a0))                                          \
  X(eventNetAddFriendListItem, (const Net::_tNetFriendInfo& a0), ("eventNetAddFriendListItem", a0))                    \
  X(eventNetUpdateFriendListItem, (const Net::_tNetFriendInfo& a0, int a1, int a2),                                    \
    ("eventNetUpdateFriendListItem", a0, a1, a2))                                                                      \
  X(eventNetDeleteFriendListItem, (int a0), ("eventNetDeleteFriendListItem", a0))                                      \
  X(eventNetAddBlackListItem, (const Net::_tNetBlackItem& a0), ("eventNetAddBlackListItem", a0))                       \
  X(eventNetUpdateBlackListItem, (const Net::_tNetBlackItem& a0), ("eventNetUpdateBlackListItem", a0))                 \
  X(eventNetDeleteBlackListItem, (int a0), ("eventNetDeleteBlackListItem", a0))                                        \
  X(eventNetOnResponseAddFriend, (int a0, const std::string& a1, const Net::_tNetFriendInfo& a2, int a3),              \
    ("eventNetOnResponseAddFriend", a0, a1, a2, a3))                                                                   \
  X(eventNetForwardAddFriend, (const Net::_tNetFriendInfo& a0, const std::string& a1),                                 \
    ("eventNetForwardAddFriend", a0, a1))                                                                              \
  X(eventNetOnReplyAddFriend, (int a0, const std::string& a1, const Net::_tNetFriendInfo& a2, int a3),                 \
    ("eventNetOnReplyAddFriend", a0, a1, a2, a3))                                                                      \
  X(eventNetOnAddBlack, (int a0, const std::string& a1, const Net::_tNetBlackItem& a2),                                \
    ("eventNetOnAddBlack", a0, a1, a2))                                                                                \
  X(eventNetOnDeleteFriend, (int a0, const std::string& a1, int a2), ("eventNetOnDeleteFriend", a0, a1, a2))           \
  X(eventNetOnDeleteBlack, (int a0, const std::string& a1, int a2), ("eventNetOnDeleteBlack", a0, a1, a2))             \
  X(eventNetOnLoginRoom,                                                                                               \
    (int a0, int a1, const std::string& a2, const Net::_tNetRoomInfo& a3, const Net::_tNetPlayerInfo& a4),             \
    ("eventNetOnLoginRoom", a0, a1, a2, a3, a4))                                                                       \
  X(eventNetOnLogoutRoom, (int a0, const std::string& a1), ("eventNetOnLogoutRoom", a0, a1))                           \
  X(eventNetInsertRoomMicOrderListItem, (int a0, const Net::_tNetMicOrderItem& a1),                                    \
    ("eventNetInsertRoomMicOrderListItem", a0, a1))                                                                    \
  X(eventNetUpdateRoomMicOrderListItem, (const Net::_tNetMicOrderItem& a0),                                            \
    ("eventNetUpdateRoomMicOrderListItem", a0))                                                                        \
  X(eventNetDeleteRoomMicOrderListItem, (int a0), ("eventNetDeleteRoomMicOrderListItem", a0))                          \
  X(eventNetAddRoomUserListItem, (const Net::_tNetRoomUserItem& a0), ("eventNetAddRoomUserListItem", a0))              \
  X(eventNetUpdateRoomUserListItem, (const Net::_tNetRoomUserItem& a0), ("eventNetUpdateRoomUserListItem", a0))        \
  X(eventNetDeleteRoomUserListItem, (int a0), ("eventNetDeleteRoomUserListItem", a0))                                  \
  X(eventNetAddRoomManageListItem, (const Net::_tNetRoomUserItem& a0), ("eventNetAddRoomManageListItem", a0))          \
  X(eventNetUpdateRoomManageListItem, (const Net::_tNetRoomUserItem& a0), ("eventNetUpdateRoomManageListItem", a0))    \
  X(eventNetDeleteRoomManageListItem, (int a0), ("eventNetDeleteRoomManageListItem", a0))                              \
  X(eventNetOnGetMicOrder, (int a0, const std::string& a1), ("eventNetOnGetMicOrder", a0, a1))                         \
  X(eventNetOnGiveupMicOrder, (int a0, const std::string& a1), ("eventNetOnGiveupMicOrder", a0, a1))                   \
  X(eventNetOnChangeMicOrder, (int a0, const std::string& a1, int a2, int a3),                                         \
    ("eventNetOnChangeMicOrder", a0, a1, a2, a3))                                                                      \
  X(eventNetOnKickMicOrder, (int a0, const std::string& a1, int a2), ("eventNetOnKickMicOrder", a0, a1, a2))           \
  X(eventNetPrepareGetMic, (), ("eventNetPrepareGetMic"))                                                              \
  X(eventNetOnChat2User, (int a0, const std::string& a1, const std::string& a2), ("eventNetOnChat2User", a0, a1, a2))  \
  X(eventNetOnChat2Club, (int a0, const std::string& a1, const std::string& a2), ("eventNetOnChat2Club", a0, a1, a2))  \
  X(eventNetOnChat2Room, (int a0, const std::string& a1, int a2, const std::string& a3, const std::string& a4),        \
    ("eventNetOnChat2Room", a0, a1, a2, a3, a4))                                                                       \
  X(eventNetOnChat2All, (int a0, const std::string& a1, int a2, int a3), ("eventNetOnChat2All", a0, a1, a2, a3))       \
  X(eventNetOnChat2Lobby, (int a0, const std::string& a1, int a2, int a3), ("eventNetOnChat2Lobby", a0, a1, a2, a3))   \
  X(eventNetSpeak2All, (int a0, const std::string& a1, const std::string& a2), ("eventNetSpeak2All", a0, a1, a2))      \
  X(eventNetSpeak2Lobby, (int a0, const std::string& a1, int a2, const std::string& a3),                               \
    ("eventNetSpeak2Lobby", a0, a1, a2, a3))                                                                           \
  X(eventNetSystemSpeak, (const std::string& a0), ("eventNetSystemSpeak", a0))                                         \
  X(eventNetOnGetMic, (int a0, const std::string& a1), ("eventNetOnGetMic", a0, a1))                                   \
  X(eventNetOnScore, (int a0, const std::string& a1), ("eventNetOnScore", a0, a1))                                     \
  X(eventNetGiveupMic, (int a0, int a1, int a2, const Net::_tNetSingScore& a3), ("eventNetGiveupMic", a0, a1, a2, a3)) \
  X(eventNetOnGetPlayerInfo, (int a0, const std::string& a1, int a2, const Net::_tNetPlayerInfo& a3),                  \
    ("eventNetOnGetPlayerInfo", a0, a1, a2, a3))                                                                       \
  X(eventNetOnGetPlayerInfo2, (const Net::_tNetPlayerInfo& a0), ("eventNetOnGetPlayerInfo2", a0))                      \
  X(eventNetOnGetRoomInfo, (int a0, const std::string& a1, int a2, const Net::_tNetRoomInfo& a3),                      \
    ("eventNetOnGetRoomInfo", a0, a1, a2, a3))                                                                         \
  X(eventNetOnGetVjMic, (int a0, const std::string& a1, int a2, const std::string& a3),                                \
    ("eventNetOnGetVjMic", a0, a1, a2, a3))                                                                            \
  X(eventNetOnGiveupVjMic, (int a0, const std::string& a1, int a2), ("eventNetOnGiveupVjMic", a0, a1, a2))             \
  X(eventNetOnKickVjMic, (int a0, const std::string& a1, int a2), ("eventNetOnKickVjMic", a0, a1, a2))                 \
  X(eventNetOnSetRoomInfo, (int a0, const std::string& a1, const Net::_tNetRoomInfo& a2),                              \
    ("eventNetOnSetRoomInfo", a0, a1, a2))                                                                             \
  X(eventNetOnStatisticsRoomMember, (int a0, int a1, int a2, int a3),                                                  \
    ("eventNetOnStatisticsRoomMember", a0, a1, a2, a3))                                                                \
  X(eventNetOnGetRoomMemberList, (int a0, const std::string& a1), ("eventNetOnGetRoomMemberList", a0, a1))             \
  X(eventNetAddRoomMemberListItem, (const Net::_tNetRoomMemberItem& a0), ("eventNetAddRoomMemberListItem", a0))        \
  X(eventNetUpdateRoomMemberListItem, (const Net::_tNetRoomMemberItem& a0), ("eventNetUpdateRoomMemberListItem", a0))  \
  X(eventNetDeleteRoomMemberListItem, (int a0), ("eventNetDeleteRoomMemberListItem", a0))                              \
  X(eventNetOnSetRoomPlayerPermissions,                                                                                \
    (int a0, const std::string& a1, const std::string& a2, int a3, int a4, int a5),                                    \
    ("eventNetOnSetRoomPlayerPermissions", a0, a1, a2, a3, a4, a5))                                                    \
  X(eventNetOnSetRoomPlayerPermissions1, (int a0, const std::string& a1, int a2),                                      \
    ("eventNetOnSetRoomPlayerPermissions1", a0, a1, a2))                                                               \
  X(eventNetOnGetRoomMemberApplyList, (int a0, const std::string& a1), ("eventNetOnGetRoomMemberApplyList", a0, a1))   \
  X(eventNetAddRoomMemberApplyListItem, (const Net::_tNetMemberApplyInfo& a0),                                         \
    ("eventNetAddRoomMemberApplyListItem", a0))                                                                        \
  X(eventNetUpdateRoomMemberApplyListItem, (const Net::_tNetMemberApplyInfo& a0),                                      \
    ("eventNetUpdateRoomMemberApplyListItem", a0))                                                                     \
  X(eventNetDeleteRoomMemberApplyListItem, (int a0), ("eventNetDeleteRoomMemberApplyListItem", a0))                    \
  X(eventNetOnApplyRoomMember, (int a0, const std::string& a1), ("eventNetOnApplyRoomMember", a0, a1))                 \
  X(eventNetOnApplyRoomMemberResult, (int a0, const std::string& a1, int a2, int a3, int a4, const std::string& a5),   \
    ("eventNetOnApplyRoomMemberResult", a0, a1, a2, a3, a4, a5))                                                       \
  X(eventNetOnGetRoomBlackList, (int a0, const std::string& a1), ("eventNetOnGetRoomBlackList", a0, a1))               \
  X(eventNetAddRoomBlackListItem, (const Net::_tNetRoomBlackItem& a0), ("eventNetAddRoomBlackListItem", a0))           \
  X(eventNetUpdateRoomBlackListItem, (const Net::_tNetRoomBlackItem& a0), ("eventNetUpdateRoomBlackListItem", a0))     \
  X(eventNetDeleteRoomBlackListItem, (int a0), ("eventNetDeleteRoomBlackListItem", a0))                                \
  X(eventNetOnAddRoomBlackListItem, (int a0, const std::string& a1), ("eventNetOnAddRoomBlackListItem", a0, a1))       \
  X(eventNetOnDeleteRoomBlackListItem, (int a0, const std::string& a1), ("eventNetOnDeleteRoomBlackListItem", a0, a1)) \
  X(eventNetOnSetRoomMsg, (int a0, const std::string& a1, const Net::_tNetRoomInfo& a2),                               \
    ("eventNetOnSetRoomMsg", a0, a1, a2))                                                                              \
  X(eventNetOnRoomTmpMsg, (int a0, const std::string& a1, const std::string& a2),                                      \
    ("eventNetOnRoomTmpMsg", a0, a1, a2))                                                                              \
  X(eventNetOnUploadRoomPic, (int a0, const std::string& a1), ("eventNetOnUploadRoomPic", a0, a1))                     \
  X(eventNetPlayerEnterRoom, (const Net::_tNetPlayerInfo& a0), ("eventNetPlayerEnterRoom", a0))                        \
  X(eventNetPlayerLeaveRoom, (int a0, const std::string& a1, const std::string& a2),                                   \
    ("eventNetPlayerLeaveRoom", a0, a1, a2))                                                                           \
  X(eventNetKickoutLobby, (const std::string& a0), ("eventNetKickoutLobby", a0))                                       \
  X(eventNetOnKickoutRoom, (int a0, const std::string& a1, int a2, const std::string& a3),                             \
    ("eventNetOnKickoutRoom", a0, a1, a2, a3))                                                                         \
  X(eventNetOnForbidRoomChat, (int a0, const std::string& a1, int a2, const std::string& a3),                          \
    ("eventNetOnForbidRoomChat", a0, a1, a2, a3))                                                                      \
  X(eventNetBroadcastForbidRoomChat, (int a0, const std::string& a1), ("eventNetBroadcastForbidRoomChat", a0, a1))     \
  X(eventNetOnRenewShop, (const std::string& a0), ("eventNetOnRenewShop", a0))                                         \
  X(eventNetOnUseGift, (int a0, const std::string& a1, int a2, int a3, int a4, const std::string& a5, int a6, int a7), \
    ("eventNetOnUseGift", a0, a1, a2, a3, a4, a5, a6, a7))                                                             \
  X(eventNetBroadcastGift2, (int a0, int a1, int a2, int a3, int a4), ("eventNetBroadcastGift2", a0, a1, a2, a3, a4))  \
  X(eventNetBroadcastGift, (const std::vector<Net::_tNetGiftInfo>& a0), ("eventNetBroadcastGift", a0))                 \
  X(eventNetBroadcastRemoveStamp, (int a0), ("eventNetBroadcastRemoveStamp", a0))                                      \
  X(eventNetGetStampPlayerList, (int a0, int a1), ("eventNetGetStampPlayerList", a0, a1))                              \
  X(eventNetBroadcastRaffleWinners, (int a0, const std::string& a1, int a2, int a3),                                   \
    ("eventNetBroadcastRaffleWinners", a0, a1, a2, a3))                                                                \
  X(eventNetChangeCoin, (int a0, int a1), ("eventNetChangeCoin", a0, a1))                                              \
  X(eventNetOnChangeAvatar,                                                                                            \
    (int a0, const std::string& a1, int a2, const std::string& a3, const std::vector<Net::_tNetAvatarPart>& a4),       \
    ("eventNetOnChangeAvatar", a0, a1, a2, a3, a4))                                                                    \
  X(eventNetOnRespondInviteToVJMic, (int a0, const std::string& a1, int a2, const std::string& a3),                    \
    ("eventNetOnRespondInviteToVJMic", a0, a1, a2, a3))                                                                \
  X(eventNetOnFeedbackInviteToVJMic, (int a0, const std::string& a1, int a2, const std::string& a3, int a4),           \
    ("eventNetOnFeedbackInviteToVJMic", a0, a1, a2, a3, a4))                                                           \
  X(eventNetOnLoginElsewhere, (int a0, const std::string& a1), ("eventNetOnLoginElsewhere", a0, a1))                   \
  X(eventNetOnGetSingerMicState, (const Net::_tNetSingerMicInfo& a0), ("eventNetOnGetSingerMicState", a0))             \
  X(eventNetOnFeedbackCreateRoom, (const Net::_tNetRoomInfo& a0, int a1, const std::string& a2),                       \
    ("eventNetOnFeedbackCreateRoom", a0, a1, a2))                                                                      \
  X(eventNetOnReceiveRankingListGiftInfo,                                                                              \
    (int a0, int a1, const std::string& a2, const std::vector<Net::_tNetGiftStatItem>& a3),                            \
    ("eventNetOnReceiveRankingListGiftInfo", a0, a1, a2, a3))                                                          \
  X(eventNetOnFeedbackChangeNickname, (int a0, const std::string& a1, const std::string& a2),                          \
    ("eventNetOnFeedbackChangeNickname", a0, a1, a2))                                                                  \
  X(eventNetOnReceiveRoomShareLog,                                                                                     \
    (int a0, const std::string& a1, const std::vector<Net::_tNetRoomIncomeItem>& a2, int a3),                          \
    ("eventNetOnReceiveRoomShareLog", a0, a1, a2, a3))                                                                 \
  X(eventNetOnFeedbackGetRoomShare, (int a0, const std::string& a1), ("eventNetOnFeedbackGetRoomShare", a0, a1))       \
  X(eventNetOnFeedbackGetRoomPassword, (const std::string& a0), ("eventNetOnFeedbackGetRoomPassword", a0))             \
  X(eventNetOnUpdateAVIpAndPort, (const std::string& a0, const unsigned short& a1),                                    \
    ("eventNetOnUpdateAVIpAndPort", a0, a1))                                                                           \
  X(eventNetOnReceiveSystemNotice, (const std::string& a0, const int& a1), ("eventNetOnReceiveSystemNotice", a0, a1))  \
  X(eventNetOnBuyGoods2, (const std::vector<Net::_tNetBoughtItem>& a0), ("eventNetOnBuyGoods2", a0))                   \
  X(eventNetOnBuyGoods, (int a0, const std::string& a1, int a2, int a3), ("eventNetOnBuyGoods", a0, a1, a2, a3))       \
  X(eventNetOnPresentGoods2, (int a0, const std::vector<Net::_tNetBoughtItem>& a1),                                    \
    ("eventNetOnPresentGoods2", a0, a1))                                                                               \
  X(eventNetOnPresentGoods, (int a0, const std::string& a1, int a2, int a3),                                           \
    ("eventNetOnPresentGoods", a0, a1, a2, a3))                                                                        \
  X(eventNetAddBagInfo, (int a0, int a1, const std::vector<Net::_tNetBagItem>& a2),                                    \
    ("eventNetAddBagInfo", a0, a1, a2))                                                                                \
  X(eventNetUpdateBagInfo, (int a0, int a1, const std::vector<Net::_tNetBagItem>& a2),                                 \
    ("eventNetUpdateBagInfo", a0, a1, a2))                                                                             \
  X(eventNetExpiredBagItem, (const std::vector<int>& a0), ("eventNetExpiredBagItem", a0))                              \
  X(eventNetDeleteBagInfo, (int a0, int a1, const std::vector<int>& a2), ("eventNetDeleteBagInfo", a0, a1, a2))        \
  X(eventNetOnDeleteBagItem, (int a0, const std::string& a1, int a2), ("eventNetOnDeleteBagItem", a0, a1, a2))         \
  X(eventNetClearBag, (), ("eventNetClearBag"))                                                                        \
  X(eventNetOnUseBagItem, (int a0, const std::string& a1, int a2), ("eventNetOnUseBagItem", a0, a1, a2))               \
  X(eventNetOnMissionStepComplete, (int a0, int a1, const std::string& a2, int a3, int a4),                            \
    ("eventNetOnMissionStepComplete", a0, a1, a2, a3, a4))                                                             \
  X(eventNetOnMissionStepStart, (int a0), ("eventNetOnMissionStepStart", a0))                                          \
  X(eventNetChangePower, (), ("eventNetChangePower"))                                                                  \
  X(eventNetChangeGift, (), ("eventNetChangeGift"))                                                                    \
  X(eventNetChangeGoods, (), ("eventNetChangeGoods"))                                                                  \
  X(eventNetUploadLog, (const std::string& a0, const unsigned short& a1), ("eventNetUploadLog", a0, a1))               \
  X(eventNetSetCheckAvNet, (), ("eventNetSetCheckAvNet"))                                                              \
  X(eventNetOnRoomUserAction, (int a0, int a1, int a2, const std::string& a3),                                         \
    ("eventNetOnRoomUserAction", a0, a1, a2, a3))                                                                      \
  X(eventNetOnFeedbackInviteRoomMember, (int a0, const std::string& a1, int a2, const std::string& a3),                \
    ("eventNetOnFeedbackInviteRoomMember", a0, a1, a2, a3))                                                            \
  X(eventNetOnInviteRoomMember, (int a0, const std::string& a1), ("eventNetOnInviteRoomMember", a0, a1))               \
  X(eventNetOnWebToken, (const std::string& a0), ("eventNetOnWebToken", a0))                                           \
  X(eventNetOnGiftStatList1, (const std::vector<Net::_tNetGiftStatItem>& a0), ("eventNetOnGiftStatList1", a0))         \
  X(eventNetOnGiftStatList2, (const std::vector<Net::_tNetGiftStatItem>& a0), ("eventNetOnGiftStatList2", a0))

// Passes itself to Link along with its parent state. The overrides do not call the parent's
// versions, so an event recorded here does not run the top state's own handling. Since the list
// and the hook are static, they outlive any single instance and are shared by all of them: nothing
// here empties the list, and a hook that no event has used up stays set. A test should reset both
// before it starts, or lines and hooks from an earlier test carry over.
class NetRecorder : public StateMachine::Link<NetRecorder, CStateGameNew> {
 public:
// Both params and args come with their own brackets, so the commas inside them do not split the
// macro's arguments. Writing args straight after describeCall turns the bracketed group into the
// call's argument list. For example, the entry eventNetDeleteRoomGroup becomes a void method
// taking int a0, marked override, whose body is record(describeCall("eventNetDeleteRoomGroup",
// a0)).
#define NBTEST_RECORD(name, params, args) \
  void name params override { record(describeCall args); }
  // Generates the whole set of overrides, all public. An event missing from the table is not
  // recorded, and override cannot point that out, so a new event in the top state needs an entry
  // here. The name in quotes is typed separately from the method name and the compiler does not
  // compare them; keep both the same. Parameter types must match exactly, which is why some
  // entries take const int& or const unsigned short& instead of plain values. Each line of the
  // table but the last needs its closing backslash.
  NBTEST_NET_EVENTS(NBTEST_RECORD)
#undef NBTEST_RECORD

  // Every event received since the last clear, in order.
  static std::vector<std::string> calls;
  // Runs inside the next event, after it was recorded (then cleared).
  static std::function<void(NetRecorder&, const std::string&)> onEvent;

  // Lets a hook request a transition.
  template <class S, class... A>
  void go(const A&... args) {
    // A hook is a callable outside the class and gets the recorder as its first argument, so it
    // can write recorder.go<S>(...) from within an event. The arguments arrive as const references
    // and are passed on as such, so they can be read or copied but not moved from. The target
    // state is named explicitly, while the argument types are deduced.
    setState<S>(args...);
  }

 private:
  // Called by the generated overrides with the finished line. It stores the line before it runs
  // the hook, so a hook finds its own event as the last entry of calls when it starts. Running the
  // hook is also the last thing it does with the object, which matters because the hook may
  // request a transition through go; work added after the hook would run once that request has
  // been made.
  void record(const std::string& call);
};

}  // namespace nbtest
