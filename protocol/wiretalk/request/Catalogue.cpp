/*
 * Turns a request type and its copied arguments into a wire frame, with a constant table deciding
 * layout, tunnel, sequence number, sending mode and follow-up record. AdmitCatalogue finds the
 * row, checks its gate, builds a trial frame and queues the arguments. EncodeCatalogueRequest
 * later looks up the same row, builds the frame again with its real sequence number, sends it and,
 * where the row asks for it, files a pending record. Both passes go through Build and WriteField,
 * so admission measures the layout that is sent. The finished bytes are not queued; they live in a
 * per-thread scratch buffer until the send call returns.
 */
#include "wiretalk/request/Catalogue.h"

#include <array>
#include <cstring>

#include "wiretalk/codec/Frame.h"
#include "wiretalk/replies/Commands.h"
#include "wiretalk/request/RequestType.h"
#include "wiretalk/transport/WallClock.h"

namespace ac {
namespace {

// Admission: by default a lobby or room request waits for its tunnel's key.
enum class Gate : uint8_t {
  // The default for rows that name no gate. GateOpen resolves it by tunnel: room rows need the
  // room's session key, rows of other tunnels the lobby's.
  kTunnelKey,
  kNone,
  kLobbyConnected,
  kChannelListConnected,
  // Needs a stored token but no open connection.
  kToken,
  // The reverse of the default: login is admitted only while the lobby has no session key, so it
  // is refused once the key is there.
  kNoLobbyKey,
  kNoRoomKey
};
// kNext draws a fresh number from the app, kZero and kOne send that fixed number, and kExtra sends
// the caller's extra argument as the sequence. Rows that keep a pending record use kNext, because
// the record is filed under its sequence number and fixed numbers would collide.
enum class Seq : uint8_t { kNext, kZero, kOne, kExtra };
// kSizeRule goes through the tunnel's SendFrame and kCipher through SendEnciphered. kPlain skips
// the tunnel calls and writes straight to the connection, which is how the rows that run before a
// session key exists are sent.
enum class Send : uint8_t { kSizeRule, kCipher, kPlain };
// Frame head: typed (tag byte), authentication (zero word) or untyped.
enum class Form : uint8_t { kTyped, kAuth, kUntyped };
// Only kNone and kBroad change what happens here: kNone files no record, and kBroad files the
// larger one that keeps the message. The other kinds all file the same plain record.
enum class Pend : uint8_t { kNone, kValue, kTarget, kClub, kGift, kBroad };

// Each code is one step of WriteField. A new code needs a case there, since a code without one
// makes the whole build fail.
enum class Op : uint8_t {
  // Must stay first, with value 0: field slots that a row leaves out are zero-filled and so read
  // as kEnd, which stops Build.
  kEnd,
  kU8,   // low byte of an argument
  kU16,  // low 16 bits of an argument
  kU32,
  kI8U32,    // an argument's low byte, sign-widened to 32 bits
  kConstU8,  // the value is the field's arg
  kConstU32,
  kData,       // uint16 length + the block's bytes
  kText,       // uint16 length + texts[arg]
  kCountList,  // uint32 count + count uint32 ids
  kByteList,   // byte count + count uint32 ids
  kBuyList,    // byte count + count (uint16 id, byte amount)
  kAvatar,     // byte kind + the avatar part list
  kToken,      // uint16 length + the stored token
  kVersion,    // uint16 length + the client version text
};

// One step of a frame body. The meaning of arg depends on op: an index into args, an index into
// texts, or the constant itself.
struct Field {
  Op op;
  int8_t arg;
};

// Rows are filled by position, so a new member belongs at the end with a default; anywhere else it
// would shift the values of the existing rows.
struct Row {
  int32_t type;
  // Selects the connection, the tag of a typed frame, the key asked for by the default gate and
  // the kind stored in the pending record.
  TunnelKind tunnel;
  uint16_t command;
  Seq seq;
  Send send;
  // Limits the whole frame including its head, not just the fields.
  uint16_t capacity;  // 0 stands for 65535
  // Written in this order. At most six; a row that uses all six, such as kReqCreateRoom, has no
  // end marker and stops at the end of the array.
  Field fields[6];
  Pend pend = Pend::kNone;
  int8_t ctx = -1;  // argument kept as context value; -1: none
  // Argument positions, not values; -1 stores 0. Example: kReqAddBlack has ctx 0 and values {1,
  // -1, -1}, so args {900, 42} send 42 in the frame and keep ctx 900 with values {42, 0, 0}.
  int8_t values[3] = {-1, -1, -1};
  Gate gate = Gate::kTunnelKey;
  Form form = Form::kTyped;
};

// The client version text: the float 1.0 printed with "%f".
const char kClientVersion[] = "1.000000";

// Short names keep each table row on one line. They exist only inside this file's unnamed
// namespace.
constexpr TunnelKind A = kAuthTunnel;
constexpr TunnelKind C = kChannelListTunnel;
constexpr TunnelKind L = kLobbyTunnel;
constexpr TunnelKind R = kRoomTunnel;
constexpr Seq N = Seq::kNext;
constexpr Seq Z = Seq::kZero;
constexpr Seq O = Seq::kOne;
constexpr Send SR = Send::kSizeRule;
constexpr Send CI = Send::kCipher;
constexpr Send PL = Send::kPlain;
// Stands for an empty body: the frame is then a head with no fields.
constexpr Field E{Op::kEnd, 0};
// The explicit casts are needed because braces reject a narrowing int. They also limit constants
// to -128..127, so a larger C8 or C32 value would be changed without notice.
constexpr Field U8(int a) { return {Op::kU8, int8_t(a)}; }
constexpr Field U16(int a) { return {Op::kU16, int8_t(a)}; }
constexpr Field U32(int a) { return {Op::kU32, int8_t(a)}; }
constexpr Field I8(int a) { return {Op::kI8U32, int8_t(a)}; }
constexpr Field C8(int v) { return {Op::kConstU8, int8_t(v)}; }
constexpr Field C32(int v) { return {Op::kConstU32, int8_t(v)}; }
constexpr Field DATA{Op::kData, 0};
constexpr Field TXT(int i) { return {Op::kText, int8_t(i)}; }
constexpr Field LIST{Op::kCountList, 0};
constexpr Field BLIST{Op::kByteList, 0};
constexpr Field BUY{Op::kBuyList, 0};
constexpr Field AVATAR{Op::kAvatar, 0};
constexpr Field TOKEN{Op::kToken, 0};
constexpr Field VERSION{Op::kVersion, 0};
constexpr int8_t NO = -1;
constexpr Pend PV = Pend::kValue;

// clang-format off
const Row kRows[] = {
    // Authentication, channel list, login and token confirmation.
    {kReqIdPassAuth,     A, cmd::kAuthById, N, PL, 256, {TXT(0), TXT(1)}, Pend::kNone, NO, {-1, -1, -1}, Gate::kNone, Form::kAuth},
    {kReqIdxPassAuth,    A, cmd::kAuthByIdx, N, PL, 256, {U32(0), TXT(1)}, Pend::kNone, NO, {-1, -1, -1}, Gate::kNone, Form::kAuth},
    {kReqNewestToken,    A, cmd::kAuthNewestToken, N, PL, 512, {TOKEN}, PV, NO, {-1, -1, -1}, Gate::kToken, Form::kAuth},
    {kReqChannelList,    C, cmd::kChannelList, N, PL, 256, {TOKEN, U32(0)}, Pend::kNone, NO, {-1, -1, -1}, Gate::kChannelListConnected, Form::kUntyped},
    {kReqLobbyOnlineNum, C, cmd::kChannelOnlineNum, N, PL, 256, {TOKEN}, PV, NO, {-1, -1, -1}, Gate::kChannelListConnected, Form::kUntyped},
    {kReqLoginLobby,     L, cmd::kLobbyLogin, N, PL, 512, {TOKEN, VERSION}, PV, 0, {-1, -1, -1}, Gate::kNoLobbyKey, Form::kUntyped},
    {kReqConfirmToken,   R, cmd::kRoomConfirmToken, N, PL, 512, {TOKEN, VERSION}, PV, NO, {-1, -1, -1}, Gate::kNoRoomKey, Form::kUntyped},
    {kReqLobbyKeepAlive, L, cmd::kLobbyKeepAlive, Z, SR, 64, {E}},
    // Users and friends.
    {kReqUserInfoList,   L, cmd::kLobbyUserInfo,  N, SR, 0,   {LIST}},
    {kReqUserInfo,       L, cmd::kLobbyUserInfo,  N, SR, 64,  {C32(1), U32(0)}, PV, 0},
    {kReqUserSeel,       L, cmd::kLobbyUserSeel, N, SR, 0,   {LIST}},
    {kReqFriendListFull, L, cmd::kLobbyFriendList, Z, SR, 64,  {C8(1)}},
    {kReqFriendList,     L, cmd::kLobbyFriendList, N, SR, 64,  {C8(0)}, PV},
    {kReqBlackListFull,  L, cmd::kLobbyBlackList, Z, SR, 64,  {C8(1)}},
    {kReqBlackList,      L, cmd::kLobbyBlackList, N, SR, 64,  {C8(0)}, PV},
    {kReqAddFriend,      L, cmd::kLobbyAddFriend, N, SR, 64,  {U32(0)}},
    {kReqAddBlack,       L, cmd::kLobbyAddBlack, N, SR, 64,  {U32(1)}, Pend::kTarget, 0, {1, -1, -1}},
    {kReqDelFriend,      L, cmd::kLobbyDelFriend, N, SR, 64,  {U32(1)}, Pend::kTarget, 0, {1, -1, -1}},
    {kReqDelBlack,       L, cmd::kLobbyDelBlack, N, SR, 64,  {U32(1)}, Pend::kTarget, 0, {1, -1, -1}},
    {kReqApplyAddFriend, L, cmd::kLobbyApplyAddFriend, N, SR, 64,  {U32(0), U8(1)}},
    {kReqFriendLocation, L, cmd::kLobbyFriendLocation, N, SR, 64,  {U32(1)}, Pend::kTarget, 0, {1, -1, -1}},
    {kReqLobbyInfo,      L, cmd::kLobbyLobbyInfo, N, SR, 64,  {U32(1)}, Pend::kTarget, 0, {1, -1, -1}},
    {kReqPartInfo,       L, cmd::kLobbyPartInfo, N, SR, 64,  {U32(1)}, PV, 0},
    {kReqOnlineTime,     L, cmd::kLobbyOnlineTime, N, SR, 64,  {U32(0)}},
    // Clubs: the first kept value is also the context handed back.
    {kReqClubListFull,   L, cmd::kLobbyClubList, Z, SR, 64,  {C8(1)}},
    {kReqClubList,       L, cmd::kLobbyClubList, Z, SR, 64,  {C8(0)}},
    {kReqApplyAddClub,   L, cmd::kLobbyApplyAddClub, N, CI, 64,  {U32(1)}, Pend::kClub, 1, {1, 0, -1}},
    {kReqApplyExitClub,  L, cmd::kLobbyApplyExitClub, N, CI, 64,  {E}, Pend::kClub, 1, {1, 0, -1}},
    {kReqApplyListCount, L, cmd::kLobbyApplyListCount, N, SR, 128, {U32(1)}, Pend::kClub, 2, {2, 0, -1}},
    {kReqApplyList,      L, cmd::kLobbyApplyList, N, SR, 128, {U32(1), U32(2), U32(3)}, Pend::kClub, 4, {4, 0, -1}},
    {kReqApprovelResult, L, cmd::kLobbyApprovelFlag0, Z, SR, 2048, {LIST}},
    {kReqCreateClub,     L, cmd::kLobbyCreateClub, N, SR, 224, {TXT(0), TXT(1), TXT(2), TXT(3)}, Pend::kClub, 1, {1, 0, -1}},
    {kReqDismissClub,    L, cmd::kLobbyDismissClub, N, SR, 64,  {E}, Pend::kClub, 1, {1, 0, -1}},
    {kReqClubInfo,       L, cmd::kLobbyClubInfo, N, SR, 64,  {U32(1)}, Pend::kClub, 1, {1, 0, -1}},
    // Chat, speakers, system messages.
    {kReqChatToUser,     L, cmd::kLobbyChatToUser,  Z, SR, 0,   {U32(0), DATA}},
    {kReqChatToClub,     L, cmd::kLobbyChatToClub,  Z, SR, 0,   {DATA}},
    {kReqChatToLobby,    L, cmd::kLobbyChatToLobby,  Z, SR, 0,   {DATA}},
    {kReqChatToAll,      L, cmd::kLobbyChatToAll, Z, SR, 0,   {DATA}},
    {kReqSpeakerToAll,   L, cmd::kLobbySpeakerToAllSent, N, SR, 0,   {DATA}, Pend::kBroad},
    {kReqSpeakerToLobby, L, cmd::kLobbySpeakerToLobbySent, N, SR, 0,   {U32(0), DATA}, Pend::kBroad},
    {kReqSystemInfo,     L, cmd::kLobbySystemInfo, O, SR, 0,   {DATA}},
    {kReqSystemBroad,    L, cmd::kLobbyGetSystemBroad, N, SR, 64,  {E}},
    // Room lists, avatar, shop, pack, tasks.
    {kReqRoomList,       L, cmd::kLobbyRoomIds, N, SR, 64,  {E}},
    {kReqRoomListEx,     L, cmd::kLobbyRoomListEx, N, SR, 64,  {I8(0)}},
    {kReqRoomListOf,     L, cmd::kLobbyRoomList, N, SR, 64,  {U32(0)}},
    {kReqRoomInfo,       L, cmd::kLobbyRoomInfo, Z, SR, 512, {LIST}},
    {kReqTmpRoomInfo,    L, cmd::kLobbyTmpRoomInfo, Z, SR, 64,  {U32(0)}},
    {kReqRoomSimpleInfo, L, cmd::kLobbyRoomSimpleInfo, N, SR, 64,  {E}, PV},
    {kReqRoomSimpleInfoEx, L, cmd::kLobbyRoomSimpleInfoEx, N, SR, 64, {E}},
    {kReqGroupInfo,      L, cmd::kLobbyGroupInfo, O, SR, 32,  {E}},
    {kReqRoomListInGroup, L, cmd::kLobbyRoomListInGroup, O, SR, 64, {U16(0)}},
    {kReqCreateRoom,     L, cmd::kLobbyCreateRoom, N, SR, 64,  {TXT(0), U8(0), U8(1), U8(2), U8(3), TXT(1)}},
    {kReqCreateAvatar,   L, cmd::kLobbyCreateAvatar, N, SR, 1024, {TXT(0), AVATAR}, PV},
    {kReqChangeAvatar,   L, cmd::kLobbyChangeAvatar, N, SR, 512, {AVATAR}, PV},
    {kReqChangeNickName, L, cmd::kLobbyChangeNickName,  N, SR, 128, {U32(0), TXT(0)}, PV},
    {kReqBuyPack,        L, cmd::kLobbyBuyPack, N, SR, 512, {BUY}},
    {kReqPresentPack,    L, cmd::kLobbyPresentPack, N, SR, 512, {U32(0), U16(1)}},
    {kReqPack,           L, cmd::kLobbyGetPack, N, SR, 64,  {E}},
    {kReqDelPack,        L, cmd::kLobbyDelPack, N, SR, 64,  {BLIST}, PV, 0, {-1, -1, -1}, Gate::kLobbyConnected},
    {kReqUsePack,        L, cmd::kLobbyUsePack, N, SR, 64,  {U32(0)}, PV, 0, {-1, -1, -1}, Gate::kLobbyConnected},
    {kReqNewUserTask,    L, cmd::kLobbyNewUserTask, N, SR, 64,  {E}},
    {kReqTaskStep,       L, cmd::kLobbyTaskStep, N, SR, 64,  {U16(0)}},
    {kReqTaskGift,       L, cmd::kLobbyTaskGift, N, SR, 64,  {U16(0)}},
    {kReqGiftInfo,       L, cmd::kLobbyGiftInfoReply, N, SR, 64,  {E}},
    {kReqGiftTopList,    L, cmd::kLobbyGiftTopList, N, SR, 64,  {E}},
    // Room session.
    {kReqEnterRoom,      R, cmd::kRoomEnter, N, CI, 512, {U32(1), TXT(0)}, PV, 0},
    {kReqRoomAllInfo,    R, cmd::kRoomAllInfo, N, CI, 512, {E}},
    {kReqRoomKeepAlive,  R, cmd::kRoomKeepAlive, N, CI, 512, {E}},
    {kReqRoomPanelInfo,  R, cmd::kRoomPanelInfo, N, CI, 64,  {E}},
    {kReqLeaveRoom,      R, cmd::kRoomLeave, N, SR, 64,  {E}},
    {kReqExitRoomMember, R, cmd::kRoomExitMember, N, SR, 64,  {E}, PV},
    // Microphone queue and video-jockey microphone.
    {kReqWaitMic,        R, cmd::kRoomWaitMicRequest, N, CI, 512, {U16(0), U16(1), U8(2)}},
    {kReqCancelWaitMic,  R, cmd::kRoomCancelWaitMicRequest, N, CI, 512, {U32(0)}},
    {kReqWaitMicPk,      R, cmd::kRoomWaitMicPkRequest, N, CI, 512, {U32(0), U16(1), U16(2)}},
    {kReqCancelWaitMicPk, R, cmd::kRoomCancelWaitMicPkRequest, N, CI, 512, {U32(0)}},
    {kReqUpWaitMic,      R, cmd::kRoomUpWaitMicRequest, N, CI, 512, {U8(0), U32(1), U8(2)}},
    {kReqDownWaitMic,    R, cmd::kRoomDownWaitMicRequest, N, CI, 512, {U8(0), U32(1), U8(2)}},
    {kReqMicReadyOk,     R, cmd::kRoomMicReadyOkRequest, O, CI, 64,  {E}},
    {kReqMicOffReady,    R, cmd::kRoomMicOffReadyRequest, O, CI, 64,  {E}},
    {kReqRoomScore,      R, cmd::kRoomScoreRequest, O, CI, 512, {DATA}},
    {kReqOnVjMic,        R, cmd::kRoomOnVjMicRequest, O, CI, 64,  {E}},
    {kReqOffVjMic,       R, cmd::kRoomOffVjMicRequest, O, CI, 64,  {E}},
    {kReqGiveOnVjMic,    R, cmd::kRoomGiveOnVjMic, O, CI, 64,  {U32(0)}},
    {kReqGiveOffVjMic,   R, cmd::kRoomGiveOffVjMicRequest, O, CI, 64,  {U32(0)}},
    {kReqGiveOffMic,     R, cmd::kRoomGiveOffMicRequest, O, CI, 64,  {U32(0)}},
    {kReqInviteMic,      R, cmd::kRoomGiveOffMicRequest, O, CI, 64,  {U32(0)}},
    {kReqApplyVjMic,     R, cmd::kRoomApplyVjMic, O, CI, 64,  {U32(0), U8(1)}},
    // Room chat, notice, gifts, income, invitations.
    {kReqRoomPrivateChat, R, cmd::kRoomPrivateChat, O, SR, 0,  {U32(0), DATA}},
    {kReqRoomPublicChat, R, cmd::kRoomPublicChat, O, SR, 0,   {DATA}},
    {kReqRoomNotice,     R, cmd::kRoomNoticeRequest, O, SR, 0,   {DATA}},
    {kReqSendFlower,     R, cmd::kRoomSendFlower, N, CI, 64,  {U32(1), U32(2), U32(3)}, Pend::kGift, -1, {1, 2, 3}},
    {kReqFireworks,      R, cmd::kRoomFireworks, N, SR, 64,  {U32(0), U32(1)}},
    {kReqShowRoomIncome, R, cmd::kRoomShowIncome, N, SR, 64,  {E}},
    {kReqShowRoomGetIncome, R, cmd::kRoomShowGetIncome, N, SR, 64, {E}},
    {kReqRoomIncome,     R, cmd::kRoomGetIncome, N, SR, 64,  {E}},
    {kReqPcData,         R, cmd::kRoomPcDataRequest, O, SR, 1040, {DATA}},
    {kReqInviteJoinRoom, R, cmd::kRoomInviteJoin, Seq::kExtra, SR, 1040, {U32(0)}},
    {kReqReInviteJoinRoom, R, cmd::kRoomReInviteJoin, Z, SR, 1040, {U8(0)}},
    {kReqGiftSend,       R, cmd::kRoomGiftSend, O, SR, 32,  {E}},
    {kReqGiftRecv,       R, cmd::kRoomGiftRecv, O, SR, 32,  {E}},
    // Room lists, kick and silence.
    {kReqRoomBlack,      R, cmd::kRoomAddDelBlack, N, CI, 64,  {U32(0), U8(1)}},
    {kReqRoomManager,    R, cmd::kRoomManagerRequest, N, CI, 64,  {U32(0), U8(1), U8(2)}},
    {kReqKickSomeOne,    R, cmd::kRoomKickRequest, O, CI, 64,  {U32(0)}},
    {kReqForbidSomeOne,  R, cmd::kRoomForbidRequest, O, CI, 64,  {U32(0), U8(1)}},
    {kReqRoomBlackList,  R, cmd::kRoomBlackList, N, CI, 64,  {E}, PV, 0},
    // Membership.
    {kReqRoomApplyList,  R, cmd::kRoomApplyList, N, CI, 64,  {E}, PV, 0},
    {kReqApplyRoomMember, R, cmd::kRoomApplyMember, N, CI, 64, {E}, PV, 0},
    {kReqAuditAddApply,  R, cmd::kRoomAuditApply, N, CI, 64,  {U32(1), I8(2)}, PV, 0},
    {kReqRoomMemberList, R, cmd::kRoomMemberList, N, CI, 64,  {E}, PV, 0},
    {kReqUnchainMember,  R, cmd::kRoomUnchainMember, N, CI, 64,  {U32(1)}, PV, 0},
    {kReqPesideAssistant, R, cmd::kRoomSetPesideAssistant, N, CI, 64, {U32(1)}, PV, 0},
    {kReqPeside,         R, cmd::kRoomSetPeside, N, CI, 64,  {U32(1)}, PV, 0},
    {kReqSubHost,        R, cmd::kRoomSetSubHost, N, CI, 64,  {U32(1)}, PV, 0},
    {kReqSetRoomMember,  R, cmd::kRoomSetMember, N, CI, 64,  {U32(1)}, PV, 0},
    // Settings.
    {kReqRoomPassword,   R, cmd::kRoomSetPassword, N, CI, 64,  {DATA}, PV, 0},
    {kReqRoomSwitch,     R, cmd::kRoomSetSwitch, N, CI, 64,  {I8(1)}, PV, 0},
    {kReqRoomPrivate,    R, cmd::kRoomSetPrivate, N, CI, 64,  {I8(1)}, PV, 0},
    {kReqInOutSwitch,    R, cmd::kRoomSetInOutSwitch, N, CI, 64,  {I8(1)}, PV, 0},
    {kReqGetMicSwitch,   R, cmd::kRoomSetGetMicSwitch, N, CI, 64,  {U8(1)}, PV, 0},
    {kReqOnMicSwitch,    R, cmd::kRoomSetOnMicSwitch, N, CI, 64,  {U8(1)}, PV, 0},
    {kReqRoomName,       R, cmd::kRoomModifyName, N, CI, 1024, {DATA}, PV, 0},
    {kReqRoomAffiche,    R, cmd::kRoomSetAffiche, N, SR, 1024, {DATA}, PV, 0},
    {kReqAllowAllChat,   R, cmd::kRoomAllowAllChat, N, CI, 64,  {I8(1)}, PV, 0},
    {kReqSalutatory,     R, cmd::kRoomSetSalutatory, N, CI, 1024, {DATA}, PV, 0},
    {kReqRoomLogo,       R, cmd::kRoomSetLogo, N, CI, 512, {DATA}, PV, 0},
};
// clang-format on

const Row* FindRow(int32_t type) {
  // Built once, on first use; the language makes that initialisation safe when the admitting
  // thread and the network thread arrive together. The array covers types 0 to 144, and a row with
  // a higher type would be stored past its end, so the size must grow with the enum.
  static const std::array<const Row*, 145> index = [] {
    std::array<const Row*, 145> rows{};
    // Types without a row keep a null pointer. If two rows had the same type, the later one would
    // win.
    for (const Row& row : kRows) rows[size_t(row.type)] = &row;
    return rows;
  }();
  // The range test comes first because type is the caller's number. Zero, negative and too large
  // types give null, as do gaps such as kReqChangeClubInfo.
  return type > 0 && type < int32_t(index.size()) ? index[size_t(type)] : nullptr;
}

// Flattens the groups into one part list: a running index walks partIds while each group claims
// its next parts. With partCount 3 and groups of 2 and 1 parts, entries 0 and 1 carry the first
// group's id and entry 2 the second's.
bool WriteAvatar(BinaryWriteStream& w, const ResultData_Avatar_Updata& a) {
  bool ok = w.WriteU8(a.kind) && w.WriteU8(a.partCount);
  int index = 0;
  // With no parts the field is just the kind and a zero count.
  if (a.partCount == 0) return ok;
  for (const auto& group : a.groups) {
    for (int n = 0; n < group.parts; ++n) {
      // Keeps the index inside the part arrays when the group sizes add up to more; the build then
      // fails instead of reading on.
      if (index >= 76) return false;
      ok = ok && w.WriteU16(a.partIds[index]) && w.WriteU16(uint16_t(int16_t(group.id)));
      // A zero value is left out, so an entry takes 4 bytes without a value and 8 with one.
      if (a.partValues[index] != 0) ok = ok && w.WriteU32(a.partValues[index]);
      // partCount ends the list even in the middle of a group, so the entries never outnumber the
      // count already written.
      if (++index == a.partCount) return ok;
    }
  }
  return ok;
}

// Writes one field and returns false when it does not fit or its source is missing. The token is
// read from the app at this moment, so the encoding pass sends the token stored then, not the one
// present at admission.
bool WriteField(BinaryWriteStream& w, Field f, const CatalogueBlock& b, const NetApp& app) {
  // Computed for every op, though only the argument ops use it. Positions outside 0..5 give 0, so
  // constants and text indexes cannot read past args.
  const int32_t v = f.arg >= 0 && f.arg < 6 ? b.args[f.arg] : 0;
  switch (f.op) {
    case Op::kEnd: return true;
    case Op::kU8: return w.WriteU8(uint8_t(v));
    case Op::kU16: return w.WriteU16(uint16_t(v));
    case Op::kU32: return w.WriteU32(uint32_t(v));
    // Only the low byte counts, and its sign fills the rest: 1 is sent as 1, while 255 becomes -1
    // and goes out as 0xFFFFFFFF.
    case Op::kI8U32: return w.WriteU32(uint32_t(int32_t(int8_t(v))));
    case Op::kConstU8: return w.WriteU8(uint8_t(f.arg));
    case Op::kConstU32: return w.WriteU32(uint32_t(f.arg));
    case Op::kData: return w.WriteString(b.data.data(), uint32_t(b.data.size()));
    case Op::kText: {
      // The mask keeps the index within the four texts.
      const std::string& t = b.texts[f.arg & 3];
      return w.WriteString(t.data(), uint32_t(t.size()));
    }
    case Op::kCountList:
    case Op::kByteList: {
      // The byte count would wrap at 256 ids, but those need 1024 bytes and the one row with this
      // form has a capacity of 64, so such a list fails to fit first.
      bool ok = f.op == Op::kCountList ? w.WriteU32(uint32_t(b.list.size())) : w.WriteU8(uint8_t(b.list.size()));
      for (int32_t id : b.list) ok = ok && w.WriteU32(uint32_t(id));
      return ok;
    }
    case Op::kBuyList: {
      // The list holds id, amount pairs, so the count is half its size. An odd last element is
      // dropped by both the count and the loop: five elements give count 2 and two pairs.
      bool ok = w.WriteU8(uint8_t(b.list.size() / 2));
      for (size_t i = 0; i + 1 < b.list.size(); i += 2)
        ok = ok && w.WriteU16(uint16_t(b.list[i])) && w.WriteU8(uint8_t(b.list[i + 1]));
      return ok;
    }
    // A request without an avatar fails here, which makes admission refuse it.
    case Op::kAvatar: return b.hasAvatar && WriteAvatar(w, b.avatar);
    case Op::kToken: {
      uint8_t token[256];
      const size_t n = app.GetToken(token, sizeof token);
      return w.WriteString(token, uint32_t(n));
    }
    // Sends the 8 characters without the terminating zero.
    case Op::kVersion: return w.WriteString(kClientVersion, uint32_t(sizeof kClientVersion - 1));
  }
  return false;
}

// An open-ended row may fill the whole scratch buffer, which has this same size.
int32_t Capacity(const Row& row) { return row.capacity ? row.capacity : int32_t(kMaxFrame); }

// Builds the frame of a row into w (over a buffer of the row's capacity);
// false when a field did not fit.
bool Build(const Row& row, const CatalogueBlock& b, uint32_t sequence, const NetApp& app, BinaryWriteStream& w) {
  // A command set in the block replaces the row's, so one row can serve several commands with the
  // same layout. Register applies the same choice to keep the record in step with the frame.
  const uint16_t command = b.command ? b.command : row.command;
  bool ok;
  switch (row.form) {
    case Form::kAuth: ok = BeginAuthFrame(w, command, sequence); break;
    case Form::kUntyped: ok = BeginUntypedFrame(w, command, sequence); break;
    // Lobby rows get the lobby tag; a typed row on any other tunnel gets the room tag.
    default: ok = BeginTypedFrame(w, row.tunnel == kLobbyTunnel ? kLobbyTag : kRoomTag, command, sequence); break;
  }
  for (const Field& f : row.fields) {
    if (f.op == Op::kEnd) break;
    // After the first failure nothing more is written; the partial frame is dropped because Finish
    // is not reached.
    ok = ok && WriteField(w, f, b, app);
  }
  if (!ok) return false;
  w.Finish();
  return true;
}

// One buffer per thread lets admission and the network thread build at the same time. The next
// build on the same thread overwrites it, so a frame must be sent before another is started.
uint8_t* Scratch() {
  thread_local std::vector<uint8_t> buffer(kMaxFrame);
  return buffer.data();
}

// Checked at admission only. A key or connection lost while the request waits in the queue shows
// up as a failed send, not here.
bool GateOpen(const Row& row, NetApp& app) {
  switch (row.gate) {
    case Gate::kNone: return true;
    case Gate::kLobbyConnected: return app.lobby().connected();
    case Gate::kChannelListConnected: return app.channelList().connected();
    case Gate::kToken: return app.hasToken();
    case Gate::kNoLobbyKey: return !app.lobby().hasSessionKey();
    case Gate::kNoRoomKey: return !app.room().hasSessionKey();
    case Gate::kTunnelKey: break;
  }
  return row.tunnel == kRoomTunnel ? app.room().hasSessionKey() : app.lobby().hasSessionKey();
}

// Any kind not named falls back to the lobby.
ClientSocket& Connection(NetApp& app, TunnelKind kind) {
  switch (kind) {
    case kAuthTunnel: return app.auth();
    case kChannelListTunnel: return app.channelList();
    case kRoomTunnel: return app.room();
    default: return app.lobby();
  }
}

// True when the send call reports success. SendPlainFrame signals that with 0, the tunnel calls
// with true, hence the comparison on one path only.
bool SendBuilt(NetApp& app, const Row& row, const BinaryWriteStream& w) {
  if (row.send == Send::kPlain) return SendPlainFrame(Connection(app, row.tunnel), w) == 0;
  // The cast gives both branches the common base type, which the conditional needs to yield one
  // reference. Only the lobby and room have a Tunnel, so auth and channel list rows must stay
  // kPlain.
  Tunnel& tunnel = row.tunnel == kRoomTunnel ? static_cast<Tunnel&>(app.room()) : app.lobby();
  return row.send == Send::kCipher ? tunnel.SendEnciphered(w) : tunnel.SendFrame(w);
}

// Turns an argument position from the row into its value; -1 and other positions outside 0..5 give
// 0.
int32_t Arg(const CatalogueBlock& b, int8_t at) { return at >= 0 && at < 6 ? b.args[at] : 0; }

// Files what the reply handling will need under the request's sequence number. The record is
// created with new and belongs to the pending table once Insert accepts it.
void Register(NetApp& app, const Row& row, const CatalogueBlock& b, int32_t sequence) {
  ReserveDataS* record;
  if (row.pend == Pend::kBroad) {
    auto* broad = new ReserveData_SendBroad;
    // Counts up to the first zero byte or 301 bytes, whichever comes first. The array starts
    // zeroed and its last byte is never written, so the kept text stays terminated; a 500-byte
    // message keeps its first 301 bytes here, though the frame carries it whole.
    size_t n = 0;
    while (n < b.data.size() && n + 1 < sizeof broad->message && b.data[n]) ++n;
    std::memcpy(broad->message, b.data.data(), n);
    record = broad;
  } else {
    record = new ReserveDataS;
  }
  record->kind = row.tunnel;
  record->command = b.command ? b.command : row.command;
  record->sequence = sequence;
  record->sentAt = WallSeconds();
  record->ctx = Arg(b, row.ctx);
  for (int i = 0; i < 3; ++i) record->values[i] = Arg(b, row.values[i]);
  // On refusal the table has not taken the record, so it is released here.
  if (!app.pending().Insert(sequence, record)) delete record;
}

}  // namespace

// Takes ownership of the block: a refused request frees it on return, a queued one hands it on.
int AdmitCatalogue(NetApp& app, int32_t type, std::unique_ptr<CatalogueBlock> block, int32_t extra) {
  if (!block) return -1;
  // These two types have no row, so they are handled before the lookup; only the lobby key is
  // checked.
  if (type == kReqChangeClubInfo || type == kReqChangeClubAssistant) {
    if (!app.lobby().hasSessionKey()) return -1;
    return app.QueueRequest(type, std::move(block), extra);
  }
  const Row* row = FindRow(type);
  if (!row || !GateOpen(*row, app)) return -1;
  BinaryWriteStream w(Scratch(), Capacity(*row));
  // A trial run with sequence 0, so a refused request uses up no sequence number. Its bytes are
  // discarded, but an oversized request is reported to the caller now instead of vanishing later
  // on the network thread.
  if (!Build(*row, *block, 0, app, w)) return -1;  // a field would be left out
  return app.QueueRequest(type, std::move(block), extra);
}

// The result says who owns the type, not whether anything was sent: a block of the wrong kind, a
// failed build and a failed send all return true. Only a type without a row returns false.
bool EncodeCatalogueRequest(NetApp& app, int32_t type, RequestBlock* block, int32_t extra) {
  if (type == kReqChangeClubInfo || type == kReqChangeClubAssistant) return true;  // released unsent
  const Row* row = FindRow(type);
  if (!row) return false;
  // Gives null for a null block or another block type. This is tested before a sequence number is
  // drawn.
  const auto* b = dynamic_cast<const CatalogueBlock*>(block);
  if (!b) return true;
  int32_t sequence = 0;
  switch (row->seq) {
    case Seq::kNext: sequence = app.NextSequence(); break;
    case Seq::kZero: sequence = 0; break;
    case Seq::kOne: sequence = 1; break;
    // extra was stored with the request at admission; rows with another rule ignore it here.
    case Seq::kExtra: sequence = extra; break;
  }
  BinaryWriteStream w(Scratch(), Capacity(*row));
  // Can still fail after admission, for instance when a longer token was stored meanwhile. The
  // request is then dropped without a record, and a number drawn for it stays unused.
  if (!Build(*row, *b, uint32_t(sequence), app, w)) return true;
  // The record is filed only after a successful send, so a failed one leaves no entry waiting for
  // a reply.
  if (SendBuilt(app, *row, w) && row->pend != Pend::kNone) Register(app, *row, *b, sequence);
  return true;
}

}  // namespace ac
