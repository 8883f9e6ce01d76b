// The room catalogue: each command's fields in wire order and its report; the
// plain replies as rows, the others as functions.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "wiretalk/replies/PlainReply.h"
#include "wiretalk/replies/ReplyReading.h"

namespace ac {
namespace {

using replies::Pending;
using replies::PlainRow;
using replies::Reply;
using replies::STR;
using replies::TEXT;
using replies::U16;
using replies::U32;
using replies::U8;

// Pending replies whose sequence is unknown: reject or consume.
int missingPending(uint16_t command) {
  // Gives the result for a reply whose pending lookup failed: -1 closes the tunnel, 0 drops the
  // reply with its body unread. Callers that handle several commands ask here; confirmToken,
  // enterRoom, sendFlower and memberList return -1 themselves.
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
  // The guard releases the request on every way out of the function, including the early returns
  // hidden in AC_READ.
  Pending p(r.ctx, r.sequence);
  if (!p.found()) return -1;
  // Sixteen key characters and a terminating zero; longer wire text is cut to 16.
  char keyText[17] = {};
  AC_READ(r.text(keyText, "read sessionkey error"));
  uint8_t key[16] = {};
  // The terminator keeps strlen at 16 or less, so the copy stays inside key. A shorter text leaves
  // zero bytes behind it, the padding setSessionKey expects.
  std::memcpy(key, keyText, std::strlen(keyText));
  // The key is stored before the report, so it is already in place when the handler runs.
  r.ctx.setSessionKey(key);
  AC_REPORT(r, RecvConfirmToken(0, 3000));
  return 0;
}

int enterRoom(Reply& r) {
  Pending p(r.ctx, r.sequence);
  if (!p.found()) return -1;
  RoomIdentityRecord result{};
  AC_READ(r.u8f(result.ret, "read ret error"));
  // The identity byte is on the wire only after ret 1; reading it for another result would run
  // past that reply's fields.
  if (result.ret == 1) AC_READ(r.u8f(result.identity, "read identity error"));
  // The code is 3001 plus ret: ret 1 reports 0 with 3002, ret 0 reports -1 with 3001, ret 11
  // reports -1 with 3012. A ret of 12 is not reported. The record is a local, so its pointer is
  // good only during the call.
  if (result.ret <= 11) AC_REPORT(r, RecvEnterRoom(result.ret == 1 ? 0 : -1, 3001 + result.ret, &result, p.ctx()));
  // Runs for unreported results too, and after the report, so the handler is called while the key
  // is still set.
  if (result.ret != 1) r.ctx.clearSessionKey();
  return 0;
}

// Queue entry forms: waiting (1010), pk (1014, 1020, 1007 queue), current singer (1007).
bool readMic(Reply& r, MicQueueRecord& m, bool pk) {
  // The pk flag selects the wire form: 9 bytes without the pk block, 17 with it. A wrong choice
  // would shift every later field of the frame. The chain stops at the first failed read, so only
  // that field is traced.
  if (!r.u32f(m.idx, "read idx error") || !r.u16f(m.musicId, "read musicid error") || !r.u16f(m.bk, "read bk error"))
    return false;
  if (pk && (!r.u32f(m.pkIdx, "read pkidx error") || !r.u16f(m.pkMusicId, "read pkmusicid error") ||
             !r.u16f(m.pkBk, "read pkbk error")))
    return false;
  // The level byte closes both forms, behind the pk block when there is one.
  return r.u8f(m.level, "read level error");
}

// Reads the current singer, a 19-byte form. Unlike the queue form it has a state byte behind each
// of the two song blocks, so the two readers cannot stand in for each other.
bool readCurrentMic(Reply& r, MicQueueRecord& m) {
  return r.u32f(m.idx, "read idx error") && r.u16f(m.musicId, "read musicid error") && r.u16f(m.bk, "read bk error") &&
         r.u8f(m.state, "read state error") && r.u32f(m.pkIdx, "read pkidx error") &&
         r.u16f(m.pkMusicId, "read pkmusicid error") && r.u16f(m.pkBk, "read pkbk error") &&
         r.u8f(m.pkState, "read pkstate error") && r.u8f(m.level, "read level error");
}

// Reads the room snapshot into local vectors and hands the handler one record that points into
// them. The mode tag decides which fields the frame has, so each shortForm test must match the
// wire exactly or the fields behind it are misread.
int roomAllInfo(Reply& r) {
  const bool shortForm = r.ctx.roomMode() == ';';
  RoomAllInfoRecord room{};
  int users, mics;
  AC_READ(r.u16(users, "read usernum error"));
  // Checked before the vector is sized, so a count larger than the body can hold fails here
  // instead of causing a large allocation.
  AC_READ(r.fits(users, 4, "memory err"));
  std::vector<int32_t> userIdx(size_t(users), 0);
  for (auto& idx : userIdx) AC_READ(r.u32f(idx, "read idx error"));
  AC_READ(r.u16(mics, "read micnum error"));
  // 17 bytes is the pk queue form: 4+2+2 for the singer, 4+2+2 for the pk partner and 1 for the
  // level.
  AC_READ(r.fits(mics, 17, "memory err"));
  // The additional last slot holds the current singer. With 3 queued entries the vector has 4, and
  // index 3 is the current one; with none queued, slot 0 still exists.
  std::vector<MicQueueRecord> queue(size_t(mics) + 1, MicQueueRecord{});
  for (int i = 0; i < mics; ++i) AC_READ(readMic(r, queue[size_t(i)], true));
  // The short form carries no vj idx; room.vjIdx then keeps its zero.
  if (!shortForm) AC_READ(r.u32f(room.vjIdx, "read vj idx error"));
  AC_READ(readCurrentMic(r, queue[size_t(mics)]));
  std::vector<RoomManagerEntry> managers;
  std::string text;
  if (!shortForm) {
    int count, len;
    AC_READ(r.u16(count, "read managernum error"));
    // Each manager takes 5 bytes: a 4-byte idx and a 1-byte identity.
    AC_READ(r.fits(count, 5, "memory err"));
    managers.assign(size_t(count), RoomManagerEntry{});
    for (auto& m : managers) {
      AC_READ(r.u32f(m.idx, "read idx error"));
      AC_READ(r.u8f(m.identity, "read identity error"));
    }
    AC_READ(r.string(text, len, "read text error"));
  }
  // Both forms end with these two address and port pairs.
  AC_READ(r.text(room.telecomIp, "read ip telcom error"));
  AC_READ(r.u16f(room.telecomPort, "read port telcom error"));
  AC_READ(r.text(room.netcomIp, "read ip netcom error"));
  AC_READ(r.u16f(room.netcomPort, "read port netcom error"));
  room.userCount = users;
  // Pointers are taken only now that the vectors have their final size. They refer to locals, so a
  // handler that needs the data later must copy it.
  room.users = userIdx.empty() ? nullptr : userIdx.data();
  // Counts the queue alone; the slot of the current singer is not included.
  room.micCount = mics;
  room.mics = queue.data();
  room.current = &queue[size_t(mics)];
  room.managerCount = static_cast<int32_t>(managers.size());
  room.managers = managers.empty() ? nullptr : managers.data();
  // In the short form this is an empty string, not null.
  room.text = text.c_str();
  // Sent only after the whole body was read, so a handler does not see a half-read snapshot.
  AC_REPORT(r, RecvGetRoomAllInfomation(0, 3000, &room, 0));
  return 0;
}

// Reads the panel settings in one of two wire forms, chosen by the mode tag. Both start with a
// value that is read and dropped and with the password flag.
int roomPanel(Reply& r) {
  RoomPanelRecord panel{};
  int dropped;
  AC_READ(r.u32(dropped, "read ret error"));
  AC_READ(r.u8f(panel.pwdFlag, "read pwdflag error"));
  if (r.ctx.roomMode() == ';') {
    // These three bytes are dropped, but must be read to reach the name behind them.
    for (int i = 0; i < 3; ++i) AC_READ(r.u8(dropped, "read flag error"));
    AC_READ(r.text(panel.name, "read name error"));
    AC_READ(r.text(panel.pwd, "read pwd error"));
    // The short form sends no values for these flags, so they are set to 1. The other fields it
    // lacks, such as notice and logoPath, keep the record's zeros.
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
    // flagB comes last on the wire, behind the texts, and not beside flagA and flagC.
    AC_READ(r.u8f(panel.flagB, "read flagB error"));
  }
  AC_REPORT(r, RecvRoomPanelInfo(0, 3000, &panel));
  return 0;
}

// The pending request only gates this reply: without one the frame is rejected, and with one it is
// released at the end. Item, count and target come from the frame itself, not from the values kept
// with the request.
int sendFlower(Reply& r) {
  Pending p(r.ctx, r.sequence);
  if (!p.found()) return -1;
  int item, count, target, ret, gold = 0, silver = 0;
  AC_READ(r.u32(item, "read item_idx error"));
  AC_READ(r.u32(count, "read count error"));
  AC_READ(r.u32(target, "read r_idx error"));
  AC_READ(r.u32(ret, "read ret error"));
  // Only ret 1 is followed by the two balances; the failure reports pass 0 for both.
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
    // Any other result is consumed without a report, and the pending request is still released.
    default: return 0;
  }
  AC_REPORT(r, RecvSendFlower(-1, code, item, count, target, 0, 0));
  return 0;
}

// Replies to a request: result, optional idx or switch, the request's context.
int pendingReply(Reply& r) {
  // One function decodes three body shapes: a lone 32-bit result, a result with a switch byte, and
  // a result with an idx. The first switch finishes the first two shapes and returns; what breaks
  // out of it goes on to read an idx.
  const uint16_t command = r.command;
  Pending p(r.ctx, r.sequence);
  if (!p.found()) return missingPending(command);
  const int ctx = p.ctx();
  int ret, idx = 0, sw = 0;
  // Changes only the trace text of a failed read; all commands here start with the same 32-bit
  // field.
  const bool valueReply = command == cmd::kRoomSetAffiche || command == cmd::kRoomSetPassword ||
                          command == cmd::kRoomModifyName || command == cmd::kRoomSetSalutatory ||
                          command == cmd::kRoomSetLogo;
  AC_READ(r.u32(ret, valueReply ? "read value error" : "read ret error"));
  switch (command) {
    // These five setting replies pass the wire value on unchanged as the second argument, with no
    // mapping to a 3000-range code.
    case cmd::kRoomSetAffiche: AC_REPORT(r, RecvSetRoomAffiche(0, ret, ctx)); return 0;
    case cmd::kRoomSetPassword: AC_REPORT(r, RecvSetRoomPassword(0, ret, ctx)); return 0;
    case cmd::kRoomModifyName: AC_REPORT(r, RecvModifyRoomName(0, ret, ctx)); return 0;
    case cmd::kRoomSetSalutatory: AC_REPORT(r, RecvSetRoomSalutatory(0, ret, ctx)); return 0;
    case cmd::kRoomSetLogo: AC_REPORT(r, RecvSetRoomLogo(0, ret, ctx)); return 0;
    case cmd::kRoomApplyMember: {
      // Indexed by ret: 0 gives 3043, 1 gives 3040 and 4 gives 3031. The range test below keeps
      // the index inside the table; 5 is success, and other values are consumed unreported.
      static const int codes[] = {3043, 3040, 3035, 3032, 3031};
      if (ret == 5)
        AC_REPORT(r, RecvApplyRoomMember(0, 3000, ctx));
      else if (ret >= 0 && ret <= 4)
        AC_REPORT(r, RecvApplyRoomMember(-1, codes[ret], ctx));
      return 0;
    }
    // The report for leaving membership carries no context, though the pending request is still
    // needed to get this far.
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
      // The six switch commands share this byte, so it is read once before the inner switch picks
      // the report.
      AC_READ(r.u8(sw, "read switch error"));
      switch (command) {
        case cmd::kRoomSetSwitch: AC_REPORT(r, RecvSetRoomSwitch(0, ret, sw, ctx)); break;
        case cmd::kRoomSetPrivate: AC_REPORT(r, RecvSetRoomPrivate(0, ret, sw, ctx)); break;
        case cmd::kRoomSetInOutSwitch: AC_REPORT(r, RecvSetUserInOutSwitch(0, ret, sw, ctx)); break;
        case cmd::kRoomSetGetMicSwitch: AC_REPORT(r, RecvSetGetMicSwitch(0, ret, sw, ctx)); break;
        case cmd::kRoomAllowAllChat: AC_REPORT(r, RecvAllowRoomAllChat(0, ret, sw, ctx)); break;
        // Stands for kRoomSetOnMicSwitch, the only outer label without a case of its own. A
        // command added to the outer list without an inner case would be reported as this one.
        default: AC_REPORT(r, RecvSetOnMicSwitch(0, ret, sw, ctx)); break;
      }
      return 0;
    default: break;
  }
  // Reached by the commands whose result is followed by an idx. A new command without that field
  // must return from the switch above, or this read rejects its frame.
  AC_READ(r.u32(idx, "read idx error"));
  switch (command) {
    case cmd::kRoomAuditApply:
      // u32 stores the wire value as signed, so 0xFFFFFFFF arrives as -1 and 0xFFFFFFFE as -2.
      if (ret == 0)
        AC_REPORT(r, RecvAuditAddApply(0, 3000, idx, ctx));
      else if (ret == -1)
        AC_REPORT(r, RecvAuditAddApply(-1, 3031, idx, ctx));
      else if (ret == -2)
        AC_REPORT(r, RecvAuditAddApply(-1, 3032, idx, ctx));
      break;
    case cmd::kRoomUnchainMember:
      // Here the failure result is 1, not -1 as in the role commands below.
      if (ret == 0)
        AC_REPORT(r, RecvUnchainMember(0, 3000, idx, ctx));
      else if (ret == 1)
        AC_REPORT(r, RecvUnchainMember(-1, 3036, idx, ctx));
      break;
    case cmd::kRoomSetPesideAssistant:
      // The first argument is 0 for both results, so the handler tells them apart by the code,
      // 3000 or 3039. The next two commands work the same way with 3038 and 3037.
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

// Reads full member entries for the command kRoomApplyList and reports them with the context of
// the request.
int memberList(Reply& r) {
  Pending p(r.ctx, r.sequence);
  if (!p.found()) return -1;
  int count;
  AC_READ(r.u32(count, "read count is NULL"));
  // 14 bytes is the smallest entry: three 4-byte numbers and the 2-byte count of an empty nick.
  // The check also turns away a count that reads as negative, before it is converted to size_t.
  AC_READ(r.fits(count, 14, "read count is NULL"));
  std::vector<RoomMemberEntry> entries(size_t(count), RoomMemberEntry{});
  for (auto& e : entries) {
    AC_READ(r.u32f(e.idx, "read idx error"));
    AC_READ(r.u32f(e.value, "read value error"));
    AC_READ(r.u32f(e.role, "read role error"));  // the low byte is kept
    AC_READ(r.text(e.nick, "read nick error"));
  }
  // The list borrows the vector's memory for the length of the report; an empty list has count 0
  // and a null pointer.
  RoomMemberList list{count, entries.empty() ? nullptr : entries.data()};
  AC_REPORT(r, RecvRoomMemberList(0, 3000, &list, p.ctx()));
  return 0;
}

// The black list (1086) keeps idx values 4 bytes apart, the member list
// (1087) in entries 8 bytes apart whose first int32 is the idx.
int idxList(Reply& r) {
  Pending p(r.ctx, r.sequence);
  // The two commands differ when no request is found: the member list is rejected, the black list
  // is consumed.
  if (!p.found()) return missingPending(r.command);
  const bool members = r.command == cmd::kRoomMemberList;
  int count;
  AC_READ(r.u16(count, members ? "read count is NULL" : "read count error"));
  // Both commands take 4 bytes per entry on the wire; the wider spacing exists only in memory.
  AC_READ(r.fits(count, 4, "read count error"));
  // With 3 entries, stride 2 gives six int32 values with the idx at positions 0, 2 and 4 and zeros
  // between them; stride 1 gives three values side by side.
  const size_t stride = members ? 2 : 1;
  std::vector<int32_t> idx(size_t(count) * stride, 0);
  for (int i = 0; i < count; ++i) {
    char trace[64];
    // The trace names the zero-based entry that failed, not the total count.
    std::snprintf(trace, sizeof trace, "read idx is NULL,count=%d", i);
    AC_READ(r.u32f(idx[size_t(i) * stride], trace));
  }
  // The count is the number of entries, not of int32 values; for the member list the buffer is
  // twice as long.
  RoomIdxList list{count, idx.empty() ? nullptr : idx.data()};
  if (members)
    AC_REPORT(r, RecvRoomApplyList(0, 3000, &list, p.ctx()));
  else
    AC_REPORT(r, RecvRoomBlackList(0, 3000, &list, p.ctx()));
  return 0;
}

int fireworks(Reply& r) {
  // Without a registered handler the frame is rejected before any field is read, whereas AC_REPORT
  // alone would just skip the report.
  if (!r.handler()) return -1;
  int cate, number, ret, gold = 0, silver = 0;
  AC_READ(r.u32(cate, "read cate_idx error"));
  AC_READ(r.u32(number, "read number error"));
  AC_READ(r.u32(ret, "read ret error"));
  // Success is 0 here, while sendFlower uses 1. Only success is followed by the two balances.
  if (ret == 0) {
    AC_READ(r.u32(gold, "read gold error"));
    AC_READ(r.u32(silver, "read silver error"));
    AC_REPORT(r, RecvSendFireworks(0, 3000, cate, number, gold, silver));
  } else if (ret == -1) {
    AC_REPORT(r, RecvSendFireworks(-1, 3044, cate, number, 0, 0));
  } else if (ret == 2) {
    // Results other than 0, -1 and 2 are consumed without a report.
    AC_REPORT(r, RecvSendFireworks(-1, 3046, cate, number, 0, 0));
  }
  return 0;
}

int income(Reply& r) {
  int rows;
  AC_READ(r.u16(rows, "read rownum error"));
  // The array holds five rows. A larger count is lowered, and the rows beyond the fifth stay
  // unread in the body.
  if (rows > 5) rows = 5;
  IncomeRecord records[5] = {};
  for (int i = 0; i < rows; ++i) {
    AC_READ(r.u32f(records[i].income, "read income error"));
    AC_READ(r.text(records[i].date, "read date error"));
  }
  // The record pointer is not null even when rows is 0, so the handler has to go by the count.
  AC_REPORT(r, RecvShowRoomGetIncome(records, rows));
  return 0;
}

int giftLog(Reply& r) {
  int rows;
  AC_READ(r.u16(rows, "read rownum error"));
  // Each entry is three 4-byte values, so 24 bytes left allow at most 2 rows.
  AC_READ(r.fits(rows, 12, "read rownum error"));
  std::vector<GiftLogEntry> entries(size_t(rows), GiftLogEntry{});
  for (auto& e : entries) {
    AC_READ(r.u32f(e.value1, "read value1 error"));
    AC_READ(r.u32f(e.value2, "read value2 error"));
    AC_READ(r.u32f(e.value3, "read value3 error"));
  }
  const GiftLogEntry* list = rows > 0 ? entries.data() : nullptr;
  // Both logs have the same body; only the report differs.
  if (r.command == cmd::kRoomGiftSend)
    AC_REPORT(r, RecvGetGiftSend(rows, list));
  else
    AC_REPORT(r, RecvGetGiftRecv(rows, list));
  return 0;
}

// Notices read field by field into their records.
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
  // When the own player leaves, the session key is dropped, but only after the handler was told.
  if (r.ctx.isOwnIdx(idx)) r.ctx.clearSessionKey();
  return 0;
}

int micEntry(Reply& r) {
  MicQueueRecord entry{};
  // Only kRoomWaitMic uses the 9-byte form; the two other commands routed here carry the pk block.
  AC_READ(readMic(r, entry, r.command != cmd::kRoomWaitMic));
  if (r.command == cmd::kRoomWaitMic)
    AC_REPORT(r, RecvRoomWaitMic(0, &entry));
  else if (r.command == cmd::kRoomWaitMicPk)
    AC_REPORT(r, RecvRoomWaitMicPK(0, &entry));
  else
    AC_REPORT(r, RecvMicOrderChange(0, &entry));
  return 0;
}

// Up and down moves share one body, so the command is looked at only to choose the report.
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

int roomFlag(Reply& r) {
  RoomFlagRecord record{};
  AC_READ(r.u32f(record.idx, "read idx error"));
  AC_READ(r.u8f(record.flag, "read flag error"));
  // Only this command sends a third field; for the two others identity keeps its zero.
  if (r.command == cmd::kRoomUpdateMgrList) AC_READ(r.u8f(record.identity, "read identity error"));
  if (r.command == cmd::kRoomForbid)
    AC_REPORT(r, RecvRoomForbidenSomeOne(0, &record));
  else if (r.command == cmd::kRoomReply1032)
    AC_REPORT(r, RecvRoomReply1032(0, &record));
  else
    AC_REPORT(r, RecvRoomUpdateMgrList(0, &record));
  return 0;
}

// The result is mapped to a code: 0 gives 3000, -1 gives 3033 and -2 gives 3034, and other values
// are consumed unreported. The idx and type bytes are read for every result and passed through.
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

int publicChat(Reply& r) {
  int ret;
  AC_READ(r.u32(ret, "read ret error"));
  // The sender and the text follow only a result of 1. The failure reports pass idx 0, a null text
  // and length 0, so the handler must check the result before using the text.
  if (ret == 1) {
    int from, len;
    std::string text;
    AC_READ(r.u32(from, "read from idx error"));
    AC_READ(r.string(text, len, "read text error"));
    // The text belongs to the local string and ends with this call; len is its size without the
    // zero.
    AC_REPORT(r, RecvChatToRoom(0, 3000, from, text.c_str(), len));
  } else if (ret == 0) {
    AC_REPORT(r, RecvChatToRoom(-1, 3042, 0, nullptr, 0));
  } else if (ret == -1) {
    AC_REPORT(r, RecvChatToRoom(-1, 3041, 0, nullptr, 0));
  }
  return 0;
}

// Reads five 32-bit fields in wire order and reports them as one record. Being a notice, it does
// not look for a pending request.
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

int inviteJoin(Reply& r) {
  int ret;
  AC_READ(r.u32(ret, "read ret error"));
  // No pending request is looked up or released here. The sequence goes to the handler instead, as
  // the first argument of each report.
  const int seq = static_cast<int>(r.sequence);
  if (ret == 0)
    AC_REPORT(r, RecvInviteJoinRoom(seq, 0, 3000));
  else if (ret == -1)
    AC_REPORT(r, RecvInviteJoinRoom(seq, -1, 3031));
  else if (ret == -2)
    AC_REPORT(r, RecvInviteJoinRoom(seq, -1, 3032));
  return 0;
}

int reply1128(Reply& r) {
  Pending p(r.ctx, r.sequence);  // released when one exists
  int value;
  // The lookup result is not tested, so the value is reported with or without a request; the guard
  // also releases a found request when this read fails.
  AC_READ(r.u16(value, "read value error"));
  AC_REPORT(r, RecvRoomReply1128(value));
  return 0;
}

// clang-format off
const PlainRow kPlain[] = {
    {cmd::kRoomCancelWaitMic, {U32("read opidx error"), U32("read bopidx error")}, AC_PLAIN_REPORT(RecvRoomCancleWaitMic(0, v[0], v[1]))},
    {cmd::kRoomCancelWaitMicPk, {U32("read bopidx error"), U32("read idx error")}, AC_PLAIN_REPORT(RecvRoomCancleWaitMicPK(0, v[1], v[0]))},
    {cmd::kRoomMicReadyOk, {U32("read idx error")}, AC_PLAIN_REPORT(RecvRoomOnMicReadyOK(0, v[0]))},
    {cmd::kRoomScore, {U8("read haspk error"), U32("read idx error"), TEXT(1024, "read scoreinfo error")}, AC_PLAIN_REPORT(RecvRoomScore(v[1], 0, v.text(2), v[2])), true},
    {cmd::kRoomKick, {U32("read idx error"), U32("read value error")}, AC_PLAIN_REPORT(RecvRoomKickSomeOne(v[1], v[0]))},
    {cmd::kRoomPrivateChat, {U32("read idx error"), STR("read text error")}, AC_PLAIN_REPORT(RecvChatToUser(0, v[0], v.text(1), v[1]))},
    {cmd::kRoomOnVjMic, {U32("read idx error")}, AC_PLAIN_REPORT(RecvRoomOnvjMic(0, v[0]))},
    {cmd::kRoomOffVjMic, {U32("read idx error")}, AC_PLAIN_REPORT(RecvRoomOffvjMic(0, v[0]))},
    {cmd::kRoomGiveOffMic, {U32("read idx error")}, AC_PLAIN_REPORT(RecvRoomGiveOffMic(0, v[0]))},
    {cmd::kRoomSingReward, {U32("read epchage error"), U32("read silverchange error")}, AC_PLAIN_REPORT(RecvSingReward(v[0], v[1]))},
    {cmd::kRoomGiveOnVjMic, {U32("read idx error"), U8("read value error")}, AC_PLAIN_REPORT(RecvGivOnevjMic(v[0], v[1]))},
    {cmd::kRoomSetAfficheNotify, {U32("read ret error")}, AC_PLAIN_REPORT(RecvSetRoomAfficheNotify(v[0]))},
    {cmd::kRoomNotice, {U32("read from_idx error"), STR("read content error")}, AC_PLAIN_REPORT(RecvRoomNotice(0, v.text(1), v[1]))},
    {cmd::kRoomAddClubNotice, {U32("read opidx error"), U32("read ret error")}, AC_PLAIN_REPORT(RecvRoomAddClubNotice(v[0], v[1]))},
    {cmd::kRoomReply1058, {U32("read value error")}, AC_PLAIN_REPORT(RecvRoomReply1058(0, v[0]))},
    {cmd::kRoomDelClubNotice, {U32("read idx error"), U32("read value error")}, AC_PLAIN_REPORT(RecvRoomDelClubNotice(v[0], v[1]))},
    // Role notices: idx, value and a dropped byte.
    {cmd::kRoomSetPesideAssistantNotify, {U32("read idx error"), U32("read value error"), U8("read flag error")}, AC_PLAIN_REPORT(RecvSetRoomPesideAssistantNotify(0, v[0], v[1]))},
    {cmd::kRoomSetPesideNotify, {U32("read idx error"), U32("read value error"), U8("read flag error")}, AC_PLAIN_REPORT(RecvSetRoomPesideNotify(0, v[0], v[1]))},
    {cmd::kRoomSetSubHostNotify, {U32("read idx error"), U32("read value error"), U8("read flag error")}, AC_PLAIN_REPORT(RecvSetRoomSubHostNotify(0, v[0], v[1]))},
    {cmd::kRoomSetMemberNotify, {U32("read idx error"), U32("read value error"), U8("read flag error")}, AC_PLAIN_REPORT(RecvSetRoomMemberNotify(0, v[0], v[1]))},
    // Setting notices: ret, idx and the new flag.
    {cmd::kRoomSetPasswordNotify, {U32("read ret error"), U32("read idx error"), U8("read pwdflag error")}, AC_PLAIN_REPORT(RecvSetRoomPasswordNotify(0, v[1], v[2]))},
    {cmd::kRoomSetSwitchNotify, {U32("read ret error"), U32("read idx error"), U8("read flag error")}, AC_PLAIN_REPORT(RecvSetRoomSwitchNotify(v[0], v[1], v[2]))},
    {cmd::kRoomSetPrivateNotify, {U32("read ret error"), U32("read idx error"), U8("read flag error")}, AC_PLAIN_REPORT(RecvSetRoomPrivateNotify(v[0], v[1], v[2]))},
    {cmd::kRoomSetInOutSwitchNotify, {U32("read ret error"), U32("read idx error"), U8("read flag error")}, AC_PLAIN_REPORT(RecvSetUserInOutSwitchNotify(0, v[1], v[2]))},
    {cmd::kRoomSetGetMicSwitchNotify, {U32("read ret error"), U32("read idx error"), U8("read flag error")}, AC_PLAIN_REPORT(RecvSetGetMicSwitchNotify(v[0], v[1], v[2]))},
    {cmd::kRoomAllowAllChatNotify, {U32("read ret error"), U32("read idx error"), U8("read flag error")}, AC_PLAIN_REPORT(RecvAllowRoomAllChatNotify(v[0], v[1], v[2]))},
    {cmd::kRoomSetOnMicSwitchNotify, {U32("read ret error"), U32("read idx error"), U8("read flag error")}, AC_PLAIN_REPORT(RecvSetOnMicSwitchNotify(v[0], v[1], v[2]))},
    {cmd::kRoomModifyNameNotify, {U32("read ret error"), U32("read roomid error"), TEXT(512, "read roomname error")}, AC_PLAIN_REPORT(RecvModifyRoomNameNotify(v[0], v[1], v.text(2), v[2]))},
    {cmd::kRoomSetSalutatoryNotify, {U32("read ret error"), U32("read idx error")}, AC_PLAIN_REPORT(RecvSetRoomSalutatoryNotify(v[0], v[1]))},
    {cmd::kRoomSetLogoNotify, {U32("read ret error"), U32("read idx error")}, AC_PLAIN_REPORT(RecvSetRoomLogoNotify(v[0], v[1]))},
    {cmd::kRoomLoginElsewhere, {}, AC_PLAIN_REPORT(RecvRoomLoginElsewhere())},
    {cmd::kRoomUserInfoNotify, {U32("read value error")}, AC_PLAIN_REPORT(RecvRoomUserInfoNotify(0, v[0]))},
    {cmd::kRoomApplyVjMic, {U32("read idx error")}, AC_PLAIN_REPORT(RecvApplyGetVJmic(v[0]))},
    {cmd::kRoomLevelUp, {U32("read level up idx error"), U8("read level error")}, AC_PLAIN_REPORT(RecvLevelUp(v[0], v[1]))},
    {cmd::kRoomVipChange, {U32("read vip level idx error"), U16("read vip level error"), U8("read is vip error")}, AC_PLAIN_REPORT(RecvVipChange(v[0], v[1], v[2]))},
    {cmd::kRoomCoinChange, {U32("read r_gold error"), U32("read r_silver error")}, AC_PLAIN_REPORT(RecvCoinChange(v[0], v[1]))},
    {cmd::kRoomLeaveNotice, {U32("read room_idx error")}, AC_PLAIN_REPORT(RecvLeaveRoom(v[0]))},
    {cmd::kRoomAttrNotify, {U32("read room_idx error")}, AC_PLAIN_REPORT(RecvRoomAttrNotify(v[0]))},
    {cmd::kRoomUserCount, {}, AC_PLAIN_REPORT(RecvRoomUserCount(0))},
    {cmd::kRoomDelete, {U32("read player_idx error")}, AC_PLAIN_REPORT(RecvRoomDelete(v[0]))},
    {cmd::kRoomFireworksNotify, {U32("read player_idx error"), U32("read cate_idx error"), U32("read count error")}, AC_PLAIN_REPORT(RecvFireworksNotify(v[0], v[1], v[2]))},
    {cmd::kRoomLucky, {U32("read player_idx error"), U32("read cate_idx error"), U32("read lotte error")}, AC_PLAIN_REPORT(RecvLucky(v[0], v[1], v[2]))},
    {cmd::kRoomRemoveStamp, {U32("read idx error"), U32("read value error")}, AC_PLAIN_REPORT(RecvRemoveStamp(v[0], v[1]))},
    {cmd::kRoomStampPlayerList, {U32("read idx error"), U32("read value error")}, AC_PLAIN_REPORT(RecvStampPlayerList(v[0], v[1]))},
    {cmd::kRoomShowIncome, {U32("read income error")}, AC_PLAIN_REPORT(RecvShowRoomIncome(v[0]))},
    {cmd::kRoomGetIncome, {U32("read ret error")}, AC_PLAIN_REPORT(RecvGetRoomIncome(v[0]))},
    {cmd::kRoomGiftChange, {}, AC_PLAIN_REPORT(RecvGiftChange())},
    {cmd::kRoomPowerChange, {}, AC_PLAIN_REPORT(RecvPowerChange())},
    {cmd::kRoomAvIpPort, {TEXT(20, "read ip telcom error"), U16("read port telcom error"), TEXT(20, "read ip netcom error"), U16("read port netcom error")}, AC_PLAIN_REPORT(RecvAvIpPort(v.text(0), v[1], v.text(2), v[3]))},
    {cmd::kRoomManagerChange, {U32("read gm idx error"), U8("read is add error")}, AC_PLAIN_REPORT(RecvRoomManagerChange(v[0], v[1]))},
    {cmd::kRoomExitClubNotice, {U32("read idx error")}, AC_PLAIN_REPORT(RecvRoomExitClubNotice(v[0]))},
    {cmd::kRoomPcData, {U32("read value error"), TEXT(1024, "read data error")}, AC_PLAIN_REPORT(RecvSendPcData(v[0], v.text(1), v[1]))},
    {cmd::kRoomInviteJoinNotify, {U32("read player_idx error"), U32("read my_idx error"), U32("read room_idx error")}, AC_PLAIN_REPORT(RecvInviteJoinRoomNotify(v[0]))},
};
// clang-format on

// clang-format off
const replies::Route kRoutes[] = {
    {cmd::kRoomConfirmToken, confirmToken},
    {cmd::kRoomEnter, enterRoom},
    {cmd::kRoomUserEnter, userEnter},
    {cmd::kRoomUserLeave, userLeave},
    {cmd::kRoomAllInfo, roomAllInfo},
    {cmd::kRoomWaitMic, micEntry},
    {cmd::kRoomWaitMicPk, micEntry},
    {cmd::kRoomUpWaitMic, micMove},
    {cmd::kRoomDownWaitMic, micMove},
    {cmd::kRoomMicOrderChange, micEntry},
    {cmd::kRoomForbid, roomFlag},
    {cmd::kRoomAddDelBlack, addDelBlack},
    {cmd::kRoomReply1032, roomFlag},
    {cmd::kRoomUpdateMgrList, roomFlag},
    {cmd::kRoomPublicChat, publicChat},
    {cmd::kRoomSetAffiche, pendingReply},
    {cmd::kRoomSendFlower, sendFlower},
    {cmd::kRoomSendFlowerNotify, flowerNotify},
    {cmd::kRoomApplyMember, pendingReply},
    {cmd::kRoomAuditApply, pendingReply},
    {cmd::kRoomUnchainMember, pendingReply},
    {cmd::kRoomSetPesideAssistant, pendingReply},
    {cmd::kRoomSetPeside, pendingReply},
    {cmd::kRoomSetSubHost, pendingReply},
    {cmd::kRoomSetPassword, pendingReply},
    {cmd::kRoomSetSwitch, pendingReply},
    {cmd::kRoomSetPrivate, pendingReply},
    {cmd::kRoomSetInOutSwitch, pendingReply},
    {cmd::kRoomSetGetMicSwitch, pendingReply},
    {cmd::kRoomModifyName, pendingReply},
    {cmd::kRoomAllowAllChat, pendingReply},
    {cmd::kRoomSetSalutatory, pendingReply},
    {cmd::kRoomSetLogo, pendingReply},
    {cmd::kRoomApplyList, memberList},
    {cmd::kRoomBlackList, idxList},
    {cmd::kRoomMemberList, idxList},
    {cmd::kRoomExitMember, pendingReply},
    {cmd::kRoomPanelInfo, roomPanel},
    {cmd::kRoomSetMember, pendingReply},
    {cmd::kRoomFireworks, fireworks},
    {cmd::kRoomShowGetIncome, income},
    {cmd::kRoomInviteJoin, inviteJoin},
    {cmd::kRoomGiftSend, giftLog},
    {cmd::kRoomGiftRecv, giftLog},
    {cmd::kRoomSetOnMicSwitch, pendingReply},
    {cmd::kRoomReply1128, reply1128},
};
// clang-format on

}  // namespace

// Entry point for room frames. The plain table is tried first; a command it does not take goes to
// kRoutes, and one found in neither is consumed with 0. A new command therefore needs a row in one
// table only.
int decodeRoomCommand(uint16_t command, uint32_t sequence, BinaryReadStream& in, ReplyContext& ctx) {
  // The values follow the member order of Reply, which has no constructor, so reordering its
  // members would break this line.
  Reply r{sequence, in, ctx, command};
  try {
    int result = 0;
    if (replies::dispatchPlain(kPlain, r, result)) return result;
    return replies::dispatch(kRoutes, r);
  } catch (const std::bad_alloc&) {
    // Running out of memory while a list or text is built rejects the frame. Unwinding has already
    // run the Pending destructors, so a found request is released on this path too.
    ctx.trace("memory err");
    return -1;
  }
}

}  // namespace ac
