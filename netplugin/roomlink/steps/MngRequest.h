#pragma once
// Request steps: each sends at most one request of the protocol client.
#include <cstdint>

#include "roomlink/frame/ThingBase.h"
#include "wire/RequestBase.h"

namespace ac {

class CStepParams;

class CMngRequest : public CThingBase {
 public:
  // Connects to the auth or channel-list server; the time-out fires 21 ticks later.
  void connectAuth(CStepParams*);
  void connectChannelList(CStepParams*);
  // After a time-out on the link event: the connect again, at most twice.
  void retryAuthConnect(CStepParams*);
  void retryChannelListConnect(CStepParams*);
  // IdPassAuth with the stored account; 2 while the token refresh is held.
  void idPassAuth(CStepParams*);
  // {selector int32}
  void getChannelList(CStepParams*);
  void getLobbyOnlineNum(CStepParams*);
  void disconnectLobby(CStepParams*);
  // Tolerant list requests: an earlier code is cleared first.
  void getFriendList(CStepParams*);
  void getBlackList(CStepParams*);
  // {count int32, idxs int32}: GetUserInfo for them.
  void getUserInfo(CStepParams*);
  // {idx int32}: QueryFriendLocation (-1 when refused).
  void queryFriendLocation(CStepParams*);
  // {idx int32, ...}: AddFriend (33 when refused).
  void requestAddFriend(CStepParams*);
  // {idx int32, answer int32}: ApplyAddFriend with the answer (1 accept, 2 refuse, 3
  // nothing sent), then waits for the reply (35); 37 or 40 when refused.
  void replyAddFriend(CStepParams*);
  // {idx int32}: AddBlack (35), DelFriend (34), DelBlack (36) when refused.
  void addBlack(CStepParams*);
  void delFriend(CStepParams*);
  void delBlack(CStepParams*);
  // Connects to the lobby to enter at the address the network type picks; -1 without
  // a lobby id, 14 when refused. Another network type sends nothing and waits for the time-out.
  void connectLobby(CStepParams*);
  void retryLobbyConnect(CStepParams*);
  // LoginLobby with the lobby to enter (17 when refused).
  void loginLobby(CStepParams*);
  void getSystemBroad(CStepParams*);
  // GetPartInfo for the own player (-1 without an own idx).
  void getPartInfo(CStepParams*);
  // GetPack when the own record lists an avatar part; then waits for the bag (44).
  void getPack(CStepParams*);
  // GetGroupInfo; then waits for the groups (54).
  void requestGroupInfo(CStepParams*);
  // {count int32, count group ids int16}: one GetRoomListInGroup per group.
  void requestGroupRoomLists(CStepParams*);
  // A failed token refresh tries again, up to three times.
  void retryTokenRefresh(CStepParams*);

  // The room list: GetRoomSimpleInfo, GetRoomSimpleInfoEx(2) (-1 when refused).
  void getRoomSimpleInfo(CStepParams*);
  void getRoomSimpleInfoEx(CStepParams*);
  // {32-byte creation block}: CreateRoom, sent whatever the code (174 when refused).
  void createRoom(CStepParams*);
  // Tolerant steps of the lists after the lobby login: GetRoomListEx(0, 2),
  // GetOnlineTime (own idx), GetGiftInfo, GetUserSeel ({count, idxs} or the own idx).
  void getRoomListEx(CStepParams*);
  void getOnlineTime(CStepParams*);
  void getGiftInfo(CStepParams*);
  void getUserSeel(CStepParams*);
  // {room id int32}: GetRoomInfo for it; without: a thing per held room that is not
  // temporary, the first refusal ends the walk with -1.
  void refreshRoomInfos(CStepParams*);

  // The room login: connect to the target room, ConfirmToken, EnterRoom, the panel
  // and the room state; {room id int32} or {room id int32, password text}.
  void connectRoom(CStepParams*);
  void retryRoomConnect(CStepParams*);
  void confirmToken(CStepParams*);
  void enterRoom(CStepParams*);
  void getRoomPanelInfo(CStepParams*);
  void getRoomAllInfo(CStepParams*);
  // A room state that timed out is asked again, at most twice.
  void retryRoomAllInfo(CStepParams*);
  void disconnectRoom(CStepParams*);

