// The lobby catalogue: each command's fields in wire order and its report; the
// plain replies as rows, the others as functions.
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

// Counted in entries, not bytes: login and userInfo lend readUserRecord an array of this size and
// pass the same number as its limit, so the two must change together.
constexpr int kUserListCapacity = 76;

// Pending replies whose sequence is unknown: reject or consume.
int missingPending(uint16_t command) {
  // pendingResult is the caller, so the two pack commands are the ones that reach -1 through here.
  // The readers of the other listed commands return -1 on their own when the sequence is unknown;
  // a change to the list has to be made there as well.
  switch (command) {
    case cmd::kLobbyLogin:
    case cmd::kLobbySpeakerToAllSent:
    case cmd::kLobbySpeakerToLobbySent:
    case cmd::kLobbyLobbyInfo:
    case cmd::kLobbyFriendLocation:
    case cmd::kLobbyPartInfo:
    case cmd::kLobbyDelPack:
    case cmd::kLobbyUsePack: return -1;
    default: return 0;
  }
}

// Login and logout share one layout of id, relation byte and lobby id; the command decides which
// callback gets it. No pending request is looked up.
int relation(Reply& r) {
  const uint16_t command = r.command;
  RelationRecord who{};
  AC_READ(r.u32f(who.idx, "read idx error"));
  AC_READ(r.u8f(who.relation, "read relation error"));
  AC_READ(r.u32f(who.lobbyId, "read lobbyid error"));
  // The macro stands unbraced between if and else, so it has to expand to a single statement.
  if (command == cmd::kLobbyFriendLogin)
    AC_REPORT(r, RecvFriendLogin(0, &who));
  else
    AC_REPORT(r, RecvFriendLogout(0, &who));
  return 0;
}

// The layout of relation with one more 32-bit value at the end, again shared by two commands that
// differ in their callback.
int relationState(Reply& r) {
  const uint16_t command = r.command;
  RelationStateRecord who{};
  AC_READ(r.u32f(who.idx, "read idx error"));
  AC_READ(r.u8f(who.relation, "read relation error"));
  AC_READ(r.u32f(who.lobbyId, "read lobbyid error"));
  AC_READ(r.u32f(who.value, "read value error"));
  if (command == cmd::kLobbyUserInfoNotify)
    AC_REPORT(r, RecvUserInfoNotify(0, &who));
  else
    AC_REPORT(r, RecvUserStateNotify(0, &who));
  return 0;
}

// Reads in wire order: result, session key text, user record, addresses, extra values and tail.
// The handler hears nothing of a success until the last field is in, so a short reply causes no
// partial report; the session key, however, has been handed to the context by then.
int login(Reply& r) {
  Pending p(r.ctx, r.sequence);
  if (!p.found()) return -1;
  int ret;
  AC_READ(r.u32(ret, "read ret error"));
  // Result -2 is a refusal with no further fields read: the records are null and the code is 2003.
  // Results other than -2, 0 and 1 return 0 with no report.
  if (ret == -2) {
    AC_REPORT(r, RecvLoginLobby(-1, 2003, nullptr, nullptr, p.ctx()));
    return 0;
  }
  if (ret != 0 && ret != 1) return 0;
  char keyText[17] = {};
  AC_READ(r.text(keyText, "read sessionkey error"));
  uint8_t key[16] = {};
  // Copies the text without its terminator over a zeroed key, so a 10-character text leaves six
  // zero bytes at the end. The copy stays within 16 bytes as long as the text is terminated inside
  // its 17-byte array.
  std::memcpy(key, keyText, std::strlen(keyText));
  // Set before the rest is read; a failure in a later field does not take it back.
  r.ctx.setSessionKey(key);

  LoginLobbyRecord login{};
  uint16_t list[kUserListCapacity] = {};
  // Must be set before readUserRecord, which receives the capacity for it. The array is on this
  // stack frame, so the list pointer in the reported record is no longer good once login returns.
  login.user.list = list;
  login.user.result = ret;
  const char* why = nullptr;
  if (readUserRecord(r.in, &login.user, kUserListCapacity, &why) != 0) return r.fail(why), -1;
  int count;
  AC_READ(r.u32(count, "read addresscount error"));
  // An address takes at least 14 bytes: 4 for the id, 2 for each of two empty texts, 2 for the
  // port and 4 for the value. Three addresses therefore need 42 bytes, checked before the vector
  // is sized.
  AC_READ(r.fits(count, 14, "memory error"));
  std::vector<LoginAddressEntry> addresses(size_t(count), LoginAddressEntry{});
  for (auto& a : addresses) {
    AC_READ(r.u32f(a.id, "read id error"));
    AC_READ(r.text(a.address1, "read address1 error"));
    AC_READ(r.u16f(a.port, "read port error"));
    AC_READ(r.u32f(a.value, "read value error"));
    AC_READ(r.text(a.address2, "read address2 error"));
  }
  login.addressCount = count;
  login.addresses = addresses.empty() ? nullptr : addresses.data();
  LoginExtraRecord extra{};
  AC_READ(r.u16f(extra.value, "read extra value error"));
  // From 100 upwards the wire has two more words before the tail. Below that they stay 0, and
  // reading them anyway would consume the tail as extra1.
  if (login.user.userValue >= 100) {
    AC_READ(r.u32f(extra.extra1, "read extra1 error"));
    AC_READ(r.u32f(extra.extra2, "read extra2 error"));
  }
  AC_READ(r.u32f(login.tail, "read tail error"));
  // Both results report flag 0, but result 0 alone records the own idx, and does so before the
  // handler runs. Result 1 sends code 2004 and does not set the idx.
  if (ret == 0) {
    r.ctx.setOwnIdx(login.user.idx);
    AC_REPORT(r, RecvLoginLobby(0, 2000, &login, &extra, p.ctx()));
  } else {
    AC_REPORT(r, RecvLoginLobby(0, 2004, &login, &extra, p.ctx()));
  }
  return 0;
}

// Result 0 carries a full user record, -2 carries just an idx, and other results end without a
// report. No pending request is looked up.
int userInfo(Reply& r) {
  int ret;
  AC_READ(r.u32(ret, "read ret error"));
  UserRecord user{};
  uint16_t list[kUserListCapacity] = {};
  user.list = list;
  if (ret == 0) {
    const char* why = nullptr;
    if (readUserRecord(r.in, &user, kUserListCapacity, &why) != 0) return r.fail(why), -1;
    user.result = 0;
    AC_REPORT(r, RecvGetUserInfo(0, 2000, &user));
  } else if (ret == -2) {
    AC_READ(r.u32f(user.idx, "read idx error"));
    user.result = -2;
    // No list was read in this case, so the handler gets null instead of an array of zeros.
    user.list = nullptr;
    AC_REPORT(r, RecvGetUserInfo(-1, 2005, &user));
  }
  return 0;
}

