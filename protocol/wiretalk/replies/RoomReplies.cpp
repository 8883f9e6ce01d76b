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
    case cmd::kRoomConfirmToken:
    case cmd::kRoomEnter:
    case cmd::kRoomSendFlower:
    case cmd::kRoomApplyMember:
    case cmd::kRoomAuditApply:
    case cmd::kRoomApplyList:
    case cmd::kRoomMemberList:
    case cmd::kRoomExitMember: return -1;
    default: return 0;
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
  if (result.ret <= 11) AC_REPORT(r, RecvEnterRoom(result.ret == 1 ? 0 : -1, 3001 + result.ret, &result, p.ctx()));
  if (result.ret != 1) r.ctx.clearSessionKey();
  return 0;
}

// Queue entry forms: waiting (1010), pk (1014, 1020, 1007 queue), current singer (1007).
bool readMic(Reply& r, MicQueueRecord& m, bool pk) {
  if (!r.u32f(m.idx, "read idx error") || !r.u16f(m.musicId, "read musicid error") || !r.u16f(m.bk, "read bk error"))
    return false;
  if (pk && (!r.u32f(m.pkIdx, "read pkidx error") || !r.u16f(m.pkMusicId, "read pkmusicid error") ||
             !r.u16f(m.pkBk, "read pkbk error")))
    return false;
  return r.u8f(m.level, "read level error");
}

