#pragma once
// The request interface of the game protocol client. Every call returns at
// once: requests are queued and encoded on the client's network thread;
// answers and connection events come back through ResponseBase. Callable from
// any thread; texts (GBK) and buffers are copied before the call returns.
// Timeouts are ms; userIdx values are players' server indexes.
#include <cstdint>

#include "base/VelaExport.h"
#include "wire/ResponseBase.h"

class WIRETALK_API RequestBase {
 public:
  RequestBase() = default;

  // Lifecycle. The client runs once per load of the library; the handler stays the
  // caller's and must outlive StopClient.
  void SetResponseHandle(ResponseBase* handler);
  int StartClient();
  void StopClient();
  bool IsConnectLobby();
  bool IsConnectRoom();
  const char* GetToken();
  unsigned GetTokenlen();

  // Tunnel commands: 0 queued, -1 refused.
  int ConnectAuth(const char* host, short port, int timeout);
  int DisConnectAuth();
  int ConnectLobby(const char* host, short port, int timeout);
  int DisConnectLobby();
  int ConnectChannellist(const char* host, short port, int timeout);
  int DisConnectChannellist();
  // mode 2 or 99.
  int ConnectRoom(const char* host, short port, int mode, int timeout);
  int DisConnectRoom();

  // Authentication, channel list and login.
  int IdPassAuth(const char* userId, const char* password);
  int IdxPassAuth(int userIdx, const char* password);
  int GetNewestToken();
  int GetChannellist(int channelSelector);
  int GetLobbyOnlineNum();
  int LoginLobby(int lobbyId);
  int LobbyKeepAlive();
  int ConfirmToken();

  // Web page: a GET when bodyLength <= 0, else a form POST. -1 for a URL of
  // 128 characters or more or a body over 1024 bytes.
  int GetWebPage(char* url, char* body, int bodyLength);

