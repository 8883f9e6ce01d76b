/*
 * Declares the receiver that the protocol client calls through ResponseBase, one override for each
 * numbered slot, plus the shared helper for tunnel events. A callback reaches the queue, the data
 * and the log through ctx(), and the class has no other state of its own. The bodies are spread
 * over several sources by feature: the link events, the log line and the ignored slots are in
 * Response.cpp, while the departure and kick notices stand with the leave-room steps that consume
 * them. Callbacks that share a wait id with a step must keep the id and the record layout in line
 * with that step.
 */
#pragma once
// The plug-in's reply receiver: every reply, notice, tunnel event and log line
// of the protocol client arrives here on the network thread and is handed to
// the logic thread as a network result, a new thing or a room-handler message.
// It never calls the client's listener and keeps nothing between calls.
#include <cstdint>

#include "roomlink/frame/NetContext.h"
#include "wire/ResponseBase.h"

namespace ac {

// The override marks make the compiler reject a signature that no longer matches ResponseBase, so
// a change has to be made in both classes. The number above a method names its slot; moving an
// override within this class does not move it in the base. Several methods have a parameter called
// ctx. In a definition that keeps this name it hides the ctx() method, which must then be called
// as this->ctx(). The const on ctx() covers the reference member alone: callers still get a
// context they can change.
class CResponse : public ResponseBase {
 public:
  // The plug-in-wide objects, reached through one context.
  CNetContext& ctx() const { return m_context.get(); }
  // Has to be spelled out: declaring any other constructor, even the deleted copy below, stops the
  // compiler from supplying a default one. It takes no context, so m_context is set up by its own
  // default constructor.
  CResponse() = default;
  // Deleting the copy also means that no move constructor is generated, so a receiver can't be
  // passed or returned as a copy of an existing one. Hand it around by pointer or reference.
  CResponse(const CResponse&) = delete;
  // Assignment is ruled out for the same reason, from an rvalue too, so the context reference of a
  // receiver is not replaced through assignment.
  CResponse& operator=(const CResponse&) = delete;

