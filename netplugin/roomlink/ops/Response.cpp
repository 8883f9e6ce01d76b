/*
 * Turns callbacks of the protocol client into work for the logic thread. A callback packs its
 * arguments into a local CReplyRecord, then either posts it to the queue under a wait id, for a
 * step that waits on that id, or submits it as a new thing with one run step. The twelve tunnel
 * callbacks go through postLinkEvent, which picks the step function from the wait id. In the auth,
 * channel-list and online-count replies the first int32 is 0 with the data after it, or an error
 * code that stands alone. Log lines bypass the queue and go straight to the log.
 */
#include "roomlink/ops/Response.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "roomlink/data/MngData.h"
#include "roomlink/frame/Log.h"
#include "roomlink/frame/Params.h"
#include "roomlink/frame/ThingQueue.h"
#include "roomlink/ops/ReplyRecord.h"
#include "roomlink/steps/ThingList.h"

namespace ac {

namespace {

// Submits a thing of one run step with the record as its parameters.
void submitRunStep(StepFn fn, const CReplyRecord& record) {
  // When no thing can be created the record is dropped without a log line, so callers can't tell
  // that the step will not run.
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) return;
  CParamManage params(record.size());
  params.setOwned(true);
  params.write(record.data(), 1, record.size());
  thing->pushRunStep(&params, fn);
  CThingsAdd::submit(thing);
}

}  // namespace

// Nothing is released by hand here: the one data member is the context reference, and its own
// destructor does the work.
CResponse::~CResponse() = default;

// Posts a record of one int32 and one byte: the state (0 closed, 1 connected, 2 timed out), then
// the close reason. The layout is the same for all three states, so a reader can take the byte
// without checking the state first.
void CResponse::postLinkEvent(int32_t state, int32_t reason, int32_t waitId) {
  CReplyRecord record;
  record.putInt32(state);
  // Just the low eight bits of the reason are kept, and just for a close. A close with reason 260
  // (0x104) posts the byte 4; a connect or time-out posts 0 whatever was passed.
  record.putByte(state == 0 ? static_cast<uint8_t>(reason & 0xff) : 0);
  StepFn fn = nullptr;
  // The function must match the wait id, since both are posted together. A lobby close has id 4
  // and a function of its own, so a step waiting on id 3 for the lobby to connect is not matched
  // by a close.
  switch (waitId) {
    case 1: fn = static_cast<StepFn>(&CNetThings::authLinkEvent); break;
    case 2: fn = static_cast<StepFn>(&CNetThings::channelListLinkEvent); break;
    case 3: fn = static_cast<StepFn>(&CNetThings::lobbyLinkEvent); break;
    case 4: fn = static_cast<StepFn>(&CNetThings::lobbyClosedEvent); break;
    // The room callbacks pass 5 and land here, as would an id that has no case above. A new tunnel
    // therefore needs its own case, or its events are handled as room events.
    default: fn = static_cast<StepFn>(&CNetThings::roomLinkEvent); break;
  }
  ctx().queue.postNetResult(record.data(), record.size(), waitId, fn);
}