// A failed read is passed to the handler as flag -1 with an empty text before -1 is returned. The
// || chain stops at the first failure, so nothing is read past a broken field.
int chatToClub(Reply& r) {
  int idx, club, len;
  std::string text;
  if (!r.u32(idx, "read idx error") || !r.u32(club, "read clubid error") ||
      !r.string(text, len, "read message error")) {
    AC_REPORT(r, RecvChatToClub(-1, 0, "", 0));
    return -1;
  }
  AC_REPORT(r, RecvChatToClub(0, idx, text.c_str(), len));
  return 0;
}

// The idx follows the result in success and failure alike, so both are read before the switch.
// Result 1 gives 2008 and so on up to 5 with 2012; 6 has no case and, like other unlisted values,
// ends without a report.
int addFriend(Reply& r) {
  int ret, idx;
  AC_READ(r.u32(ret, "read ret error"));
  AC_READ(r.u32(idx, "read idx error"));
  int code;
  switch (ret) {
    case 0: AC_REPORT(r, RecvAddFriend(0, 2006, idx)); return 0;
    case 1: code = 2008; break;
    case 2: code = 2009; break;
    case 3: code = 2010; break;
    case 4: code = 2011; break;
    case 5: code = 2012; break;
    case 7: code = 2019; break;
    case -1: code = 2017; break;
    case -2: code = 2018; break;
    case -97: code = 2016; break;
    case -98: code = 2015; break;
    case -99: code = 2014; break;
    default: return 0;
  }
  AC_REPORT(r, RecvAddFriend(-1, code, idx));
  return 0;
}

// Replies to a request that carry a single result.
int pendingResult(Reply& r) {
  // Twelve commands come here with the same wire form, one 32-bit result, but they read it
  // differently: 0 is success for avatars and packs, a positive number is for the two deletions,
  // and for clubs and the apply count the value is passed on to the handler.
  const uint16_t command = r.command;
  Pending p(r.ctx, r.sequence);
  if (!p.found()) return missingPending(command);
  int ret;
  AC_READ(r.u32(ret, command == cmd::kLobbyApplyListCount ? "read count error" : "read ret error"));
  const int ctx = p.ctx();
  switch (command) {
    case cmd::kLobbyAddBlack: {
      // Four values are refusals; whatever else arrives, 0 included, is reported as success with
      // 2021.
      int flag = -1, code;
      switch (ret) {
        case -99: code = 2022; break;
        case -98: code = 2023; break;
        case -97: code = 2024; break;
        case -1: code = 2025; break;
        default:
          flag = 0;
          code = 2021;
          break;
      }
      AC_REPORT(r, RecvAddBlack(flag, code, ctx));
      break;
    }
    case cmd::kLobbyDelFriend:
      // Zero counts as failure here, as does a negative result; the deletion is good from 1
      // upwards.
      if (ret > 0)
        AC_REPORT(r, RecvDelFriend(0, 2006, ctx));
      else
        AC_REPORT(r, RecvDelFriend(-1, 2020, ctx));
      break;
    case cmd::kLobbyDelBlack:
      if (ret > 0)
        AC_REPORT(r, RecvDelBlack(0, 2021, ctx));
      else
        AC_REPORT(r, RecvDelBlack(-1, 2026, ctx));
      break;
    case cmd::kLobbyCreateClub: AC_REPORT(r, RecvCreateClub(0, 0, ret, ctx)); break;
    // The result serves as both flag and code, so the handler sees the raw value twice.
    case cmd::kLobbyDismissClub: AC_REPORT(r, RecvDismissClub(ret, ret, ctx)); break;
    case cmd::kLobbyApplyAddClub: AC_REPORT(r, RecvApplyAddClub(0, ret, ctx)); break;
    case cmd::kLobbyApplyExitClub: AC_REPORT(r, RecvApplyExitClub(0, ret, ctx)); break;
    case cmd::kLobbyApplyListCount: AC_REPORT(r, RecvApplyListCount(0, 0, ret, ctx)); break;
    case cmd::kLobbyCreateAvatar:
      // Results other than 0 and 1 are not reported, whereas kLobbyChangeAvatar treats any
      // non-zero result as a failure.
      if (ret == 0)
        AC_REPORT(r, RecvCreateAvatar(0, 0));
      else if (ret == 1)
        AC_REPORT(r, RecvCreateAvatar(-1, 2031));
      break;
    case cmd::kLobbyChangeAvatar:
      if (ret == 0)
        AC_REPORT(r, RecvChangeAvatar(0, 0));
      else
        AC_REPORT(r, RecvChangeAvatar(-1, 2032));
      break;
    case cmd::kLobbyDelPack:
      if (ret == 0)
        AC_REPORT(r, RecvDelPack(0, 0, ctx));
      else
        AC_REPORT(r, RecvDelPack(-1, 2041, ctx));
      break;
    case cmd::kLobbyUsePack:
      if (ret == 0)
        AC_REPORT(r, RecvUsePack(0, 0, ctx));
      else
        AC_REPORT(r, RecvUsePack(-1, 2042, ctx));
      break;
    // The twelve routed commands have a case each. A new route to this function without a case
    // would read its result and report nothing.
    default: break;
  }
  return 0;
}

// A blob whose content is read as its own field sequence.
bool readBlob(Reply& r, std::string& blob) {
  int len;
  return r.string(blob, len, "read blob error");
}

// The list is wrapped in a blob, so it is read through a second stream and a second Reply laid
// over the blob's bytes. Reports still go through the outer Reply.
int relationList(Reply& r) {
  const uint16_t command = r.command;
  Pending p(r.ctx, r.sequence);
  if (!p.found()) return 0;
  std::string blob;
  AC_READ(readBlob(r, blob));
  BinaryReadStream in(blob.data(), uint32_t(blob.size()));
  // Built without a command, so the choice between friend and black list below uses the value
  // saved from the outer reply.
  Reply inner{r.sequence, in, r.ctx};
  int count;
  AC_READ(inner.u32(count, "read count error"));
  // Three 32-bit words make an entry 12 bytes, and the count is held against the blob, not the
  // rest of the frame: a 64-byte blob has 60 bytes after its count, room for five.
  AC_READ(inner.fits(count, 12, "memory error"));
  std::vector<RelationEntry> entries(size_t(count), RelationEntry{});
  for (auto& e : entries) {
    AC_READ(inner.u32f(e.idx, "read idx error"));
    AC_READ(inner.u32f(e.lobbyId, "read lobbyid error"));
    AC_READ(inner.u32f(e.roomId, "read roomid error"));
  }
  RelationList list{count, entries.empty() ? nullptr : entries.data()};
  if (command == cmd::kLobbyFriendList)
    AC_REPORT(r, RecvFriendList(0, 2000, &list));
  else
    AC_REPORT(r, RecvBlackList(0, 2000, &list));
  return 0;
}