  // The operations in slot order.
  // 0
  void RecvChatToUser(int flag, int fromIdx, const char* text, int len) override;
  // 1
  void RecvChatToClub(int flag, int fromIdx, const char* text, int len) override;
  // 2
  void RecvChatToRoom(int flag, int code, int fromIdx, const char* text, int len) override;
  // 3
  void RecvSpeakerToAll(int flag, int kind, int fromIdx, const char* text, int len) override;
  // 4
  void RecvSpeakerToLobby(int flag, int fromIdx, const char* text, int len) override;
  // 5
  void RecvGiftInfo(int flag, int byteValue, int value0, int value1, int value2, int value3) override;
  // 6
  void RecvSystemBroad(int kind, const char* text, int len) override;
  // 7
  void RecvSystemNotice(const char* text, int len, int oneShot, int intervalMinutes) override;
  // 8
  void RecvRoomNotice(int flag, const char* text, int len) override;
  // 9
  void RecvQueryFriendLocation(int flag, int code, int value1, int value2, int value3, int ctx) override;
  // 10
  void RecvRoomMemberList(int flag, int code, const RoomMemberList* list, int ctx) override;
  // 11
  void RecvApplyRoomMember(int flag, int code, int ctx) override;
  // 12
  void RecvAuditAddApply(int flag, int code, int idx, int ctx) override;
  // 13 (ignored)
  void RecvRoomReply1058(int flag, int value) override;
  // 14
  void RecvRoomApplyList(int flag, int code, const RoomIdxList* list, int ctx) override;
  // 15
  void RecvUnchainMember(int flag, int code, int idx, int ctx) override;
  // 16
  void RecvSetRoomPesideAssistant(int flag, int code, int idx, int ctx) override;
  // 17
  void RecvSetRoomPesideAssistantNotify(int flag, int idx, int value) override;
  // 18
  void RecvSetRoomPeside(int flag, int code, int idx, int ctx) override;
  // 19
  void RecvSetRoomPesideNotify(int flag, int idx, int value) override;
  // 20
  void RecvSetRoomSubHost(int flag, int code, int idx, int ctx) override;
  // 21
  void RecvSetRoomSubHostNotify(int flag, int idx, int value) override;
  // 22
  void RecvRoomBlackList(int flag, int code, const RoomIdxList* list, int ctx) override;
  // 23
  void RecvAddDelBlack(int flag, int code, int idx, int type) override;
  // 24
  void RecvRoomPanelInfo(int flag, int code, const RoomPanelRecord* panel) override;
  // 25
  void RecvSetRoomPassword(int flag, int value, int ctx) override;
  // 26
  void RecvSetRoomPasswordNotify(int flag, int idx, int pwdFlag) override;
  // 27
  void RecvSetRoomSwitch(int flag, int value, int switchValue, int ctx) override;
  // 28
  void RecvSetRoomSwitchNotify(int ret, int idx, int switchValue) override;
  // 29
  void RecvSetRoomPrivate(int flag, int value, int switchValue, int ctx) override;
  // 30
  void RecvSetRoomPrivateNotify(int ret, int idx, int switchValue) override;
  // 31
  void RecvSetUserInOutSwitch(int flag, int value, int switchValue, int ctx) override;
  // 32
  void RecvSetUserInOutSwitchNotify(int flag, int idx, int switchValue) override;
  // 33
  void RecvSetGetMicSwitch(int flag, int value, int switchValue, int ctx) override;
  // 34
  void RecvSetOnMicSwitch(int flag, int value, int switchValue, int ctx) override;
  // 35
  void RecvSetGetMicSwitchNotify(int ret, int idx, int switchValue) override;
  // 36
  void RecvSetOnMicSwitchNotify(int ret, int idx, int switchValue) override;
  // 37
  void RecvModifyRoomName(int flag, int value, int ctx) override;
  // 38
  void RecvModifyRoomNameNotify(int ret, int roomId, const char* name, int len) override;
  // 39
  void RecvSetRoomAffiche(int flag, int value, int ctx) override;
  // 40
  void RecvSetRoomAfficheNotify(int ret) override;
  // 41
  void RecvAllowRoomAllChat(int flag, int value, int switchValue, int ctx) override;
  // 42
  void RecvAllowRoomAllChatNotify(int ret, int idx, int switchValue) override;
  // 43
  void RecvSetRoomSalutatory(int flag, int value, int ctx) override;
  // 44
  void RecvSetRoomSalutatoryNotify(int ret, int idx) override;
  // 45
  void RecvSetRoomLogo(int flag, int value, int ctx) override;
  // 46 (ignored)
  void RecvSetRoomLogoNotify(int ret, int idx) override;
  // 47
  void RecvRoomAttrNotify(int roomId) override;
  // 48
  void RecvCreateRoom(int flag, int code, const RoomEntryRecord* room) override;
  // 49
  void RecvCreateRoomNotify(int flag, int code, const RoomEntryRecord* room) override;
  // 50
  void RecvRoomListChange(int roomId) override;
  // 51 (ignored)
  void ReservedSlot51(int value) override;
  // 52
  void RecvLeaveRoom(int roomId) override;
  // 53
  void RecvRoomDelete(int playerIdx) override;
  // 54
  void RecvRoomUserCount(int roomId) override;
  // 55
  void RecvPartInfo(int flag, int ret, const PartInfoRecord* info, int ctx) override;
  // 56
  void RecvPartInfoEx(int flag, int ret, const PartInfoRecord* info, int ctx) override;
  // 57 (ignored)
  void RecvRoomList(int flag, const LobbyRoomList* list) override;
  // 58
  void RecvRoomListEx(int flag, const RoomEntryList* list) override;
  // 59
  void RecvSingReward(int expChange, int silverChange) override;
  // 60
  void RecvRoomScore(int idx, int zero, const char* scoreInfo, int len) override;
  // 61
  void RecvGivOnevjMic(int idx, int value) override;
  // 62
  void RecvApplyGetVJmic(int idx) override;
  // 63
  void RecvApplyAddFriend(int idx) override;
  // 64 (link event)
  void OnAuthConnected() override;
  // 65 (link event)
  void OnLobbyConnected() override;
  // 66 (link event)
  void OnRoomConnected() override;
  // 67 (link event)
  void OnChannellistConnected() override;
  // 68 (link event)
  void OnAuthConnectTimeout() override;
  // 69 (link event)
  void OnLobbyConnectTimeout() override;
  // 70 (link event)
  void OnRoomConnectTimeout() override;
  // 71 (link event)
  void OnChannellistConnectTimeout() override;
  // 72 (link event)
  void OnAuthClosed(int reason) override;
  // 73 (link event)
  void OnLobbyClosed(int reason) override;
  // 74 (link event)
  void OnRoomClosed(int reason) override;
  // 75 (link event)
  void OnChannellistClosed(int reason) override;
  // 76 (ignored)
  void RecvIdxAuth(int flag, int code, const char* token, int len) override;
  // 77
  void RecvIdAuth(int flag, int code, const char* token, int len) override;
  // 78 (ignored)
  void RecvNewestToken(int flag, int code) override;
  // 79
  void RecvChannellist(int flag, int code, const ChannelLobbyList* list, int zero) override;
  // 80
  void RecvLoginLobby(int flag, int code, const LoginLobbyRecord* login, const LoginExtraRecord* extra,
                      int ctx) override;
  // 81
  void RecvFriendLogin(int flag, const RelationRecord* who) override;
  // 82
  void RecvFriendLogout(int flag, const RelationRecord* who) override;
  // 83
  void RecvGetUserInfo(int flag, int code, const UserRecord* user) override;
  // 84
  void RecvFriendList(int flag, int code, const RelationList* list) override;
  // 85
  void RecvBlackList(int flag, int code, const RelationList* list) override;
  // 86 (ignored)
  void RecvClubList(int flag, int code, const ClubList* list) override;
  // 87
  void RecvAddFriend(int flag, int code, int idx) override;
  // 88
  void RecvAddBlack(int flag, int code, int ctx) override;
  // 89
  void RecvDelFriend(int flag, int code, int ctx) override;
  // 90
  void RecvDelBlack(int flag, int code, int ctx) override;
  // 91 (ignored)
  void RecvApplyAddClub(int flag, int ret, int ctx) override;
  // 92 (ignored)
  void RecvApplyExitClub(int flag, int ret, int ctx) override;
  // 93 (ignored)
  void RecvApplyListCount(int flag, int code, int count, int ctx) override;
  // 94 (ignored)
  void RecvApplyList(int flag, int code, const ApplyList* list, int ctx) override;
  // 95 (ignored)
  void RecvApprovelResultFlag1(int flag, const RetIdRecord* record) override;
  // 96 (ignored)
  void RecvApprovelResultFlag0(int flag, const RetIdRecord* record) override;
  // 97
  void RecvAddClubNotice(int flag, int idx, const char* name, int roomId, int value) override;
  // 98
  void RecvRoomAddClubNotice(int opIdx, int ret) override;
  // 99
  void RecvAddClubMessage(int flag, int idx, const char* name, int value) override;
  // 100
  void RecvExitClubNotice(int flag, int idx, const char* name, int value) override;
  // 101
  void RecvRoomExitClubNotice(int idx) override;
  // 102
  void RecvDelClubNotice(int flag, int idx, const char* name, int roomId, int value) override;
  // 103
  void RecvRoomDelClubNotice(int idx, int value) override;
  // 104 (ignored)
  void RecvCreateClub(int flag, int code, int ret, int ctx) override;
  // 105 (ignored)
  void RecvDismissClub(int ret, int ret2, int ctx) override;
  // 106 (ignored)
  void RecvClubInfo(int flag, int code, const InfoRowRecord* row, int ctx) override;
  // 107
  void RecvGetRoomInfo(int flag, const RoomInfoRecord* room) override;
  // 108
  void RecvCreateAvatar(int flag, int code) override;
  // 109
  void RecvChangeAvatar(int flag, int code) override;
  // 110
  void RecvChangeNickName(int flag, int code, const char* name, int len) override;
  // 111
  void RecvUserInfoNotify(int flag, const RelationStateRecord* who) override;
  // 112
  void RecvUserStateNotify(int flag, const RelationStateRecord* who) override;
  // 113
  void RecvAddFriendNotice(int flag, int idx) override;
  // 114 (ignored)
  void RecvGetLobbyInfo(int flag, int code, const ValueTextRecord* record, int ctx) override;
  // 115
  void RecvClubApplyNotify(int idx, int value) override;
  // 116
  void RecvConfirmToken(int flag, int code) override;
  // 117
  void RecvEnterRoom(int flag, int code, const RoomIdentityRecord* result, int ctx) override;
  // 118
  void RecvUserEnterRoom(int flag, const UserIdentityRecord* user) override;
  // 119
  void RecvUserLeaveRoom(int flag, int idx) override;
  // 120
  void RecvGetRoomAllInfomation(int flag, int code, const RoomAllInfoRecord* room, int zero) override;
  // 121
  void RecvRoomWaitMic(int flag, const MicQueueRecord* entry) override;
  // 122
  void RecvMicOrderChange(int flag, const MicQueueRecord* entry) override;
  // 123
  void RecvRoomOnMicReadyOK(int flag, int idx) override;
  // 124
  void RecvRoomCancleWaitMic(int flag, int opIdx, int bopIdx) override;
  // 125
  void RecvRoomWaitMicPK(int flag, const MicQueueRecord* entry) override;
  // 126
  void RecvRoomCancleWaitMicPK(int flag, int idx, int bopIdx) override;
  // 127
  void RecvRoomUpWaitMic(int flag, const MicMoveRecord* move) override;
  // 128
  void RecvRoomDownWaitMic(int flag, const MicMoveRecord* move) override;
  // 129
  void RecvRoomKickSomeOne(int value, int idx) override;
  // 130
  void RecvRoomOnvjMic(int flag, int idx) override;
  // 131
  void RecvRoomOffvjMic(int flag, int idx) override;
  // 132
  void RecvRoomGiveOffMic(int flag, int idx) override;
  // 133
  void RecvRoomForbidenSomeOne(int flag, const RoomFlagRecord* record) override;
  // 134 (ignored)
  void RecvRoomReply1032(int flag, const RoomFlagRecord* record) override;
  // 135 (ignored)
  void RecvRoomUpdateMgrList(int flag, const RoomFlagRecord* record) override;
  // 136
  void RecvSendFlowerNotify(int flag, const FlowerRecord* gift) override;
  // 137
  void RecvRoomLoginElsewhere() override;
  // 138
  void RecvLoginElsewhere() override;
  // 139
  void RecvGetRoomSimpleInfo(int flag, int code, const RoomSimpleList* list) override;
  // 140
  void RecvGetRoomSimpleInfoEx(int flag, int code, const RoomSimpleList* list, int form) override;
  // 141
  void RecvExitRoomMember(int flag, int code) override;
  // 142
  void RecvRenewShop(int flag, const char* data, int len) override;
  // 143
  void RecvLobbyOnlineNum(int flag, int code, const LobbyOnlineList* list) override;
  // 144
  void RecvSendFlower(int flag, int code, int itemIdx, int count, int targetIdx, int gold, int silver) override;
  // 145
  void RecvSendSpeakerToAll(int flag, int code, int value1, int value2) override;
  // 146
  void RecvSendSpeakerToLobby(int flag, int code, int value1, int value2) override;
  // 147
  void RecvSetRoomMember(int flag, int code, int idx, int ctx) override;
  // 148
  void RecvSetRoomMemberNotify(int flag, int idx, int value) override;
  // 149
  void RecvRoomUserInfoNotify(int flag, int value) override;
  // 150 (ignored)
  void RecvRoomReply1128(int value) override;
  // 151
  void RecvBuyPack(int flag, int code, int gold, int silver, const short* goodsIds, const int* values, int count,
                   const char* buyDay) override;
  // 152
  void RecvGiveBuyPack(int flag, int code, int idx, int gold, int silver) override;
  // 153
  void RecvGetPack(int flag, int code, const PackItem* items, int count, int ret) override;
  // 154
  void RecvDelPack(int flag, int code, int ctx) override;
  // 155
  void RecvPackTimeout(int count, const int* ids) override;
  // 156
  void RecvPresentGoods(int senderIdx, int globalId, int goodsId, const char* buyDay) override;
  // 157
  void RecvUsePack(int flag, int code, int ctx) override;
  // 158
  void RecvLevelUp(int idx, int level) override;
  // 159
  void RecvLevelExp(int nexp, int level) override;
  // 160
  void RecvVipChange(int idx, int vipLevel, int isVip) override;
  // 161
  void RecvCoinChange(int gold, int silver) override;
  // 162
  void RecvUpdataMyInfo() override;
  // 163
  void RecvSendFireworks(int flag, int code, int cateIdx, int number, int gold, int silver) override;
  // 164
  void RecvFireworksNotify(int playerIdx, int cateIdx, int count) override;
  // 165 (ignored)
  void RecvLuckMultiple(int roomId, int optIdx, int giftId, int luckMultiple) override;
  // 166
  void RecvLucky(int playerIdx, int cateIdx, int lotte) override;
  // 167
  void RecvGetGiftTopList(const GiftTopRecord* list) override;
  // 168
  void RecvGetOnlineTime(int idx, int currentDayTime, int currentOnlineTime) override;
  // 169
  void RecvGetNewUserTask(int step) override;
  // 170
  void RecvTaskStep(int flag, int code, int value1, int value2, int value3, int value4) override;
  // 171
  void RecvTaskGift(int flag, int code, int itemId, int objectId, const char* timeText) override;
  // 172
  void RecvGoodsChange() override;
  // 173
  void RecvPackClear() override;
  // 174
  void RecvGetUserSeel(int userIdx, int giftIdx) override;
  // 175
  void RecvUserFlagNotify(int idx, int state) override;
  // 176
  void RecvRoomLogoNotify(int roomId, const char* logo, int len) override;
  // 177
  void RecvGroupVersion(int versionId) override;
  // 178
  void RecvGetGroupInfo(int count, const GroupRecord* groups) override;
  // 179
  void RecvGetRoomListInGroup(int groupId, int count, const int* roomIds) override;
  // 180
  void RecvUploadLogServer(const char* serverIp, int serverPort) override;
  // 181
  void RecvRemoveStamp(int idx, int value) override;
  // 182
  void RecvStampPlayerList(int idx, int value) override;
  // 183
  void RecvShowRoomIncome(int income) override;
  // 184
  void RecvShowRoomGetIncome(const IncomeRecord* rows, int count) override;
  // 185
  void RecvGetRoomIncome(int ret) override;
  // 186
  void RecvGiftChange() override;
  // 187
  void RecvPowerChange() override;
  // 188
  void RecvAvIpPort(const char* telecomIp, int telecomPort, const char* netcomIp, int netcomPort) override;
  // 189
  void RecvRoomManagerChange(int gmIdx, int isAdd) override;
  // 190
  void RecvSendPcData(int value, const char* data, int len) override;
  // 191
  void RecvInviteJoinRoom(int seq, int flag, int code) override;
  // 192
  void RecvInviteJoinRoomNotify(int playerIdx) override;
  // 193
  void RecvGetGiftSend(int count, const GiftLogEntry* entries) override;
  // 194
  void RecvGetGiftRecv(int count, const GiftLogEntry* entries) override;
  // 195
  void RecvWebPage(const char* body, int len) override;
  // 196: "NET_UTIL:" and the formatted text, cut to 1023 bytes, as one log line.
  __attribute__((format(printf, 2, 3))) void OnLog(const char* format, ...) override;

  // 197.
  virtual ~CResponse();

  // The wait id that a tunnel's link events use: 1 auth, 2 channel list,
  // 3 lobby (connected, time-out), 4 lobby closed, 5 room.
  void postLinkEvent(int32_t state, int32_t reason, int32_t waitId);

 private:
  // The one data member, read through ctx() on each use. Callbacks arrive on the network thread
  // while their results are handled on the logic thread, so a further member that both sides touch
  // would need its own locking. Data for the logic thread belongs in the posted record or in the
  // objects behind the context.
  CNetContextRef m_context;
};

}  // namespace ac
