// Leaving the room: the room logout, the departures of other players and the
// in-room lobby watcher.
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "net/INetListener.h"
#include "roomlink/data/MngData.h"
#include "roomlink/data/MngStr.h"
#include "roomlink/frame/LinkState.h"
#include "roomlink/frame/Listener.h"
#include "roomlink/frame/Log.h"
#include "roomlink/frame/Params.h"
#include "roomlink/frame/ThingQueue.h"
#include "roomlink/frame/TimerMgr.h"
#include "roomlink/ops/ReplyRecord.h"
#include "roomlink/ops/Response.h"
#include "roomlink/room/OnMic.h"
#include "roomlink/room/RoomInfo.h"
#include "roomlink/steps/StepKit.h"
#include "roomlink/steps/ThingList.h"
#include "wire/RequestBase.h"

namespace ac {

namespace {

using kit::Block;
using kit::step;

// "离开房间" (GBK).
const char kLeaveThing[] = "\xc0\xeb\xbf\xaa\xb7\xbf\xbc\xe4";

// Serves two purposes in watchLobbyFromRoom: the pause before a reconnect round, and the delay of
// the kReconnectReset timer once the lobby link is up.
constexpr int32_t kLobbyPauseTicks = 60;
// The counter is compared before it is raised, so rounds start at counts 0, 1, 2 and 3, and the
// next entry with a count of 4 gives up.
constexpr uint8_t kMaxLobbyReconnects = 4;

// Players kicked out of the room whose departure the kick has reported.
std::set<int32_t> g_kicked;

// textB is a fixed-size field that need not end in a zero byte when full. strnlen stops at the
// field's end, where a plain string constructor could read on into the next field.
std::string nickOf(const PlayerRecord& record) {
  return std::string(record.user.textB, strnlen(record.user.textB, sizeof record.user.textB));
}

}  // namespace

// ---- flow builders

void CUIThings::startLogoutRoom(CStepParams*) {
  // The request goes out first. If it can't be sent, result 29 is set and no thing is queued,
  // since no departure would come to end its wait.
  if (ctx().request.LeaveRoom() != 0) {
    logError("logout room!");
    setResult(29);
    return;
  }
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) {
    logError("no memory for the room logout");
    return;
  }
  Block reason(4);
  // endLogoutRoom turns 95 into a first argument of 0 for onLogoutRoom, which marks a logout asked
  // for here; other reasons give 1.
  reason.int32(95);
  // Steps run in the reverse of the order they are pushed. The wait for the departure comes first,
  // then endLogoutRoom, and disconnectRoom last, so the listener is told before the disconnect
  // step runs.
  thing->pushRunStep(nullptr, step(&CMngRequest::disconnectRoom));
  thing->pushRunStep(&reason.params, step(&CMngNetListener::endLogoutRoom));
  // RecvUserLeaveRoom posts id 67 for any player who leaves, so leaveRoomResult goes on waiting
  // until the departure is the own one.
  thing->pushWaitStep(nullptr, true, step(&CNetThings::leaveRoomResult), 67);
  // Bounds the wait for the server's answer. submitRoomLogout queues the same three steps without
  // a time-out.
  thing->setTimeout(60, true, kLeaveThing);
  CThingsAdd::submit(thing);
}

// ---- request steps

