/*
 * Turns each ResponseBase call into a string that a test can compare as a whole. The operation
 * list macro is expanded twice: once into an empty tag type per operation, once into an override
 * per operation. An override makes a CallWriter, writes the name, and lets describeCall, chosen by
 * the tag, write the arguments; the finished line is then appended to calls_. Most argument types
 * are handled by the put overloads, while operations with bare arrays have their own describeCall.
 * The rendered text is what tests compare against, so a changed label, space or field order breaks
 * their expected strings.
 */
#pragma once
// A ResponseBase that records every call as one line of text:
// the operation name and its arguments, records rendered field by field.
#include <cstdarg>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "wire/ResponseBase.h"

namespace ac::testing {

// Renders one argument. Texts are quoted (null as null), records as {field=value ...}.
class CallWriter {
 public:
  std::ostringstream out;

  // Narrower integer arguments such as char and short also end up here by promotion and are
  // printed as numbers. A pointer to a record type without its own put overload does not compile,
  // so no address can slip into a recorded line.
  void put(int v) { out << v; }
  void put(const char* s) {
    if (!s) {
      out << "null";
      return;
    }
    out << '"';
    for (const char* p = s; *p; ++p) {
      // Without the cast, a byte such as 0xC3 could be a negative char, and %02x would print its
      // sign bits too. With it, the two bytes C3 A9 become \xc3\xa9, so a recorded line stays
      // printable ASCII whatever the text's encoding.
      const unsigned char c = static_cast<unsigned char>(*p);
      if (c == '"' || c == '\\')
        out << '\\' << *p;
      else if (c < 0x20 || c >= 0x7f) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out << hex;
      } else
        out << *p;
    }
    out << '"';
  }
  // A fixed text field: rendered up to its zero, or flagged when unterminated.
  template <size_t N>
  void text(const char (&field)[N]) {
    // The search stays within the N bytes of the array, so a field that was filled to the brim is
    // reported instead of being read past its end. The array size comes from the argument's type,
    // which is why a plain pointer cannot be passed here.
    size_t n = 0;
    while (n < N && field[n]) ++n;
    if (n == N) {
      out << "<unterminated>";
      return;
    }
    put(field);
  }
  template <typename T>
  bool open(const T* p) {
    // True means that the brace is open and the caller must write the closing one; on false the
    // argument is already complete as null and the caller must return without adding to it.
    if (!p) {
      out << "null";
      return false;
    }
    out << '{';
    return true;
  }