// Works like relationList, with two differences: the reply needs no pending request, and an entry
// has a byte between the idx and the lobby id, hence the minimum of 13.
int clubList(Reply& r) {
  std::string blob;
  AC_READ(readBlob(r, blob));
  BinaryReadStream in(blob.data(), uint32_t(blob.size()));
  Reply inner{r.sequence, in, r.ctx};
  int count;
  AC_READ(inner.u32(count, "read count error"));
  AC_READ(inner.fits(count, 13, "memory error"));
  std::vector<ClubEntry> entries(size_t(count), ClubEntry{});
  for (auto& e : entries) {
    AC_READ(inner.u32f(e.idx, "read idx error"));
    AC_READ(inner.u8f(e.pro, "read pro error"));
    AC_READ(inner.u32f(e.lobbyId, "read lobbyid error"));
    AC_READ(inner.u32f(e.roomId, "read roomid error"));
  }
  ClubList list{count, entries.empty() ? nullptr : entries.data()};
  AC_REPORT(r, RecvClubList(0, 2000, &list));
  return 0;
}

// The entries lie directly in the frame, with no blob around them. Ten bytes is the minimum: two
// words and an empty time text with its 2-byte length.
int applyList(Reply& r) {
  Pending p(r.ctx, r.sequence);
  if (!p.found()) return 0;
  int count;
  AC_READ(r.u32(count, "read count error"));
  AC_READ(r.fits(count, 10, "memory error"));
  std::vector<ApplyEntry> entries(size_t(count), ApplyEntry{});
  for (auto& e : entries) {
    AC_READ(r.u32f(e.id, "read id error"));
    AC_READ(r.u32f(e.idx, "read idx error"));
    AC_READ(r.text(e.time, "read time error"));
  }
  ApplyList list{count, entries.empty() ? nullptr : entries.data()};
  AC_REPORT(r, RecvApplyList(0, 0, &list, p.ctx()));
  return 0;
}

int approvel(Reply& r) {
  const uint16_t command = r.command;
  RetIdRecord record{};
  AC_READ(r.u32f(record.ret, "read ret error"));
  AC_READ(r.u32f(record.id, "read id error"));
  if (command == cmd::kLobbyApprovelFlag1) {
    // The third word is read for this command alone, and when the result is not negative;
    // otherwise idx keeps its 0. The result is not turned into a flag: the handler gets 0 and
    // finds the result in the record.
    if (record.ret >= 0) AC_READ(r.u32f(record.idx, "read idx error"));
    AC_REPORT(r, RecvApprovelResultFlag1(0, &record));
  } else {
    AC_REPORT(r, RecvApprovelResultFlag0(0, &record));
  }
  return 0;
}

// The blob holds a table, from which one row is copied cell by cell into a fixed record. The cells
// are addressed by column number, so the order of columns 0 to 7 is part of the protocol.
int clubInfo(Reply& r) {
  Pending p(r.ctx, r.sequence);
  if (!p.found()) return 0;
  std::string blob;
  AC_READ(readBlob(r, blob));
  ReplyTable table;
  const char* why = nullptr;
  if (!readTableBlock(table, blob.data(), int(blob.size()), &why)) return r.fail(why), -1;
  // No rows and several rows are both errors, so row 0 below is known to exist.
  if (table.rows() != 1) return r.fail("read row num error"), -1;
  InfoRowRecord row{};
  // Columns 1 and 5 are integers and the others text, bounded by the size of the destination. One
  // bad cell fails the whole reply, and nothing is reported.
  if (!getCellText(table, 0, 0, row.col0, sizeof row.col0) || !getCellInt(table, 0, 1, &row.col1) ||
      !getCellText(table, 0, 2, row.col2, sizeof row.col2) || !getCellText(table, 0, 3, row.col3, sizeof row.col3) ||
      !getCellText(table, 0, 4, row.col4, sizeof row.col4) || !getCellInt(table, 0, 5, &row.col5) ||
      !getCellText(table, 0, 6, row.col6, sizeof row.col6) || !getCellText(table, 0, 7, row.col7, sizeof row.col7))
    return r.fail("read cell error"), -1;
  AC_REPORT(r, RecvClubInfo(0, 0, &row, p.ctx()));
  return 0;
}

// Takes the reply in without telling the handler: each id lands in the same variable and is
// dropped. A list shorter than its count is still an error.
int roomIds35(Reply& r) {
  Pending p(r.ctx, r.sequence);
  if (!p.found()) return 0;
  int count, id;
  AC_READ(r.u32(count, "read count error"));
  AC_READ(r.fits(count, 4, "read id error"));
  for (int i = 0; i < count; ++i) AC_READ(r.u32(id, "read id error"));
  return 0;
}

// The fields carry no names or tags, so this sequence of reads is the layout. Moving, adding or
// removing a read shifts the fields after it.
int roomInfo(Reply& r) {
  RoomInfoRecord room{};
  AC_READ(r.u32f(room.idx, "read idx error"));
  AC_READ(r.u32f(room.hallId, "read hallid error"));
  AC_READ(r.text(room.name, "read name error"));
  AC_READ(r.u8f(room.pwdFlag, "read pwdflag error"));
  AC_READ(r.u32f(room.type, "read type error"));
  AC_READ(r.u32f(room.state, "read state error"));
  AC_READ(r.u32f(room.masterId, "read masterid error"));
  AC_READ(r.text(room.createDate, "read createdate error"));
  AC_READ(r.text(room.sortFlag, "read sortflag error"));
  AC_READ(r.u32f(room.maxUserNum, "read maxusernum error"));
  AC_READ(r.text(room.deadline, "read deadline error"));
  AC_READ(r.text(room.isPassAudit, "read ispassaudit error"));
  AC_READ(r.text(room.introduce, "read introduce error"));
  AC_READ(r.text(room.ip, "read ip error"));
  AC_READ(r.u16f(room.port, "read port error"));
  AC_READ(r.text(room.content, "read content error"));
  AC_READ(r.text(room.updateDate, "read updatedate error"));
  AC_READ(r.text(room.logo, "read logo error"));
  AC_READ(r.u32f(room.chatFlag, "read chatflag error"));
  AC_READ(r.u32f(room.inOutFlag, "read inoutflag error"));
  AC_READ(r.u32f(room.userOnlyFlag, "read useronlyflag error"));
  AC_READ(r.u32f(room.closeFlag, "read closeflag error"));
  // The second time this field is read; the later value is the one reported. The read is needed to
  // reach ip2 at the right position.
  AC_READ(r.u32f(room.maxUserNum, "read maxusernum error"));
  AC_READ(r.text(room.ip2, "read ip2 error"));
  AC_REPORT(r, RecvGetRoomInfo(0, &room));
  return 0;
}

