#include "wiretalk/request/Catalogue.h"

#include <array>
#include <cstring>

#include "wiretalk/codec/Frame.h"
#include "wiretalk/request/Client.h"
#include "wiretalk/transport/WallClock.h"

namespace ac {
namespace {

enum class Gate : uint8_t { kLobbyLoggedIn, kLobbyConnected, kRoomLoggedIn };
enum class Seq : uint8_t { kNext, kZero, kOne, kExtra };
enum class Send : uint8_t { kSizeRule, kCipher };
enum class Pend : uint8_t { kNone, kValue, kTarget, kClub, kGift, kBroad };

enum class Op : uint8_t {
    kEnd,
    kU8,         // low byte of an argument
    kU16,        // low 16 bits of an argument
    kU32,
    kI8U32,      // an argument's low byte, sign-widened to 32 bits
    kConstU8,    // the value is the field's arg
    kConstU32,
    kData,       // uint16 length + the block's bytes
    kText,       // uint16 length + texts[arg]
    kCountList,  // uint32 count + count uint32 ids
    kByteList,   // byte count + count uint32 ids
    kBuyList,    // byte count + count (uint16 id, byte amount)
    kAvatar,     // byte kind + the avatar part list
};

struct Field {
    Op op;
    int8_t arg;
};

struct Row {
    int32_t type;
    TunnelKind tunnel;
    uint16_t command;
    Seq seq;
    Send send;
    uint16_t capacity;  // 0 stands for 65535
    Field fields[6];
    Pend pend = Pend::kNone;
    int8_t ctx = -1;  // argument kept as context value; -1: none
    int8_t values[3] = {-1, -1, -1};
};

constexpr TunnelKind L = kLobbyTunnel;
constexpr TunnelKind R = kRoomTunnel;
constexpr Seq N = Seq::kNext;
constexpr Seq Z = Seq::kZero;
constexpr Seq O = Seq::kOne;
constexpr Send SR = Send::kSizeRule;
constexpr Send CI = Send::kCipher;
constexpr Field E{Op::kEnd, 0};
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
constexpr Pend PV = Pend::kValue;

// clang-format off
const Row kRows[] = {
    // Users and friends.
    {kReqUserInfoList,   L, 5,  N, SR, 0,   {LIST}},
    {kReqUserInfo,       L, 5,  N, SR, 64,  {C32(1), U32(0)}, PV, 0},
    {kReqUserSeel,       L, 87, N, SR, 0,   {LIST}},
    {kReqFriendListFull, L, 16, Z, SR, 64,  {C8(1)}},
    {kReqFriendList,     L, 16, N, SR, 64,  {C8(0)}, PV},
    {kReqBlackListFull,  L, 17, Z, SR, 64,  {C8(1)}},
    {kReqBlackList,      L, 17, N, SR, 64,  {C8(0)}, PV},
    {kReqAddFriend,      L, 11, N, SR, 64,  {U32(0)}},
    {kReqAddBlack,       L, 13, N, SR, 64,  {U32(1)}, Pend::kTarget, 0, {1, -1, -1}},
    {kReqDelFriend,      L, 14, N, SR, 64,  {U32(1)}, Pend::kTarget, 0, {1, -1, -1}},
    {kReqDelBlack,       L, 15, N, SR, 64,  {U32(1)}, Pend::kTarget, 0, {1, -1, -1}},
    {kReqApplyAddFriend, L, 49, N, SR, 64,  {U32(0), U8(1)}},
    {kReqFriendLocation, L, 46, N, SR, 64,  {U32(1)}, Pend::kTarget, 0, {1, -1, -1}},
    {kReqLobbyInfo,      L, 42, N, SR, 64,  {U32(1)}, Pend::kTarget, 0, {1, -1, -1}},
    {kReqPartInfo,       L, 47, N, SR, 64,  {U32(1)}, PV, 0},
    {kReqOnlineTime,     L, 75, N, SR, 64,  {U32(0)}},
    // Clubs: the first kept value is also the context handed back.
    {kReqClubListFull,   L, 29, Z, SR, 64,  {C8(1)}},
    {kReqClubList,       L, 29, Z, SR, 64,  {C8(0)}},
    {kReqApplyAddClub,   L, 22, N, CI, 64,  {U32(1)}, Pend::kClub, 1, {1, 0, -1}},
    {kReqApplyExitClub,  L, 23, N, CI, 64,  {E}, Pend::kClub, 1, {1, 0, -1}},
    {kReqApplyListCount, L, 24, N, SR, 128, {U32(1)}, Pend::kClub, 2, {2, 0, -1}},
    {kReqApplyList,      L, 25, N, SR, 128, {U32(1), U32(2), U32(3)}, Pend::kClub, 4, {4, 0, -1}},
    {kReqApprovelResult, L, 28, Z, SR, 2048, {LIST}},
    {kReqCreateClub,     L, 18, N, SR, 224, {TXT(0), TXT(1), TXT(2), TXT(3)}, Pend::kClub, 1, {1, 0, -1}},
    {kReqDismissClub,    L, 19, N, SR, 64,  {E}, Pend::kClub, 1, {1, 0, -1}},
    {kReqClubInfo,       L, 30, N, SR, 64,  {U32(1)}, Pend::kClub, 1, {1, 0, -1}},
    // Chat, speakers, system messages.
    {kReqChatToUser,     L, 7,  Z, SR, 0,   {U32(0), DATA}},
    {kReqChatToClub,     L, 8,  Z, SR, 0,   {DATA}},
    {kReqChatToLobby,    L, 9,  Z, SR, 0,   {DATA}},
    {kReqChatToAll,      L, 10, Z, SR, 0,   {DATA}},
    {kReqSpeakerToAll,   L, 39, N, SR, 0,   {DATA}, Pend::kBroad},
    {kReqSpeakerToLobby, L, 40, N, SR, 0,   {U32(0), DATA}, Pend::kBroad},
    {kReqSystemInfo,     L, 89, O, SR, 0,   {DATA}},
    {kReqSystemBroad,    L, 84, N, SR, 64,  {E}},
    // Room lists, avatar, shop, pack, tasks.
    {kReqRoomList,       L, 35, N, SR, 64,  {E}},
    {kReqRoomListEx,     L, 68, N, SR, 64,  {I8(0)}},
    {kReqRoomListOf,     L, 48, N, SR, 64,  {U32(0)}},
    {kReqRoomInfo,       L, 36, Z, SR, 512, {LIST}},
    {kReqTmpRoomInfo,    L, 82, Z, SR, 64,  {U32(0)}},
    {kReqRoomSimpleInfo, L, 52, N, SR, 64,  {E}, PV},
    {kReqRoomSimpleInfoEx, L, 69, N, SR, 64, {E}},
    {kReqGroupInfo,      L, 91, O, SR, 32,  {E}},
    {kReqRoomListInGroup, L, 92, O, SR, 64, {U16(0)}},
    {kReqCreateRoom,     L, 65, N, SR, 64,  {TXT(0), U8(0), U8(1), U8(2), U8(3), TXT(1)}},
    {kReqCreateAvatar,   L, 38, N, SR, 1024, {TXT(0), AVATAR}, PV},
    {kReqChangeAvatar,   L, 57, N, SR, 512, {AVATAR}, PV},
    {kReqChangeNickName, L, 6,  N, SR, 128, {U32(0), TXT(0)}, PV},
    {kReqBuyPack,        L, 59, N, SR, 512, {BUY}},
    {kReqPresentPack,    L, 63, N, SR, 512, {U32(0), U16(1)}},
    {kReqPack,           L, 60, N, SR, 64,  {E}},
    {kReqDelPack,        L, 62, N, SR, 64,  {BLIST}, PV, 0},
    {kReqUsePack,        L, 73, N, SR, 64,  {U32(0)}, PV, 0},
    {kReqNewUserTask,    L, 78, N, SR, 64,  {E}},
    {kReqTaskStep,       L, 79, N, SR, 64,  {U16(0)}},
    {kReqTaskGift,       L, 80, N, SR, 64,  {U16(0)}},
    {kReqGiftInfo,       L, 81, N, SR, 64,  {E}},
    {kReqGiftTopList,    L, 74, N, SR, 64,  {E}},
    // Room session.
    {kReqEnterRoom,      R, 1002, N, CI, 512, {U32(1), TXT(0)}, PV, 0},
    {kReqRoomAllInfo,    R, 1007, N, CI, 512, {E}},
    {kReqRoomKeepAlive,  R, 1004, N, CI, 512, {E}},
    {kReqRoomPanelInfo,  R, 1092, N, CI, 64,  {E}},
    {kReqLeaveRoom,      R, 1003, N, SR, 64,  {E}},
    {kReqExitRoomMember, R, 1091, N, SR, 64,  {E}, PV},
    // Microphone queue and video-jockey microphone.
    {kReqWaitMic,        R, 1008, N, CI, 512, {U16(0), U16(1), U8(2)}},
    {kReqCancelWaitMic,  R, 1009, N, CI, 512, {U32(0)}},
    {kReqWaitMicPk,      R, 1012, N, CI, 512, {U32(0), U16(1), U16(2)}},
    {kReqCancelWaitMicPk, R, 1013, N, CI, 512, {U32(0)}},
    {kReqUpWaitMic,      R, 1016, N, CI, 512, {U8(0), U32(1), U8(2)}},
    {kReqDownWaitMic,    R, 1018, N, CI, 512, {U8(0), U32(1), U8(2)}},
    {kReqMicReadyOk,     R, 1021, O, CI, 64,  {E}},
    {kReqMicOffReady,    R, 1023, O, CI, 64,  {E}},
    {kReqRoomScore,      R, 1025, O, CI, 512, {DATA}},
    {kReqOnVjMic,        R, 1038, O, CI, 64,  {E}},
    {kReqOffVjMic,       R, 1040, O, CI, 64,  {E}},
    {kReqGiveOnVjMic,    R, 1043, O, CI, 64,  {U32(0)}},
    {kReqGiveOffVjMic,   R, 1044, O, CI, 64,  {U32(0)}},
    {kReqGiveOffMic,     R, 1045, O, CI, 64,  {U32(0)}},
    {kReqInviteMic,      R, 1045, O, CI, 64,  {U32(0)}},
    {kReqApplyVjMic,     R, 1096, O, CI, 64,  {U32(0), U8(1)}},
    // Room chat, notice, gifts, income, invitations.
    {kReqRoomPrivateChat, R, 1036, O, SR, 0,  {U32(0), DATA}},
    {kReqRoomPublicChat, R, 1037, O, SR, 0,   {DATA}},
    {kReqRoomNotice,     R, 1051, O, SR, 0,   {DATA}},
    {kReqSendFlower,     R, 1049, N, CI, 64,  {U32(1), U32(2), U32(3)}, Pend::kGift, -1, {1, 2, 3}},
    {kReqFireworks,      R, 1104, N, SR, 64,  {U32(0), U32(1)}},
    {kReqShowRoomIncome, R, 1110, N, SR, 64,  {E}},
    {kReqShowRoomGetIncome, R, 1111, N, SR, 64, {E}},
    {kReqRoomIncome,     R, 1112, N, SR, 64,  {E}},
    {kReqPcData,         R, 1118, O, SR, 1040, {DATA}},
    {kReqInviteJoinRoom, R, 1120, Seq::kExtra, SR, 1040, {U32(0)}},
    {kReqReInviteJoinRoom, R, 1122, Z, SR, 1040, {U8(0)}},
    {kReqGiftSend,       R, 1124, O, SR, 32,  {E}},
    {kReqGiftRecv,       R, 1125, O, SR, 32,  {E}},
    // Room lists, kick and silence.
    {kReqRoomBlack,      R, 1031, N, CI, 64,  {U32(0), U8(1)}},
    {kReqRoomManager,    R, 1033, N, CI, 64,  {U32(0), U8(1), U8(2)}},
    {kReqKickSomeOne,    R, 1027, O, CI, 64,  {U32(0)}},
    {kReqForbidSomeOne,  R, 1029, O, CI, 64,  {U32(0), U8(1)}},
    {kReqRoomBlackList,  R, 1086, N, CI, 64,  {E}, PV, 0},
    // Membership: 1087 answers the apply list, 1085 the member list.
    {kReqRoomApplyList,  R, 1087, N, CI, 64,  {E}, PV, 0},
    {kReqApplyRoomMember, R, 1055, N, CI, 64, {E}, PV, 0},
    {kReqAuditAddApply,  R, 1056, N, CI, 64,  {U32(1), I8(2)}, PV, 0},
    {kReqRoomMemberList, R, 1085, N, CI, 64,  {E}, PV, 0},
    {kReqUnchainMember,  R, 1059, N, CI, 64,  {U32(1)}, PV, 0},
    {kReqPesideAssistant, R, 1061, N, CI, 64, {U32(1)}, PV, 0},
    {kReqPeside,         R, 1063, N, CI, 64,  {U32(1)}, PV, 0},
    {kReqSubHost,        R, 1065, N, CI, 64,  {U32(1)}, PV, 0},
    {kReqSetRoomMember,  R, 1093, N, CI, 64,  {U32(1)}, PV, 0},
    // Settings.
    {kReqRoomPassword,   R, 1067, N, CI, 64,  {DATA}, PV, 0},
    {kReqRoomSwitch,     R, 1069, N, CI, 64,  {I8(1)}, PV, 0},
    {kReqRoomPrivate,    R, 1071, N, CI, 64,  {I8(1)}, PV, 0},
    {kReqInOutSwitch,    R, 1073, N, CI, 64,  {I8(1)}, PV, 0},
    {kReqGetMicSwitch,   R, 1075, N, CI, 64,  {U8(1)}, PV, 0},
    {kReqOnMicSwitch,    R, 1126, N, CI, 64,  {U8(1)}, PV, 0},
    {kReqRoomName,       R, 1077, N, CI, 1024, {DATA}, PV, 0},
    {kReqRoomAffiche,    R, 1047, N, SR, 1024, {DATA}, PV, 0},
    {kReqAllowAllChat,   R, 1079, N, CI, 64,  {I8(1)}, PV, 0},
    {kReqSalutatory,     R, 1081, N, CI, 1024, {DATA}, PV, 0},
    {kReqRoomLogo,       R, 1083, N, CI, 512, {DATA}, PV, 0},
};
// clang-format on

const Row* FindRow(int32_t type) {
    static const std::array<const Row*, 145> index = [] {
        std::array<const Row*, 145> rows{};
        for (const Row& row : kRows) rows[size_t(row.type)] = &row;
        return rows;
    }();
    return type > 0 && type < int32_t(index.size()) ? index[size_t(type)] : nullptr;
}

bool WriteAvatar(BinaryWriteStream& w, const ResultData_Avatar_Updata& a) {
    bool ok = w.WriteU8(a.kind) && w.WriteU8(a.partCount);
    int index = 0;
    if (a.partCount == 0) return ok;
    for (const auto& group : a.groups) {
        for (int n = 0; n < group.parts; ++n) {
            if (index >= 76) return false;
            ok = ok && w.WriteU16(a.partIds[index]) && w.WriteU16(uint16_t(int16_t(group.id)));
            if (a.partValues[index] != 0) ok = ok && w.WriteU32(a.partValues[index]);
            if (++index == a.partCount) return ok;
        }
    }
    return ok;
}

bool WriteField(BinaryWriteStream& w, Field f, const CatalogueBlock& b) {
    const int32_t v = f.arg >= 0 && f.arg < 6 ? b.args[f.arg] : 0;
    switch (f.op) {
        case Op::kEnd: return true;
        case Op::kU8: return w.WriteU8(uint8_t(v));
        case Op::kU16: return w.WriteU16(uint16_t(v));
        case Op::kU32: return w.WriteU32(uint32_t(v));
        case Op::kI8U32: return w.WriteU32(uint32_t(int32_t(int8_t(v))));
        case Op::kConstU8: return w.WriteU8(uint8_t(f.arg));
        case Op::kConstU32: return w.WriteU32(uint32_t(f.arg));
        case Op::kData: return w.WriteString(b.data.data(), uint32_t(b.data.size()));
        case Op::kText: {
            const std::string& t = b.texts[f.arg & 3];
            return w.WriteString(t.data(), uint32_t(t.size()));
        }
        case Op::kCountList:
        case Op::kByteList: {
            bool ok = f.op == Op::kCountList ? w.WriteU32(uint32_t(b.list.size())) : w.WriteU8(uint8_t(b.list.size()));
            for (int32_t id : b.list) ok = ok && w.WriteU32(uint32_t(id));
            return ok;
        }
        case Op::kBuyList: {
            bool ok = w.WriteU8(uint8_t(b.list.size() / 2));
            for (size_t i = 0; i + 1 < b.list.size(); i += 2)
                ok = ok && w.WriteU16(uint16_t(b.list[i])) && w.WriteU8(uint8_t(b.list[i + 1]));
            return ok;
        }
        case Op::kAvatar: return b.hasAvatar && WriteAvatar(w, b.avatar);
    }
    return false;
}

int32_t Capacity(const Row& row) { return row.capacity ? row.capacity : int32_t(kMaxFrame); }

// Builds the frame of a row into w (over a buffer of the row's capacity);
// false when a field did not fit.
bool Build(const Row& row, const CatalogueBlock& b, uint32_t sequence, BinaryWriteStream& w) {
    const uint8_t tag = row.tunnel == kLobbyTunnel ? kLobbyTag : kRoomTag;
    bool ok = BeginTypedFrame(w, tag, b.command ? b.command : row.command, sequence);
    for (const Field& f : row.fields) {
        if (f.op == Op::kEnd) break;
        ok = ok && WriteField(w, f, b);
    }
    if (!ok) return false;
    w.Finish();
    return true;
}

uint8_t* Scratch() {
    thread_local std::vector<uint8_t> buffer(kMaxFrame);
    return buffer.data();
}

bool GateOpen(const Row& row, NetApp& app) {
    if (row.tunnel == kRoomTunnel) return app.room().hasSessionKey();
    if (row.type == kReqDelPack || row.type == kReqUsePack) return app.lobby().connected();
    return app.lobby().hasSessionKey();
}

int32_t Arg(const CatalogueBlock& b, int8_t at) { return at >= 0 && at < 6 ? b.args[at] : 0; }

void Register(NetApp& app, const Row& row, const CatalogueBlock& b, int32_t sequence) {
    ReserveDataS* record;
    if (row.pend == Pend::kBroad) {
        auto* broad = new ReserveData_SendBroad;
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
    if (!app.pending().Insert(sequence, record)) delete record;
}

}  // namespace

int AdmitCatalogue(int32_t type, std::unique_ptr<CatalogueBlock> block, int32_t extra) {
    NetApp& app = Client().app;
    if (!block) return -1;
    if (type == kReqChangeClubInfo || type == kReqChangeClubAssistant) {
        if (!app.lobby().hasSessionKey()) return -1;
        return app.QueueRequest(type, std::move(block), extra);
    }
    const Row* row = FindRow(type);
    if (!row || !GateOpen(*row, app)) return -1;
    BinaryWriteStream w(Scratch(), Capacity(*row));
    if (!Build(*row, *block, 0, w)) return -1;  // a field would be left out
    return app.QueueRequest(type, std::move(block), extra);
}

bool EncodeCatalogueRequest(NetApp& app, int32_t type, RequestBlock* block, int32_t extra) {
    if (type == kReqChangeClubInfo || type == kReqChangeClubAssistant) return true;  // released unsent
    const Row* row = FindRow(type);
    if (!row) return false;
    const auto* b = dynamic_cast<const CatalogueBlock*>(block);
    if (!b) return true;
    int32_t sequence = 0;
    switch (row->seq) {
        case Seq::kNext: sequence = app.NextSequence(); break;
        case Seq::kZero: sequence = 0; break;
        case Seq::kOne: sequence = 1; break;
        case Seq::kExtra: sequence = extra; break;
    }
    BinaryWriteStream w(Scratch(), Capacity(*row));
    if (!Build(*row, *b, uint32_t(sequence), w)) return true;
    Tunnel& tunnel = row->tunnel == kLobbyTunnel ? app.lobby() : static_cast<Tunnel&>(app.room());
    const bool sent = row->send == Send::kCipher ? tunnel.SendEnciphered(w) : tunnel.SendFrame(w);
    if (sent && row->pend != Pend::kNone) Register(app, *row, *b, sequence);
    return true;
}

}  // namespace ac