void CMngRequest::watchLobbyFromRoom(CStepParams*) {
  // Works as a loop. The step stays in its thing until it calls popStep; otherwise it pushes work
  // above itself and is entered again when that work is done. Each entry takes one of three ways:
  // wait for the lobby to close, give up, or start another reconnect round.
  CLinkState& link = ctx().link;
  CMngData& data = ctx().data;
  if (link.lobbyLinkUp && resultPtr()->code == 0) {
    // Ends the time-out that a reconnect round set for its pause. Without this the wait for the
    // lobby to close, which may last as long as the stay in the room, would be cut short by it.
    stopTimeout();
    // Id 4 is what OnLobbyClosed posts, so the step sleeps here until the link is lost and then
    // decides again.
    pushWaitStep(step(&CNetThings::lobbyClosedEvent), 4, nullptr, false);
    ctx().timers.startTimer(kReconnectReset, kLobbyPauseTicks, true, false);
    return;
  }
  if (data.lobbyReconnects() >= kMaxLobbyReconnects) {
    // Clears the code of the last failed round, so that the report step does not start with it.
    setResult(0);
    // Must come before the push: the report then takes this step's place. Pushed first, the report
    // would be the step on top and would be the one removed.
    popStep();
    Block reason(4);
    reason.int32(link.logoutCode);
    pushRunStep(step(&CMngNetListener::reportLogoutLobby), &reason.params);
    return;
  }
  // The round is counted before it is tried, so a round that fails at any point still counts. The
  // check above keeps the value at 4 or less, well within a byte.
  data.setLobbyReconnects(static_cast<uint8_t>(data.lobbyReconnects() + 1));
  // The check at the top needs code 0 as well as a live link. A code left from an earlier failure
  // would send the step into another round even after a good reconnect.
  setResult(0);
  // Pushed before the login steps and so run after them: the pack is requested once the lobby
  // login has been dealt with.
  if (!link.packLoaded) {
    pushRunStep(step(&CMngNetListener::reportClearBag), nullptr);
    pushRunStep(step(&CMngRequest::getPack), nullptr);
  }
  if (!link.lobbyLinkUp) {
    // A LoginLobby queued before its tunnel is connected would be lost: connect first.
    pushWaitStep(step(&CNetThings::loginLobbyResult), 14, nullptr, false);
    // Read this block from the bottom up to get the run order: connectLobby, the wait on 3,
    // retryLobbyConnect, loginLobby, then the wait on 14.
    pushRunStep(step(&CMngRequest::loginLobby), nullptr);
    pushRunStep(step(&CMngRequest::retryLobbyConnect), nullptr);
    // Both the connected event and the time-out are posted under id 3, so either one ends this
    // wait and retryLobbyConnect runs next.
    pushWaitStep(step(&CNetThings::lobbyLinkEvent), 3, nullptr, false);
    pushRunStep(step(&CMngRequest::connectLobby), nullptr);
  }
  // Pushed last, so it runs first: a wait with no function and the id -1, which serves as a pause
  // and is ended by the time-out set next. If the link is up but the result code was not 0, no
  // connect steps are queued and the pause simply leads to a new check.
  pushWaitStep(nullptr, -1, nullptr, false);
  setTimeout(kLobbyPauseTicks, true);
}

// ---- result steps

void CNetThings::leaveRoomResult(CStepParams*) {
  // Reply data is read just when a result resumed the wait. On any other kind, such as a time-out,
  // the step ends without touching the target room.
  if (currentKind() != Resumed) return;
  const int32_t idx = resultData()->readInt32();
  CMngData& data = ctx().data;
  // The target room is cleared once the own departure is confirmed, not when the request is sent.
  // Departures of other players arrive under the same id and fall through to waitAgain.
  if (idx == static_cast<int32_t>(data.ownIdx())) {
    data.clearTargetRoom();
    return;
  }
  waitAgain();
}

// Holds back the kick report until the kicked player has really left. With 42 as the awaited
// player, a departure of 17 waits again and one of 42 lets reportPlayerLeftRoom run. If the
// parameters are missing or too short, the first departure ends the wait.
void CNetThings::leaveCheckResult(CStepParams* waiting) {
  if (currentKind() != Resumed) return;
  const int32_t idx = resultData()->readInt32();
  if (waiting && waiting->remaining() >= 4) {
    // The same block is read for each departure. Without the rewind a second pass would compare
    // the kicker's number, which follows the kicked one. The eight-byte block also leaves four
    // bytes after a read, so the length check above still holds on the next pass.
    waiting->rewind();
    if (waiting->readInt32() != idx) waitAgain();
  }
}

// {kicked idx, kicker idx}: the own kick leaves the room (99, the kicker named);
// another player's departure that follows is reported as a kick (105), once.
void CNetThings::kickNotice(CStepParams* in) {
  if (!in) return;
  const int32_t kicked = in->readInt32();
  const int32_t kicker = in->readInt32();
  // Marks the player before anything is queued, so that userLeaveNotice finds the mark when the
  // departure arrives and leaves the report to the kick.
  g_kicked.insert(kicked);
  // The own kick sends no leave request: submitRoomLogout just waits for the departure that the
  // server announces.
  if (static_cast<uint32_t>(kicked) == ctx().data.ownIdx()) {
    submitRoomLogout(99, kicker);
    return;
  }
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) {
    logError("no memory for a thing");
    return;
  }
  Block notice(8);
  notice.int32(kicked);
  notice.int32(kicker);
  // reportPlayerLeftRoom reads these as reason, departed player, kicker. The third value is what
  // sets a kick apart from the eight-byte block of a normal departure.
  Block left(12);
  left.int32(105);
  left.int32(kicked);
  left.int32(kicker);
  // Pushed first and so run second, after the wait on 69 has seen the kicked player leave.
  thing->pushRunStep(&left.params, step(&CMngNetListener::reportPlayerLeftRoom));
  thing->pushWaitStep(&notice.params, false, step(&CNetThings::leaveCheckResult), 69);
  CThingsAdd::submit(thing);
}