  void put(const ChannelLobbyList* l) {
    if (!open(l)) return;
    out << "count=" << l->count;
    // The count is printed as given before the records pointer is checked. A null array with count
    // 3 therefore shows as {count=3} with no brackets, which a test can tell from an empty list,
    // {count=0}. The other lists with an entries pointer follow the same rule.
    for (int i = 0; l->records && i < l->count; ++i) {
      const ChannelLobbyRecord& r = l->records[i];
      out << " [" << r.sectionId << ' ';
      text(r.sectionName);
      out << ' ' << r.lobbyId << ' ';
      text(r.lobbyName);
      out << ' ';
      text(r.lobbyIp1);
      out << ':' << r.lobbyPort1 << ' ';
      text(r.lobbyIp2);
      out << ']';
    }
    out << '}';
  }
  void put(const LobbyOnlineList* l) {
    if (!open(l)) return;
    out << "count=" << l->count;
    for (int i = 0; l->entries && i < l->count; ++i)
      out << " [" << l->entries[i].lobbyId << ' ' << l->entries[i].onlineCount << ']';
    out << '}';
  }
  // Writes the fields without braces, so that the login record can place its addresses and tail
  // inside the same pair. The labels are not in alphabetical order: G comes after K and byteB, and
  // an expected string has to follow that order.
  void user(const UserRecord& u) {
    // The int casts on byte-sized fields here and below are needed because a stream prints char
    // types as characters: a byte of 65 would come out as A rather than 65.
    out << "result=" << u.result << " idx=" << u.idx << " A=";
    text(u.textA);
    out << " B=";
    text(u.textB);
    out << " C=";
    text(u.textC);
    out << " D=";
    text(u.textD);
    out << " E=";
    text(u.textE);
    out << " F=";
    text(u.textF);
    out << " userValue=" << u.userValue << " byteA=" << int(u.byteA) << " H=";
    text(u.textH);
    out << " I=";
    text(u.textI);
    out << " J=";
    text(u.textJ);
    out << " K=";
    text(u.textK);
    out << " byteB=" << int(u.byteB) << " G=";
    text(u.textG);
    out << " byteC=" << int(u.byteC) << " list=[";
    // The comma goes before each value but the first, so 3 and 5 give list=[3,5] and a null or
    // empty list gives list=[].
    for (int i = 0; u.list && i < u.listCount; ++i) out << (i ? "," : "") << u.list[i];
    out << ']';
  }
  void put(const UserRecord* u) {
    if (!open(u)) return;
    user(*u);
    out << '}';
  }
  void put(const LoginLobbyRecord* l) {
    if (!open(l)) return;
    user(l->user);
    out << " addresses=" << l->addressCount;
    for (int i = 0; l->addresses && i < l->addressCount; ++i) {
      const LoginAddressEntry& a = l->addresses[i];
      out << " [" << a.id << ' ';
      text(a.address1);
      out << ':' << a.port << ' ';
      text(a.address2);
      out << ' ' << a.value << ']';
    }
    out << " tail=" << l->tail << '}';
  }
  void put(const LoginExtraRecord* e) {
    if (!open(e)) return;
    out << "value=" << e->value << " extra1=" << e->extra1 << " extra2=" << e->extra2 << '}';
  }
  void put(const RelationRecord* r) {
    if (!open(r)) return;
    out << "idx=" << r->idx << " relation=" << int(r->relation) << " lobby=" << r->lobbyId << '}';
  }
  void put(const RelationStateRecord* r) {
    if (!open(r)) return;
    out << "idx=" << r->idx << " relation=" << int(r->relation) << " lobby=" << r->lobbyId << " value=" << r->value
        << '}';
  }
  void put(const RelationList* l) {
    if (!open(l)) return;
    out << "count=" << l->count;
    // Entries carry no labels, so position alone tells the values apart: idx, lobbyId, roomId. An
    // idx of 8 in lobby 2 and room 5 gives [8 2 5].
    for (int i = 0; l->entries && i < l->count; ++i)
      out << " [" << l->entries[i].idx << ' ' << l->entries[i].lobbyId << ' ' << l->entries[i].roomId << ']';
    out << '}';
  }
  void put(const ClubList* l) {
    if (!open(l)) return;
    out << "count=" << l->count;
    for (int i = 0; l->entries && i < l->count; ++i)
      out << " [" << l->entries[i].idx << ' ' << int(l->entries[i].pro) << ' ' << l->entries[i].lobbyId << ' '
          << l->entries[i].roomId << ']';
    out << '}';
  }
  void put(const ApplyList* l) {
    if (!open(l)) return;
    out << "count=" << l->count;
    for (int i = 0; l->entries && i < l->count; ++i) {
      out << " [" << l->entries[i].id << ' ' << l->entries[i].idx << ' ';
      text(l->entries[i].time);
      out << ']';
    }
    out << '}';
  }
  void put(const RetIdRecord* r) {
    if (!open(r)) return;
    out << "ret=" << r->ret << " id=" << r->id << " idx=" << r->idx << '}';
  }
  void put(const InfoRowRecord* r) {
    if (!open(r)) return;
    // The columns are written bare in index order; col1 and col5 are numbers, and the others are
    // quoted texts, so an empty column still shows as "" and keeps its place.
    text(r->col0);
    out << ' ' << r->col1 << ' ';
    text(r->col2);
    out << ' ';
    text(r->col3);
    out << ' ';
    text(r->col4);
    out << ' ' << r->col5 << ' ';
    text(r->col6);
    out << ' ';
    text(r->col7);
    out << '}';
  }
  void put(const ValueTextRecord* r) {
    if (!open(r)) return;
    out << "value=" << r->value << " text=";
    text(r->text);
    out << '}';
  }
  void put(const PartInfoRecord* r) {
    if (!open(r)) return;
    out << "idx=" << r->idx << " sex=" << int(r->sex) << " age=" << r->age << " province=";
    text(r->province);
    out << " city=";
    text(r->city);
    out << " nick=";
    text(r->nick);
    out << " level=" << int(r->singLevel) << " gold=" << r->gold << " silver=" << r->silver << " money3=" << r->money3
        << '}';
  }
  void put(const LobbyRoomList* l) {
    if (!open(l)) return;
    out << "lobby=" << l->lobbyId << " count=" << l->count;
    for (int i = 0; l->entries && i < l->count; ++i) {
      out << " [" << l->entries[i].roomId << ' ';
      text(l->entries[i].roomName);
      out << ']';
    }
    out << '}';
  }
  // Shared by the single record and the list: the first wraps it in braces, the second in
  // brackets, so an entry reads the same in both.
  void room(const RoomEntryRecord& r) {
    out << "player=" << r.playerId << " room=" << r.roomId << " ip=";
    text(r.ip);
    out << ':' << r.port << " ip2=";
    text(r.ip2);
    out << " name=";
    text(r.name);
    out << " pwd=" << int(r.hasPwd) << " score=" << int(r.scoreFlag) << " vote=" << int(r.voteFlag)
        << " max=" << int(r.max) << " valid=" << int(r.valid);
  }
  void put(const RoomEntryRecord* r) {
    if (!open(r)) return;
    room(*r);
    out << '}';
  }
  void put(const RoomEntryList* l) {
    if (!open(l)) return;
    out << "count=" << l->count;
    for (int i = 0; l->entries && i < l->count; ++i) {
      out << " [";
      room(l->entries[i]);
      out << ']';
    }
    out << '}';
  }
  void put(const RoomSimpleList* l) {
    if (!open(l)) return;
    out << "count=" << l->count;
    for (int i = 0; l->entries && i < l->count; ++i) {
      const RoomSimpleRecord& r = l->entries[i];
      // Ten values in a fixed order without labels; the name is the one quoted text, after the
      // room id.
      out << " [" << r.roomId << ' ';
      text(r.roomName);
      out << ' ' << int(r.pwdFlag) << ' ' << r.clientNum << ' ' << r.boy << ' ' << r.girl << ' ' << r.isVip << ' '
          << r.isClose << ' ' << r.value1 << ' ' << r.value2 << ']';
    }
    out << '}';
  }
  void put(const RoomInfoRecord* r) {
    if (!open(r)) return;
    out << "idx=" << r->idx << " hall=" << r->hallId << " name=";
    text(r->name);
    out << " pwd=" << int(r->pwdFlag) << " type=" << r->type << " state=" << r->state << " master=" << r->masterId
        << " created=";
    text(r->createDate);
    out << " sort=";
    text(r->sortFlag);
    out << " maxUsers=" << r->maxUserNum << " deadline=";
    text(r->deadline);
    out << " audit=";
    text(r->isPassAudit);
    out << " introduce=";
    text(r->introduce);
    out << " ip=";
    text(r->ip);
    out << ':' << r->port << " ip2=";
    text(r->ip2);
    out << " content=";
    text(r->content);
    out << " updated=";
    text(r->updateDate);
    out << " logo=";
    text(r->logo);
    out << " chat=" << r->chatFlag << " inout=" << r->inOutFlag << " useronly=" << r->userOnlyFlag
        << " close=" << r->closeFlag << '}';
  }
  void put(const GiftTopRecord* r) {
    if (!open(r)) return;
    out << "count=" << r->count << " title=";
    text(r->title);
    // At most 50 entries are read whatever count says, while the count itself is printed
    // unchanged: a count of 60 shows count=60 followed by 50 brackets.
    for (int i = 0; i < r->count && i < 50; ++i) {
      out << " [" << r->entries[i].giftType << ' ' << r->entries[i].idx << ' ';
      text(r->entries[i].name);
      out << ' ' << r->entries[i].value << ']';
    }
    out << '}';
  }
  void put(const RoomIdentityRecord* r) {
    if (!open(r)) return;
    out << "ret=" << int(r->ret) << " identity=" << int(r->identity) << '}';
  }
  void put(const UserIdentityRecord* r) {
    if (!open(r)) return;
    out << "idx=" << r->idx << " identity=" << int(r->identity) << '}';
  }
  // Shared by the single queue record, the mics of the all-info record and its current entry, so
  // one change here alters the text of all three.
  void mic(const MicQueueRecord& m) {
    out << "idx=" << m.idx << " music=" << m.musicId << " bk=" << m.bk << " state=" << int(m.state) << " pk=" << m.pkIdx
        << " pkMusic=" << m.pkMusicId << " pkBk=" << m.pkBk << " pkState=" << int(m.pkState)
        << " level=" << int(m.level);
  }
  void put(const MicQueueRecord* m) {
    if (!open(m)) return;
    mic(*m);
    out << '}';
  }
  void put(const MicMoveRecord* m) {
    if (!open(m)) return;
    out << "tag=" << int(m->tag) << " idx=" << m->idx << " flag=" << int(m->flag) << '}';
  }
  void put(const RoomFlagRecord* r) {
    if (!open(r)) return;
    out << "idx=" << r->idx << " flag=" << int(r->flag) << " identity=" << int(r->identity) << '}';
  }
  void put(const FlowerRecord* r) {
    if (!open(r)) return;
    out << "s=" << r->sIdx << " r=" << r->rIdx << " cate=" << r->cateIdx << " number=" << r->number
        << " leavings=" << r->leavings << '}';
  }
  void put(const RoomMemberList* l) {
    if (!open(l)) return;
    out << "count=" << l->count;
    for (int i = 0; l->entries && i < l->count; ++i) {
      out << " [" << l->entries[i].idx << ' ' << l->entries[i].value << ' ' << int(l->entries[i].role) << ' ';
      text(l->entries[i].nick);
      out << ']';
    }
    out << '}';
  }
  void put(const RoomIdxList* l) {
    if (!open(l)) return;
    out << "count=" << l->count << " [";
    for (int i = 0; l->idx && i < l->count; ++i) out << (i ? "," : "") << l->idx[i];
    out << "]}";
  }
  void put(const RoomAllInfoRecord* r) {
    if (!open(r)) return;
    out << "users=[";
    for (int i = 0; r->users && i < r->userCount; ++i) out << (i ? "," : "") << r->users[i];
    out << "] mics=" << r->micCount;
    for (int i = 0; r->mics && i < r->micCount; ++i) {
      out << " [";
      mic(r->mics[i]);
      out << ']';
    }
    out << " vj=" << r->vjIdx << " current=";
    // current is a pointer of its own, so its absence is shown as null and not as an empty
    // bracket.
    if (r->current) {
      out << '[';
      mic(*r->current);
      out << ']';
    } else
      out << "null";
    out << " managers=[";
    for (int i = 0; r->managers && i < r->managerCount; ++i)
      out << (i ? "," : "") << r->managers[i].idx << ':' << int(r->managers[i].identity);
    out << "] text=";
    // Written with put and not with text(), so no check for a missing zero is made here and the
    // text must end in one.
    put(r->text);
    out << " telecom=";
    text(r->telecomIp);
    out << ':' << r->telecomPort << " netcom=";
    text(r->netcomIp);
    out << ':' << r->netcomPort << '}';
  }
  void put(const RoomPanelRecord* p) {
    // pwd= is the flag and pwdText= near the end is the text itself; a reader of a failed
    // comparison should not mix them up.
    if (!open(p)) return;
    out << "pwd=" << int(p->pwdFlag) << " room=" << int(p->roomFlag) << " A=" << int(p->flagA)
        << " inout=" << int(p->inOutFlag) << " B=" << int(p->flagB) << " C=" << int(p->flagC) << " name=";
    text(p->name);
    out << " notice=";
    text(p->notice);
    out << " chat=" << int(p->chatFlag) << " salutatory=";
    text(p->salutatory);
    out << " logo=";
    text(p->logoPath);
    out << " pwdText=";
    text(p->pwd);
    out << '}';
  }