int speakerSent(Reply& r) {
  const uint16_t command = r.command;
  Pending p(r.ctx, r.sequence);
  if (!p.found()) return -1;
  // A reply without a handler ends here, before its fields are read.
  if (!r.handler()) return r.fail("ResponseBase is NULL"), -1;
  int ret, v1 = 0, v2 = 0;
  AC_READ(r.u32(ret, "read ret error"));
  // The two values are on the wire for result 0 and stay 0 otherwise. Result -1 is reported with
  // 2030, and other results return 0 without a report.
  if (ret == 0) {
    AC_READ(r.u32(v1, "read value1 error"));
    AC_READ(r.u32(v2, "read value2 error"));
  }
  int flag, code;
  if (ret == 0)
    flag = 0, code = 2000;
  else if (ret == -1)
    flag = -1, code = 2030;
  else
    return 0;
  if (command == cmd::kLobbySpeakerToAllSent)
    AC_REPORT(r, RecvSendSpeakerToAll(flag, code, v1, v2));
  else
    AC_REPORT(r, RecvSendSpeakerToLobby(flag, code, v1, v2));
  return 0;
}

int lobbyInfo(Reply& r) {
  Pending p(r.ctx, r.sequence);
  if (!p.found()) return -1;
  ValueTextRecord record{};
  AC_READ(r.u32f(record.value, "read value error"));
  // At most 49 bytes are kept.
  AC_READ(readText(r.in, record.text, 50) || r.fail("read text error"));
  AC_REPORT(r, RecvGetLobbyInfo(0, 0, &record, p.ctx()));
  return 0;
}

// Serves two commands with one layout. The byte is last on the wire but second in the callback. A
// failed read is reported with flag -1 and zeros; a first value of -1 is a complete reply that is
// not reported.
int giftInfo(Reply& r) {
  if (!r.handler()) return r.fail("ResponseBase is NULL"), -1;
  int v0, v1, v2, v3, b;
  if (!r.u32(v0, "read value0 error") || !r.u32(v1, "read value1 error") || !r.u32(v2, "read value2 error") ||
      !r.u32(v3, "read value3 error") || !r.u8(b, "read byte error")) {
    AC_REPORT(r, RecvGiftInfo(-1, 0, 0, 0, 0, 0));
    return -1;
  }
  if (v0 != -1) AC_REPORT(r, RecvGiftInfo(0, b, v0, v1, v2, v3));
  return 0;
}

int speaker(Reply& r) {
  const uint16_t command = r.command;
  if (!r.handler()) return r.fail("ResponseBase is NULL"), -1;
  int ret = 0, idx, len;
  std::string text;
  bool ok = true;
  // Command 44 starts at the idx and has no result word, so ret keeps its 0. For the others the
  // word is read to get past it and not examined.
  if (command != 44) ok = r.u32(ret, "read ret error");
  ok = ok && r.u32(idx, command == cmd::kLobbySystemSpeaker ? "read from_id error" : "read from_idx error");
  ok = ok && r.string(text, len, command == cmd::kLobbySpeakerToAll ? "read message error" : "read content error");
  if (!ok) {
    if (command == cmd::kLobbySpeakerToLobby)
      AC_REPORT(r, RecvSpeakerToLobby(-1, 0, "", 0));
    else
      AC_REPORT(r, RecvSpeakerToAll(-1, 0, 0, "", 0));
    return -1;
  }
  // Two commands share RecvSpeakerToAll and differ in its second argument, 0 for
  // kLobbySpeakerToAll and 1 for kLobbySystemSpeaker; the lobby message has a callback of its own.
  if (command == cmd::kLobbySpeakerToAll)
    AC_REPORT(r, RecvSpeakerToAll(0, 0, idx, text.c_str(), len));
  else if (command == cmd::kLobbySystemSpeaker)
    AC_REPORT(r, RecvSpeakerToAll(0, 1, idx, text.c_str(), len));
  else
    AC_REPORT(r, RecvSpeakerToLobby(0, idx, text.c_str(), len));
  return 0;
}

int friendLocation(Reply& r) {
  Pending p(r.ctx, r.sequence);
  if (!p.found()) return -1;
  int v1, v2, v3;
  AC_READ(r.u32(v1, "read value1 error"));
  AC_READ(r.u32(v2, "read value2 error"));
  AC_READ(r.u32(v3, "read value3 error"));
  AC_REPORT(r, RecvQueryFriendLocation(0, 0, v1, v2, v3, p.ctx()));
  return 0;
}

int partInfo(Reply& r) {
  Pending p(r.ctx, r.sequence);
  if (!p.found()) return -1;
  if (!r.handler()) return r.fail("ResponseBase is NULL"), -1;
  PartInfoRecord info{};
  int ret, from;
  AC_READ(r.u32(ret, "read ret error"));
  AC_READ(r.u32(from, "read from_idx error"));
  AC_READ(r.u32f(info.idx, "read idx error"));
  AC_READ(r.u8f(info.sex, "read sex error"));
  AC_READ(r.u16f(info.age, "read age error"));
  AC_READ(r.text(info.province, "read province error"));
  AC_READ(r.text(info.city, "read city error"));
  AC_READ(r.text(info.nick, "read nick error"));
  AC_READ(r.u8f(info.singLevel, "read singlevel error"));
  // The three balances are on the wire when from and idx are equal, so the test picks the layout
  // as well as the callback. Reading them for a pair such as 5 and 8 would run past the record.
  if (from == info.idx) {
    AC_READ(r.u32f(info.gold, "read gold error"));
    AC_READ(r.u32f(info.silver, "read silver error"));
    AC_READ(r.u32f(info.money3, "read money3 error"));
    AC_REPORT(r, RecvPartInfoEx(0, ret, &info, p.ctx()));
  } else {
    AC_REPORT(r, RecvPartInfo(0, ret, &info, p.ctx()));
  }
  return 0;
}

int roomList(Reply& r) {
  if (!r.handler()) return r.fail("ResponseBase is NULL"), -1;
  // Shared exit for failed reads: the handler is told with a null list and the caller gets -1. A
  // count that does not fit takes the same way out.
  auto failed = [&] {
    AC_REPORT(r, RecvRoomList(-1, nullptr));
    return -1;
  };
  int ret, lobby, count;
  if (!r.u32(ret, "read ret error") || !r.u32(lobby, "read lobbyid error") || !r.u32(count, "read count error"))
    return failed();
  if (!r.fits(count, 6, "memory error")) return failed();
  std::vector<LobbyRoomEntry> entries(size_t(count), LobbyRoomEntry{});
  for (auto& e : entries)
    if (!r.u32f(e.roomId, "read roomid error") || !r.text(e.roomName, "read roomname error")) return failed();
  LobbyRoomList list{lobby, count, entries.empty() ? nullptr : entries.data()};
  AC_REPORT(r, RecvRoomList(0, &list));
  return 0;
}