// Queues the end of a stay that was not asked for through startLogoutRoom. No LeaveRoom request is
// sent; the thing waits on 67 for the own departure, reports the logout and then disconnects.
void CNetThings::submitRoomLogout(int32_t reason, int32_t idx) {
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) {
    logError("no memory for the room logout");
    return;
  }
  Block block(8);
  block.int32(reason);
  // The second value is written for reason 99 alone, matching endLogoutRoom, which reads it for no
  // other reason. For other reasons idx is ignored.
  if (reason == 99) block.int32(idx);
  thing->pushRunStep(nullptr, step(&CMngRequest::disconnectRoom));
  thing->pushRunStep(&block.params, step(&CMngNetListener::endLogoutRoom));
  thing->pushWaitStep(nullptr, true, step(&CNetThings::leaveRoomResult), 67);
  CThingsAdd::submit(thing);
}

void CNetThings::userLeaveNotice(CStepParams* in) {
  if (!in) return;
  const int32_t idx = in->readInt32();
  CMngData& data = ctx().data;
  PlayerRecord record;
  // The record is changed just when it still points to the current room. A player already recorded
  // in room 12 keeps that while the target room is 10. The test against 0 stops a player without a
  // room from matching when the target room is 0 too.
  if (data.getPlayerInfo(record, static_cast<uint32_t>(idx)) && record.roomId != 0 &&
      record.roomId == static_cast<uint32_t>(data.targetRoom())) {
    record.roomId = 0;
    // record is a local object, so the change reaches the shared data through this call. It comes
    // before the kick check so that kicked players are updated as well.
    data.setPlayerInfo(record);
  }
  // erase returns 1 for a marked player, whose departure the kick thing reports with 105. The mark
  // is used up here, so if the player comes back and leaves normally, that departure is reported
  // with 104.
  if (g_kicked.erase(idx) != 0) return;
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) return;
  Block left(8);
  left.int32(104);
  left.int32(idx);
  thing->pushRunStep(&left.params, step(&CMngNetListener::reportPlayerLeftRoom));
  CThingsAdd::submit(thing);
}

// ---- report steps

void CMngNetListener::endLogoutRoom(CStepParams* in) {
  // Takes the outcome of the steps that ran before. A code other than 0 picks the text by that
  // code and leaves the reason block unread; with 0 the text is picked by the reason.
  const int32_t code = resultPtr()->code;
  Net::INetListener* l = netListener();
  CMngStr& texts = ctx().texts;
  int32_t reason = 0;
  if (code != 0) {
    if (l) l->onLogoutRoom(1, texts.getText(resultPtr()->name, code));
  } else {
    // With no parameters the reason stays 0 and the logout is reported with a first argument of 1.
    if (in && in->remaining() >= 4) reason = in->readInt32();
    // in can't be null here, since a reason of 99 can come from nowhere else. The kicker is stored
    // before getText is called, because the text for 99 names that player.
    if (reason == 99 && in->remaining() >= 4) texts.bIdx = in->readInt32();
    const std::string text = texts.getText(resultPtr()->name, reason);
    if (l) l->onLogoutRoom(reason == 95 ? 0 : 1, text);
    logInfo("logout room for %s !", text.c_str());
  }
  // From here on the same clean-up runs for a failed logout as for a good one, and also when there
  // is no listener.
  CTimerMgr& timers = ctx().timers;
  timers.stopTimer(kMachineLoad);
  CMngData& data = ctx().data;
  data.syncOwnRoomState();
  CLinkState& link = ctx().link;
  link.state = 2;
  timers.startTimer(kRoomInfoRefresh, 30, false, true);
  CThingsAdd* watcher = CThingsAdd::create();
  if (!watcher) {
    logError("no memory for the lobby watcher");
    return;
  }
  // Pushed first, so it runs after the wait below and reports the lobby logout once the lobby has
  // closed.
  watcher->pushRunStep(nullptr, step(&CMngNetListener::reportLogoutLobby));
  // Added just while the link is up. If the lobby is already down no further close event can be
  // counted on, so the report runs straight away.
  if (link.lobbyLinkUp) watcher->pushWaitStep(nullptr, true, step(&CNetThings::lobbyClosedEvent), 4);
  CThingsAdd::submit(watcher);
}