  template <typename... A>
  void all(const A&... args) {
    // The fold below runs left to right and sets the separator after the first argument, so 1 and
    // "a" give 1, "a" and an empty argument list writes nothing.
    const char* sep = "";
    ((out << sep, put(args), sep = ", "), ...);
    (void)sep;
  }
};

template <typename T, typename F>
void putArray(CallWriter& w, const T* items, int count, F each) {
  // A null array is written as null even when count is above zero, and an array with no items as
  // []. Two items, 7 and 9, give [7 9]. The count is not written here; the callers print it where
  // the operation has it in its argument order.
  if (!items) {
    w.out << "null";
    return;
  }
  w.out << '[';
  for (int i = 0; i < count; ++i) {
    if (i) w.out << ' ';
    each(items[i]);
  }
  w.out << ']';
}

// Default rendering of a call: every argument in order.
template <typename Tag, typename... A>
void describeCall(Tag, CallWriter& w, const A&... args) {
  // This template loses to an overload for a given tag only while that overload's parameter types
  // match the operation's own. If an argument needed a conversion there, such as short to int, the
  // template would be the better match and be picked instead.
  w.all(args...);
}

// Operations that pass an array with a separate count.
namespace ops {
// The tag makes the operation's name part of the overload choice, which is needed where two
// operations have the same parameter types, as RecvGetGiftSend and RecvGetGiftRecv do. The params
// and args of the list go unused here.
#define RESPONSE_BASE_TAG(name, params, args) \
  struct name {};
RESPONSE_BASE_OPERATIONS(RESPONSE_BASE_TAG)
#undef RESPONSE_BASE_TAG
}  // namespace ops