  // The in-room lobby watcher: a lost lobby is connected and logged in again, four
  // times at most, 60 ticks apart.
  void watchLobbyFromRoom(CStepParams*);

  // The own avatar from the avatar area: CreateAvatar (145 when refused) with the
  // avatar name, ChangeAvatar (147; 153 and sent all the same before the bag is loaded).
  void createAvatar(CStepParams*);
  void changeAvatar(CStepParams*);
  // {value int32, name text}: ChangeNickName (147 when refused).
  void changeNickName(CStepParams*);
  // {count, count purchase entries, receiver int32, mode int32}: BuyPack (150 when
  // refused; 153 and sent all the same before the bag is loaded).
  void buyPack(CStepParams*);
  // {count, count item ids}: DelPack (-1; 153 before the bag is loaded). {item id}: UsePack (-1).
  void delPack(CStepParams*);
  void usePack(CStepParams*);
  // GetNewUserTask and its wait (51) only while the mission step is not known.
  void getNewUserTask(CStepParams*);
  // {step int16}: TaskStep; TaskGift and its wait (53) unless the own task value is above 0.
  void taskStep(CStepParams*);
  void taskGift(CStepParams*);

  // Chat and loudspeakers; they send whatever the code (-1 when refused).
  // {idx int32, text}: SendChatToUser. {text}: SendChatToRoom.
  void sendChatToUser(CStepParams*);
  void sendChatToRoom(CStepParams*);
  // {text} / {lobby value int32, text}: the own name in 64 bytes, then the text.
  void sendChatToClub(CStepParams*);
  void sendSpeakerToAll(CStepParams*);
  void sendSpeakerToLobby(CStepParams*);
  // {text}: the own idx in 10 bytes, the own name in 64, then the text.
  void sendRoomNotice(CStepParams*);

  // Gifts, income and invitations: GetGiftTopList, ShowRoomIncome, ShowRoomGetIncome
  // and GetRoomIncome (their answers are not looked at); InviteJoinRoom with {idx},
  // ReInviteJoinRoom with {answer byte}, GetGiftSend and GetGiftRecv, sent whatever the
  // code (-1 when refused).
  void getGiftTopList(CStepParams*);
  void showRoomIncome(CStepParams*);
  void showRoomGetIncome(CStepParams*);
  void getRoomIncome(CStepParams*);
  void inviteJoinRoom(CStepParams*);
  void replyInviteJoinRoom(CStepParams*);
  void getGiftSend(CStepParams*);
  void getGiftRecv(CStepParams*);

  // {28-byte score}: RoomScore, sent all the same before the room entry is confirmed (-1).
  void roomScore(CStepParams*);

  // {value (ignored), idx, role code}: the role request of the code; 1000 and 1006
  // give 122 without a request, other codes do nothing.
  void setRoomPermission(CStepParams*);
  // {idx, add flag byte}: AddDelBlack, then its wait (76); an idx already listed
  // gives 131 without a request, a refusal 129.
  void addDelRoomBlack(CStepParams*);

  // The machine description for the lobby (SendSysteInfo, -1 when refused); nothing
  // before the machine was collected.
  void sendSystemInfo(CStepParams*);
  // {up, down, total loss bytes, delay int16}: the singer's or the VJ holder's web report
  // and figures line; the figures always go to the quality report.
  void sendNetReport(CStepParams*);

  // Timer event 0: builds and submits the thing "get token".
  static void submitTokenRefresh();
  // Timer event 1: the simple room information of both kinds, then the room list.
  static void submitRoomListRefresh();

 private:
  typedef int (RequestBase::*ConnectFn)(const char*, short, int);
  // The connect both servers share: `emptyCode` without an address, `failCode` when the
  // protocol client refuses the connect.
  void _connect(const char* what, const char* address, uint16_t port, ConnectFn connect, int32_t emptyCode,
                int32_t failCode);
};

}  // namespace ac