// Handles {104, player} and {105, player, kicker}. The shared lists are updated whether or not a
// listener is set; just the calls to the listener depend on it.
void CMngNetListener::reportPlayerLeftRoom(CStepParams* in) {
  if (!in) return;
  CMngStr& texts = ctx().texts;
  const int32_t reason = in->readInt32();
  const int32_t idx = in->readInt32();
  texts.oIdx = idx;
  // For a kick the roles are swapped: {105, 42, 7} sets oIdx to 7, the kicker, and bIdx to 42,
  // while {104, 42} sets oIdx to 42 and leaves bIdx alone. Both have to be set before getText is
  // called below.
  if (reason == 105 && in->remaining() >= 4) {
    texts.oIdx = in->readInt32();
    texts.bIdx = idx;
  }
  Net::INetListener* l = netListener();
  ctx().onMic.removeUser(idx);
  CMngData& data = ctx().data;
  // The removal reports whether there was an entry, so the listener is asked to delete a mic-order
  // item just for players who were in that list.
  if (data.removeMicEntry(idx)) {
    if (l) l->deleteRoomMicOrderListItem(idx);
    logInfo("delete mic list %d for leave room!", idx);
  }
  if (l) l->deleteRoomUserListItem(idx);
  PlayerRecord record;
  const bool known = data.getPlayerInfo(record, static_cast<uint32_t>(idx));
  if (known) {
    const int32_t role = std::atoi(record.user.textJ);
    const bool member = static_cast<int32_t>(std::strtol(record.user.textI, nullptr, 10)) == data.targetRoom();
    // Role 7 is taken off the manager list in any room. Roles 1, 4, 5 and 8 are taken off just
    // when textI holds the number of the current room: role 4 with "500" is removed in room 500
    // but not in room 600.
    if (l && (role == 7 || ((role == 1 || role == 4 || role == 5 || role == 8) && member)))
      l->deleteRoomManageListItem(idx);
  }
  // A player without a record is still reported as gone, with an empty name.
  const std::string name = known ? nickOf(record) : std::string();
  const std::string text = texts.getText(resultPtr()->name, reason);
  if (l) l->playerLeaveRoom(idx, name, text);
  // Records with listKind 1 keep their lobby and room ids here. For the others both are cleared,
  // which comes after the role test and the report because those use the record as it was.
  if (known && record.listKind != 1) {
    record.lobbyId = 0;
    record.roomId = 0;
    data.setPlayerInfo(record);
  }
}

void CMngNetListener::reportClearBag(CStepParams*) {
  // Without a listener the step does nothing and simply ends.
  if (Net::INetListener* l = netListener()) l->_clearBagInfo();
}

// ---- reply receiver

// 119: the departure for the logout and the kick, then the notice.
// 129: (kicker, kicked); the room settings handler hears of it first, with the
// kicked player first so that it can confirm its own kick.
void CResponse::RecvRoomKickSomeOne(int value, int idx) {
  // The arguments come as kicker, then kicked, and are turned round here. The block for kickNotice
  // below uses the same turned order.
  const int32_t settings[2] = {idx, value};
  CRoomInfo::post(kRoomKicked, settings);
  CThingsAdd* thing = CThingsAdd::create();
  // The room settings message has already been posted by now, so it goes out even if no thing can
  // be created for the notice.
  if (!thing) return;
  Block notice(8);
  notice.int32(idx);
  notice.int32(value);
  thing->pushRunStep(&notice.params, step(&CNetThings::kickNotice));
  CThingsAdd::submit(thing);
}

void CResponse::RecvUserLeaveRoom(int flag, int idx) {
  // A notice that carries an error flag is dropped whole: neither wait is resumed and no departure
  // is reported.
  if (flag != 0) return;
  CReplyRecord record;
  record.putInt32(idx);
  // One departure can matter to two different waits, so the same record is posted twice: 67 for a
  // logout that waits for the own departure, 69 for a kick that waits for the kicked player. No
  // function is passed, as the steps waiting on these ids were pushed with their own.
  ctx().queue.postNetResult(record.data(), record.size(), 67, nullptr);
  ctx().queue.postNetResult(record.data(), record.size(), 69, nullptr);
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) return;
  Block who(4);
  who.int32(idx);
  // Runs for every readable departure, kicked or not. When player 42 was kicked, the result on 69
  // releases the report with 105 and userLeaveNotice finds the mark and stays silent; without a
  // kick, userLeaveNotice queues the report with 104.
  thing->pushRunStep(&who.params, step(&CNetThings::userLeaveNotice));
  CThingsAdd::submit(thing);
}

}  // namespace ac
