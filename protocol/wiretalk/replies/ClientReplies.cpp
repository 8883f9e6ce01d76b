// The authentication and channel-list catalogues.
#include <new>
#include <vector>

#include "wiretalk/replies/ReplyReading.h"

namespace ac {
namespace {

using replies::Pending;
using replies::Reply;

constexpr uint32_t kTokenMax = 256;

// Commands 1 and 2: result, and on success the token.
int authenticate(Reply& r) {
  // Results 0, -2 and -1 map to codes 1000, 1001 and 1002, and other values to 1003. A refusal
  // still counts as a decoded reply: it is reported with flag -1, no text and length 0, and the
  // function returns 0.
  int result;
  AC_READ(r.u32(result, "read ret error"));
  // One byte over the maximum leaves room for the terminator.
  char token[kTokenMax + 1] = {};
  uint32_t length = 0;
  int flag = -1, code;
  switch (result) {
    case 0:
      if (!readText(r.in, token, sizeof token, &length)) return r.fail("read token error"), -1;
      // Stored before the report, so the context has been given the token when the handler runs.
      r.ctx.storeToken(token, length);
      flag = 0;
      code = 1000;
      break;
    case -2: code = 1001; break;
    case -1: code = 1002; break;
    default: code = 1003; break;
  }
  const char* text = flag == 0 ? token : nullptr;
  const int len = flag == 0 ? int(length) : 0;
  if (r.command == cmd::kAuthById)
    AC_REPORT(r, RecvIdAuth(flag, code, text, len));
  else
    AC_REPORT(r, RecvIdxAuth(flag, code, text, len));
  return 0;
}

int newestToken(Reply& r) {
  Pending p(r.ctx, r.sequence);
  // A reply whose sequence matches no pending request is an error here, while onlineNum lets such
  // a reply pass with 0.
  if (!p.found()) return -1;
  int result;
  AC_READ(r.u32(result, "read ret error"));
  if (result != 0) {
    AC_REPORT(r, RecvNewestToken(-1, 1004));
    return 0;
  }
  char token[kTokenMax + 1] = {};
  uint32_t length = 0;
  if (!readText(r.in, token, sizeof token, &length)) return r.fail("read token error"), -1;
  r.ctx.storeToken(token, length);
  AC_REPORT(r, RecvNewestToken(0, 1000));
  return 0;
}

// The smallest wire record: two ids, four empty texts and a port.
constexpr uint32_t kChannelRecordMin = 4 + 2 + 4 + 2 + 2 + 2 + 2;

int channelList(Reply& r) {
  int flag;
  AC_READ(r.u32(flag, "read flag error"));
  if (flag == -1) {
    AC_REPORT(r, RecvChannellist(-1, 2001, nullptr, 0));
    return 0;
  }
  // Flags other than 0 and -1 are dropped without a report.
  if (flag != 0) return 0;
  int count;
  AC_READ(r.u16(count, "read count error"));
  // Comes before the vector is sized, because the count is taken from the wire. The minimum is 18
  // bytes, so 100 channels need at least 1800.
  AC_READ(r.fits(count, kChannelRecordMin, "read count error"));
  std::vector<ChannelLobbyRecord> records(size_t(count), ChannelLobbyRecord{});
  for (ChannelLobbyRecord& rec : records) {
    AC_READ(r.u32f(rec.sectionId, "read sectionid error"));
    AC_READ(r.text(rec.sectionName, "read sectionname error"));
    AC_READ(r.u32f(rec.lobbyId, "read lobbyid error"));
    AC_READ(r.text(rec.lobbyName, "read lobbyname error"));
    AC_READ(r.text(rec.lobbyIp1, "read lobbyip_1 error"));
    AC_READ(r.u16f(rec.lobbyPort1, "read lobbyport_1 error"));
    AC_READ(r.text(rec.lobbyIp2, "read lobbyip_2 error"));
  }
  // Points into the vector, so the list is good for the length of the report; an empty vector
  // gives null.
  ChannelLobbyList list{count, records.empty() ? nullptr : records.data()};
  AC_REPORT(r, RecvChannellist(0, 2000, &list, 0));
  return 0;
}

int channelRefused(Reply& r) {
  AC_REPORT(r, RecvChannellist(-1, 2002, nullptr, 0));
  return 0;
}

int onlineNum(Reply& r) {
  Pending p(r.ctx, r.sequence);
  if (!p.found()) return 0;
  int count;
  AC_READ(r.u16(count, "read count error"));
  AC_READ(r.fits(count, 8, "read count error"));
  std::vector<LobbyOnlineEntry> entries(size_t(count), LobbyOnlineEntry{});
  for (LobbyOnlineEntry& e : entries) {
    AC_READ(r.u32f(e.lobbyId, "read lobbyid error"));
    AC_READ(r.u32f(e.onlineCount, "read lobbyid error"));
  }
  // A frame body of at most 65532 bytes holds 8191 of these eight-byte entries, which fits in
  // int16_t.
  LobbyOnlineList list{int16_t(count), entries.empty() ? nullptr : entries.data()};
  AC_REPORT(r, RecvLobbyOnlineNum(0, 2000, &list));
  return 0;
}

const replies::Route kAuthRoutes[] = {
    {cmd::kAuthByIdx, authenticate},
    {cmd::kAuthById, authenticate},
    {cmd::kAuthNewestToken, newestToken},
};

const replies::Route kChannelRoutes[] = {
    {cmd::kChannelList, channelList},
    {cmd::kChannelListRefused, channelRefused},
    {cmd::kChannelOnlineNum, onlineNum},
};

// N comes from the array, so a new route needs no count kept in step. This is the one place that
// turns a failed allocation into -1; other exceptions pass through.
template <size_t N>
int run(const replies::Route (&routes)[N], uint16_t command, uint32_t sequence, BinaryReadStream& in,
        ReplyContext& ctx) {
  Reply r{sequence, in, ctx, command};
  try {
    return replies::dispatch(routes, r);
  } catch (const std::bad_alloc&) {
    ctx.trace("memory error");
    return -1;
  }
}

}  // namespace

int decodeAuthCommand(uint16_t command, uint32_t sequence, BinaryReadStream& in, ReplyContext& ctx) {
  return run(kAuthRoutes, command, sequence, in, ctx);
}

int decodeChannelListCommand(uint16_t command, uint32_t sequence, BinaryReadStream& in, ReplyContext& ctx) {
  return run(kChannelRoutes, command, sequence, in, ctx);
}

}  // namespace ac
