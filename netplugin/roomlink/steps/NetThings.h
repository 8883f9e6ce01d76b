#pragma once
// Processing steps for network results; every wait step names one of these.
#include "roomlink/frame/ThingBase.h"

namespace ac {

class CStepParams;

class CNetThings : public CThingBase {
 public:
  // The input of the running step: the result view while resumed, else the step view.
  virtual CStepParams* resultData() = 0;

  // Link events {state int32, reason byte} of the five link wait ids; the
  // login flows give them their work.
  void authLinkEvent(CStepParams*);
  void channelListLinkEvent(CStepParams*);
  void lobbyLinkEvent(CStepParams*);
  // {int32 (ignored), reason byte}: the lobby closed (163 to 166).
  void lobbyClosedEvent(CStepParams*);
  // {state int32, reason byte}: the room link; down in a room it reports the room logout.
  void roomLinkEvent(CStepParams*);
  // {R} (62), {room id, R, role bytes} (64), {R, panel record} (66) and the room state (65).
  void confirmTokenResult(CStepParams*);
  void enterRoomResult(CStepParams*);
  void roomPanelResult(CStepParams*);
  void roomAllInfoResult(CStepParams*);
  // {idx int32} (67): the own departure clears the target room; another waits again.
  void leaveRoomResult(CStepParams*);
  // {idx int32} (69): with its own {idx int32} a resumed step waits for that player.
  void leaveCheckResult(CStepParams*);
  // {kicked idx int32, kicker idx int32}: a kick in the room.
  void kickNotice(CStepParams*);
  // {idx int32, flag byte}: a game manager named or no longer.
  void managerChangeNotice(CStepParams*);
  // {idx int32}: a player left the room.
  void userLeaveNotice(CStepParams*);
  // {room id int32 (0: the current room), kind int32, value}: a room attribute changed.
  void roomAttrNotice(CStepParams*);
  // {idx int32}: another player's record is asked for again.
  void roomUserInfoNotice(CStepParams*);
  // The room logout of a kick or a room closed by the server: the own departure
  // (67), the report with the reason (and {idx} for 99), the room link closed.
  static void submitRoomLogout(int32_t reason, int32_t idx);

  // The answer to the "HTTP"/"ADDRESS" page {page text}: traced every time;
  // only the first page after the start sets the detected network type from
  // its "name=" (2, or 1 when the next character is '1').
  void addressPageResult(CStepParams*);

