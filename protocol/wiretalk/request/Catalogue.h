#pragma once
// The lobby and room request catalogue: one table row per request type
// drives admission (gate, fit), the frame encoder and the pending record.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wiretalk/WiretalkApi.h"
#include "wiretalk/request/RequestRecords.h"
#include "wiretalk/stream/BinaryStream.h"
#include "wiretalk/transport/NetApp.h"
#include "wiretalk/transport/Pending.h"

namespace ac {

// Request types of the catalogue; they share the queue with RequestType.
enum CatalogueType : int32_t {
  kReqUserInfoList = 11,
  kReqFriendListFull = 13,
  kReqFriendList = 14,
  kReqBlackListFull = 15,
  kReqBlackList = 16,
  kReqClubListFull = 17,
  kReqClubList = 18,
  kReqAddFriend = 19,
  kReqAddBlack = 20,
  kReqDelFriend = 21,
  kReqDelBlack = 22,
  kReqRoomList = 26,
  kReqRoomListEx = 27,
  kReqRoomInfo = 28,
  kReqTmpRoomInfo = 29,
  kReqCreateAvatar = 30,
  kReqLobbyInfo = 31,
  kReqFriendLocation = 32,
  kReqPartInfo = 33,
  kReqRoomListOf = 34,
  kReqApplyAddFriend = 35,
  kReqRoomSimpleInfo = 36,
  kReqRoomSimpleInfoEx = 37,
  kReqExitRoomMember = 38,
  kReqUserInfo = 39,
  kReqChangeAvatar = 41,
  kReqChangeNickName = 42,
  kReqBuyPack = 43,
  kReqPresentPack = 44,
  kReqPack = 45,
  kReqDelPack = 46,
  kReqUsePack = 47,
  kReqCreateRoom = 48,
  kReqNewUserTask = 49,
  kReqTaskStep = 50,
  kReqTaskGift = 51,
  kReqGiftInfo = 52,
  kReqSystemBroad = 53,
  kReqUserSeel = 54,
  kReqSystemInfo = 55,
  kReqGroupInfo = 56,
  kReqRoomListInGroup = 57,
  kReqEnterRoom = 62,
  kReqRoomAllInfo = 63,
  kReqRoomKeepAlive = 64,
  kReqWaitMic = 65,
  kReqCancelWaitMic = 66,
  kReqWaitMicPk = 67,
  kReqCancelWaitMicPk = 68,
  kReqUpWaitMic = 69,
  kReqDownWaitMic = 70,
  kReqMicReadyOk = 71,
  kReqMicOffReady = 72,
  kReqRoomScore = 73,
  kReqKickSomeOne = 74,
  kReqForbidSomeOne = 75,
  kReqRoomPrivateChat = 76,
  kReqRoomPublicChat = 77,
  kReqOnVjMic = 78,
  kReqOffVjMic = 79,
  kReqGiveOnVjMic = 80,
  kReqGiveOffVjMic = 81,
  kReqGiveOffMic = 82,
  kReqRoomBlack = 83,
  kReqRoomManager = 84,
  kReqRoomAffiche = 85,
  kReqSendFlower = 86,
  kReqInviteMic = 87,
  kReqRoomApplyList = 88,
  kReqApplyRoomMember = 89,
  kReqAuditAddApply = 90,
  kReqRoomMemberList = 91,
  kReqUnchainMember = 92,
  kReqPesideAssistant = 93,
  kReqPeside = 94,
  kReqSubHost = 95,
  kReqRoomBlackList = 96,
  kReqRoomPanelInfo = 98,
  kReqRoomPassword = 99,
  kReqRoomSwitch = 100,
  kReqRoomPrivate = 101,
  kReqInOutSwitch = 102,
  kReqGetMicSwitch = 103,
  kReqOnMicSwitch = 104,
  kReqRoomName = 105,
  kReqAllowAllChat = 106,
  kReqSalutatory = 107,
  kReqRoomLogo = 108,
  kReqLeaveRoom = 109,
  kReqSetRoomMember = 110,
  kReqApplyVjMic = 111,
  kReqFireworks = 112,
  kReqGiftTopList = 113,
  kReqOnlineTime = 114,
  kReqShowRoomIncome = 115,
  kReqShowRoomGetIncome = 116,
  kReqRoomIncome = 117,
  kReqPcData = 118,
  kReqInviteJoinRoom = 119,
  kReqReInviteJoinRoom = 120,
  kReqGiftSend = 121,
  kReqGiftRecv = 122,
  kReqChatToUser = 123,
  kReqChatToClub = 124,
  kReqChatToLobby = 125,
  kReqChatToAll = 126,
  kReqSpeakerToAll = 127,
  kReqSpeakerToLobby = 128,
  kReqRoomNotice = 129,
  kReqApplyAddClub = 130,
  kReqApplyExitClub = 131,
  kReqApplyListCount = 132,
  kReqApplyList = 133,
  kReqApprovelResult = 134,
  kReqCreateClub = 135,
  kReqDismissClub = 136,
  kReqChangeClubInfo = 137,       // admitted, never encoded
  kReqChangeClubAssistant = 138,  // admitted, never encoded
  kReqClubInfo = 139,
};

// The copied arguments of a catalogue request, normalised to the field
// positions of its row.
struct WIRETALK_API CatalogueBlock : RequestBlock {
  int32_t args[6] = {0, 0, 0, 0, 0, 0};
  uint16_t command = 0;       // overrides the row's command when set
  std::vector<uint8_t> data;  // message, data field or text bytes
  std::vector<int32_t> list;  // id lists; shop entries as id, amount pairs
  std::string texts[4];
  bool hasAvatar = false;
  ResultData_Avatar_Updata avatar{};
};

// The speaker request's pending record keeps its message.
class WIRETALK_API ReserveData_SendBroad : public ReserveDataS {
 public:
  char message[302] = {};
};

// Messages are cut to this many bytes before they are framed.
constexpr uint32_t kMessageCut = 65523;

// Admission into the queue of `app`: gate, fit of the built frame in the row's buffer,
// queue. 0 queued; -1 refused.
WIRETALK_API int AdmitCatalogue(NetApp& app, int32_t type, std::unique_ptr<CatalogueBlock> block, int32_t extra = 0);

// Network thread: encodes, sends and registers one catalogue request.
// Returns whether the type belongs to the catalogue (its block is then done).
WIRETALK_API bool EncodeCatalogueRequest(NetApp& app, int32_t type, RequestBlock* block, int32_t extra);

}  // namespace ac