int roomSimple(Reply& r) {
  int count;
  AC_READ(r.u16(count, "read roomcount error"));
  // The smallest entry has 4 bytes of id, 2 for an empty name, 1 flag byte, three 2-byte counts
  // and four words: 4 + 2 + 1 + 6 + 16 = 29.
  AC_READ(r.fits(count, 29, "memory error"));
  std::vector<RoomSimpleRecord> entries(size_t(count), RoomSimpleRecord{});
  for (auto& e : entries) {
    AC_READ(r.u32f(e.roomId, "read roomid error"));
    AC_READ(r.text(e.roomName, "read roomname error"));
    AC_READ(r.u8f(e.pwdFlag, "read pwdflag error"));
    AC_READ(r.u16f(e.clientNum, "read clientnum error"));
    AC_READ(r.u16f(e.boy, "read boy error"));
    AC_READ(r.u16f(e.girl, "read girl error"));
    AC_READ(r.u32f(e.isVip, "read isvip error"));
    AC_READ(r.u32f(e.isClose, "read isclose error"));
    AC_READ(r.u32f(e.value1, "read value1 error"));
    AC_READ(r.u32f(e.value2, "read value2 error"));
  }
  RoomSimpleList list{int16_t(count), entries.empty() ? nullptr : entries.data()};
  AC_REPORT(r, RecvGetRoomSimpleInfo(0, 2000, &list));
  return 0;
}

// A short form of roomSimple: the three counts are one byte each, which makes an entry 7 bytes. It
// fills the same record type, so name, flags and values stay zero.
int roomSimpleEx(Reply& r) {
  int count;
  AC_READ(r.u16(count, "read roomcount error"));
  AC_READ(r.fits(count, 7, "memory error"));
  std::vector<RoomSimpleRecord> entries(size_t(count), RoomSimpleRecord{});
  for (auto& e : entries) {
    AC_READ(r.u32f(e.roomId, "read roomid error"));
    AC_READ(r.u8f(e.clientNum, "read clientnum error"));
    AC_READ(r.u8f(e.boy, "read boy error"));
    AC_READ(r.u8f(e.girl, "read girl error"));
  }
  RoomSimpleList list{int16_t(count), entries.empty() ? nullptr : entries.data()};
  AC_REPORT(r, RecvGetRoomSimpleInfoEx(0, 2000, &list, 2));
  return 0;
}

int clubNotice(Reply& r) {
  const uint16_t command = r.command;
  int idx, third, value, type = 0;
  std::vector<char> name;
  int len;
  AC_READ(r.u32(idx, "read idx error"));
  AC_READ(r.text(name, 50, len, "read name error"));
  // Two layouts share the first four fields. An add-club message ends after them, and its third
  // word is read to stay in step but not passed on; a notice goes on with a type byte that picks
  // the callback.
  AC_READ(r.u32(third, command == cmd::kLobbyAddClubMessage ? "read value error" : "read roomid error"));
  AC_READ(r.u32(value, "read value error"));
  if (command == cmd::kLobbyAddClubMessage) {
    AC_REPORT(r, RecvAddClubMessage(0, idx, name.data(), value));
    return 0;
  }
  AC_READ(r.u8(type, "read type error"));
  // Types other than 0, 1 and 2 are read and dropped without a report.
  if (type == 0)
    AC_REPORT(r, RecvAddClubNotice(0, idx, name.data(), third, value));
  else if (type == 1)
    AC_REPORT(r, RecvExitClubNotice(0, idx, name.data(), value));
  else if (type == 2)
    AC_REPORT(r, RecvDelClubNotice(0, idx, name.data(), third, value));
  return 0;
}

int buyPack(Reply& r) {
  if (!r.handler()) return r.fail("get buy data ResponseBase is error"), -1;
  int ret;
  AC_READ(r.u32(ret, "read ret error"));
  if (ret == 0) {
    int gold, silver, len, dayLen;
    std::vector<char> goods, day;
    AC_READ(r.u32(gold, "read gold error"));
    AC_READ(r.u32(silver, "read silver error"));
    AC_READ(r.text(goods, 16000, len, "read goods list error"));
    AC_READ(r.text(day, 51, dayLen, "read buy day error"));
    // Both arrays have 1000 elements, the limit given to parseBracketList; the three numbers must
    // agree. The handler gets pointers into these vectors, good for the length of the call.
    std::vector<int16_t> ids(1000, 0);
    std::vector<int32_t> values(1000, 0);
    const int count = parseBracketList(goods.data(), ids.data(), values.data(), 1000);
    // Zero is an error as well as a negative count: a successful purchase has to name at least one
    // item.
    if (count <= 0) return r.fail("read goods list error"), -1;
    static_assert(sizeof(short) == sizeof(int16_t), "goods ids are 16-bit");
    AC_REPORT(r, RecvBuyPack(0, 0, gold, silver, reinterpret_cast<const short*>(ids.data()), values.data(), count,
                             day.data()));
    return 0;
  }
  int code;
  // Results -1 to -4 map to 2035 to 2038, and other non-zero values to 2034. No further fields are
  // read on this path.
  switch (ret) {
    case -1: code = 2035; break;
    case -2: code = 2036; break;
    case -3: code = 2037; break;
    case -4: code = 2038; break;
    default: code = 2034; break;
  }
  AC_REPORT(r, RecvBuyPack(-1, code, 0, 0, nullptr, nullptr, 0, nullptr));
  return 0;
}

int getPack(Reply& r) {
  int ret, count;
  AC_READ(r.u32(ret, "read ret error"));
  AC_READ(r.u32(count, "read count error"));
  AC_READ(r.fits(count, 14, "read count error"));
  PackItem items[100] = {};
  // Runs over the whole count, beyond the 100 that are kept, so a broken entry further on still
  // fails the reply. With a count of 130, entries 100 to 129 are read and dropped, and the handler
  // is told 100.
  for (int i = 0; i < count; ++i) {
    PackItem item{};
    AC_READ(r.u32f(item.globalId, "read globalid error"));
    AC_READ(r.u16f(item.goodsId, "read goods_id error"));
    AC_READ(r.u8f(item.status, "read status error"));
    AC_READ(r.u32f(item.dayNum, "read day_num error"));
    AC_READ(r.text(item.buyDay, "read buy day error"));
    AC_READ(r.u8f(item.isUse, "read is_use error"));
    if (i < 100) items[i] = item;  // the first 100 entries are kept
  }
  AC_REPORT(r, RecvGetPack(0, 0, items, count < 100 ? count : 100, ret));
  return 0;
}

int packTimeout(Reply& r) {
  int count;
  AC_READ(r.u32(count, "read count error"));
  AC_READ(r.fits(count, 4, "read count error"));
  int ids[100] = {};
  // Same scheme as getPack, with bare 4-byte ids: the array keeps 100, the loop reads them all,
  // and the reported number is clamped to match.
  for (int i = 0; i < count; ++i) {
    int id;
    AC_READ(r.u32(id, "read id error"));
    if (i < 100) ids[i] = id;
  }
  AC_REPORT(r, RecvPackTimeout(count < 100 ? count : 100, ids));
  return 0;
}