  // Lobby and room catalogue.
  // Each returns 0 queued, -1 refused (SetRoomSalutatory also -2). Lobby
  // requests need the lobby login (DelPack, UsePack only its connection),
  // room requests the room login. A request whose fields would not fit its
  // frame is refused. Records: "wiretalk/request/RequestRecords.h".
  // Users, friends, black list.
  int GetUserInfo(int userIdx);
  int GetUserInfo(int* const userIdxs, int count);  // count <= 1000
  int GetUserSeel(int* userIdxs, int count);        // count <= 16380
  int GetFriendListWithUserInfo();
  int GetFriendListWithoutUserInfo();
  int GetBlackListWithUserInfo();
  int GetBlackListWithoutUserInfo();
  int AddFriend(int userIdx);
  int AddBlack(int ctx, int userIdx);
  int DelFriend(int ctx, int userIdx);
  int DelBlack(int ctx, int userIdx);
  int ApplyAddFriend(int userIdx, char answer);
  int QueryFriendLocation(int ctx, int userIdx);
  int GetLobbyInfo(int ctx, int target);
  int GetPartInfo(int ctx, int userIdx);
  int GetOnlineTime(int userIdx);
  // Clubs.
  int GetClubListWithUserInfo();
  int GetClubListWithoutUserInfo();
  int ApplyAddClub(int ctx, int clubId);
  int ApplyExitClub(int ctx, int value);
  int GetApplyListCount(int ctx, int clubId, int value);
  int GetApplyList(int ctx, int b, int c, int d, int value);
  int ApprovelResult(int count, const int* ids, char flag);  // count <= 500
  int CreateClub(int ctx, const char* text1, const char* text2, const char* text3, const char* text4, int value);
  int DismissClub(int ctx, int value);
  int GetClubInfo(int ctx, int clubId);
  int ChangeClubInfo(int ignored1, int ignored2, const char* text);   // admitted, not sent
  int ChangeClubAssistant(int ignored1, int ignored2, int ignored3);  // admitted, not sent
  // Lobby chat and speakers (messages cut to 65523 bytes).
  int ChatToUser(int userIdx, const char* text);
  int SendChatToUser(int userIdx, const char* buffer, int length);
  int ChatToClub(int clubId, const char* text);
  int SendChatToClub(const char* buffer, int length);
  int ChatToLobby(const char* text);
  int ChatToAll(const char* text);
  int BroadAll(const char* text);
  int SendSpeakerToAll(const char* buffer, int length);
  int BroadLobby(int lobbyId, const char* text);
  int SendSpeakerToLobby(int lobbyId, const char* buffer, int length);
  int SendSysteInfo(char* buffer, int length);  // 0 < length < 2048
  int GetSystemBroad();
  // Room lists, avatar, shop, pack, tasks.
  // Arguments named ignored are not sent.
  int GetRoomList(int ignored);
  int GetRoomList(int value, int ignored);
  int GetRoomListEx(int ignored, int mode);               // mode 99: as GetRoomList
  int GetRoomInfo(int ignored, int count, int* roomIds);  // count <= 124
  int GetTmpRoomInfo(int roomId);
  int GetRoomSimpleInfo();
  int GetRoomSimpleInfoEx(int mode);
  int GetGroupInfo();
  int GetRoomListInGroup(int groupId);
  int CreateRoom(struct ResultData_CreateRoom* room);
  int CreateAvatar(char* nickname, struct ResultData_Avatar_Updata* avatar);
  int ChangeAvatar(struct ResultData_Avatar_Updata* avatar);
  int ChangeNickName(int ownIdx, char* nickname, int length);                     // length is not read
  int BuyPack(struct ResultData_Buy* entries, int count, int mode, int userIdx);  // mode 0 buy, 1 present
  int GetPack();
  int DelPack(int ctx, int* ids, int count);  // count <= 13
  int UsePack(int id);
  int GetNewUserTask();
  int TaskStep(short step);
  int TaskGift(short step);
  int GetGiftInfo();
  int GetGiftTopList();
  // Room session, microphone queue, chat, gifts.
  int EnterRoom(int ctx, int roomId, const char* password);
  // roomId is not sent: the logged-in room is meant.
  int GetRoomAllInfomation(int roomId);
  int RoomKeepAlive();
  int GetRoomPanelInfo(int roomId);
  int LeaveRoom();
  int ExitRoomMember();
  // The song queue: the song id, the selection and the mode (1..3); the PK queue.
  int RoomWaitMic(short songId, short selection, char mode);
  int RoomCancleWaitMic(int userIdx);
  int RoomWaitMicPK(int pkValue, short songId, short selection);
  int RoomCancleWaitMicPK(int userIdx);
  // Moves the player's entry of the song (pk 0) or PK (pk 1) queue; step 0 or 1.
  int RoomUpWaitMic(char pk, int userIdx, char step);
  int RoomDownWaitMic(char pk, int userIdx, char step);
  int RoomOnMicReadyOK();
  int RoomOffMicReady();
  int RoomScore(const char* data, int length);  // 0 < length <= 256
  int RoomOnvjMic();
  int RoomOffvjMic();
  int RoomGivOnevjMic(int userIdx);
  int RoomGiveOffvjMic(int userIdx);
  int RoomGiveOffMic(int userIdx);
  int InviteMic(int userIdx);
  int ApplyGetVJmic(int userIdx, char value);
  int RoomPrivateChat(int ignored, int userIdx, const char* text);  // ignored is not sent
  int RoomPublicChat(const char* text);
  int SendChatToRoom(const char* buffer, int length);
  int SendRoomNotice(const char* text);
  int SendRoomNotice(const char* buffer, int length);
  int SendFlower(int senderIdx, int item, int count, int target);  // senderIdx is not sent
  int SendFireworks(int giftId, int count);
  int ShowRoomIncome();
  int ShowRoomGetIncome();
  int GetRoomIncome();
  int SendPcData(char* data, int length);         // 0 < length < 1024
  int InviteJoinRoom(int userIdx, int sequence);  // sequence >= 0
  int ReInviteJoinRoom(char answer);
  int GetGiftSend();
  int GetGiftRecv();
  // Room membership and settings (ctx is handed back with the answer).
  // add 1 adds to the room's black list, 0 removes.
  int AddDelBlack(int userIdx, char add);
  int RoomUpdateBlackList(int ignored, int userIdx, char add);  // ignored is not sent
  int RoomUpdateMgrList(int userIdx, char a, char b);
  int RoomKickSomeOne(int userIdx);
  int RoomForbidenSomeOne(int userIdx, char forbid);
  int GetBlackList(int ctx);
  int GetRoomApplyList(int ctx);
  int ApplyRoomMember(int ctx);
  int AuditAddApply(int ctx, int userIdx, char decision);
  int GetRoomMemberList(int ctx);
  int UnchainMember(int ctx, int userIdx);
  int SetRoomPesideAssistant(int ctx, int userIdx);
  int SetRoomPeside(int ctx, int userIdx);
  int SetRoomSubHost(int ctx, int userIdx);
  int SetRoomMember(int ctx, int userIdx);
  int SetRoomPassword(int ctx, const char* password, int length);  // at most 32
  // Room switches: on non-zero.
  int SetRoomSwitch(int ctx, char on);
  int SetRoomPrivate(int ctx, char on);
  int SetUserInOutSwitch(int ctx, char on);
  int SetGetMicSwitch(int ctx, char on);
  int SetOnMicSwitch(int ctx, char on);
  int ModifyRoomName(int ctx, const char* name, int length);    // cut to 50
  int SetRoomAffiche(int ctx, const char* notice, int length);  // at most 1013
  int AllowRoomAllChat(int ctx, char on);
  int SetRoomSalutatory(int ctx, const char* greeting, int length);  // -2 above 1023
  int SetRoomLogo(int ctx, const char* path, int length);            // at most 256
                                                                     // End of the catalogue.
};

WIRETALK_API RequestBase& GetRequestInstance();