inline void describeCall(ops::RecvBuyPack, CallWriter& w, int flag, int code, int gold, int silver, const short* ids,
                         const int* values, int count, const char* buyDay) {
  // ids and values share the one count, which is written after both, as in the argument list. Both
  // arrays must hold at least count items.
  w.all(flag, code, gold, silver);
  w.out << ", ";
  putArray(w, ids, count, [&](short v) { w.out << v; });
  w.out << ", ";
  putArray(w, values, count, [&](int v) { w.out << v; });
  w.out << ", " << count << ", ";
  w.put(buyDay);
}
inline void describeCall(ops::RecvGetPack, CallWriter& w, int flag, int code, const PackItem* items, int count,
                         int ret) {
  w.all(flag, code);
  w.out << ", ";
  putArray(w, items, count, [&](const PackItem& p) {
    w.out << '{' << p.globalId << ' ' << p.goodsId << ' ' << int(p.status) << ' ' << p.dayNum << ' ';
    w.text(p.buyDay);
    w.out << ' ' << int(p.isUse) << '}';
  });
  w.out << ", " << count << ", " << ret;
}
inline void describeCall(ops::RecvPackTimeout, CallWriter& w, int count, const int* ids) {
  w.out << count << ", ";
  putArray(w, ids, count, [&](int v) { w.out << v; });
}
inline void describeCall(ops::RecvGetGroupInfo, CallWriter& w, int count, const GroupRecord* groups) {
  // With two ids, 7 and 9, the whole line reads RecvPackTimeout(2, [7 9]).
  w.out << count << ", ";
  putArray(w, groups, count, [&](const GroupRecord& g) {
    w.out << '{' << g.groupId << ' ';
    w.text(g.name);
    w.out << ' ' << g.disable << '}';
  });
}
inline void describeCall(ops::RecvGetRoomListInGroup, CallWriter& w, int groupId, int count, const int* ids) {
  w.out << groupId << ", " << count << ", ";
  putArray(w, ids, count, [&](int v) { w.out << v; });
}
inline void describeCall(ops::RecvShowRoomGetIncome, CallWriter& w, const IncomeRecord* rows, int count) {
  // Here the array comes before its count, so the count is written last.
  putArray(w, rows, count, [&](const IncomeRecord& r) {
    w.out << '{' << r.income << ' ';
    w.text(r.date);
    w.out << '}';
  });
  w.out << ", " << count;
}
inline void describeGiftLog(CallWriter& w, int count, const GiftLogEntry* entries) {
  w.out << count << ", ";
  putArray(w, entries, count,
           [&](const GiftLogEntry& e) { w.out << '{' << e.value1 << ' ' << e.value2 << ' ' << e.value3 << '}'; });
}
inline void describeCall(ops::RecvGetGiftSend, CallWriter& w, int count, const GiftLogEntry* entries) {
  describeGiftLog(w, count, entries);
}
inline void describeCall(ops::RecvGetGiftRecv, CallWriter& w, int count, const GiftLogEntry* entries) {
  describeGiftLog(w, count, entries);
}
// The apply list (1087) carries its idx values in entries 8 bytes apart.
inline void describeCall(ops::RecvRoomApplyList, CallWriter& w, int flag, int code, const RoomIdxList* l, int ctx) {
  w.out << flag << ", " << code << ", ";
  if (w.open(l)) {
    w.out << "count=" << l->count << " [";
    // The step of two takes every other element: a count of 3 reads idx[0], idx[2] and idx[4]. The
    // same list type given to put is read without gaps, so this operation must not fall back to
    // the default rendering.
    for (int i = 0; l->idx && i < l->count; ++i) w.out << (i ? "," : "") << l->idx[2 * i];
    w.out << "]}";
  }
  w.out << ", " << ctx;
}