// The four words are read whatever the result, so idx and balances are reported for refusals too.
int giveBuyPack(Reply& r) {
  if (!r.handler()) return r.fail("get buy data ResponseBase is error"), -1;
  int ret, gold, silver, idx;
  AC_READ(r.u32(ret, "read ret error"));
  AC_READ(r.u32(gold, "read gold error"));
  AC_READ(r.u32(silver, "read silver error"));
  AC_READ(r.u32(idx, "read idx error"));
  // Indexed by the result itself, which is why element 0 is a filler: 3 gives 2037. Results here
  // are positive, where buyPack has them negative; anything outside 1 to 5 falls back to 2034.
  static const int codes[] = {0, 2035, 2036, 2037, 2038, 2039};
  if (ret == 0)
    AC_REPORT(r, RecvGiveBuyPack(0, 0, idx, gold, silver));
  else
    AC_REPORT(r, RecvGiveBuyPack(-1, (ret >= 1 && ret <= 5) ? codes[ret] : 2034, idx, gold, silver));
  return 0;
}

int presentGoods(Reply& r) {
  int player, goods, global, len;
  std::vector<char> day;
  AC_READ(r.u32(player, "read player id error"));
  AC_READ(r.u16(goods, "read goods_id error"));
  AC_READ(r.u32(global, "read global_id error"));
  AC_READ(r.text(day, 51, len, "read buy day error"));
  // The callback takes the global id before the goods id, the reverse of the wire order; both are
  // int here, so the compiler would not catch a swap.
  AC_REPORT(r, RecvPresentGoods(player, global, goods, day.data()));
  return 0;
}

int createRoom(Reply& r) {
  const uint16_t command = r.command;
  int ret;
  AC_READ(r.u32(ret, "read ret error"));
  // A refusal ends after the result, with no room entry to read. The same code, 3049, serves both
  // commands, so the handler tells them apart by callback.
  if (ret != 0) {
    if (command == cmd::kLobbyCreateRoom)
      AC_REPORT(r, RecvCreateRoom(-1, 3049, nullptr));
    else
      AC_REPORT(r, RecvCreateRoomNotify(-1, 3049, nullptr));
    return 0;
  }
  RoomEntryRecord room{};
  const char* why = nullptr;
  if (readCreateRoomEntry(r.in, &room, &why) != 0) return r.fail(why), -1;
  if (command == cmd::kLobbyCreateRoom)
    AC_REPORT(r, RecvCreateRoom(0, 0, &room));
  else
    AC_REPORT(r, RecvCreateRoomNotify(0, 0, &room));
  return 0;
}

int roomListEx(Reply& r) {
  int count;
  AC_READ(r.u32(count, "read roomcount error"));
  // A hard ceiling on top of the size check below. It comes first, so a count such as 3000 is
  // refused even if the frame could hold it.
  if (count < 0 || count > 2000) return r.fail("roomcount error"), -1;
  AC_READ(r.fits(count, 17, "roomcount error"));
  std::vector<RoomEntryRecord> entries(size_t(count), RoomEntryRecord{});
  for (auto& e : entries) {
    const char* why = nullptr;
    if (readRoomListEntry(r.in, &e, &why) != 0) return r.fail(why), -1;
  }
  RoomEntryList list{count, entries.empty() ? nullptr : entries.data()};
  AC_REPORT(r, RecvRoomListEx(0, &list));
  return 0;
}

int giftTop(Reply& r) {
  GiftTopRecord record{};
  int count;
  AC_READ(r.text(record.title, "read title error"));
  AC_READ(r.u16(count, "read gift_count error"));
  AC_READ(r.fits(count, 14, "read gift_count error"));
  // Reads past the 50 kept entries to check them, as getPack does. The minimum of 14 is three
  // words and an empty name.
  for (int i = 0; i < count; ++i) {
    GiftTopEntry e{};
    AC_READ(r.u32f(e.giftType, "read gift_type error"));
    AC_READ(r.u32f(e.idx, "read idx error"));
    AC_READ(r.text(e.name, "read name error"));
    AC_READ(r.u32f(e.value, "read value error"));
    if (i < 50) record.entries[i] = e;  // the first 50 entries are kept
  }
  record.count = static_cast<int16_t>(count < 50 ? count : 50);
  AC_REPORT(r, RecvGetGiftTopList(&record));
  return 0;
}

int taskStep(Reply& r) {
  int ret, v1 = 0, v2 = 0, v3 = 0, v4 = 0;
  AC_READ(r.u32(ret, "read ret error"));
  // The flag for a refusal is the result itself, 2 or 3, not -1. Results 0 and 1 both have flag 0,
  // and the four values are read for 0 alone; other results are not reported.
  switch (ret) {
    case 0:
      AC_READ(r.u32(v1, "read value1 error"));
      AC_READ(r.u32(v2, "read value2 error"));
      AC_READ(r.u32(v3, "read value3 error"));
      AC_READ(r.u32(v4, "read value4 error"));
      AC_REPORT(r, RecvTaskStep(0, 0, v1, v2, v3, v4));
      break;
    case 1: AC_REPORT(r, RecvTaskStep(0, 0, 0, 0, 0, 0)); break;
    case 2: AC_REPORT(r, RecvTaskStep(2, 2044, 0, 0, 0, 0)); break;
    case 3: AC_REPORT(r, RecvTaskStep(3, 2045, 0, 0, 0, 0)); break;
    default: break;
  }
  return 0;
}

int taskGift(Reply& r) {
  int ret;
  AC_READ(r.u32(ret, "read ret error"));
  if (ret != 0) {
    // The result doubles as the flag, and an empty string, not null, stands in for the time.
    AC_REPORT(r, RecvTaskGift(ret, 2045, 0, 0, ""));
    return 0;
  }
  int item, object, len;
  std::vector<char> time;
  AC_READ(r.u32(item, "read item_id error"));
  AC_READ(r.u32(object, "read object_id error"));
  AC_READ(r.text(time, 51, len, "read time_buf error"));
  AC_REPORT(r, RecvTaskGift(0, 0, item, object, time.data()));
  return 0;
}

int systemBroad84(Reply& r) {
  // Two optional parts, each behind its own byte. The first is reported before the second is read,
  // so an error in the second fails the reply after the handler has already had the broadcast.
  int speak, flag, len, interval;
  std::vector<char> text;
  AC_READ(r.u8(speak, "read bspeak error"));
  if (speak) {
    AC_READ(r.text(text, 1024, len, "read message error"));
    AC_REPORT(r, RecvSystemBroad(1, text.data(), len));
  } else {
    AC_REPORT(r, RecvSystemBroad(0, nullptr, 0));
  }
  AC_READ(r.u8(flag, "read flag error"));
  if (flag) {
    // Overwrites text and len, so a pointer handed out by the first report does not last beyond
    // it.
    AC_READ(r.text(text, 1024, len, "read message error"));
    AC_READ(r.u32(interval, "read interval_minuter error"));
    AC_REPORT(r, RecvSystemNotice(text.data(), len, 1, interval));
  }
  return 0;
}

