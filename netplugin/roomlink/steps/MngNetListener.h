#pragma once
// Report steps: the steps that talk to the client's listener.
#include "roomlink/frame/ThingBase.h"

namespace ac {

class CStepParams;

class CMngNetListener : public CThingBase {
 public:
  // Moves the current thing to the held list; its running step runs again on release.
  virtual bool holdThing() = 0;

  // Ends the account login with onLogin; on success starts the token refresh.
  void endLoginGame(CStepParams*);
  void reportLobbyList(CStepParams*);
  void reportLobbyListUpdate(CStepParams*);
  // Optional {reason int32}: onLogoutLobby; clears the token-refresh hold.
  void reportLogoutLobby(CStepParams*);
  // Ends the lobby login with onLoginLobby; on success submits the lobby watcher.
  void endLoginLobby(CStepParams*);
  void reportLoginElsewhere(CStepParams*);
  // {kind byte, text}: systemSpeak with the text behind the chat font markup.
  void reportSystemSpeak(CStepParams*);
  // One player record of a fetch: addFriendListItem / addBlackListItem.
  void reportFriendItem(CStepParams*);
  void reportBlackItem(CStepParams*);
  // The friend and black-list answers. A player whose record is not held is fetched
  // first, a friend whose place is unknown is asked for; the step then runs again.
  // {idx int32, mode int32}: onResponseAddFriend (2010 counts as mode 4).
  void reportAddFriend(CStepParams*);
  // {idx int32, answer int32}: onReplyAddFriend.
  void reportReplyAddFriend(CStepParams*);
  // {idx int32}: onAddBlack, onDeleteFriend, onDeleteBlack with the list changes.
  void reportAddBlack(CStepParams*);
  void reportDelFriend(CStepParams*);
  void reportDelBlack(CStepParams*);
  // {idx int32}: forwardAddFriend with the requester.
  void reportFriendRequest(CStepParams*);
  // {idx int32}: onGetPlayerInfo with the held record.
  void reportPlayerInfo(CStepParams*);
  // Optional {idx int32}, else the own player: onGetPlayerInfo, and updateFriendListItem for a friend.
  void reportPlayerChanged(CStepParams*);
  // changeCoin with the own coin values; updateOnlineTime(second, first).
  void reportCoins(CStepParams*);
  void reportOnlineTime(CStepParams*);
  // {lobby id int32} / {room id int32}: answered from the held records.
  void reportLobbyInfo(CStepParams*);
  void reportRoomInfo(CStepParams*);
  // Optional {room id int32}: addRoomListItem; without, every held room, then the
  // refresh timer and the simple room information.
  void reportRoomList(CStepParams*);
  // Optional {room id int32} (0: the current room): updateRoomListItem, or
  // deleteRoomListItem for a room not held; without, every refreshed room.
  void refreshRoomList(CStepParams*);
  // onFeedbackCreateRoom with the entry the reply left in the thing's data.
  void reportCreateRoom(CStepParams*);
  // onFeedbackGetRoomPassword with the current room's password; a failure in a
  // room asks for the panel again, 5 ticks later.
  void reportRoomPassword(CStepParams*);
  // {room id int32}: ends the room login with onLoginRoom.
  void finishLoginRoom(CStepParams*);
  // Optional {reason int32, idx int32 for 99}: onLogoutRoom and back to the lobby.
  void endLogoutRoom(CStepParams*);
  // {reason int32, idx int32, by idx int32 for 105}: a player left the room.
  void reportPlayerLeftRoom(CStepParams*);
  // _clearBagInfo.
  void reportClearBag(CStepParams*);
  // Optional {kind, four values int32}: _broadcastGift2, and the values kept; without
  // input the kept broadcast again, when one came.
  void reportGiftBroadcast2(CStepParams*);
  // The avatar and nickname reports: onCreateAvatar, onChangeAvatar ({value int32}),
  // onFeedbackChangeNickname.
  void reportCreateAvatar(CStepParams*);
  void reportChangeAvatar(CStepParams*);
  void reportChangeNickName(CStepParams*);
  // {count, count (goods id, amount) int32 pairs}: _onBuyGoods, then _onBuyGoods2 by goods id.
  void reportBuyGoods(CStepParams*);
  // {receiver int32}: _onPresentGoods.
  void reportGiveGoods(CStepParams*);
  // _addBagInfo with the pending bag items.
  void reportBagItems(CStepParams*);
  // {count, ids}: _onDeleteBagItem; {id}: _onUseBagItem; {count, ids}: _expiredBagItem.
  void reportDelPack(CStepParams*);
  void reportUsePack(CStepParams*);
  void reportBagExpired(CStepParams*);
  // changeGoods.
  void reportGoodsChanged(CStepParams*);
  // onMissionStepStart, onMissionStepComplete; a done step advances the known mission step.
  void reportNewUserTask(CStepParams*);
  void reportTaskStep(CStepParams*);
  // Chat and notices. {from idx int32, text}: onChat2User.
  void reportChatToUser(CStepParams*);
  // {value int32, name field and text}: onChat2Club; {skipped int32, value int32, ...}:
  // speak2All; {value int32, ...}: speak2Lobby with the current lobby.
  void reportChatToClub(CStepParams*);
  void reportSpeakToAll(CStepParams*);
  void reportSpeakToLobby(CStepParams*);
  // {code int32}, then on 0 {from idx int32, text}: onChat2Room.
  void reportChatToRoom(CStepParams*);
  // {code int32}, then on 0 {idx field, name field and message}: onRoomTmpMsg.
  void reportRoomTmpMsg(CStepParams*);
  // {kind int32, minutes int32, text}: onReceiveSystemNotice.
  void reportSystemNotice(CStepParams*);
  // onChat2All / onChat2Lobby with the own coin values after the payment.
  void reportSpeakerToAll(CStepParams*);
  void reportSpeakerToLobby(CStepParams*);
  // The shop data as it came: onRenewShop.
  void reportRenewShop(CStepParams*);
  // {port int16, address text}: getUserLog.
  void reportUploadLog(CStepParams*);
  // {receiver or 0, a, b}: onUseGift with the coin values after the payment.
  void reportUseGift(CStepParams*);
  // {sender, receiver, goods id, count, left count}: broadcastGift; held until the
  // next room entry outside a room.
  void reportGiftBroadcast(CStepParams*);
  // onReceiveRoomShareLog with the kept income rows and the total; onFeedbackGetRoomShare.
  void reportRoomIncomeLog(CStepParams*);
  void reportRoomIncomeTaken(CStepParams*);
  // onGetReceGiftStatInfo / onGetGiveGiftStatInfo with the whole list.
  void reportGiftRecvStats(CStepParams*);
  void reportGiftSendStats(CStepParams*);
  // {idx int32}: onInviteToJoinRoom; onRespondInviteToJoinRoom.
  void reportInviteJoinRoom(CStepParams*);
  void reportRoomInvitation(CStepParams*);
  // {title text, count, 76-byte entries}: onReceiveRankingListGiftInfo.
  void reportGiftTopList(CStepParams*);
  // {idx int32, optional count int32}: getStampPlayerList; {idx, value}: broadcastRemoveStamp.
  void reportStampList(CStepParams*);
  void reportRemoveStamp(CStepParams*);
  // {idx, value, value2}: broadcastRaffleWinners.
  void reportRaffleWinners(CStepParams*);
  // changeGift, changePower.
  void reportGiftChanged(CStepParams*);
  void reportPowerChanged(CStepParams*);
  // The end of a song: giveupMic and deleteRoomMicOrderListItem for the singer (and partner).
  void reportMicOver(CStepParams*);
  // onGetSingerMicState with the next singer slot, then the call of the slot after it.
  void reportMicState(CStepParams*);
  // Room membership. The thing's data {idx}: addRoomMemberListItem once the record is held.
  void reportMember(CStepParams*);
  // {idx}: onSetRoomPlayerPermissions1; onAddRoomBlackListItem; onDeleteRoomBlackListItem.
  void reportSetPermission(CStepParams*);
  void reportAddRoomBlack(CStepParams*);
  void reportDelRoomBlack(CStepParams*);
  // {kind, idx, (skipped)}: the manager list's add (1), update (2) or delete (3).
  void reportManagerChange(CStepParams*);
  // {direction byte, value int32, figures text}: onUpDataPcInfo with the quality level.
  void reportNetQuality(CStepParams*);
  // {address text, port int16, address text, port int16}: onUpdateAVIpAndPort by the line.
  void reportAvAddress(CStepParams*);
  // Every cached group of the current lobby: addRoomGroup / deleteRoomGroup.
  void reportRoomGroups(CStepParams*);
  void removeRoomGroups(CStepParams*);
};

}  // namespace ac