class RecordingResponse : public ResponseBase {
 public:
  RecordingResponse() = default;
  virtual ~RecordingResponse() = default;

// params and args arrive with their own parentheses, so params completes the function's signature
// and args becomes the argument list of RESPONSE_BASE_TAIL. Each describeCall overload has to be
// declared above this class; one added below it would not be considered, and the template would be
// used or fail to compile.
#define RESPONSE_BASE_RECORD(name, params, args)          \
  void name params override {                             \
    CallWriter w;                                         \
    w.out << #name "(";                                   \
    describeCall(ops::name{}, w RESPONSE_BASE_TAIL args); \
    w.out << ')';                                         \
    calls_.push_back(w.out.str());                        \
  }
// Adds the comma after w just when there are arguments, so an operation without any expands to
// describeCall(tag, w) and is recorded as its name with ().
#define RESPONSE_BASE_TAIL(...) __VA_OPT__(, ) __VA_ARGS__
  RESPONSE_BASE_OPERATIONS(RESPONSE_BASE_RECORD)
#undef RESPONSE_BASE_TAIL
#undef RESPONSE_BASE_RECORD

  void OnLog(const char* format, ...) override {
    char line[1024];
    va_list ap;
    va_start(ap, format);
    // The message is formatted here because its arguments are gone once the call returns.
    // vsnprintf cuts it to 1023 characters and a zero; put then quotes and escapes it like any
    // other text.
    std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    CallWriter w;
    w.out << "OnLog(";
    w.put(line);
    w.out << ')';
    calls_.push_back(w.out.str());
  }

  // Gives the live list in the order of the calls, not a copy: later calls add to it and clear()
  // empties it, so references to its lines must not be kept across either.
  const std::vector<std::string>& calls() const { return calls_; }
  void clear() { calls_.clear(); }

 private:
  std::vector<std::string> calls_;
};

}  // namespace ac::testing
