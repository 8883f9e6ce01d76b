#pragma once
// Flow builders: the steps that build the things of the client's operations.
#include "roomlink/frame/ThingBase.h"

namespace ac {

class CStepParams;

class CUIThings : public CThingBase {
 public:
  // {auth address, auth port int16, channel-list address, channel-list port
  // int16, user id, password, selector int32, network type int32}: stores the
  // login data and submits the account login "认证".
  void startLoginGame(CStepParams*);
  // Replace themselves by connect, link wait and connect retry.
  void addAuthConnectSteps(CStepParams*);
  void addChannelListConnectSteps(CStepParams*);
  // {selector int32}: a lost link (10000) logs in again, twice at most, 11 ticks apart.
  void retryLoginGame(CStepParams*);
  // {lobby id int32}: stores the lobby to enter and submits the lobby login "登录大厅".
  void startLoginLobby(CStepParams*);
  // A lost link (10000) logs in to the lobby again, twice at most, 11 ticks apart.
  void retryLoginLobby(CStepParams*);
  // {room id int32, password text}: stores the target room and submits "登录房间".
  void startLoginRoom(CStepParams*);
  // {room id int32, password text}: a lost link (10000) enters the room again, twice at most.
  void retryLoginRoom(CStepParams*);
  // LeaveRoom, then the thing "离开房间" (29 when refused).
  void startLogoutRoom(CStepParams*);
  // {phase int32, milliseconds int32}
  void logUiLoginTime(CStepParams*);
  // {name text, model text, count, parts}: the avatar area and "创建人物".
  void startCreateAvatar(CStepParams*);
  // {model text, count, parts, value int32}: the avatar area and "换装".
  void startChangeAvatar(CStepParams*);
  // {count, (goods id, quantity) int32 pairs} / {receiver int32, count, pairs}: one entry
  // per goods id and "购买" / "赠送商品"; a summed quantity above 255 is refused (150).
  void startBuyGoods(CStepParams*);
  void startGiveGoods(CStepParams*);
  // {kind int32, a int32, b int32}: kind 0 SendFireworks(a, b), else SendFlower(own
  // idx, kind, a, b); a refusal sets no code.
  void sendFlowerOrFireworks(CStepParams*);
  // A thing that fetches the givers' (receivers') records, then reports the counts.
  void startGiftRecvList(CStepParams*);
  void startGiftSendList(CStepParams*);
  // The thing that fetches the first queued player's record, then reports the mic state.
  void startMicUserCheck(CStepParams*);
  // Empties the membership, microphone and settings handlers and the store's room state.
  void clearRoom(CStepParams*);
  // Resets the game data and drops every queued, parked and held thing.
  void resetAll(CStepParams*);
};

}  // namespace ac