int groupInfo(Reply& r) {
  int count;
  AC_READ(r.u16(count, "read group_num error"));
  AC_READ(r.fits(count, 6, "read group_num error"));
  std::vector<GroupRecord> groups(size_t(count), GroupRecord{});
  for (auto& g : groups) {
    AC_READ(r.u16f(g.groupId, "read group_id error"));
    AC_READ(r.text(g.name, "read group_name error"));
    AC_READ(r.u16f(g.disable, "read disable error"));
  }
  AC_REPORT(r, RecvGetGroupInfo(count, groups.empty() ? nullptr : groups.data()));
  return 0;
}

int roomsInGroup(Reply& r) {
  int group, count;
  AC_READ(r.u16(group, "read group id error"));
  AC_READ(r.u16(count, "read room_num error"));
  AC_READ(r.fits(count, 4, "read room_num error"));
  std::vector<int> ids(size_t(count), 0);
  for (auto& id : ids) AC_READ(r.u32(id, "read room id error"));
  // The group is reported even when it has no rooms, with a count of 0 and a null pointer.
  AC_REPORT(r, RecvGetRoomListInGroup(group, count, ids.empty() ? nullptr : ids.data()));
  return 0;
}

// Room list update: removed ids, then added ids.
int roomListUpdate(Reply& r) {
  // Both lists are read in full before the first report, so a short frame reports nothing.
  int removedCount, addedCount;
  AC_READ(r.u16(removedCount, "read del room count error"));
  AC_READ(r.fits(removedCount, 4, "read del room count error"));
  std::vector<int> removed(size_t(removedCount), 0);
  for (auto& id : removed) AC_READ(r.u32(id, "read del room id error"));
  AC_READ(r.u16(addedCount, "read add room count error"));
  AC_READ(r.fits(addedCount, 4, "read add room count error"));
  std::vector<int> added(size_t(addedCount), 0);
  for (auto& id : added) AC_READ(r.u32(id, "read add room id error"));
  if (removed.empty() && added.empty()) return 0;
  // Lists of equal length are treated as a change of user counts: one report per added id, and the
  // removed ids go unreported. The lengths alone decide; the ids are not compared.
  if (removed.size() == added.size()) {
    for (int id : added) AC_REPORT(r, RecvRoomUserCount(id));
    return 0;
  }
  // Removed rooms are reported even when rooms were added as well.
  for (int id : removed) AC_REPORT(r, RecvLeaveRoom(id));
  // Two removed and one added give two leave reports, then one list change.
  for (int id : added) AC_REPORT(r, RecvRoomListChange(id));
  return 0;
}

int changeNickName(Reply& r) {
  int ret, len;
  std::vector<char> name;
  AC_READ(r.u32(ret, "read ret error"));
  if (ret == 0) {
    AC_READ(r.text(name, 64, len, "read name error"));
    AC_REPORT(r, RecvChangeNickName(0, 0, name.data(), len));
  } else {
    // Refusals share one code and carry no name.
    AC_REPORT(r, RecvChangeNickName(-1, 2033, nullptr, 0));
  }
  return 0;
}

// Checks for a handler before the chat text is read, then leaves the rest to chatToClub.
int clubChat(Reply& r) {
  if (!r.handler()) return r.fail("ResponseBase is NULL"), -1;
  return chatToClub(r);
}

int renewShop(Reply& r) {
  int len;
  std::string data;
  AC_READ(r.string(data, len, "read shop data error"));
  // An empty text reads without error, so it has to be refused by its own test.
  if (len == 0) return r.fail("read shop data is NULL"), -1;
  AC_REPORT(r, RecvRenewShop(0, data.c_str(), len));
  return 0;
}

// clang-format off
const PlainRow kPlain[] = {
    // Chat-like notices: idx then a whole text.
    {cmd::kLobbyChatToUser, {U32("read idx error"), STR("read message error")}, AC_PLAIN_REPORT(RecvChatToUser(0, v[0], v.text(1), v[1]))},
    {cmd::kLobbyChatToLobby, {U32("read idx error"), STR("read message error")}, AC_PLAIN_REPORT(RecvChatToUser(0, v[0], v.text(1), v[1]))},
    {cmd::kLobbyChatToAll, {U32("read idx error"), STR("read message error")}, AC_PLAIN_REPORT(RecvChatToUser(0, v[0], v.text(1), v[1]))},
    {cmd::kLobbyAddFriendNotice, {U32("read idx errer")}, AC_PLAIN_REPORT(RecvAddFriendNotice(0, v[0]))},
    {cmd::kLobbySystemNotice, {TEXT(1024, "read message error"), U32("read oneshot error"), U32("read interval_minuter error")}, AC_PLAIN_REPORT(RecvSystemNotice(v.text(0), v[0], v[1] == 1 ? 1 : 0, v[2]))},
    {cmd::kLobbyApplyAddFriend, {U32("read idx error")}, AC_PLAIN_REPORT(RecvApplyAddFriend(v[0])), true},
    {cmd::kLobbyLoginElsewhere, {}, AC_PLAIN_REPORT(RecvLoginElsewhere())},
    {cmd::kLobbyClubApplyNotify, {U32("read idx error"), U8("read value error")}, AC_PLAIN_REPORT(RecvClubApplyNotify(v[0], v[1]))},
    {cmd::kLobbyRoomRemoved, {U32("read del room id error")}, AC_PLAIN_REPORT(RecvLeaveRoom(v[0]))},
    {cmd::kLobbyLevelUp, {U32("read level up idx error"), U8("read level error")}, AC_PLAIN_REPORT(RecvLevelUp(v[0], v[1]))},
    {cmd::kLobbyVipChange, {U32("read vip level idx error"), U32("read vip level error"), U8("read is vip error")}, AC_PLAIN_REPORT(RecvVipChange(v[0], v[1], v[2]))},
    {cmd::kLobbyLevelExp, {U32("read nexp error"), U32("read level error")}, AC_PLAIN_REPORT(RecvLevelExp(v[0], v[1]))},
    {cmd::kLobbyOnlineTime, {U32("read idx error"), U32("read current_day_time error"), U32("read current_online_time error")}, AC_PLAIN_REPORT(RecvGetOnlineTime(v[0], v[1], v[2]))},
    {cmd::kLobbyLuckMultiple, {U32("read optidx error"), U32("read roomid error"), U32("read giftid error"), U32("read luckmultiple error")}, AC_PLAIN_REPORT(RecvLuckMultiple(v[1], v[0], v[2], v[3]))},
    {cmd::kLobbyAddFriendRefused, {U32("read idx error")}, AC_PLAIN_REPORT(RecvAddFriend(-1, 2007, v[0]))},
    {cmd::kLobbyNewUserTask, {U16("read step error")}, AC_PLAIN_REPORT(RecvGetNewUserTask(v[0]))},
    {cmd::kLobbySystemBroad, {TEXT(256, "read message error")}, AC_PLAIN_REPORT(RecvSystemBroad(2, v.text(0), v[0]))},
    {cmd::kLobbyPackClear, {}, AC_PLAIN_REPORT(RecvPackClear())},
    {cmd::kLobbyUserSeel, {U32("read user idx error"), U32("read gift idx error")}, AC_PLAIN_REPORT(RecvGetUserSeel(v[0], v[1]))},
    {cmd::kLobbyUserSeelNone, {}, AC_PLAIN_REPORT(RecvGetUserSeel(0, -1))},
    {cmd::kLobbyGroupVersion, {U32("read versionid error")}, AC_PLAIN_REPORT(RecvGroupVersion(v[0]))},
    {cmd::kLobbyRoomListChange, {U32("read room_idx error")}, AC_PLAIN_REPORT(RecvRoomListChange(v[0]))},
    {cmd::kLobbyRoomClosed, {U32("read room_idx error")}, AC_PLAIN_REPORT(RecvLeaveRoom(v[0]))},
    {cmd::kLobbyUpdateMyInfo, {}, AC_PLAIN_REPORT(RecvUpdataMyInfo())},
    {cmd::kLobbyRoomUserCount, {U32("read id error")}, AC_PLAIN_REPORT(RecvRoomUserCount(v[0]))},
    {cmd::kLobbyGoodsChange, {}, AC_PLAIN_REPORT(RecvGoodsChange())},
    {cmd::kLobbyUserFlagNotify, {U32("read idx error"), U16("read state error")}, AC_PLAIN_REPORT(RecvUserFlagNotify(v[0], v[1]))},
    {cmd::kLobbyRoomLogoNotify, {U32("read idx error"), TEXT(128, "read logo error")}, AC_PLAIN_REPORT(RecvRoomLogoNotify(v[0], v.text(1), v[1]))},
    {cmd::kLobbyUploadLogServer, {TEXT(20, "read server ip error"), U16("read server_port error")}, AC_PLAIN_REPORT(RecvUploadLogServer(v.text(0), v[1]))},
};
// clang-format on

