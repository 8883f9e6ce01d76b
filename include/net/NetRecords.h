/*
 * Plain value records with no methods: one side fills a record in and the other reads its fields.
 * Every field has an initializer, so a new record is already in a defined state before anything is
 * assigned. Strings and vectors are held by value, so a copy shares nothing with its source.
 * Because whole objects cross the border, both sides must be built with the same field order,
 * types and runtime library.
 */
#pragma once
// Records that cross the border between the network plug-in and the client.
// Texts are GBK; both sides construct, copy and destroy them with these defaults.
#include <cstdint>
#include <string>
#include <vector>

namespace Net {

struct _tNetAvatarPart {
  int32_t id = 0;
  int32_t kind = 0;
  int32_t itemId = 0;
};

struct _tNetPlayerInfo {
  int32_t idx = 0;
  std::string account;
  std::string nick;
  uint8_t male = 1;
  int16_t age = 0;
  uint32_t level = 0;
  uint32_t ownValue3 = 0;
  std::string province;
  std::string city;
  uint32_t vipLevel = 0;
  int32_t beautyFlag = 0;
  uint32_t isVip = 0;
  std::string userText;
  std::string avatarModel;
  std::vector<_tNetAvatarPart> avatarParts;
  uint32_t lobbyId = 0;
  std::string lobbyName;
  uint32_t memberRoomId = 0;
  std::string memberRoomName;
  // A RoomRole code, not the server's 1 to 8; 1005 is kRoleUser. Unsigned here, while the list
  // records hold it signed.
  uint32_t roleCode = 1005;
  uint8_t userFlag = 0;
  uint8_t ownFlag4 = 0;
  uint32_t ownValue5 = 0;
};

struct _tNetLobbyInfo {
  uint32_t lobbyId = 0;
  std::string name;
  std::string address;
  uint32_t port = 0;
  uint32_t loadLevel = 0;
  std::string broadcast;
};

struct _tNetRoomInfo {
  int32_t roomId = 0;
  uint32_t lobbyId = 0;
  uint32_t listValue = 0;
  uint32_t roomKind = 0;
  std::string name;
  std::string password;
  std::string salutatory;
  std::string notice;
  std::string serverAddress;
  // Signed 16 bits: a port above 32767 reads negative, so 40000 is held as -25536 until converted
  // to uint16_t.
  int16_t serverPort = 0;
  std::string avAddress;
  int16_t avPort = 0;
  uint8_t netA = 0;
  uint8_t netB = 0;
  // Stored apart from the password text; setting one does not change the other.
  uint8_t hasPassword = 0;
  // This flag and the next start at 1, the other panel flags at 0.
  uint8_t panelFlag5 = 1;
  uint8_t panelFlag4 = 1;
  uint8_t panelFlag3 = 0;
  uint8_t panelFlag2 = 0;
  uint8_t panelFlag1 = 0;
  uint8_t panelFlag6 = 0;
  uint32_t connValue1 = 0;
  uint32_t connValue2 = 0;
  uint32_t connValue3 = 0;
  uint32_t listByte = 0;
  std::string infoText;
};

struct _tNetFriendInfo {
  int32_t idx = 0;
  std::string nick;
  int32_t lobbyId = 0;
  int32_t roomId = 0;
  // Starts at 0, unlike the player record's 1, so set it explicitly when copying between them.
  uint8_t male = 0;
  std::string lobbyName;
  std::string roomName;
};

struct _tNetBlackItem {
  int32_t idx = 0;
  std::string nick;
  uint8_t male = 1;
};

struct _tNetRoomUserItem {
  int32_t idx = 0;
  std::string nick;
  uint8_t male = 1;
  uint32_t level = 0;
  int32_t roleCode = 1005;
  uint32_t vipLevel = 0;
  uint32_t isVip = 0;
};

struct _tNetRoomMemberItem {
  int32_t idx = 0;
  std::string nick;
  int32_t roleCode = 1005;
  uint8_t online = 0;
  uint8_t male = 1;
};

struct _tNetMemberApplyInfo {
  int32_t idx = 0;
  std::string nick;
  int32_t level = 0;
  uint8_t male = 0;
  std::string text;
};

struct _tNetRoomBlackItem {
  int32_t idx = 0;
  std::string nick;
  int32_t level = 0;
  uint8_t male = 1;
};

struct _tNetMicOrderItem {
  int32_t duet = 0;
  int32_t idx = 0;
  std::string nick;
  int32_t songIdx = 0;
  int32_t songValue = 0;
  int32_t mode = 1;
  int32_t partnerIdx = 0;
  std::string partnerNick;
  int32_t partnerSongIdx = 0;
  int32_t partnerSongValue = 0;
  // Both modes start at 1, even when no partner has been filled in.
  int32_t partnerMode = 1;
};

struct _tNetSingScore {
  // The empty braces zero all seven values.
  int32_t values[7] = {};
};

struct _tNetSingerMicInfo {
  uint32_t state = 0;
  _tNetPlayerInfo player;
  _tNetMicOrderItem order;
  _tNetSingScore score;
};

struct _tNetGiftInfo {
  uint32_t giftIdx = 0;
  uint32_t count = 0;
  uint32_t leftCount = 0;
  // Unsigned, while the player record's idx is signed: -1 there compares equal to 4294967295 here.
  uint32_t senderIdx = 0;
  std::string senderNick;
  uint32_t receiverIdx = 0;
  std::string receiverNick;
  uint32_t showTime = 0;
};

struct _tNetGiftStatItem {
  uint32_t giftIdx = 0;
  uint32_t count = 0;
  std::string nick;
  uint32_t idx = 0;
};

struct _tNetBagItem {
  uint32_t globalId = 0;
  uint32_t goodsId = 0;
  std::string expiry;
  uint32_t valid = 0;
  uint32_t status = 0;
  uint32_t inUse = 0;
};

struct _tNetBoughtItem {
  int32_t globalId = 0;
  int32_t goodsId = 0;
  std::string text;
  int32_t count = 0;
  int32_t value = 0;
};

struct _tNetRoomIncomeItem {
  int32_t value = 0;
  std::string text;
};

}  // namespace Net
