// The room catalogue: each command's fields in wire order and its report.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "wiretalk/replies/ReplyReading.h"

namespace ac {
namespace {

using replies::Pending;
using replies::Reply;

// Pending replies whose sequence is unknown: reject or consume.
int missingPending(uint16_t command) {
    switch (command) {
    case 1001: case 1002: case 1049: case 1055: case 1056: case 1085: case 1087: case 1091:
        return -1;
    default:
        return 0;
    }
}

int confirmToken(Reply& r) {
    Pending p(r.ctx, r.sequence);
    if (!p.found()) return -1;
    char keyText[17] = {};
    AC_READ(r.text(keyText, "read sessionkey error"));
    uint8_t key[16] = {};
    std::memcpy(key, keyText, std::strlen(keyText));
    r.ctx.setSessionKey(key);
    AC_REPORT(r, RecvConfirmToken(0, 3000));
    return 0;
}

int enterRoom(Reply& r) {
    Pending p(r.ctx, r.sequence);
    if (!p.found()) return -1;
    RoomIdentityRecord result{};
    AC_READ(r.u8f(result.ret, "read ret error"));
    if (result.ret == 1) AC_READ(r.u8f(result.identity, "read identity error"));
    if (result.ret <= 11)
        AC_REPORT(r, RecvEnterRoom(result.ret == 1 ? 0 : -1, 3001 + result.ret, &result, p.ctx()));
    if (result.ret != 1) r.ctx.clearSessionKey();
    return 0;
}

// Queue entry forms: waiting (1010), pk (1014, 1020, 1007 queue), current singer (1007).
bool readMic(Reply& r, MicQueueRecord& m, bool pk) {
    if (!r.u32f(m.idx, "read idx error") || !r.u16f(m.musicId, "read musicid error") ||
        !r.u16f(m.bk, "read bk error"))
        return false;
    if (pk && (!r.u32f(m.pkIdx, "read pkidx error") || !r.u16f(m.pkMusicId, "read pkmusicid error") ||
               !r.u16f(m.pkBk, "read pkbk error")))
        return false;
    return r.u8f(m.level, "read level error");
}

bool readCurrentMic(Reply& r, MicQueueRecord& m) {
    return r.u32f(m.idx, "read idx error") && r.u16f(m.musicId, "read musicid error") &&
           r.u16f(m.bk, "read bk error") && r.u8f(m.state, "read state error") &&
           r.u32f(m.pkIdx, "read pkidx error") && r.u16f(m.pkMusicId, "read pkmusicid error") &&
           r.u16f(m.pkBk, "read pkbk error") && r.u8f(m.pkState, "read pkstate error") &&
           r.u8f(m.level, "read level error");
}

int roomAllInfo(Reply& r) {
    const bool shortForm = r.ctx.roomMode() == ';';
    RoomAllInfoRecord room{};
    int users, mics;
    AC_READ(r.u16(users, "read usernum error"));
    AC_READ(r.fits(users, 4, "memory err"));
    std::vector<int32_t> userIdx(size_t(users), 0);
    for (auto& idx : userIdx) AC_READ(r.u32f(idx, "read idx error"));
    AC_READ(r.u16(mics, "read micnum error"));
    AC_READ(r.fits(mics, 17, "memory err"));
    std::vector<MicQueueRecord> queue(size_t(mics) + 1, MicQueueRecord{});
    for (int i = 0; i < mics; ++i) AC_READ(readMic(r, queue[size_t(i)], true));
    if (!shortForm) AC_READ(r.u32f(room.vjIdx, "read vj idx error"));
    AC_READ(readCurrentMic(r, queue[size_t(mics)]));
    std::vector<RoomManagerEntry> managers;
    std::string text;
    if (!shortForm) {
        int count, len;
        AC_READ(r.u16(count, "read managernum error"));
        AC_READ(r.fits(count, 5, "memory err"));
        managers.assign(size_t(count), RoomManagerEntry{});
        for (auto& m : managers) {
            AC_READ(r.u32f(m.idx, "read idx error"));
            AC_READ(r.u8f(m.identity, "read identity error"));
        }
        AC_READ(r.string(text, len, "read text error"));
    }
    AC_READ(r.text(room.telecomIp, "read ip telcom error"));
    AC_READ(r.u16f(room.telecomPort, "read port telcom error"));
    AC_READ(r.text(room.netcomIp, "read ip netcom error"));
    AC_READ(r.u16f(room.netcomPort, "read port netcom error"));
    room.userCount = users;
    room.users = userIdx.empty() ? nullptr : userIdx.data();
    room.micCount = mics;
    room.mics = queue.data();
    room.current = &queue[size_t(mics)];
    room.managerCount = static_cast<int32_t>(managers.size());
    room.managers = managers.empty() ? nullptr : managers.data();
    room.text = text.c_str();
    AC_REPORT(r, RecvGetRoomAllInfomation(0, 3000, &room, 0));
    return 0;
}

int roomPanel(Reply& r) {
    RoomPanelRecord panel{};
    int dropped;
    AC_READ(r.u32(dropped, "read ret error"));
    AC_READ(r.u8f(panel.pwdFlag, "read pwdflag error"));
    if (r.ctx.roomMode() == ';') {
        for (int i = 0; i < 3; ++i) AC_READ(r.u8(dropped, "read flag error"));
        AC_READ(r.text(panel.name, "read name error"));
        AC_READ(r.text(panel.pwd, "read pwd error"));
        panel.inOutFlag = panel.flagB = panel.flagC = panel.chatFlag = 1;
    } else {
        AC_READ(r.u8f(panel.roomFlag, "read roomflag error"));
        AC_READ(r.u8f(panel.flagA, "read flagA error"));
        AC_READ(r.u8f(panel.inOutFlag, "read inoutflag error"));
        AC_READ(r.u8f(panel.flagC, "read flagC error"));
        AC_READ(r.text(panel.name, "read name error"));
        AC_READ(r.text(panel.notice, "read notice error"));
        AC_READ(r.u8f(panel.chatFlag, "read chatflag error"));
        AC_READ(r.text(panel.salutatory, "read Salutatory error"));
        AC_READ(r.text(panel.logoPath, "read logopath error"));
        AC_READ(r.text(panel.pwd, "read pwd error"));
        AC_READ(r.u8f(panel.flagB, "read flagB error"));
    }
    AC_REPORT(r, RecvRoomPanelInfo(0, 3000, &panel));
    return 0;
}

int sendFlower(Reply& r) {
    Pending p(r.ctx, r.sequence);
    if (!p.found()) return -1;
    int item, count, target, ret, gold = 0, silver = 0;
    AC_READ(r.u32(item, "read item_idx error"));
    AC_READ(r.u32(count, "read count error"));
    AC_READ(r.u32(target, "read r_idx error"));
    AC_READ(r.u32(ret, "read ret error"));
    if (ret == 1) {
        AC_READ(r.u32(gold, "read gold error"));
        AC_READ(r.u32(silver, "read silver error"));
        AC_REPORT(r, RecvSendFlower(0, 3000, item, count, target, gold, silver));
        return 0;
    }
    int code;
    switch (ret) {
    case 0: code = 3044; break;
    case 2: code = 3045; break;
    case 3: code = 3046; break;
    case 4: code = 3047; break;
    default: return 0;
    }
    AC_REPORT(r, RecvSendFlower(-1, code, item, count, target, 0, 0));
    return 0;
}

// Replies to a request: result, optional idx or switch, the request's context.
int pendingReply(Reply& r, uint16_t command) {
    Pending p(r.ctx, r.sequence);
    if (!p.found()) return missingPending(command);
    const int ctx = p.ctx();
    int ret, idx = 0, sw = 0;
    AC_READ(r.u32(ret, command == 1047 || command == 1067 || command == 1077 || command == 1081 || command == 1083
                           ? "read value error"
                           : "read ret error"));
    switch (command) {
    case 1047: AC_REPORT(r, RecvSetRoomAffiche(0, ret, ctx)); return 0;
    case 1067: AC_REPORT(r, RecvSetRoomPassword(0, ret, ctx)); return 0;
    case 1077: AC_REPORT(r, RecvModifyRoomName(0, ret, ctx)); return 0;
    case 1081: AC_REPORT(r, RecvSetRoomSalutatory(0, ret, ctx)); return 0;
    case 1083: AC_REPORT(r, RecvSetRoomLogo(0, ret, ctx)); return 0;
    case 1055: {
        static const int codes[] = {3043, 3040, 3035, 3032, 3031};
        if (ret == 5) AC_REPORT(r, RecvApplyRoomMember(0, 3000, ctx));
        else if (ret >= 0 && ret <= 4) AC_REPORT(r, RecvApplyRoomMember(-1, codes[ret], ctx));
        return 0;
    }
    case 1091:
        if (ret == 0) AC_REPORT(r, RecvExitRoomMember(0, 3000));
        else if (ret == 1) AC_REPORT(r, RecvExitRoomMember(-1, 3036));
        return 0;
    case 1069: case 1071: case 1073: case 1075: case 1079: case 1126:
        AC_READ(r.u8(sw, "read switch error"));
        switch (command) {
        case 1069: AC_REPORT(r, RecvSetRoomSwitch(0, ret, sw, ctx)); break;
        case 1071: AC_REPORT(r, RecvSetRoomPrivate(0, ret, sw, ctx)); break;
        case 1073: AC_REPORT(r, RecvSetUserInOutSwitch(0, ret, sw, ctx)); break;
        case 1075: AC_REPORT(r, RecvSetGetMicSwitch(0, ret, sw, ctx)); break;
        case 1079: AC_REPORT(r, RecvAllowRoomAllChat(0, ret, sw, ctx)); break;
        default: AC_REPORT(r, RecvSetOnMicSwitch(0, ret, sw, ctx)); break;
        }
        return 0;
    default: break;
    }
    AC_READ(r.u32(idx, "read idx error"));
    switch (command) {
    case 1056:
        if (ret == 0) AC_REPORT(r, RecvAuditAddApply(0, 3000, idx, ctx));
        else if (ret == -1) AC_REPORT(r, RecvAuditAddApply(-1, 3031, idx, ctx));
        else if (ret == -2) AC_REPORT(r, RecvAuditAddApply(-1, 3032, idx, ctx));
        break;
    case 1059:
        if (ret == 0) AC_REPORT(r, RecvUnchainMember(0, 3000, idx, ctx));
        else if (ret == 1) AC_REPORT(r, RecvUnchainMember(-1, 3036, idx, ctx));
        break;
    case 1061:
        if (ret == 0 || ret == -1) AC_REPORT(r, RecvSetRoomPesideAssistant(0, ret == 0 ? 3000 : 3039, idx, ctx));
        break;
    case 1063:
        if (ret == 0 || ret == -1) AC_REPORT(r, RecvSetRoomPeside(0, ret == 0 ? 3000 : 3038, idx, ctx));
        break;
    case 1065:
        if (ret == 0 || ret == -1) AC_REPORT(r, RecvSetRoomSubHost(0, ret == 0 ? 3000 : 3037, idx, ctx));
        break;
    case 1093:
        if (ret == 0) AC_REPORT(r, RecvSetRoomMember(0, 3000, idx, ctx));
        else if (ret == -1) AC_REPORT(r, RecvSetRoomMember(-1, 3048, idx, ctx));
        break;
    default: break;
    }
    return 0;
}

int memberList(Reply& r) {
    Pending p(r.ctx, r.sequence);
    if (!p.found()) return -1;
    int count;
    AC_READ(r.u32(count, "read count is NULL"));
    AC_READ(r.fits(count, 14, "read count is NULL"));
    std::vector<RoomMemberEntry> entries(size_t(count), RoomMemberEntry{});
    for (auto& e : entries) {
        AC_READ(r.u32f(e.idx, "read idx error"));
        AC_READ(r.u32f(e.value, "read value error"));
        AC_READ(r.u32f(e.role, "read role error"));  // the low byte is kept
        AC_READ(r.text(e.nick, "read nick error"));
    }
    RoomMemberList list{count, entries.empty() ? nullptr : entries.data()};
    AC_REPORT(r, RecvRoomMemberList(0, 3000, &list, p.ctx()));
    return 0;
}

int idxList(Reply& r, uint16_t command) {
    Pending p(r.ctx, r.sequence);
    if (!p.found()) return missingPending(command);
    int count;
    AC_READ(r.u16(count, command == 1087 ? "read count is NULL" : "read count error"));
    AC_READ(r.fits(count, 4, "read count error"));
    std::vector<int32_t> idx(size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        char trace[64];
        std::snprintf(trace, sizeof trace, "read idx is NULL,count=%d", i);
        AC_READ(r.u32f(idx[size_t(i)], trace));
    }
    RoomIdxList list{count, idx.empty() ? nullptr : idx.data()};
    if (command == 1086) AC_REPORT(r, RecvRoomBlackList(0, 3000, &list, p.ctx()));
    else AC_REPORT(r, RecvRoomApplyList(0, 3000, &list, p.ctx()));
    return 0;
}

int fireworks(Reply& r) {
    if (!r.handler()) return -1;
    int cate, number, ret, gold = 0, silver = 0;
    AC_READ(r.u32(cate, "read cate_idx error"));
    AC_READ(r.u32(number, "read number error"));
    AC_READ(r.u32(ret, "read ret error"));
    if (ret == 0) {
        AC_READ(r.u32(gold, "read gold error"));
        AC_READ(r.u32(silver, "read silver error"));
        AC_REPORT(r, RecvSendFireworks(0, 3000, cate, number, gold, silver));
    } else if (ret == -1) {
        AC_REPORT(r, RecvSendFireworks(-1, 3044, cate, number, 0, 0));
    } else if (ret == 2) {
        AC_REPORT(r, RecvSendFireworks(-1, 3046, cate, number, 0, 0));
    }
    return 0;
}

int income(Reply& r) {
    int rows;
    AC_READ(r.u16(rows, "read rownum error"));
    if (rows > 5) rows = 5;
    IncomeRecord records[5] = {};
    for (int i = 0; i < rows; ++i) {
        AC_READ(r.u32f(records[i].income, "read income error"));
        AC_READ(r.text(records[i].date, "read date error"));
    }
    AC_REPORT(r, RecvShowRoomGetIncome(records, rows));
    return 0;
}

int giftLog(Reply& r, uint16_t command) {
    int rows;
    AC_READ(r.u16(rows, "read rownum error"));
    AC_READ(r.fits(rows, 12, "read rownum error"));
    std::vector<GiftLogEntry> entries(size_t(rows), GiftLogEntry{});
    for (auto& e : entries) {
        AC_READ(r.u32f(e.value1, "read value1 error"));
        AC_READ(r.u32f(e.value2, "read value2 error"));
        AC_READ(r.u32f(e.value3, "read value3 error"));
    }
    const GiftLogEntry* list = rows > 0 ? entries.data() : nullptr;
    if (command == 1124) AC_REPORT(r, RecvGetGiftSend(rows, list));
    else AC_REPORT(r, RecvGetGiftRecv(rows, list));
    return 0;
}

int decode(uint16_t command, Reply& r) {
    int a, b, c, d, e, len;
    std::vector<char> text;
    std::string whole;
    switch (command) {
    case 1001: return confirmToken(r);
    case 1002: return enterRoom(r);
    case 1005: {
        UserIdentityRecord user{};
        AC_READ(r.u32f(user.idx, "read idx error"));
        AC_READ(r.u8f(user.identity, "read identity error"));
        AC_REPORT(r, RecvUserEnterRoom(0, &user));
        return 0;
    }
    case 1006:
        AC_READ(r.u32(a, "read idx error"));
        AC_REPORT(r, RecvUserLeaveRoom(0, a));
        if (r.ctx.isOwnIdx(a)) r.ctx.clearSessionKey();
        return 0;
    case 1007: return roomAllInfo(r);
    case 1010: case 1014: case 1020: {
        MicQueueRecord entry{};
        AC_READ(readMic(r, entry, command != 1010));
        if (command == 1010) AC_REPORT(r, RecvRoomWaitMic(0, &entry));
        else if (command == 1014) AC_REPORT(r, RecvRoomWaitMicPK(0, &entry));
        else AC_REPORT(r, RecvMicOrderChange(0, &entry));
        return 0;
    }
    case 1011:
        AC_READ(r.u32(a, "read opidx error"));
        AC_READ(r.u32(b, "read bopidx error"));
        AC_REPORT(r, RecvRoomCancleWaitMic(0, a, b));
        return 0;
    case 1015:
        AC_READ(r.u32(a, "read bopidx error"));
        AC_READ(r.u32(b, "read idx error"));
        AC_REPORT(r, RecvRoomCancleWaitMicPK(0, b, a));
        return 0;
    case 1017: case 1019: {
        MicMoveRecord move{};
        AC_READ(r.u8f(move.tag, "read tag error"));
        AC_READ(r.u32f(move.idx, "read idx error"));
        AC_READ(r.u8f(move.flag, "read flag error"));
        if (command == 1017) AC_REPORT(r, RecvRoomUpWaitMic(0, &move));
        else AC_REPORT(r, RecvRoomDownWaitMic(0, &move));
        return 0;
    }
    case 1022:
        AC_READ(r.u32(a, "read idx error"));
        AC_REPORT(r, RecvRoomOnMicReadyOK(0, a));
        return 0;
    case 1026:
        if (!r.handler()) return r.fail("ResponseBase is NULL"), -1;
        AC_READ(r.u8(a, "read haspk error"));
        AC_READ(r.u32(b, "read idx error"));
        AC_READ(r.text(text, 1024, len, "read scoreinfo error"));
        AC_REPORT(r, RecvRoomScore(b, 0, text.data(), len));
        return 0;
    case 1028:
        AC_READ(r.u32(a, "read idx error"));
        AC_READ(r.u32(b, "read value error"));
        AC_REPORT(r, RecvRoomKickSomeOne(b, a));
        return 0;
    case 1030: case 1032: case 1034: {
        RoomFlagRecord record{};
        AC_READ(r.u32f(record.idx, "read idx error"));
        AC_READ(r.u8f(record.flag, "read flag error"));
        if (command == 1034) AC_READ(r.u8f(record.identity, "read identity error"));
        if (command == 1030) AC_REPORT(r, RecvRoomForbidenSomeOne(0, &record));
        else if (command == 1032) AC_REPORT(r, RecvRoomReply1032(0, &record));
        else AC_REPORT(r, RecvRoomUpdateMgrList(0, &record));
        return 0;
    }
    case 1031:
        AC_READ(r.u32(a, "read ret error"));
        AC_READ(r.u32(b, "read idx error"));
        AC_READ(r.u8(c, "read type error"));
        if (a == 0) AC_REPORT(r, RecvAddDelBlack(0, 3000, b, c));
        else if (a == -1) AC_REPORT(r, RecvAddDelBlack(-1, 3033, b, c));
        else if (a == -2) AC_REPORT(r, RecvAddDelBlack(-1, 3034, b, c));
        return 0;
    case 1036:
        AC_READ(r.u32(a, "read idx error"));
        AC_READ(r.string(whole, len, "read text error"));
        AC_REPORT(r, RecvChatToUser(0, a, whole.c_str(), len));
        return 0;
    case 1037:
        AC_READ(r.u32(a, "read ret error"));
        if (a == 1) {
            AC_READ(r.u32(b, "read from idx error"));
            AC_READ(r.string(whole, len, "read text error"));
            AC_REPORT(r, RecvChatToRoom(0, 3000, b, whole.c_str(), len));
        } else if (a == 0) {
            AC_REPORT(r, RecvChatToRoom(-1, 3042, 0, nullptr, 0));
        } else if (a == -1) {
            AC_REPORT(r, RecvChatToRoom(-1, 3041, 0, nullptr, 0));
        }
        return 0;
    case 1039: case 1041: case 1046:
        AC_READ(r.u32(a, "read idx error"));
        if (command == 1039) AC_REPORT(r, RecvRoomOnvjMic(0, a));
        else if (command == 1041) AC_REPORT(r, RecvRoomOffvjMic(0, a));
        else AC_REPORT(r, RecvRoomGiveOffMic(0, a));
        return 0;
    case 1042:
        AC_READ(r.u32(a, "read epchage error"));
        AC_READ(r.u32(b, "read silverchange error"));
        AC_REPORT(r, RecvSingReward(a, b));
        return 0;
    case 1043:
        AC_READ(r.u32(a, "read idx error"));
        AC_READ(r.u8(b, "read value error"));
        AC_REPORT(r, RecvGivOnevjMic(a, b));
        return 0;
    case 1047: case 1055: case 1056: case 1059: case 1061: case 1063: case 1065: case 1067: case 1069: case 1071:
    case 1073: case 1075: case 1077: case 1079: case 1081: case 1083: case 1091: case 1093: case 1126:
        return pendingReply(r, command);
    case 1048:
        AC_READ(r.u32(a, "read ret error"));
        AC_REPORT(r, RecvSetRoomAfficheNotify(a));
        return 0;
    case 1049: return sendFlower(r);
    case 1050: {
        FlowerRecord gift{};
        AC_READ(r.u32f(gift.sIdx, "read s_idx error"));
        AC_READ(r.u32f(gift.rIdx, "read r_idx error"));
        AC_READ(r.u32f(gift.cateIdx, "read cate_idx error"));
        AC_READ(r.u32f(gift.number, "read number error"));
        AC_READ(r.u32f(gift.leavings, "read leavings error"));
        AC_REPORT(r, RecvSendFlowerNotify(0, &gift));
        return 0;
    }
    case 1052:
        AC_READ(r.u32(a, "read from_idx error"));
        AC_READ(r.string(whole, len, "read content error"));
        AC_REPORT(r, RecvRoomNotice(0, whole.c_str(), len));
        return 0;
    case 1057:
        AC_READ(r.u32(a, "read opidx error"));
        AC_READ(r.u32(b, "read ret error"));
        AC_REPORT(r, RecvRoomAddClubNotice(a, b));
        return 0;
    case 1058:
        AC_READ(r.u32(a, "read value error"));
        AC_REPORT(r, RecvRoomReply1058(0, a));
        return 0;
    case 1060:
        AC_READ(r.u32(a, "read idx error"));
        AC_READ(r.u32(b, "read value error"));
        AC_REPORT(r, RecvRoomDelClubNotice(a, b));
        return 0;
    case 1062: case 1064: case 1066: case 1094:
        AC_READ(r.u32(a, "read idx error"));
        AC_READ(r.u32(b, "read value error"));
        AC_READ(r.u8(c, "read flag error"));
        if (command == 1062) AC_REPORT(r, RecvSetRoomPesideAssistantNotify(0, a, b));
        else if (command == 1064) AC_REPORT(r, RecvSetRoomPesideNotify(0, a, b));
        else if (command == 1066) AC_REPORT(r, RecvSetRoomSubHostNotify(0, a, b));
        else AC_REPORT(r, RecvSetRoomMemberNotify(0, a, b));
        return 0;
    case 1068: case 1070: case 1072: case 1074: case 1076: case 1080: case 1127:
        AC_READ(r.u32(a, "read ret error"));
        AC_READ(r.u32(b, "read idx error"));
        AC_READ(r.u8(c, command == 1068 ? "read pwdflag error" : "read flag error"));
        switch (command) {
        case 1068: AC_REPORT(r, RecvSetRoomPasswordNotify(0, b, c)); break;
        case 1070: AC_REPORT(r, RecvSetRoomSwitchNotify(a, b, c)); break;
        case 1072: AC_REPORT(r, RecvSetRoomPrivateNotify(a, b, c)); break;
        case 1074: AC_REPORT(r, RecvSetUserInOutSwitchNotify(0, b, c)); break;
        case 1076: AC_REPORT(r, RecvSetGetMicSwitchNotify(a, b, c)); break;
        case 1080: AC_REPORT(r, RecvAllowRoomAllChatNotify(a, b, c)); break;
        default: AC_REPORT(r, RecvSetOnMicSwitchNotify(a, b, c)); break;
        }
        return 0;
    case 1078:
        AC_READ(r.u32(a, "read ret error"));
        AC_READ(r.u32(b, "read roomid error"));
        AC_READ(r.text(text, 512, len, "read roomname error"));
        AC_REPORT(r, RecvModifyRoomNameNotify(a, b, text.data(), len));
        return 0;
    case 1082: case 1084:
        AC_READ(r.u32(a, "read ret error"));
        AC_READ(r.u32(b, "read idx error"));
        if (command == 1082) AC_REPORT(r, RecvSetRoomSalutatoryNotify(a, b));
        else AC_REPORT(r, RecvSetRoomLogoNotify(a, b));
        return 0;
    case 1085: return memberList(r);
    case 1086: case 1087: return idxList(r, command);
    case 1090: AC_REPORT(r, RecvRoomLoginElsewhere()); return 0;
    case 1092: return roomPanel(r);
    case 1095:
        AC_READ(r.u32(a, "read value error"));
        AC_REPORT(r, RecvRoomUserInfoNotify(0, a));
        return 0;
    case 1096:
        AC_READ(r.u32(a, "read idx error"));
        AC_REPORT(r, RecvApplyGetVJmic(a));
        return 0;
    case 1097:
        AC_READ(r.u32(a, "read level up idx error"));
        AC_READ(r.u8(b, "read level error"));
        AC_REPORT(r, RecvLevelUp(a, b));
        return 0;
    case 1098:
        AC_READ(r.u32(a, "read vip level idx error"));
        AC_READ(r.u16(b, "read vip level error"));
        AC_READ(r.u8(c, "read is vip error"));
        AC_REPORT(r, RecvVipChange(a, b, c));
        return 0;
    case 1099:
        AC_READ(r.u32(a, "read r_gold error"));
        AC_READ(r.u32(b, "read r_silver error"));
        AC_REPORT(r, RecvCoinChange(a, b));
        return 0;
    case 1100: case 1101: case 1103:
        AC_READ(r.u32(a, command == 1103 ? "read player_idx error" : "read room_idx error"));
        if (command == 1100) AC_REPORT(r, RecvLeaveRoom(a));
        else if (command == 1101) AC_REPORT(r, RecvRoomAttrNotify(a));
        else AC_REPORT(r, RecvRoomDelete(a));
        return 0;
    case 1102: AC_REPORT(r, RecvRoomUserCount(0)); return 0;
    case 1104: return fireworks(r);
    case 1105: case 1107:
        AC_READ(r.u32(a, "read player_idx error"));
        AC_READ(r.u32(b, "read cate_idx error"));
        AC_READ(r.u32(c, command == 1105 ? "read count error" : "read lotte error"));
        if (command == 1105) AC_REPORT(r, RecvFireworksNotify(a, b, c));
        else AC_REPORT(r, RecvLucky(a, b, c));
        return 0;
    case 1108: case 1109:
        AC_READ(r.u32(a, "read idx error"));
        AC_READ(r.u32(b, "read value error"));
        if (command == 1108) AC_REPORT(r, RecvRemoveStamp(a, b));
        else AC_REPORT(r, RecvStampPlayerList(a, b));
        return 0;
    case 1110:
        AC_READ(r.u32(a, "read income error"));
        AC_REPORT(r, RecvShowRoomIncome(a));
        return 0;
    case 1111: return income(r);
    case 1112:
        AC_READ(r.u32(a, "read ret error"));
        AC_REPORT(r, RecvGetRoomIncome(a));
        return 0;
    case 1113: AC_REPORT(r, RecvGiftChange()); return 0;
    case 1114: AC_REPORT(r, RecvPowerChange()); return 0;
    case 1115: {
        std::vector<char> netcom;
        AC_READ(r.text(text, 20, len, "read ip telcom error"));
        AC_READ(r.u16(a, "read port telcom error"));
        AC_READ(r.text(netcom, 20, len, "read ip netcom error"));
        AC_READ(r.u16(b, "read port netcom error"));
        AC_REPORT(r, RecvAvIpPort(text.data(), a, netcom.data(), b));
        return 0;
    }
    case 1116:
        AC_READ(r.u32(a, "read gm idx error"));
        AC_READ(r.u8(b, "read is add error"));
        AC_REPORT(r, RecvRoomManagerChange(a, b));
        return 0;
    case 1117:
        AC_READ(r.u32(a, "read idx error"));
        AC_REPORT(r, RecvRoomExitClubNotice(a));
        return 0;
    case 1119:
        AC_READ(r.u32(a, "read value error"));
        AC_READ(r.text(text, 1024, len, "read data error"));
        AC_REPORT(r, RecvSendPcData(a, text.data(), len));
        return 0;
    case 1120: {
        AC_READ(r.u32(a, "read ret error"));
        const int seq = static_cast<int>(r.sequence);
        if (a == 0) AC_REPORT(r, RecvInviteJoinRoom(seq, 0, 3000));
        else if (a == -1) AC_REPORT(r, RecvInviteJoinRoom(seq, -1, 3031));
        else if (a == -2) AC_REPORT(r, RecvInviteJoinRoom(seq, -1, 3032));
        return 0;
    }
    case 1121:
        AC_READ(r.u32(a, "read player_idx error"));
        AC_READ(r.u32(d, "read my_idx error"));
        AC_READ(r.u32(e, "read room_idx error"));
        AC_REPORT(r, RecvInviteJoinRoomNotify(a));
        return 0;
    case 1124: case 1125: return giftLog(r, command);
    case 1128: {
        Pending p(r.ctx, r.sequence);  // released when one exists
        AC_READ(r.u16(a, "read value error"));
        AC_REPORT(r, RecvRoomReply1128(a));
        return 0;
    }
    default:
        return 0;  // unknown or ignored commands are consumed
    }
}

}  // namespace

int decodeRoomCommand(uint16_t command, uint32_t sequence, BinaryReadStream& in, ReplyContext& ctx) {
    Reply r{sequence, in, ctx};
    try {
        return decode(command, r);
    } catch (const std::bad_alloc&) {
        ctx.trace("memory err");
        return -1;
    }
}

}  // namespace ac