bool readCurrentMic(Reply& r, MicQueueRecord& m) {
  return r.u32f(m.idx, "read idx error") && r.u16f(m.musicId, "read musicid error") && r.u16f(m.bk, "read bk error") &&
         r.u8f(m.state, "read state error") && r.u32f(m.pkIdx, "read pkidx error") &&
         r.u16f(m.pkMusicId, "read pkmusicid error") && r.u16f(m.pkBk, "read pkbk error") &&
         r.u8f(m.pkState, "read pkstate error") && r.u8f(m.level, "read level error");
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
int pendingReply(Reply& r) {
  const uint16_t command = r.command;
  Pending p(r.ctx, r.sequence);
  if (!p.found()) return missingPending(command);
  const int ctx = p.ctx();
  int ret, idx = 0, sw = 0;
  const bool valueReply = command == cmd::kRoomSetAffiche || command == cmd::kRoomSetPassword ||
                          command == cmd::kRoomModifyName || command == cmd::kRoomSetSalutatory ||
                          command == cmd::kRoomSetLogo;
  AC_READ(r.u32(ret, valueReply ? "read value error" : "read ret error"));
  switch (command) {
    case cmd::kRoomSetAffiche: AC_REPORT(r, RecvSetRoomAffiche(0, ret, ctx)); return 0;
    case cmd::kRoomSetPassword: AC_REPORT(r, RecvSetRoomPassword(0, ret, ctx)); return 0;
    case cmd::kRoomModifyName: AC_REPORT(r, RecvModifyRoomName(0, ret, ctx)); return 0;
    case cmd::kRoomSetSalutatory: AC_REPORT(r, RecvSetRoomSalutatory(0, ret, ctx)); return 0;
    case cmd::kRoomSetLogo: AC_REPORT(r, RecvSetRoomLogo(0, ret, ctx)); return 0;
    case cmd::kRoomApplyMember: {
      static const int codes[] = {3043, 3040, 3035, 3032, 3031};
      if (ret == 5)
        AC_REPORT(r, RecvApplyRoomMember(0, 3000, ctx));
      else if (ret >= 0 && ret <= 4)
        AC_REPORT(r, RecvApplyRoomMember(-1, codes[ret], ctx));
      return 0;
    }
    case cmd::kRoomExitMember:
      if (ret == 0)
        AC_REPORT(r, RecvExitRoomMember(0, 3000));
      else if (ret == 1)
        AC_REPORT(r, RecvExitRoomMember(-1, 3036));
      return 0;
    case cmd::kRoomSetSwitch:
    case cmd::kRoomSetPrivate:
    case cmd::kRoomSetInOutSwitch:
    case cmd::kRoomSetGetMicSwitch:
    case cmd::kRoomAllowAllChat:
    case cmd::kRoomSetOnMicSwitch:
      AC_READ(r.u8(sw, "read switch error"));
      switch (command) {
        case cmd::kRoomSetSwitch: AC_REPORT(r, RecvSetRoomSwitch(0, ret, sw, ctx)); break;
        case cmd::kRoomSetPrivate: AC_REPORT(r, RecvSetRoomPrivate(0, ret, sw, ctx)); break;
        case cmd::kRoomSetInOutSwitch: AC_REPORT(r, RecvSetUserInOutSwitch(0, ret, sw, ctx)); break;
        case cmd::kRoomSetGetMicSwitch: AC_REPORT(r, RecvSetGetMicSwitch(0, ret, sw, ctx)); break;
        case cmd::kRoomAllowAllChat: AC_REPORT(r, RecvAllowRoomAllChat(0, ret, sw, ctx)); break;
        default: AC_REPORT(r, RecvSetOnMicSwitch(0, ret, sw, ctx)); break;
      }
      return 0;
    default: break;
  }
  AC_READ(r.u32(idx, "read idx error"));
  switch (command) {
    case cmd::kRoomAuditApply:
      if (ret == 0)
        AC_REPORT(r, RecvAuditAddApply(0, 3000, idx, ctx));
      else if (ret == -1)
        AC_REPORT(r, RecvAuditAddApply(-1, 3031, idx, ctx));
      else if (ret == -2)
        AC_REPORT(r, RecvAuditAddApply(-1, 3032, idx, ctx));
      break;
    case cmd::kRoomUnchainMember:
      if (ret == 0)
        AC_REPORT(r, RecvUnchainMember(0, 3000, idx, ctx));
      else if (ret == 1)
        AC_REPORT(r, RecvUnchainMember(-1, 3036, idx, ctx));
      break;
    case cmd::kRoomSetPesideAssistant:
      if (ret == 0 || ret == -1) AC_REPORT(r, RecvSetRoomPesideAssistant(0, ret == 0 ? 3000 : 3039, idx, ctx));
      break;
    case cmd::kRoomSetPeside:
      if (ret == 0 || ret == -1) AC_REPORT(r, RecvSetRoomPeside(0, ret == 0 ? 3000 : 3038, idx, ctx));
      break;
    case cmd::kRoomSetSubHost:
      if (ret == 0 || ret == -1) AC_REPORT(r, RecvSetRoomSubHost(0, ret == 0 ? 3000 : 3037, idx, ctx));
      break;
    case cmd::kRoomSetMember:
      if (ret == 0)
        AC_REPORT(r, RecvSetRoomMember(0, 3000, idx, ctx));
      else if (ret == -1)
        AC_REPORT(r, RecvSetRoomMember(-1, 3048, idx, ctx));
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

// The black list (1086) keeps idx values 4 bytes apart, the member list
// (1087) in entries 8 bytes apart whose first int32 is the idx.
int idxList(Reply& r) {
  Pending p(r.ctx, r.sequence);
  if (!p.found()) return missingPending(r.command);
  const bool members = r.command == cmd::kRoomMemberList;
  int count;
  AC_READ(r.u16(count, members ? "read count is NULL" : "read count error"));
  AC_READ(r.fits(count, 4, "read count error"));
  const size_t stride = members ? 2 : 1;
  std::vector<int32_t> idx(size_t(count) * stride, 0);
  for (int i = 0; i < count; ++i) {
    char trace[64];
    std::snprintf(trace, sizeof trace, "read idx is NULL,count=%d", i);
    AC_READ(r.u32f(idx[size_t(i) * stride], trace));
  }
  RoomIdxList list{count, idx.empty() ? nullptr : idx.data()};
  if (members)
    AC_REPORT(r, RecvRoomApplyList(0, 3000, &list, p.ctx()));
  else
    AC_REPORT(r, RecvRoomBlackList(0, 3000, &list, p.ctx()));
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

int giftLog(Reply& r) {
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
  if (r.command == cmd::kRoomGiftSend)
    AC_REPORT(r, RecvGetGiftSend(rows, list));
  else
    AC_REPORT(r, RecvGetGiftRecv(rows, list));
  return 0;
}

// Notices and replies read field by field.
int userEnter(Reply& r) {
  UserIdentityRecord user{};
  AC_READ(r.u32f(user.idx, "read idx error"));
  AC_READ(r.u8f(user.identity, "read identity error"));
  AC_REPORT(r, RecvUserEnterRoom(0, &user));
  return 0;
}

int userLeave(Reply& r) {
  int idx;
  AC_READ(r.u32(idx, "read idx error"));
  AC_REPORT(r, RecvUserLeaveRoom(0, idx));
  if (r.ctx.isOwnIdx(idx)) r.ctx.clearSessionKey();
  return 0;
}

int micEntry(Reply& r) {
  MicQueueRecord entry{};
  AC_READ(readMic(r, entry, r.command != cmd::kRoomWaitMic));
  if (r.command == cmd::kRoomWaitMic)
    AC_REPORT(r, RecvRoomWaitMic(0, &entry));
  else if (r.command == cmd::kRoomWaitMicPk)
    AC_REPORT(r, RecvRoomWaitMicPK(0, &entry));
  else
    AC_REPORT(r, RecvMicOrderChange(0, &entry));
  return 0;
}

int cancelWaitMic(Reply& r) {
  int op, bop;
  AC_READ(r.u32(op, "read opidx error"));
  AC_READ(r.u32(bop, "read bopidx error"));
  AC_REPORT(r, RecvRoomCancleWaitMic(0, op, bop));
  return 0;
}

int cancelWaitMicPk(Reply& r) {
  int bop, idx;
  AC_READ(r.u32(bop, "read bopidx error"));
  AC_READ(r.u32(idx, "read idx error"));
  AC_REPORT(r, RecvRoomCancleWaitMicPK(0, idx, bop));
  return 0;
}

int micMove(Reply& r) {
  MicMoveRecord move{};
  AC_READ(r.u8f(move.tag, "read tag error"));
  AC_READ(r.u32f(move.idx, "read idx error"));
  AC_READ(r.u8f(move.flag, "read flag error"));
  if (r.command == cmd::kRoomUpWaitMic)
    AC_REPORT(r, RecvRoomUpWaitMic(0, &move));
  else
    AC_REPORT(r, RecvRoomDownWaitMic(0, &move));
  return 0;
}

int micReady(Reply& r) {
  int idx;
  AC_READ(r.u32(idx, "read idx error"));
  AC_REPORT(r, RecvRoomOnMicReadyOK(0, idx));
  return 0;
}

int score(Reply& r) {
  if (!r.handler()) return r.fail("ResponseBase is NULL"), -1;
  int hasPk, idx, len;
  std::vector<char> text;
  AC_READ(r.u8(hasPk, "read haspk error"));
  AC_READ(r.u32(idx, "read idx error"));
  AC_READ(r.text(text, 1024, len, "read scoreinfo error"));
  AC_REPORT(r, RecvRoomScore(idx, 0, text.data(), len));
  return 0;
}

int kick(Reply& r) {
  int idx, value;
  AC_READ(r.u32(idx, "read idx error"));
  AC_READ(r.u32(value, "read value error"));
  AC_REPORT(r, RecvRoomKickSomeOne(value, idx));
  return 0;
}

int roomFlag(Reply& r) {
  RoomFlagRecord record{};
  AC_READ(r.u32f(record.idx, "read idx error"));
  AC_READ(r.u8f(record.flag, "read flag error"));
  if (r.command == cmd::kRoomUpdateMgrList) AC_READ(r.u8f(record.identity, "read identity error"));
  if (r.command == cmd::kRoomForbid)
    AC_REPORT(r, RecvRoomForbidenSomeOne(0, &record));
  else if (r.command == cmd::kRoomReply1032)
    AC_REPORT(r, RecvRoomReply1032(0, &record));
  else
    AC_REPORT(r, RecvRoomUpdateMgrList(0, &record));
  return 0;
}

int addDelBlack(Reply& r) {
  int ret, idx, type;
  AC_READ(r.u32(ret, "read ret error"));
  AC_READ(r.u32(idx, "read idx error"));
  AC_READ(r.u8(type, "read type error"));
  if (ret == 0)
    AC_REPORT(r, RecvAddDelBlack(0, 3000, idx, type));
  else if (ret == -1)
    AC_REPORT(r, RecvAddDelBlack(-1, 3033, idx, type));
  else if (ret == -2)
    AC_REPORT(r, RecvAddDelBlack(-1, 3034, idx, type));
  return 0;
}

int privateChat(Reply& r) {
  int idx, len;
  std::string text;
  AC_READ(r.u32(idx, "read idx error"));
  AC_READ(r.string(text, len, "read text error"));
  AC_REPORT(r, RecvChatToUser(0, idx, text.c_str(), len));
  return 0;
}

int publicChat(Reply& r) {
  int ret;
  AC_READ(r.u32(ret, "read ret error"));
  if (ret == 1) {
    int from, len;
    std::string text;
    AC_READ(r.u32(from, "read from idx error"));
    AC_READ(r.string(text, len, "read text error"));
    AC_REPORT(r, RecvChatToRoom(0, 3000, from, text.c_str(), len));
  } else if (ret == 0) {
    AC_REPORT(r, RecvChatToRoom(-1, 3042, 0, nullptr, 0));
  } else if (ret == -1) {
    AC_REPORT(r, RecvChatToRoom(-1, 3041, 0, nullptr, 0));
  }
  return 0;
}

int vjMic(Reply& r) {
  int idx;
  AC_READ(r.u32(idx, "read idx error"));
  if (r.command == cmd::kRoomOnVjMic)
    AC_REPORT(r, RecvRoomOnvjMic(0, idx));
  else if (r.command == cmd::kRoomOffVjMic)
    AC_REPORT(r, RecvRoomOffvjMic(0, idx));
  else
    AC_REPORT(r, RecvRoomGiveOffMic(0, idx));
  return 0;
}

int singReward(Reply& r) {
  int exp, silver;
  AC_READ(r.u32(exp, "read epchage error"));
  AC_READ(r.u32(silver, "read silverchange error"));
  AC_REPORT(r, RecvSingReward(exp, silver));
  return 0;
}

int giveOnVjMic(Reply& r) {
  int idx, value;
  AC_READ(r.u32(idx, "read idx error"));
  AC_READ(r.u8(value, "read value error"));
  AC_REPORT(r, RecvGivOnevjMic(idx, value));
  return 0;
}

int afficheNotify(Reply& r) {
  int ret;
  AC_READ(r.u32(ret, "read ret error"));
  AC_REPORT(r, RecvSetRoomAfficheNotify(ret));
  return 0;
}

int flowerNotify(Reply& r) {
  FlowerRecord gift{};
  AC_READ(r.u32f(gift.sIdx, "read s_idx error"));
  AC_READ(r.u32f(gift.rIdx, "read r_idx error"));
  AC_READ(r.u32f(gift.cateIdx, "read cate_idx error"));
  AC_READ(r.u32f(gift.number, "read number error"));
  AC_READ(r.u32f(gift.leavings, "read leavings error"));
  AC_REPORT(r, RecvSendFlowerNotify(0, &gift));
  return 0;
}

int notice(Reply& r) {
  int from, len;
  std::string text;
  AC_READ(r.u32(from, "read from_idx error"));
  AC_READ(r.string(text, len, "read content error"));
  AC_REPORT(r, RecvRoomNotice(0, text.c_str(), len));
  return 0;
}

int addClubNotice(Reply& r) {
  int op, ret;
  AC_READ(r.u32(op, "read opidx error"));
  AC_READ(r.u32(ret, "read ret error"));
  AC_REPORT(r, RecvRoomAddClubNotice(op, ret));
  return 0;
}

int reply1058(Reply& r) {
  int value;
  AC_READ(r.u32(value, "read value error"));
  AC_REPORT(r, RecvRoomReply1058(0, value));
  return 0;
}

int delClubNotice(Reply& r) {
  int idx, value;
  AC_READ(r.u32(idx, "read idx error"));
  AC_READ(r.u32(value, "read value error"));
  AC_REPORT(r, RecvRoomDelClubNotice(idx, value));
  return 0;
}

// Role notices: idx, value and a dropped byte.
int roleNotify(Reply& r) {
  int idx, value, dropped;
  AC_READ(r.u32(idx, "read idx error"));
  AC_READ(r.u32(value, "read value error"));
  AC_READ(r.u8(dropped, "read flag error"));
  switch (r.command) {
    case cmd::kRoomSetPesideAssistantNotify: AC_REPORT(r, RecvSetRoomPesideAssistantNotify(0, idx, value)); break;
    case cmd::kRoomSetPesideNotify: AC_REPORT(r, RecvSetRoomPesideNotify(0, idx, value)); break;
    case cmd::kRoomSetSubHostNotify: AC_REPORT(r, RecvSetRoomSubHostNotify(0, idx, value)); break;
    default: AC_REPORT(r, RecvSetRoomMemberNotify(0, idx, value)); break;
  }
  return 0;
}

// Setting notices: ret, idx and the new flag.
int settingNotify(Reply& r) {
  int ret, idx, flag;
  AC_READ(r.u32(ret, "read ret error"));
  AC_READ(r.u32(idx, "read idx error"));
  AC_READ(r.u8(flag, r.command == cmd::kRoomSetPasswordNotify ? "read pwdflag error" : "read flag error"));
  switch (r.command) {
    case cmd::kRoomSetPasswordNotify: AC_REPORT(r, RecvSetRoomPasswordNotify(0, idx, flag)); break;
    case cmd::kRoomSetSwitchNotify: AC_REPORT(r, RecvSetRoomSwitchNotify(ret, idx, flag)); break;
    case cmd::kRoomSetPrivateNotify: AC_REPORT(r, RecvSetRoomPrivateNotify(ret, idx, flag)); break;
    case cmd::kRoomSetInOutSwitchNotify: AC_REPORT(r, RecvSetUserInOutSwitchNotify(0, idx, flag)); break;
    case cmd::kRoomSetGetMicSwitchNotify: AC_REPORT(r, RecvSetGetMicSwitchNotify(ret, idx, flag)); break;
    case cmd::kRoomAllowAllChatNotify: AC_REPORT(r, RecvAllowRoomAllChatNotify(ret, idx, flag)); break;
    default: AC_REPORT(r, RecvSetOnMicSwitchNotify(ret, idx, flag)); break;
  }
  return 0;
}

int nameNotify(Reply& r) {
  int ret, roomId, len;
  std::vector<char> name;
  AC_READ(r.u32(ret, "read ret error"));
  AC_READ(r.u32(roomId, "read roomid error"));
  AC_READ(r.text(name, 512, len, "read roomname error"));
  AC_REPORT(r, RecvModifyRoomNameNotify(ret, roomId, name.data(), len));
  return 0;
}

int retIdxNotify(Reply& r) {
  int ret, idx;
  AC_READ(r.u32(ret, "read ret error"));
  AC_READ(r.u32(idx, "read idx error"));
  if (r.command == cmd::kRoomSetSalutatoryNotify)
    AC_REPORT(r, RecvSetRoomSalutatoryNotify(ret, idx));
  else
    AC_REPORT(r, RecvSetRoomLogoNotify(ret, idx));
  return 0;
}

int loginElsewhere(Reply& r) {
  AC_REPORT(r, RecvRoomLoginElsewhere());
  return 0;
}

int userInfoNotify(Reply& r) {
  int value;
  AC_READ(r.u32(value, "read value error"));
  AC_REPORT(r, RecvRoomUserInfoNotify(0, value));
  return 0;
}

int applyVjMic(Reply& r) {
  int idx;
  AC_READ(r.u32(idx, "read idx error"));
  AC_REPORT(r, RecvApplyGetVJmic(idx));
  return 0;
}

int levelUp(Reply& r) {
  int idx, level;
  AC_READ(r.u32(idx, "read level up idx error"));
  AC_READ(r.u8(level, "read level error"));
  AC_REPORT(r, RecvLevelUp(idx, level));
  return 0;
}

int vipChange(Reply& r) {
  int idx, level, isVip;
  AC_READ(r.u32(idx, "read vip level idx error"));
  AC_READ(r.u16(level, "read vip level error"));
  AC_READ(r.u8(isVip, "read is vip error"));
  AC_REPORT(r, RecvVipChange(idx, level, isVip));
  return 0;
}

int coinChange(Reply& r) {
  int gold, silver;
  AC_READ(r.u32(gold, "read r_gold error"));
  AC_READ(r.u32(silver, "read r_silver error"));
  AC_REPORT(r, RecvCoinChange(gold, silver));
  return 0;
}

int roomNotice(Reply& r) {
  int id;
  AC_READ(r.u32(id, r.command == cmd::kRoomDelete ? "read player_idx error" : "read room_idx error"));
  if (r.command == cmd::kRoomLeaveNotice)
    AC_REPORT(r, RecvLeaveRoom(id));
  else if (r.command == cmd::kRoomAttrNotify)
    AC_REPORT(r, RecvRoomAttrNotify(id));
  else
    AC_REPORT(r, RecvRoomDelete(id));
  return 0;
}

int userCount(Reply& r) {
  AC_REPORT(r, RecvRoomUserCount(0));
  return 0;
}

int playerCategory(Reply& r) {
  int player, cate, value;
  AC_READ(r.u32(player, "read player_idx error"));
  AC_READ(r.u32(cate, "read cate_idx error"));
  AC_READ(r.u32(value, r.command == cmd::kRoomFireworksNotify ? "read count error" : "read lotte error"));
  if (r.command == cmd::kRoomFireworksNotify)
    AC_REPORT(r, RecvFireworksNotify(player, cate, value));
  else
    AC_REPORT(r, RecvLucky(player, cate, value));
  return 0;
}

int stamp(Reply& r) {
  int idx, value;
  AC_READ(r.u32(idx, "read idx error"));
  AC_READ(r.u32(value, "read value error"));
  if (r.command == cmd::kRoomRemoveStamp)
    AC_REPORT(r, RecvRemoveStamp(idx, value));
  else
    AC_REPORT(r, RecvStampPlayerList(idx, value));
  return 0;
}

int showIncome(Reply& r) {
  int value;
  AC_READ(r.u32(value, "read income error"));
  AC_REPORT(r, RecvShowRoomIncome(value));
  return 0;
}

int getIncome(Reply& r) {
  int ret;
  AC_READ(r.u32(ret, "read ret error"));
  AC_REPORT(r, RecvGetRoomIncome(ret));
  return 0;
}

int giftChange(Reply& r) {
  AC_REPORT(r, RecvGiftChange());
  return 0;
}

int powerChange(Reply& r) {
  AC_REPORT(r, RecvPowerChange());
  return 0;
}

int avIpPort(Reply& r) {
  int telecomPort, netcomPort, len;
  std::vector<char> telecom, netcom;
  AC_READ(r.text(telecom, 20, len, "read ip telcom error"));
  AC_READ(r.u16(telecomPort, "read port telcom error"));
  AC_READ(r.text(netcom, 20, len, "read ip netcom error"));
  AC_READ(r.u16(netcomPort, "read port netcom error"));
  AC_REPORT(r, RecvAvIpPort(telecom.data(), telecomPort, netcom.data(), netcomPort));
  return 0;
}

int managerChange(Reply& r) {
  int idx, isAdd;
  AC_READ(r.u32(idx, "read gm idx error"));
  AC_READ(r.u8(isAdd, "read is add error"));
  AC_REPORT(r, RecvRoomManagerChange(idx, isAdd));
  return 0;
}

int exitClubNotice(Reply& r) {
  int idx;
  AC_READ(r.u32(idx, "read idx error"));
  AC_REPORT(r, RecvRoomExitClubNotice(idx));
  return 0;
}

int pcData(Reply& r) {
  int value, len;
  std::vector<char> data;
  AC_READ(r.u32(value, "read value error"));
  AC_READ(r.text(data, 1024, len, "read data error"));
  AC_REPORT(r, RecvSendPcData(value, data.data(), len));
  return 0;
}

int inviteJoin(Reply& r) {
  int ret;
  AC_READ(r.u32(ret, "read ret error"));
  const int seq = static_cast<int>(r.sequence);
  if (ret == 0)
    AC_REPORT(r, RecvInviteJoinRoom(seq, 0, 3000));
  else if (ret == -1)
    AC_REPORT(r, RecvInviteJoinRoom(seq, -1, 3031));
  else if (ret == -2)
    AC_REPORT(r, RecvInviteJoinRoom(seq, -1, 3032));
  return 0;
}

int inviteJoinNotify(Reply& r) {
  int player, mine, room;
  AC_READ(r.u32(player, "read player_idx error"));
  AC_READ(r.u32(mine, "read my_idx error"));
  AC_READ(r.u32(room, "read room_idx error"));
  AC_REPORT(r, RecvInviteJoinRoomNotify(player));
  return 0;
}

int reply1128(Reply& r) {
  Pending p(r.ctx, r.sequence);  // released when one exists
  int value;
  AC_READ(r.u16(value, "read value error"));
  AC_REPORT(r, RecvRoomReply1128(value));
  return 0;
}

// clang-format off
const replies::Route kRoutes[] = {
    {cmd::kRoomConfirmToken, confirmToken},
    {cmd::kRoomEnter, enterRoom},
    {cmd::kRoomUserEnter, userEnter},
    {cmd::kRoomUserLeave, userLeave},
    {cmd::kRoomAllInfo, roomAllInfo},
    {cmd::kRoomWaitMic, micEntry},
    {cmd::kRoomCancelWaitMic, cancelWaitMic},
    {cmd::kRoomWaitMicPk, micEntry},
    {cmd::kRoomCancelWaitMicPk, cancelWaitMicPk},
    {cmd::kRoomUpWaitMic, micMove},
    {cmd::kRoomDownWaitMic, micMove},
    {cmd::kRoomMicOrderChange, micEntry},
    {cmd::kRoomMicReadyOk, micReady},
    {cmd::kRoomScore, score},
    {cmd::kRoomKick, kick},
    {cmd::kRoomForbid, roomFlag},
    {cmd::kRoomAddDelBlack, addDelBlack},
    {cmd::kRoomReply1032, roomFlag},
    {cmd::kRoomUpdateMgrList, roomFlag},
    {cmd::kRoomPrivateChat, privateChat},
    {cmd::kRoomPublicChat, publicChat},
    {cmd::kRoomOnVjMic, vjMic},
    {cmd::kRoomOffVjMic, vjMic},
    {cmd::kRoomSingReward, singReward},
    {cmd::kRoomGiveOnVjMic, giveOnVjMic},
    {cmd::kRoomGiveOffMic, vjMic},
    {cmd::kRoomSetAffiche, pendingReply},
    {cmd::kRoomSetAfficheNotify, afficheNotify},
    {cmd::kRoomSendFlower, sendFlower},
    {cmd::kRoomSendFlowerNotify, flowerNotify},
    {cmd::kRoomNotice, notice},
    {cmd::kRoomApplyMember, pendingReply},
    {cmd::kRoomAuditApply, pendingReply},
    {cmd::kRoomAddClubNotice, addClubNotice},
    {cmd::kRoomReply1058, reply1058},
    {cmd::kRoomUnchainMember, pendingReply},
    {cmd::kRoomDelClubNotice, delClubNotice},
    {cmd::kRoomSetPesideAssistant, pendingReply},
    {cmd::kRoomSetPesideAssistantNotify, roleNotify},
    {cmd::kRoomSetPeside, pendingReply},
    {cmd::kRoomSetPesideNotify, roleNotify},
    {cmd::kRoomSetSubHost, pendingReply},
    {cmd::kRoomSetSubHostNotify, roleNotify},
    {cmd::kRoomSetPassword, pendingReply},
    {cmd::kRoomSetPasswordNotify, settingNotify},
    {cmd::kRoomSetSwitch, pendingReply},
    {cmd::kRoomSetSwitchNotify, settingNotify},
    {cmd::kRoomSetPrivate, pendingReply},
    {cmd::kRoomSetPrivateNotify, settingNotify},
    {cmd::kRoomSetInOutSwitch, pendingReply},
    {cmd::kRoomSetInOutSwitchNotify, settingNotify},
    {cmd::kRoomSetGetMicSwitch, pendingReply},
    {cmd::kRoomSetGetMicSwitchNotify, settingNotify},
    {cmd::kRoomModifyName, pendingReply},
    {cmd::kRoomModifyNameNotify, nameNotify},
    {cmd::kRoomAllowAllChat, pendingReply},
    {cmd::kRoomAllowAllChatNotify, settingNotify},
    {cmd::kRoomSetSalutatory, pendingReply},
    {cmd::kRoomSetSalutatoryNotify, retIdxNotify},
    {cmd::kRoomSetLogo, pendingReply},
    {cmd::kRoomSetLogoNotify, retIdxNotify},
    {cmd::kRoomApplyList, memberList},
    {cmd::kRoomBlackList, idxList},
    {cmd::kRoomMemberList, idxList},
    {cmd::kRoomLoginElsewhere, loginElsewhere},
    {cmd::kRoomExitMember, pendingReply},
    {cmd::kRoomPanelInfo, roomPanel},
    {cmd::kRoomSetMember, pendingReply},
    {cmd::kRoomSetMemberNotify, roleNotify},
    {cmd::kRoomUserInfoNotify, userInfoNotify},
    {cmd::kRoomApplyVjMic, applyVjMic},
    {cmd::kRoomLevelUp, levelUp},
    {cmd::kRoomVipChange, vipChange},
    {cmd::kRoomCoinChange, coinChange},
    {cmd::kRoomLeaveNotice, roomNotice},
    {cmd::kRoomAttrNotify, roomNotice},
    {cmd::kRoomUserCount, userCount},
    {cmd::kRoomDelete, roomNotice},
    {cmd::kRoomFireworks, fireworks},
    {cmd::kRoomFireworksNotify, playerCategory},
    {cmd::kRoomLucky, playerCategory},
    {cmd::kRoomRemoveStamp, stamp},
    {cmd::kRoomStampPlayerList, stamp},
    {cmd::kRoomShowIncome, showIncome},
    {cmd::kRoomShowGetIncome, income},
    {cmd::kRoomGetIncome, getIncome},
    {cmd::kRoomGiftChange, giftChange},
    {cmd::kRoomPowerChange, powerChange},
    {cmd::kRoomAvIpPort, avIpPort},
    {cmd::kRoomManagerChange, managerChange},
    {cmd::kRoomExitClubNotice, exitClubNotice},
    {cmd::kRoomPcData, pcData},
    {cmd::kRoomInviteJoin, inviteJoin},
    {cmd::kRoomInviteJoinNotify, inviteJoinNotify},
    {cmd::kRoomGiftSend, giftLog},
    {cmd::kRoomGiftRecv, giftLog},
    {cmd::kRoomSetOnMicSwitch, pendingReply},
    {cmd::kRoomSetOnMicSwitchNotify, settingNotify},
    {cmd::kRoomReply1128, reply1128},
};
// clang-format on

}  // namespace

int decodeRoomCommand(uint16_t command, uint32_t sequence, BinaryReadStream& in, ReplyContext& ctx) {
  Reply r{sequence, in, ctx, command};
  try {
    return replies::dispatch(kRoutes, r);
  } catch (const std::bad_alloc&) {
    ctx.trace("memory err");
    return -1;
  }
}

}  // namespace ac