  // {R, token length int32}: the token to the client as hexadecimal text.
  void idAuthResult(CStepParams*);
  // {R, count, lobby records}
  void channelListResult(CStepParams*);
  // {R, count, (lobby id, online count) pairs}
  void onlineNumResult(CStepParams*);
  // {R, user record, count, item ids int16, six int32, count, login address entries,
  // group version int32}: the own player, the listed rooms and the group refresh.
  void loginLobbyResult(CStepParams*);
  // {kind int32, text}: kinds 0 and 1 store the broadcast text, kind 2 is shown.
  void systemBroadResult(CStepParams*);
  // {R, idx int32, part record}: the player's part values; the record is complete.
  void partInfoResult(CStepParams*);
  // {R, total int32, count, pack items}; the wait step's {received int32} counts
  // the items taken so far by the waiting thing.
  void getPackResult(CStepParams*);
  // {R, idx int32, lobby id int32, room id int32}: where the player is now; with
  // its own {idx int32} a resumed step waits for the reply about that player.
  void playerStateResult(CStepParams*);
  // {R, count, relation entries}: the pending idxs and each player's relation and place.
  void friendListResult(CStepParams*);
  void blackListResult(CStepParams*);
  // The wait step of a user-list fetch (wait 15), optionally with its own {idx int32}.
  void onUserInfoReply(CStepParams*);
  // A user-information reply nobody waits for.
  void userInfoResult(CStepParams*);
  // {R, idx int32, user record, count, item ids int16}: stores the record; a player
  // of the known-users set is shown again.
  void storeUserInfoResult(CStepParams*);
  // {R, idx int32} of an add-friend reply or notice (34): 2007 is ignored; without a
  // waiting thing the answer is reported by a thing of its own.
  void addFriendResult(CStepParams*);
  // {R, idx int32} (35, 36, 38): with its own {idx int32} a resumed step waits for
  // the reply about that player; a code becomes the thing's code.
  void checkedResult(CStepParams*);
  // The same for a friend's removal (37); a code also names the player in the text.
  void delFriendResult(CStepParams*);
  // {idx int32}: a friend request; ignored from a black-listed player.
  void applyAddFriendNotice(CStepParams*);
  // {idx int32, first int32, second int32} (48): the own online time.
  void onlineTimeResult(CStepParams*);
  // {R, count, room-list entries} (24): a thing per entry that stores and shows it.
  void roomListExResult(CStepParams*);
  // {room-list entry}: held as a room of the current lobby.
  void storeRoomListEntry(CStepParams*);
  // {R, mode int32, count, room address entries} (25): each room updated by the mode;
  // a mode-2 reply drops the temporary rooms it does not name.
  void roomSimpleInfoResult(CStepParams*);
  // {value int32, room block} (27): with its own {room id int32} a resumed step waits
  // for that room; an owner change shows both owners again.
  void roomInfoResult(CStepParams*);
  // {R, room-list entry} (32): the created room, kept for the thing's report.
  void createRoomResult(CStepParams*);
  // Notices of the room list: {R, entry}, {room id}, {room id}, {room id, logo text}.
  void createRoomNotice(CStepParams*);
  void roomAddNotice(CStepParams*);
  void roomUpdateNotice(CStepParams*);
  void roomLogoNotice(CStepParams*);
  // {version int32}: the group refresh of the current lobby.
  void groupVersionNotice(CStepParams*);
  // {count, group records}
  void groupInfoResult(CStepParams*);
  // {group id int16, count, room ids int32}; the wait step's {stored int32, groups
  // int32} are the refresh's own count of room lists.
  void roomListInGroupResult(CStepParams*);
  // {R} (39, 40): the own record takes the avatar area, with the avatar name at 39.
  void createAvatarResult(CStepParams*);
  void changeAvatarResult(CStepParams*);
  // {R, name text} (41): the own nick name.
  void changeNickResult(CStepParams*);
  // {R, two balances, count goods ids int16, count global ids int32, text} (42).
  void buyResult(CStepParams*);
  // {R, receiver int32, two balances} (43); with its own {idx int32} it waits for that receiver.
  void giveResult(CStepParams*);
  // {step int16} (51): the mission step.
  void newUserTaskResult(CStepParams*);
  // {R, two task values, two values} (52).
  void taskStepResult(CStepParams*);
  // {R, value int32, goods int32, text} (53): a present of the system sender.
  void taskGiftResult(CStepParams*);
  // {sender int32, global id int32, goods id int16, text, value int32}: _onPresentGoods2.
  void presentNotice(CStepParams*);

  // {R, two balances} (58, 59): the own coin values.
  void speakerResult(CStepParams*);
  // Player updates: {idx int32, level byte}, {experience int32, level int32},
  // {idx int32, VIP level int32, VIP flag byte}, {gold int32, silver int32},
  // {idx int32, flag int16}.
  void levelUpNotice(CStepParams*);
  void levelExpNotice(CStepParams*);
  void vipChangeNotice(CStepParams*);
  void coinChangeNotice(CStepParams*);
  void userFlagNotice(CStepParams*);

  // {R, receiver int32, two values, two balances} (75): with its own {receiver, a, b}
  // a reply about another receiver waits again.
  void flowerResult(CStepParams*);
  // {idx int32, status int32, code int32 when the status is not 0} (77).
  void inviteResult(CStepParams*);
  // {total int32} (73), {count, income rows} (49), {code int32} (50).
  void roomIncomeResult(CStepParams*);
  void roomIncomeListResult(CStepParams*);
  void getRoomIncomeResult(CStepParams*);
  // {count, (idx, gift id, count) entries} (78, 79): the sent or received gift counts.
  void giftSendResult(CStepParams*);
  void giftRecvResult(CStepParams*);
  // {idx int32, count int32}: another player's seals in a room, or the own seal count.
  void userSeelResult(CStepParams*);

  // {experience int32, silver int32} (72): the end of a song takes its reward.
  void singRewardResult(CStepParams*);

  // {R, idx, role code} (74): a refused role request.
  void roomRoleResult(CStepParams*);
  // {R, idx, operation} (76), with its own {idx}: the room black list changed.
  void roomBlackResult(CStepParams*);
  // {operator, player, role number}: a role change in the room.
  void roleChangeNotice(CStepParams*);
  // {room id, [text], operator, member, accepted byte}; {room id, [text], leaving
  // player, operator, kick byte}: membership notices of the lobby and the room.
  void clubAddNotice(CStepParams*);
  void clubExitNotice(CStepParams*);

  // The next page counts as the first again (the plug-in starts).
  static void resetAddressPage();
};

}  // namespace ac
