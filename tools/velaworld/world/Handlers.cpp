// The commands each kind of link serves; every other command is logged once as not served.
#include "velaworld/world/World.h"

namespace velaworld {

// Gives the table for a kind of link. The tables are built once, on first use, and shared by all
// World objects: they hold pointers to methods, not to an object, so the returned reference stays
// good and a caller has to supply the World itself.
const std::map<uint16_t, World::Handler>& World::handlers(Link link) const {
  // Numbers mean something within their own table: 1 is onIdxPassAuth here and onLoginLobby on a
  // lobby link, and 1001 is onLobbyOnline on a channel link and onConfirmToken on a room link.
  static const std::map<uint16_t, Handler> kAuth = {
      {1, &World::onIdxPassAuth},
      {2, &World::onIdPassAuth},
      {8, &World::onNewestToken},
  };
  static const std::map<uint16_t, Handler> kChannel = {
      {37, &World::onChannelList},
      {1001, &World::onLobbyOnline},
  };
  // The order of the entries has no effect, since the map sorts them. A number entered twice
  // compiles, but the map keeps one entry, so look for the number before adding one.
  static const std::map<uint16_t, Handler> kLobby = {
      {1, &World::onLoginLobby},      {4, &World::onQuiet},
      {5, &World::onUserInfo},        {7, &World::onChatToUser},
      {9, &World::onChatToLobby},     {16, &World::onFriendList},
      {17, &World::onFriendList},     {47, &World::onPartInfo},
      {52, &World::onRoomSimple},     {60, &World::onPack},
      {65, &World::onCreateRoom},     {68, &World::onRoomListEx},
      {69, &World::onRoomSimpleEx},   {75, &World::onOnlineTime},
      {81, &World::onGiftInfo},       {84, &World::onSystemBroad},
      {87, &World::onUserSeel},       {89, &World::onMachineReport},
      {11, &World::onAddFriend},      {14, &World::onDelFriend},
      {49, &World::onApplyAddFriend}, {39, &World::onSpeaker},
      {40, &World::onSpeaker},        {13, &World::onAddBlack},
      {15, &World::onDelBlack},       {59, &World::onBuy},
      {63, &World::onPresent},        {62, &World::onDropPack},
      {73, &World::onUsePack},        {78, &World::onMissionStep},
      {79, &World::onFinishMission},  {80, &World::onMissionGift},
      {46, &World::onFriendLocation}, {82, &World::onRoomOfList},
      {74, &World::onGiftRanking},    {36, &World::onRoomInfo},
      {91, &World::onGroupInfo},      {92, &World::onRoomListInGroup},
  };
  // Several numbers may share a method, such as the six of onRoomSwitch or the four each of
  // onRoomText and onSetRole; the request carries its command, which tells them apart. Numbers the
  // world sends, such as 1039 and 1041 for the host microphone, are not listed. 1043 and 1096 are
  // used in both directions: 1096 brings the invitation to a player and the player's answer back.
  static const std::map<uint16_t, Handler> kRoom = {
      {1001, &World::onConfirmToken},    {1002, &World::onEnterRoom},
      {1003, &World::onLeaveRoom},       {1004, &World::onQuiet},
      {1007, &World::onRoomAllInfo},     {1036, &World::onRoomPrivateChat},
      {1037, &World::onRoomChat},        {1092, &World::onRoomPanel},
      {1008, &World::onWaitMic},         {1009, &World::onCancelWaitMic},
      {1012, &World::onWaitMicDuet},     {1013, &World::onCancelWaitMicDuet},
      {1016, &World::onMoveWaitMic},     {1018, &World::onMoveWaitMic},
      {1021, &World::onMicReady},        {1025, &World::onRoomScore},
      {1045, &World::onGiveOffMic},      {1049, &World::onSendFlower},
      {1104, &World::onFireworks},       {1124, &World::onGiftTotals},
      {1125, &World::onGiftTotals},      {1027, &World::onKick},
      {1029, &World::onChatBan},         {1031, &World::onRoomBlack},
      {1086, &World::onRoomBlackList},   {1038, &World::onHostMicOn},
      {1040, &World::onHostMicOff},      {1043, &World::onHostMicInvite},
      {1044, &World::onHostMicTakeOff},  {1096, &World::onHostMicAnswer},
      {1067, &World::onSetRoomPassword}, {1069, &World::onRoomSwitch},
      {1071, &World::onRoomSwitch},      {1073, &World::onRoomSwitch},
      {1075, &World::onRoomSwitch},      {1079, &World::onRoomSwitch},
      {1126, &World::onRoomSwitch},      {1047, &World::onRoomText},
      {1077, &World::onRoomText},        {1081, &World::onRoomText},
      {1083, &World::onRoomText},        {1055, &World::onApplyMember},
      {1056, &World::onAuditApply},      {1085, &World::onApplyList},
      {1087, &World::onMemberList},      {1059, &World::onUnchainMember},
      {1061, &World::onSetRole},         {1063, &World::onSetRole},
      {1065, &World::onSetRole},         {1093, &World::onSetRole},
      {1091, &World::onExitMember},      {1118, &World::onMachineFigures},
      {1110, &World::onRoomIncome},      {1111, &World::onRoomCollections},
      {1112, &World::onCollectIncome},
  };
  // Each kind is named and there is no default, so a compiler that checks switches over an enum
  // can point out a newly added kind.
  switch (link) {
    case Link::kAuth: return kAuth;
    case Link::kChannel: return kChannel;
    case Link::kLobby: return kLobby;
    case Link::kRoom: return kRoom;
    case Link::kWeb: break;  // web requests are HTTP, served apart
    case Link::kLog: break;  // log uploads have their own packets
  }
  // Reached for the web and log links, so that there is a table to refer to. Its commands have no
  // meaning for those two.
  return kAuth;
}

}  // namespace velaworld
