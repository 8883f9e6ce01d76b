// The bridge's handlers: each turns one message back into the values of its listener
// call and raises one event of the current game state, then frees the message's records.
#include <cstdio>
#include <type_traits>

#include "NetBridgeDetail.h"
#include "lumora/frame/GameEventPort.h"
#include "lumora/net/CNetMgr.h"

namespace Net {

namespace {

// A record or list that travels as the address of a heap copy.
template <class T>
struct Rec {};

// One value read back from a pack.
template <class K>
struct Slot;

// The general Slot is only declared, so a kind without a specialization of its own fails to
// compile as soon as a handler reads it. The specializations share the same five operations,
// because Values calls them on its slots without knowing which kind each one is.
template <>
struct Slot<int> {
  // The initial zero is what get() would return if no read had happened; a read that throws leaves
  // it in place.
  int value = 0;
  void read(CDataPack& pack) { value = pack.readInt(); }
  int& get() { return value; }
  // A plain number has no missing state, so it can't cause a message to be dropped. A zero is
  // passed on like any other value.
  bool present() const { return true; }
  // Nothing to release here; the method exists so that the fold in Values::free compiles for this
  // kind too.
  void free() {}
};

// Separate from int because the pack has a read call of its own for it. Rows 134 and 135 use it
// between a string and a list of ids, so a different read there would also put the reads after it
// at risk.
template <>
struct Slot<bool> {
  bool value = false;
  void read(CDataPack& pack) { value = pack.readBool(); }
  bool& get() { return value; }
  bool present() const { return true; }
  void free() {}
};

template <>
struct Slot<std::string> {
  std::string value;
  void read(CDataPack& pack) { value = pack.readString(); }
  // The reference points at the slot's own string and lasts only as long as the Values object
  // around it. A receiver that needs the text after the event has returned must keep a copy.
  const std::string& get() { return value; }
  // An empty string counts as present: only a null record address leads to a dropped message.
  bool present() const { return true; }
  void free() {}
};

// Owns the copy from the read on, so a throwing event frees it too.
template <class T>
struct Slot<Rec<T>> {
  // Null before the read and again after free(). If an earlier slot's read throws, this one still
  // holds null and its destructor deletes nothing.
  T* ptr = nullptr;
  // The deleted copy constructor below suppresses the implicit default constructor, and std::tuple
  // needs one to build the slots in place.
  Slot() = default;
  // Two slots with the same address would delete it twice. Without copies there are no implicit
  // moves either, so a Values that contains a record can be neither copied nor moved.
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;
  ~Slot() { free(); }
  // The pack carries just an address, so the cast can't be checked: T has to be the type the
  // sender allocated with new. From here on the slot is the owner, and the same address must not
  // be read into a second slot.
  void read(CDataPack& pack) { ptr = static_cast<T*>(pack.readPointer()); }
  // Dereferences without a check, so present() must have returned true before this is called.
  const T& get() { return *ptr; }
  bool present() const { return ptr != nullptr; }
  // Resetting the pointer makes the call repeatable. Handlers free their records after the event,
  // then the destructor calls free() again and finds null, which delete ignores.
  void free() {
    delete ptr;
    ptr = nullptr;
  }
};

// These aliases are the record kinds of the handler table. Each stands for one pointer in the
// pack, however large the record is, and also fixes the type through which the slot deletes it.
typedef Rec<_tNetLobbyInfo> Lobby;
typedef Rec<_tNetPlayerInfo> Player;
typedef Rec<_tNetRoomInfo> Room;
typedef Rec<_tNetFriendInfo> Friend;
typedef Rec<_tNetBlackItem> Black;
typedef Rec<_tNetMicOrderItem> MicOrder;
typedef Rec<_tNetRoomUserItem> RoomUser;
typedef Rec<_tNetRoomMemberItem> RoomMember;
typedef Rec<_tNetMemberApplyInfo> MemberApply;
typedef Rec<_tNetRoomBlackItem> RoomBlack;
typedef Rec<_tNetSingScore> SingScore;
typedef Rec<_tNetSingerMicInfo> SingerMic;
// For the list kinds the whole vector is the heap object. An empty list is therefore still present
// and reaches its event, whereas a null address makes the handler drop the message.
typedef Rec<std::vector<_tNetAvatarPart>> AvatarParts;
typedef Rec<std::vector<_tNetGiftInfo>> Gifts;
typedef Rec<std::vector<_tNetBoughtItem>> Goods;
typedef Rec<std::vector<_tNetBagItem>> BagItems;
typedef Rec<std::vector<_tNetGiftStatItem>> GiftStats;
typedef Rec<std::vector<_tNetRoomIncomeItem>> Incomes;
typedef Rec<std::vector<int>> Ids;

// All values of one message, held together so that they stay alive while the event uses references
// to them. The order of K is the order in which the pack was written; changing it changes what
// each read call finds.
template <class... K>
struct Values {
  std::tuple<Slot<K>...> slots;
  void read(CDataPack& pack) {
    // The comma fold runs strictly left to right. Calling the read functions as arguments of a
    // single call would not do, since C++ leaves the evaluation order of arguments open. For (int,
    // std::string) this is readInt, then readString.
    std::apply([&pack](auto&... slot) { (slot.read(pack), ...); }, slots);
  }
  bool present() {
    // The leading true makes the result true for a message without values, such as prepareGetMic.
    // With (int, std::string, Lobby, Player) the first two slots say true and the outcome depends
    // on the two pointers.
    return std::apply([](auto&... slot) { return (true && ... && slot.present()); }, slots);
  }
  void free() {
    // Releases the records ahead of the destructor; kinds that own no heap copy do nothing here.
    std::apply([](auto&... slot) { (slot.free(), ...); }, slots);
  }
  template <size_t I>
  decltype(auto) get() {
    // decltype(auto) keeps the reference that the slot's get() returns. With plain auto the result
    // would be a copy of the whole record or string.
    return std::get<I>(slots).get();
  }
};

// Names the event a handler raises.
template <int S>
using EventTag = std::integral_constant<int, S>;

// Text for the log line of onGetSingerMicState. Any state other than 0 and 1 is reported as the
// SING word, so 2 and 7 look the same in the log.
const char* singerStateWord(uint32_t state) {
  if (state == 0) return "NETSINGERMICSTATE_NOBODY";
  if (state == 1) return "NETSINGERMICSTATE_PREPARE";
  return "NETSINGERMICSTATE_SING";
}

}  // namespace

template <class... K, size_t... I, class E>
void CNetMgr::_handle(CDataPack* pack, const char* logName, E, std::index_sequence<I...>) {
  // Logged before anything is read, so the name is in the log even if a read throws. Rows with a
  // null name stay silent.
  if (logName) detail::logLine(logName);
  Values<K...> values;
  // If this throws, the exception leaves the function and the slots already filled free their
  // records on the way out.
  values.read(*pack);
  // One null record is enough to drop the message. The other records it brought are freed by the
  // destructor of values on return, and the error line uses "message" where the row has no log
  // name.
  if (!values.present()) {
    detail::logError(std::string(logName ? logName : "message") + " without its record: dropped");
    return;
  }
  GameEvents::raise<E::value>(values.template get<I>()...);
  values.free();
}

// The handlers whose values reach their event in read order:
// A(id, handler, log text or 0, event, kinds read).
// Those that reorder: R(id, handler, log text, event, kinds read, event order).
// Those written out below: C(id, handler, kinds read).
#define NET_HANDLER_TABLE(A, R, C)                                                                                     \
  A(0, onLogin, "onLogin", eventNetOnLogin, (int, std::string))                                                        \
  A(1, addLobbyListItem, "addLobbyListItem", eventNetAddLobbyListItem, (Lobby))                                        \
  A(2, updateLobbyListItem, "updateLobbyListItem", eventNetUpdateLobbyListItem, (Lobby))                               \
  A(3, deleteLobbyListItem, "deleteLobbyListItem", eventNetDeleteLobbyListItem, (int))                                 \
  A(4, onLoginLobby, "onLoginLobby", eventNetOnLoginLobby, (int, std::string, Lobby, Player))                          \
  A(5, updateOnlineTime, "updateOnlineTime", eventNetUpdateOnlineTime, (int, int))                                     \
  A(6, onLogoutLobby, "onLogoutLobby", eventNetOnLogoutLobby, (int, std::string))                                      \
  A(7, systemAnnouncement, "systemAnnouncement", eventNetSystemAnnouncement, (int, std::string))                       \
  A(8, onCreateAvatar, "onCreateAvatar", eventNetOnCreateAvatar,                                                       \
    (int, std::string, std::string, std::string, AvatarParts))                                                         \
  A(9, onLoginRoom, "onLoginRoom", eventNetOnLoginRoom, (int, int, std::string, Room, Player))                         \
  A(10, onLogoutRoom, "onLogoutRoom", eventNetOnLogoutRoom, (int, std::string))                                        \
  A(11, onChat2User, "onChat2User", eventNetOnChat2User, (int, std::string, std::string))                              \
  A(12, onChat2Club, "onChat2Club", eventNetOnChat2Club, (int, std::string, std::string))                              \
  A(13, onChat2Room, "onChat2Room", eventNetOnChat2Room, (int, std::string, int, std::string, std::string))            \
  A(14, onChat2All, "onChat2All", eventNetOnChat2All, (int, std::string, int, int))                                    \
  A(15, onChat2Lobby, "onChat2Lobby", eventNetOnChat2Lobby, (int, std::string, int, int))                              \
  A(16, speak2All, "speak2All", eventNetSpeak2All, (int, std::string, std::string))                                    \
  A(17, speak2Lobby, "speak2Lobby", eventNetSpeak2Lobby, (int, std::string, int, std::string))                         \
  A(18, systemSpeak, "systemSpeak", eventNetSystemSpeak, (std::string))                                                \
  A(19, addRoomListItem, "addRoomListItem", eventNetAddRoomListItem, (Room))                                           \
  A(20, updateRoomListItem, nullptr, eventNetUpdateRoomListItem, (Room))                                               \
  A(21, deleteRoomListItem, "deleteRoomListItem", eventNetDeleteRoomListItem, (int))                                   \
  A(22, addFriendListItem, "addFriendListItem", eventNetAddFriendListItem, (Friend))                                   \
  C(23, updateFriendListItem, (Friend, int))                                                                           \
  A(24, deleteFriendListItem, "deleteFriendListItem", eventNetDeleteFriendListItem, (int))                             \
  A(25, addBlackListItem, "addBlackListItem", eventNetAddBlackListItem, (Black))                                       \
  A(26, updateBlackListItem, "updateBlackListItem", eventNetUpdateBlackListItem, (Black))                              \
  A(27, deleteBlackListItem, "deleteBlackListItem", eventNetDeleteBlackListItem, (int))                                \
  A(28, onResponseAddFriend, "onResponseAddFriend", eventNetOnResponseAddFriend, (int, std::string, Friend, int))      \
  A(29, forwardAddFriend, "forwardAddFriend", eventNetForwardAddFriend, (Friend, std::string))                         \
  A(30, onReplyAddFriend, "onReplyAddFriend", eventNetOnReplyAddFriend, (int, std::string, Friend, int))               \
  A(31, onAddBlack, "onAddBlack", eventNetOnAddBlack, (int, std::string, Black))                                       \
  A(32, onDeleteFriend, "onDeleteFriend", eventNetOnDeleteFriend, (int, std::string, int))                             \
  A(33, onDeleteBlack, "onDeleteBlack", eventNetOnDeleteBlack, (int, std::string, int))                                \
  A(34, insertRoomMicOrderListItem, "insertRoomMicOrderListItem", eventNetInsertRoomMicOrderListItem, (int, MicOrder)) \
  A(35, updateRoomMicOrderListItem, "insertRoomMicOrderListItem", eventNetUpdateRoomMicOrderListItem, (MicOrder))      \
  A(36, deleteRoomMicOrderListItem, "deleteRoomMicOrderListItem", eventNetDeleteRoomMicOrderListItem, (int))           \
  A(37, addRoomUserListItem, "addRoomUserListItem", eventNetAddRoomUserListItem, (RoomUser))                           \
  A(38, updateRoomUserListItem, "updateRoomUserListItem", eventNetUpdateRoomUserListItem, (RoomUser))                  \
  A(39, deleteRoomUserListItem, "deleteRoomUserListItem", eventNetDeleteRoomUserListItem, (int))                       \
  A(40, addRoomManageListItem, "addRoomManageListItem", eventNetAddRoomManageListItem, (RoomUser))                     \
  A(41, updateRoomManageListItem, "updateRoomManageListItem", eventNetUpdateRoomManageListItem, (RoomUser))            \
  A(42, deleteRoomManageListItem, "deleteRoomManageListItem", eventNetDeleteRoomManageListItem, (int))                 \
  A(43, onGetMicOrder, "onGetMicOrder", eventNetOnGetMicOrder, (int, std::string))                                     \
  A(44, onGiveupMicOrder, "onGiveupMicOrder", eventNetOnGiveupMicOrder, (int, std::string))                            \
  A(45, onChangeMicOrder, "onChangeMicOrder", eventNetOnChangeMicOrder, (int, std::string, int, int))                  \
  C(46, onInviteMicOrder, (int, std::string, MicOrder))                                                                \
  A(47, onKickMicOrder, "onKickMicOrder", eventNetOnKickMicOrder, (int, std::string, int))                             \
  A(48, prepareGetMic, "prepareGetMic", eventNetPrepareGetMic, ())                                                     \
  A(49, onGetMic, "onGetMic", eventNetOnGetMic, (int, std::string))                                                    \
  A(50, onScore, "onScore", eventNetOnScore, (int, std::string))                                                       \
  A(51, giveupMic, "giveupMic", eventNetGiveupMic, (int, int, int, SingScore))                                         \
  A(52, onGetVjMic, "onGetVjMic", eventNetOnGetVjMic, (int, std::string, int, std::string))                            \
  A(53, onGiveupVjMic, "onGiveupVjMic", eventNetOnGiveupVjMic, (int, std::string, int))                                \
  A(54, onKickVjMic, "onKickVjMic", eventNetOnKickVjMic, (int, std::string, int))                                      \
  A(55, onSetRoomInfo, "onSetRoomInfo", eventNetOnSetRoomInfo, (int, std::string, Room))                               \
  A(56, onGetRoomMemberList, "onGetRoomMemberList", eventNetOnGetRoomMemberList, (int, std::string))                   \
  A(57, addRoomMemberListItem, "addRoomMemberListItem", eventNetAddRoomMemberListItem, (RoomMember))                   \
  A(58, updateRoomMemberListItem, "updateRoomMemberListItem", eventNetUpdateRoomMemberListItem, (RoomMember))          \
  A(59, deleteRoomMemberListItem, "deleteRoomMemberListItem", eventNetDeleteRoomMemberListItem, (int))                 \
  A(60, onSetRoomPlayerPermissions1, "onSetRoomPlayerPermissions1", eventNetOnSetRoomPlayerPermissions1,               \
    (int, std::string, int))                                                                                           \
  A(61, onSetRoomPlayerPermissions, "onSetRoomPlayerPermissions", eventNetOnSetRoomPlayerPermissions,                  \
    (int, std::string, std::string, int, int, int))                                                                    \
  A(62, onGetRoomMemberApplyList, "onGetRoomMemberApplyList", eventNetOnGetRoomMemberApplyList, (int, std::string))    \
  A(63, addRoomMemberApplyListItem, "addRoomMemberApplyListItem", eventNetAddRoomMemberApplyListItem, (MemberApply))   \
  A(64, updateRoomMemberApplyListItem, "updateRoomMemberApplyListItem", eventNetUpdateRoomMemberApplyListItem,         \
    (MemberApply))                                                                                                     \
  A(65, deleteRoomMemberApplyListItem, "deleteRoomMemberApplyListItem", eventNetDeleteRoomMemberApplyListItem, (int))  \
  A(66, onApplyRoomMember, "onApplyRoomMember", eventNetOnApplyRoomMember, (int, std::string))                         \
  A(67, onApplyRoomMemberResult, "onApplyRoomMemberResult", eventNetOnApplyRoomMemberResult,                           \
    (int, std::string, int, int, int, std::string))                                                                    \
  A(68, onGetRoomBlackList, "onGetRoomBlackList", eventNetOnGetRoomBlackList, (int, std::string))                      \
  A(69, addRoomBlackListItem, "addRoomBlackListItem", eventNetAddRoomBlackListItem, (RoomBlack))                       \
  A(70, updateRoomBlackListItem, "updateRoomBlackListItem", eventNetUpdateRoomBlackListItem, (RoomBlack))              \
  A(71, deleteRoomBlackListItem, "deleteRoomBlackListItem", eventNetDeleteRoomBlackListItem, (int))                    \
  A(72, onAddRoomBlackListItem, "onAddRoomBlackListItem", eventNetOnAddRoomBlackListItem, (int, std::string))          \
  A(73, onDeleteRoomBlackListItem, "onDeleteRoomBlackListItem", eventNetOnDeleteRoomBlackListItem, (int, std::string)) \
  A(74, onSetRoomMsg, "onSetRoomMsg", eventNetOnSetRoomMsg, (int, std::string, Room))                                  \
  A(75, onRoomTmpMsg, "onRoomTmpMsg", eventNetOnRoomTmpMsg, (int, std::string, std::string))                           \
  A(76, onUploadRoomPic, "onUploadRoomPic", eventNetOnUploadRoomPic, (int, std::string))                               \
  A(77, onGetPlayerInfo, "onGetPlayerInfo", eventNetOnGetPlayerInfo, (int, std::string, int, Player))                  \
  A(78, onGetPlayerInfo2, "onGetPlayerInfo", eventNetOnGetPlayerInfo2, (Player))                                       \
  C(79, onGetLobbyServerInfo, (int, std::string, Lobby))                                                               \
  A(80, onGetRoomInfo, "onGetRoomInfo", eventNetOnGetRoomInfo, (int, std::string, int, Room))                          \
  A(81, playerEnterRoom, "playerEnterRoom", eventNetPlayerEnterRoom, (Player))                                         \
  A(82, playerLeaveRoom, "playerLeaveRoom", eventNetPlayerLeaveRoom, (int, std::string, std::string))                  \
  A(83, kickoutLobby, "kickoutLobby", eventNetKickoutLobby, (std::string))                                             \
  A(84, onKickoutRoom, "onKickoutRoom", eventNetOnKickoutRoom, (int, std::string, int, std::string))                   \
  A(85, onForbidRoomChat, "onForbidRoomChat", eventNetOnForbidRoomChat, (int, std::string, int, std::string))          \
  A(86, broadcastForbidRoomChat, "broadcastForbidRoomChat", eventNetBroadcastForbidRoomChat, (int, std::string))       \
  A(87, onRenewShop, "onRenewShop", eventNetOnRenewShop, (std::string))                                                \
  A(88, onUseGift, "onUseGift", eventNetOnUseGift, (int, std::string, int, int, int, std::string, int, int))           \
  A(89, broadcastGift, "broadcastGift", eventNetBroadcastGift, (Gifts))                                                \
  A(90, _broadcastGift2, "_broadcastGift2", eventNetBroadcastGift2, (int, int, int, int, int))                         \
  A(91, changeCoin, "changeCoin", eventNetChangeCoin, (int, int))                                                      \
  A(92, onChangeAvatar, "onChangeAvatar", eventNetOnChangeAvatar, (int, std::string, int, std::string, AvatarParts))   \
  A(93, onRespondInviteToVJMic, "onRespondInviteToVJMic", eventNetOnRespondInviteToVJMic,                              \
    (int, std::string, int, std::string))                                                                              \
  A(94, onFeedbackInviteToVJMic, "onFeedbackInviteToVJMic", eventNetOnFeedbackInviteToVJMic,                           \
    (int, std::string, int, std::string, int))                                                                         \
  C(95, onGetSingerMicState, (SingerMic))                                                                              \
  A(96, _onBuyGoods, "_onBuyGoods", eventNetOnBuyGoods, (int, std::string, int, int))                                  \
  A(97, _onBuyGoods2, "_onBuyGoods2", eventNetOnBuyGoods2, (Goods))                                                    \
  A(98, _onPresentGoods, "_onPresentGoods", eventNetOnPresentGoods, (int, std::string, int, int))                      \
  A(99, _onPresentGoods2, "_onPresentGoods2", eventNetOnPresentGoods2, (int, Goods))                                   \
  A(100, _addBagInfo, "_addBagInfo", eventNetAddBagInfo, (int, int, BagItems))                                         \
  A(101, _updateBagInfo, "_updateBagInfo", eventNetUpdateBagInfo, (int, int, BagItems))                                \
  A(102, _expiredBagItem, "_expiredBagItem", eventNetExpiredBagItem, (Ids))                                            \
  A(103, _deleteBagInfo, "_deleteBagInfo", eventNetDeleteBagInfo, (int, int, Ids))                                     \
  A(104, _onDeleteBagItem, "_onDeleteBagItem", eventNetOnDeleteBagItem, (int, std::string, int))                       \
  A(105, _clearBagInfo, nullptr, eventNetClearBag, ())                                                                 \
  A(106, _onUseBagItem, "_onUseBagItem", eventNetOnUseBagItem, (int, std::string, int))                                \
  A(107, onStatisticsRoomMember, "onStatisticsRoomMember", eventNetOnStatisticsRoomMember, (int, int, int, int))       \
  A(108, onLoginElsewhere, "onLoginElsewhere", eventNetOnLoginElsewhere, (int, std::string))                           \
  A(109, onFeedbackCreateRoom, "onFeedbackCreateRoom", eventNetOnFeedbackCreateRoom, (Room, int, std::string))         \
  R(110, _onReceiveRankingListGiftInfo, "_onReceiveRankingListGiftInfo", eventNetOnReceiveRankingListGiftInfo,         \
    (int, int, GiftStats, std::string), (0, 1, 3, 2))                                                                  \
  A(111, broadcastRemoveStamp, "broadcastRemoveStamp", eventNetBroadcastRemoveStamp, (int))                            \
  A(112, getStampPlayerList, "getStampPlayerList", eventNetGetStampPlayerList, (int, int))                             \
  A(113, broadcastRaffleWinners, "broadcastRaffleWinners", eventNetBroadcastRaffleWinners,                             \
    (int, std::string, int, int))                                                                                      \
  A(114, _onFeedbackChangeNickname, "_onFeedbackChangeNickname", eventNetOnFeedbackChangeNickname,                     \
    (int, std::string, std::string))                                                                                   \
  R(115, _onReceiveRoomShareLog, "_onReceiveRoomShareLog", eventNetOnReceiveRoomShareLog,                              \
    (int, Incomes, int, std::string), (0, 3, 1, 2))                                                                    \
  A(116, _onFeedbackGetRoomShare, "_onFeedbackGetRoomShare", eventNetOnFeedbackGetRoomShare, (int, std::string))       \
  C(117, _onUpdateAVIpAndPort, (std::string, int))                                                                     \
  A(118, _onMissionStepComplete, "_onMissionStepComplete", eventNetOnMissionStepComplete,                              \
    (int, int, std::string, int, int))                                                                                 \
  A(119, _onMissionStepStart, "_onMissionStepStart", eventNetOnMissionStepStart, (int))                                \
  A(120, _changePower, "_changePower", eventNetChangePower, ())                                                        \
  A(121, _changeGift, "_changeGift", eventNetChangeGift, ())                                                           \
  A(122, _changeGoods, "_changeGoods", eventNetChangeGoods, ())                                                        \
  A(123, _onFeedbackGetRoomPassword, "_onFeedbackGetRoomPassword", eventNetOnFeedbackGetRoomPassword, (std::string))   \
  A(124, _onReceiveSystemNotice, "_onReceiveSystemNotice", eventNetOnReceiveSystemNotice, (std::string, int))          \
  A(125, _setCheckAvNet, "_setCheckAvNet", eventNetSetCheckAvNet, ())                                                  \
  A(126, _onUpDataPcInfo, nullptr, eventNetOnRoomUserAction, (int, int, int, std::string))                             \
  A(127, _onInviteToJoinRoom, nullptr, eventNetOnFeedbackInviteRoomMember, (int, std::string, int, std::string))       \
  A(128, _onRespondInviteToJoinRoom, nullptr, eventNetOnInviteRoomMember, (int, std::string))                          \
  A(129, _onReceiveToken, nullptr, eventNetOnWebToken, (std::string))                                                  \
  C(130, _getUserLog, (std::string, int))                                                                              \
  A(131, _onGetReceGiftStatInfo, nullptr, eventNetOnGiftStatList1, (GiftStats))                                        \
  A(132, _onGetGiveGiftStatInfo, nullptr, eventNetOnGiftStatList2, (GiftStats))                                        \
  A(134, addRoomGroup, "addRoomGroup", eventNetAddRoomGroup, (int, std::string, bool, Ids))                            \
  A(135, updataRoomGroup, "updataRoomGroup", eventNetUpdataRoomGroup, (int, std::string, bool, Ids))                   \
  A(136, deleteRoomGroup, "deleteRoomGroup", eventNetDeleteRoomGroup, (int))

// Strips the parentheses from a table cell. A row has to wrap its kinds in them so that their
// commas don't split the macro arguments: NET_EXPAND (int, std::string) becomes int, std::string.
#define NET_EXPAND(...) __VA_ARGS__
// Builds the order for rows that pass values on as read. (int, std::string) gives
// index_sequence<0, 1>, and an empty cell gives an empty sequence, which raises the event without
// arguments.
#define NET_COUNT_SEQUENCE(...) std::index_sequence_for<__VA_ARGS__>
// Turns an A row into a member function. Row 0 becomes CNetMgr::onLogin(CDataPack*), which calls
// _handle<int, std::string> with the text "onLogin" and the tag of eventNetOnLogin.
#define NET_DEFINE_AS_READ(id, handler, log, event, kinds)                                           \
  void CNetMgr::handler(CDataPack* pack) {                                                           \
    _handle<NET_EXPAND kinds>(pack, log, EventTag<GameEvents::event>{}, NET_COUNT_SEQUENCE kinds{}); \
  }
// Same as above, but the order comes from the row. It must name valid positions among the kinds,
// counted from 0: row 115 reads int, Incomes, int, string and with 0, 3, 1, 2 passes int, string,
// Incomes, int.
#define NET_DEFINE_REORDERED(id, handler, log, event, kinds, order)                                               \
  void CNetMgr::handler(CDataPack* pack) {                                                                        \
    _handle<NET_EXPAND kinds>(pack, log, EventTag<GameEvents::event>{}, std::index_sequence<NET_EXPAND order>{}); \
  }
// C rows expand to nothing here, since their bodies follow below. Such a body is still required,
// because _registerHandlers takes its address.
#define NET_DEFINE_NONE(id, handler, kinds)
// Generates the handlers of all A and R rows. This has to come after the definition of _handle,
// whose template body is instantiated from here. A new message of either form needs only its table
// row in this file; registration and discarding use the same table.
NET_HANDLER_TABLE(NET_DEFINE_AS_READ, NET_DEFINE_REORDERED, NET_DEFINE_NONE)

void CNetMgr::updateFriendListItem(CDataPack* pack) {
  detail::logLine("updateFriendListItem");
  // The kinds of a handwritten handler appear twice, here and in its C row. _discard reads by the
  // row, so both lists have to change together.
  Values<Friend, int> values;
  values.read(*pack);
  // The id of the newest message still waiting: the lobby tells a friend's update
  // that comes with a room leave (82) from one of its own.
  int newest = -1;
  {
    // The queue can be filled from the plug-in's thread while this runs, so the walk needs the
    // lock. The inner block ends it before the event is raised: std::mutex is not recursive, and
    // an event that led back to code taking queueLock would otherwise block forever.
    std::lock_guard<std::mutex> lock(queueLock);
    for (const _tNetMsg& msg : msgQueue) {
      // The handler's own message doesn't count as a waiting one. With 37 and 82 waiting behind it
      // and its own entry already out of the queue, newest ends as 82; with nothing waiting it
      // stays -1.
      if (msg.pack == pack) break;
      newest = msg.msgId;
    }
  }
  if (!values.present()) {
    detail::logError("updateFriendListItem without its record: dropped");
    return;
  }
  // The event takes three arguments though the message carries two; the third is the queue lookup
  // from above, which is why this handler can't be a plain table row.
  GameEvents::raise<GameEvents::eventNetUpdateFriendListItem>(values.get<0>(), values.get<1>(), newest);
  values.free();
}

// Logs the message and raises no event.
void CNetMgr::onInviteMicOrder(CDataPack* pack) {
  detail::logLine("onInviteMicOrder");
  Values<int, std::string, MicOrder> values;
  // The values have to be read even though nobody uses them: the third is the address of a heap
  // copy, and it can be deleted only once a slot has taken it over.
  values.read(*pack);
  values.free();
}

// Like onInviteMicOrder, logs its name and raises no event; reading serves to get hold of the
// lobby record.
void CNetMgr::onGetLobbyServerInfo(CDataPack* pack) {
  detail::logLine("onGetLobbyServerInfo");
  Values<int, std::string, Lobby> values;
  values.read(*pack);
  // No present() check is needed on this path, because nothing dereferences the record and freeing
  // a null one does nothing.
  values.free();
}

// Written out because its log line shows fields of the record. The name is logged first by itself,
// then again with the details once the record is known to be there.
void CNetMgr::onGetSingerMicState(CDataPack* pack) {
  detail::logLine("onGetSingerMicState");
  Values<SingerMic> values;
  values.read(*pack);
  // Has to come before get<0>(), which would dereference the null address.
  if (!values.present()) {
    detail::logError("onGetSingerMicState without its record: dropped");
    return;
  }
  // Refers to the slot's heap copy, so info must not be used after values.free().
  const _tNetSingerMicInfo& info = values.get<0>();
  // With 32-bit ints the longest line is 102 characters: 52 of fixed text before the second
  // number, 14 after it, the two numbers with up to 11 each, and a state word of up to 25, less
  // the overlap of none. Longer formats would be cut by snprintf, which still terminates the text.
  char line[160];
  std::snprintf(line, sizeof(line), "onGetSingerMicState player_idx=%d song_idx=%d singer_state=%s", info.order.idx,
                info.order.songIdx, singerStateWord(info.state));
  detail::logLine(line);
  GameEvents::raise<GameEvents::eventNetOnGetSingerMicState>(info);
  values.free();
}

// Neither value is a heap record, so there is nothing to check for presence and nothing to free;
// the string goes with the Values object.
void CNetMgr::_onUpdateAVIpAndPort(CDataPack* pack) {
  detail::logLine("_onUpdateAVIpAndPort");
  Values<std::string, int> values;
  values.read(*pack);
  // The port travels as an int and the event takes 16 bits. The mask keeps the low ones: 8000
  // stays 8000, while 70000 would arrive as 4464.
  const unsigned short port = static_cast<unsigned short>(values.get<1>() & 0xFFFF);
  GameEvents::raise<GameEvents::eventNetOnUpdateAVIpAndPort>(values.get<0>(), port);
}

// Differs from _onUpdateAVIpAndPort in its event and in that it writes no log line of its own.
void CNetMgr::_getUserLog(CDataPack* pack) {
  Values<std::string, int> values;
  values.read(*pack);
  // Same narrowing as above; a value of -1 would become 65535.
  const unsigned short port = static_cast<unsigned short>(values.get<1>() & 0xFFFF);
  GameEvents::raise<GameEvents::eventNetUploadLog>(values.get<0>(), port);
}

// Fills the handler map from the table, one entry per row. An id without a row, such as 133, gets
// no handler. Ids have to be unique, because a later row with the same id would replace the
// earlier one here.
void CNetMgr::_registerHandlers() {
  // Many handler names are overloaded: the listener call takes the plain values, the handler takes
  // a pack. This type makes &CNetMgr::onLogin in the table pick the version with the CDataPack
  // parameter.
  typedef void (CNetMgr::*Member)(CDataPack*);
  struct Entry {
    int id;
    Member member;
  };
// The three entry macros differ just in how many cells they accept; each keeps the id and the
// handler and ignores the rest.
#define NET_ENTRY_AS_READ(id, handler, log, event, kinds) {id, &CNetMgr::handler},
#define NET_ENTRY_REORDERED(id, handler, log, event, kinds, order) {id, &CNetMgr::handler},
#define NET_ENTRY_OWN(id, handler, kinds) {id, &CNetMgr::handler},
  // Static, so the entries outlive the call: the lambdas stored below keep pointers into this
  // array.
  static const Entry kEntries[] = {NET_HANDLER_TABLE(NET_ENTRY_AS_READ, NET_ENTRY_REORDERED, NET_ENTRY_OWN)};
#undef NET_ENTRY_AS_READ
#undef NET_ENTRY_REORDERED
#undef NET_ENTRY_OWN
  // A member pointer to a virtual handler calls the most-derived override.
  for (const Entry& entry : kEntries) {
    // Points at the static entry itself. Capturing the loop reference by value would copy the
    // entry into each handler instead.
    const Entry* e = &entry;
    // The handler is tied to this bridge through the captured this, so it must not be called once
    // the bridge is gone. Assigning by id also means that a repeated registration replaces entries
    // and adds no duplicates.
    handlers[entry.id] = Handler([this, e](CDataPack* pack) { (this->*e->member)(pack); });
  }
}

namespace {

// Reads a message's values and frees its records without raising anything.
template <class... K>
void discardAs(CDataPack* pack) {
  // The same slots as in the handlers, so ownership works alike: if a read throws halfway, the
  // records read up to then are still freed.
  Values<K...> values;
  values.read(*pack);
  values.free();
}

}  // namespace

// For messages that will not reach a handler. Their records are heap copies known only by an
// address in the pack, so recycling the pack without this step would leak them. The pack itself is
// left to the caller.
void CNetMgr::_discard(int msgId, CDataPack* pack) {
  typedef void (*Discard)(CDataPack*);
// Keeps the id and the kinds of a row. Row 4 becomes {4, &discardAs<int, std::string, Lobby,
// Player>}, and rows with equal kinds share one function.
#define NET_DISCARD_AS_READ(id, handler, log, event, kinds) {id, &discardAs<NET_EXPAND kinds>},
#define NET_DISCARD_REORDERED(id, handler, log, event, kinds, order) {id, &discardAs<NET_EXPAND kinds>},
// This is where the kinds of a C row are used; the handwritten handlers don't take theirs from the
// table.
#define NET_DISCARD_OWN(id, handler, kinds) {id, &discardAs<NET_EXPAND kinds>},
  // Built on the first call and then shared by all bridges. It doesn't depend on the registered
  // handlers, so it still works after an unload has emptied their map.
  static const std::map<int, Discard> kDiscards = {
      NET_HANDLER_TABLE(NET_DISCARD_AS_READ, NET_DISCARD_REORDERED, NET_DISCARD_OWN)};
#undef NET_DISCARD_AS_READ
#undef NET_DISCARD_REORDERED
#undef NET_DISCARD_OWN
  if (!pack) return;
  // An id without a row is left unread, since its layout isn't known here.
  auto it = kDiscards.find(msgId);
  if (it != kDiscards.end()) it->second(pack);
}

}  // namespace Net