// clang-format off
const replies::Route kRoutes[] = {
    {cmd::kLobbyLogin, login},
    {cmd::kLobbyFriendLogin, relation},
    {cmd::kLobbyFriendLogout, relation},
    {cmd::kLobbyUserInfo, userInfo},
    {cmd::kLobbyChangeNickName, changeNickName},
    {cmd::kLobbyChatToClub, clubChat},
    {cmd::kLobbyAddFriend, addFriend},
    {cmd::kLobbyAddBlack, pendingResult},
    {cmd::kLobbyDelFriend, pendingResult},
    {cmd::kLobbyDelBlack, pendingResult},
    {cmd::kLobbyFriendList, relationList},
    {cmd::kLobbyBlackList, relationList},
    {cmd::kLobbyCreateClub, pendingResult},
    {cmd::kLobbyDismissClub, pendingResult},
    {cmd::kLobbyApplyAddClub, pendingResult},
    {cmd::kLobbyApplyExitClub, pendingResult},
    {cmd::kLobbyApplyListCount, pendingResult},
    {cmd::kLobbyApplyList, applyList},
    {cmd::kLobbyApprovelFlag1, approvel},
    {cmd::kLobbyApprovelFlag0, approvel},
    {cmd::kLobbyClubList, clubList},
    {cmd::kLobbyClubInfo, clubInfo},
    {cmd::kLobbyUserInfoNotify, relationState},
    {cmd::kLobbyUserStateNotify, relationState},
    {cmd::kLobbyRoomIds, roomIds35},
    {cmd::kLobbyRoomInfo, roomInfo},
    {cmd::kLobbyCreateAvatar, pendingResult},
    {cmd::kLobbySpeakerToAllSent, speakerSent},
    {cmd::kLobbySpeakerToLobbySent, speakerSent},
    {cmd::kLobbyLobbyInfo, lobbyInfo},
    {cmd::kLobbyGiftInfo, giftInfo},
    {cmd::kLobbySpeakerToAll, speaker},
    {cmd::kLobbyFriendLocation, friendLocation},
    {cmd::kLobbyPartInfo, partInfo},
    {cmd::kLobbyRoomList, roomList},
    {cmd::kLobbyRoomSimpleInfo, roomSimple},
    {cmd::kLobbyAddClubMessage, clubNotice},
    {cmd::kLobbyClubNotice, clubNotice},
    {cmd::kLobbySystemSpeaker, speaker},
    {cmd::kLobbySpeakerToLobby, speaker},
    {cmd::kLobbyChangeAvatar, pendingResult},
    {cmd::kLobbyBuyPack, buyPack},
    {cmd::kLobbyGetPack, getPack},
    {cmd::kLobbyPackTimeout, packTimeout},
    {cmd::kLobbyDelPack, pendingResult},
    {cmd::kLobbyPresentPack, giveBuyPack},
    {cmd::kLobbyPresentGoods, presentGoods},
    {cmd::kLobbyCreateRoom, createRoom},
    {cmd::kLobbyRoomListEx, roomListEx},
    {cmd::kLobbyRoomSimpleInfoEx, roomSimpleEx},
    {cmd::kLobbyUsePack, pendingResult},
    {cmd::kLobbyGiftTopList, giftTop},
    {cmd::kLobbyTaskStep, taskStep},
    {cmd::kLobbyTaskGift, taskGift},
    {cmd::kLobbyGiftInfoReply, giftInfo},
    {cmd::kLobbyTmpRoomInfo, createRoom},
    {cmd::kLobbyGetSystemBroad, systemBroad84},
    {cmd::kLobbyGroupInfo, groupInfo},
    {cmd::kLobbyRoomListInGroup, roomsInGroup},
    {cmd::kLobbyRenewShop, renewShop},
    {cmd::kLobbyRoomListUpdate, roomListUpdate},
};
// clang-format on

}  // namespace

// Plain rows are tried first; when dispatchPlain returns true, the value it left in result is the
// answer. The remaining commands go to the routes, so a command listed in both tables would be
// handled by its row.
int decodeLobbyCommand(uint16_t command, uint32_t sequence, BinaryReadStream& in, ReplyContext& ctx) {
  Reply r{sequence, in, ctx, command};
  // Covers both tables, since readers size vectors from counts on the wire. A failed allocation
  // ends this one reply with a trace and -1; other exceptions pass through.
  try {
    int result = 0;
    if (replies::dispatchPlain(kPlain, r, result)) return result;
    return replies::dispatch(kRoutes, r);
  } catch (const std::bad_alloc&) {
    ctx.trace("memory error");
    return -1;
  }
}

}  // namespace ac