void CResponse::OnLog(const char* format, ...) {
  static const char kPrefix[] = "NET_UTIL:";
  char line[1024];
  // The terminator is left out of the count, so the text starts at offset 9, directly after the
  // colon.
  size_t n = sizeof kPrefix - 1;
  std::memcpy(line, kPrefix, n);
  // With a null format the line is still written and holds just the prefix and the line end.
  if (format) {
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(line + n, sizeof line - n, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, not what fitted, so n can now
    // point far past the buffer: 5000 characters give n = 5009. A negative return means a
    // formatting error and leaves n at the prefix.
    if (written > 0) n += static_cast<size_t>(written);
  }
  // This must come before line[n] is written. It brings the 5009 of a long text back to 1023, the
  // last index, which is kept for the terminator.
  if (n > sizeof line - 1) n = sizeof line - 1;
  for (char c : {'\r', '\n'}) {
    // The line end is added as far as there is room. At n = 1021 both characters fit, at 1022 just
    // the carriage return, and at 1023 neither, so a cut line has no line end.
    if (n < sizeof line - 1) line[n++] = c;
  }
  line[n] = '\0';
  ctx().log.writeLine(line, static_cast<int32_t>(n));
}

// 195: the page goes to the address-page step.
void CResponse::RecvWebPage(const char* body, int len) {
  CReplyRecord record;
  record.putText(body, len);
  // The page is tied to no wait id, so it is handled even when no step is waiting for it.
  submitRunStep(static_cast<StepFn>(&CNetThings::addressPageResult), record);
}

// 77: the token is copied (its own length, at most 256 bytes) before result 7 is posted.
void CResponse::RecvIdAuth(int flag, int code, const char* token, int len) {
  CReplyRecord record;
  // A failed reply posts the code alone, with no length after it, and leaves the stored token as
  // it was.
  if (flag != 0) {
    record.putInt32(code);
  } else {
    // A null token or a length of zero or less counts as length 0, and the result is still posted
    // as a success. A len of 300 becomes 256.
    const uint32_t length = token && len > 0 ? static_cast<uint32_t>(len < 256 ? len : 256) : 0;
    // The token has to be stored before the result is posted, because the logic thread may handle
    // the result at once. The result itself carries the length, not the token.
    ctx().data.setToken(token, length);
    record.putInt32(0);
    record.putInt32(static_cast<int32_t>(length));
  }
  ctx().queue.postNetResult(record.data(), record.size(), 7, static_cast<StepFn>(&CNetThings::idAuthResult));
}

// 79: the lobby records of the channel list.
void CResponse::RecvChannellist(int flag, int code, const ChannelLobbyList* list, int) {
  CReplyRecord record;
  if (flag != 0) {
    record.putInt32(code);
  } else {
    record.putInt32(0);
    // A null list, null records or a count that isn't positive all become an empty array. The
    // reply is still posted as a success, so the step waiting on id 10 is answered in that case
    // too.
    const bool any = list && list->records && list->count > 0;
    record.putArray(any ? list->count : 0, any ? list->records : nullptr,
                    static_cast<int32_t>(sizeof(ChannelLobbyRecord)));
  }
  ctx().queue.postNetResult(record.data(), record.size(), 10, static_cast<StepFn>(&CNetThings::channelListResult));
}

// 143: the (lobby id, online count) pairs as delivered.
void CResponse::RecvLobbyOnlineNum(int flag, int code, const LobbyOnlineList* list) {
  CReplyRecord record;
  if (flag != 0) {
    record.putInt32(code);
  } else {
    record.putInt32(0);
    // The same rule as for the channel list: missing or empty entries are posted as a success with
    // an empty array, not as an error.
    const bool any = list && list->entries && list->count > 0;
    record.putArray(any ? list->count : 0, any ? list->entries : nullptr,
                    static_cast<int32_t>(sizeof(LobbyOnlineEntry)));
  }
  ctx().queue.postNetResult(record.data(), record.size(), 11, static_cast<StepFn>(&CNetThings::onlineNumResult));
}

// 5: the room gift broadcast {kind, value0, value1, value3, value2}; a reply that
// could not be read reports nothing.
void CResponse::RecvGiftInfo(int flag, int byteValue, int value0, int value1, int value2, int value3) {
  if (flag != 0) return;
  CReplyRecord record;
  // The last two values are swapped on purpose of the record layout: arguments 1, 10, 20, 30, 40
  // are written as 1, 10, 20, 40, 30. The reading step depends on this order.
  for (int value : {byteValue, value0, value1, value3, value2}) record.putInt32(value);
  submitRunStep(static_cast<StepFn>(&CMngNetListener::reportGiftBroadcast2), record);
}

// Every other slot does nothing until its feature fills it.
void CResponse::RecvRoomReply1058(int, int) {}
void CResponse::RecvSetRoomLogoNotify(int, int) {}
void CResponse::ReservedSlot51(int) {}
void CResponse::RecvRoomList(int, const LobbyRoomList*) {}
// A connect passes state 1 and a time-out state 2, both with reason 0; the close callbacks pass
// state 0 with the reason they were given.
void CResponse::OnAuthConnected() { postLinkEvent(1, 0, 1); }
void CResponse::OnLobbyConnected() { postLinkEvent(1, 0, 3); }
void CResponse::OnRoomConnected() { postLinkEvent(1, 0, 5); }
void CResponse::OnChannellistConnected() { postLinkEvent(1, 0, 2); }
void CResponse::OnAuthConnectTimeout() { postLinkEvent(2, 0, 1); }
// A time-out shares id 3 with the connected event, so one wait step covers both outcomes and tells
// them apart by the state.
void CResponse::OnLobbyConnectTimeout() { postLinkEvent(2, 0, 3); }
void CResponse::OnRoomConnectTimeout() { postLinkEvent(2, 0, 5); }
void CResponse::OnChannellistConnectTimeout() { postLinkEvent(2, 0, 2); }
void CResponse::OnAuthClosed(int reason) { postLinkEvent(0, reason, 1); }
// Uses id 4 and not 3. The watchers that wait for the lobby to close wait on 4, so a change here
// would leave them waiting.
void CResponse::OnLobbyClosed(int reason) { postLinkEvent(0, reason, 4); }
void CResponse::OnRoomClosed(int reason) { postLinkEvent(0, reason, 5); }
void CResponse::OnChannellistClosed(int reason) { postLinkEvent(0, reason, 2); }
// Unlike RecvIdAuth, this stores no token and posts no result, so a step must not be made to wait
// for this reply.
void CResponse::RecvIdxAuth(int, int, const char*, int) {}
void CResponse::RecvNewestToken(int, int) {}
void CResponse::RecvClubList(int, int, const ClubList*) {}
void CResponse::RecvApplyAddClub(int, int, int) {}
void CResponse::RecvApplyExitClub(int, int, int) {}
void CResponse::RecvApplyListCount(int, int, int, int) {}
void CResponse::RecvApplyList(int, int, const ApplyList*, int) {}
void CResponse::RecvApprovelResultFlag1(int, const RetIdRecord*) {}
void CResponse::RecvApprovelResultFlag0(int, const RetIdRecord*) {}
void CResponse::RecvCreateClub(int, int, int, int) {}
void CResponse::RecvDismissClub(int, int, int) {}
void CResponse::RecvClubInfo(int, int, const InfoRowRecord*, int) {}
void CResponse::RecvGetLobbyInfo(int, int, const ValueTextRecord*, int) {}
void CResponse::RecvRoomReply1032(int, const RoomFlagRecord*) {}
void CResponse::RecvRoomUpdateMgrList(int, const RoomFlagRecord*) {}
void CResponse::RecvRoomReply1128(int) {}
void CResponse::RecvLuckMultiple(int, int, int, int) {}

}  // namespace ac
