// The lobby login, the lobby watcher, logged-in-elsewhere and the room groups.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "net/INetListener.h"
#include "roomlink/data/MngData.h"
#include "roomlink/data/MngGameDb.h"
#include "roomlink/data/MngStr.h"
#include "roomlink/frame/LinkState.h"
#include "roomlink/frame/Listener.h"
#include "roomlink/frame/Log.h"
#include "roomlink/frame/Params.h"
#include "roomlink/frame/ThingQueue.h"
#include "roomlink/ops/ReplyRecord.h"
#include "roomlink/ops/Response.h"
#include "roomlink/steps/StepKit.h"
#include "roomlink/steps/ThingList.h"
#include "wire/RequestBase.h"

namespace ac {

namespace {

using kit::Block;
using kit::step;

// "登录大厅" (GBK).
const char kLobbyThing[] = "\xb5\xc7\xc2\xbc\xb4\xf3\xcc\xfc";

// The step's own limit, armed before the connect call; kClientConnectTimeout is a separate limit
// handed to the client with ConnectLobby.
constexpr int32_t kConnectTimeoutTicks = 21;
constexpr int kClientConnectTimeout = 10;
constexpr int32_t kRetryPauseTicks = 11;

// Retry counters, touched only on the logic thread.
int g_lobbyConnectRetries = 0;
// Count and flag live in the file and not in a thing, so they outlast a single login thing.
// kit::retryLogin receives both by name from retryLoginLobby.
int g_loginLobbyRetries = 0;
bool g_loginLobbyPending = false;

const std::string& textOf(CNetContext& ctx, const ThingResult* result, int32_t code) {
  return ctx.texts.getText(result->name, code);
}

template <size_t N>
void copyCut(char (&dst)[N], const char* src, size_t max) {
  // Clearing all N bytes first and copying at most N - 1 keeps dst terminated, and a null src
  // leaves it empty. The max bound stops strnlen from running past a source field that carries no
  // terminator.
  std::memset(dst, 0, N);
  if (!src) return;
  const size_t n = std::min(strnlen(src, max), N - 1);
  std::memcpy(dst, src, n);
}

// The login part of the lobby login, pushed in reverse so that it runs in order.
void pushLobbyLoginPart(CThingBase& list) {
  // Run order is connectLobby, the wait for link event 3, retryLobbyConnect, loginLobby, then the
  // wait for reply 14. Each wait id has to equal the id its event is posted with; RecvLoginLobby
  // posts 14.
  list.pushWaitStep(step(&CNetThings::loginLobbyResult), 14, nullptr, false);
  list.pushRunStep(step(&CMngRequest::loginLobby), nullptr);
  list.pushRunStep(step(&CMngRequest::retryLobbyConnect), nullptr);
  list.pushWaitStep(step(&CNetThings::lobbyLinkEvent), 3, nullptr, false);
  list.pushRunStep(step(&CMngRequest::connectLobby), nullptr);
}

// The room-group refresh of the current lobby: when the cache is older than the
// announced version, the lobby's rows go and the calling step makes way for the
// group request and its reply.
void refreshRoomGroups(CThingBase& me, int32_t version) {
  CMngData& data = me.ctx().data;
  // Stored before the check because roomListInGroupResult later writes this value to the cache as
  // the lobby's version.
  data.setGroupVersion(static_cast<int16_t>(version));
  CMngGameDb& db = me.ctx().gameDb;
  const int32_t lobby = static_cast<int32_t>(data.currentLobby());
  // An equal version counts as current. With 7 in the cache, an announced 7 returns here and the
  // calling step stays as it is, while an announced 8 goes on to clear and ask again.
  if (db.getVersion(lobby) >= version) return;
  db.clearGroup(lobby);
  db.clearRoomData(lobby);
  // The calling step is removed first, then the wait is pushed below the request, so the request
  // goes out before the thing waits for reply 54. Steps already on the thing run after both.
  me.popStep();
  me.pushWaitStep(step(&CNetThings::groupInfoResult), 54, nullptr, false);
  me.pushRunStep(step(&CMngRequest::requestGroupInfo), nullptr);
}

// The wait for the next room list, with the refresh's own count.
void pushRoomListWait(CThingBase& me, int32_t stored, int32_t groups) {
  // Eight bytes for two int32 values. roomListInGroupResult reads them back in this order, stored
  // before groups.
  Block count(8);
  count.int32(stored);
  count.int32(groups);
  me.pushWaitStep(step(&CNetThings::roomListInGroupResult), 55, &count.params, false);
}

// The logged-in-elsewhere thing: after the lobby has closed, the report and the logout.
void submitLoginElsewhere(int32_t code) {
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) return;
  // The code travels as a parameter of reportLogoutLobby. reportLoginElsewhere gets no parameter
  // and works from the thing's result code instead.
  Block reason(4);
  reason.int32(code);
  thing->pushRunStep(&reason.params, step(&CMngNetListener::reportLogoutLobby));
  thing->pushRunStep(nullptr, step(&CMngNetListener::reportLoginElsewhere));
  thing->pushWaitStep(nullptr, true, step(&CNetThings::lobbyClosedEvent), 4);
  CThingsAdd::submit(thing);
}

// The thing "get list" after a lobby login; its list requests are tolerant, so
// one failed list does not stop the others.
void submitLists() {
  // "get list"
  static const char kName[] = "get list";
  CThingsAdd* thing = CThingsAdd::create(static_cast<int32_t>(sizeof(FetchProgress)));
  if (!thing) {
    logError("no memory for the lists");
    return;
  }
  // Read these pushes from the bottom up: room groups, coins and room list are reported first,
  // then the server is asked for more. Each wait is pushed just before its request, so it runs
  // just after it; swapping a pair would make the thing wait for a reply not yet requested.
  thing->pushRunStep(nullptr, step(&CMngRequest::refreshRoomInfos));
  thing->pushRunStep(nullptr, step(&CMngRequest::sendSystemInfo));
  thing->pushRunStep(nullptr, step(&CMngRequest::getUserSeel));
  thing->pushRunStep(nullptr, step(&CMngRequest::getGiftInfo));
  thing->pushRunStep(nullptr, step(&CDataThings::fetchBlackList));
  thing->pushWaitStep(nullptr, false, step(&CNetThings::blackListResult), 19);
  thing->pushRunStep(nullptr, step(&CMngRequest::getBlackList));
  thing->pushRunStep(nullptr, step(&CDataThings::fetchFriendList));
  thing->pushWaitStep(nullptr, false, step(&CNetThings::friendListResult), 18);
  thing->pushRunStep(nullptr, step(&CMngRequest::getFriendList));
  thing->pushWaitStep(nullptr, false, step(&CNetThings::roomListExResult), 24);
  thing->pushRunStep(nullptr, step(&CMngRequest::getRoomListEx));
  thing->pushRunStep(nullptr, step(&CMngNetListener::reportOnlineTime));
  thing->pushWaitStep(nullptr, false, step(&CNetThings::onlineTimeResult), 48);
  thing->pushRunStep(nullptr, step(&CMngRequest::getOnlineTime));
  thing->pushRunStep(nullptr, step(&CMngNetListener::reportRoomList));
  thing->pushRunStep(nullptr, step(&CMngNetListener::reportCoins));
  thing->pushRunStep(nullptr, step(&CMngNetListener::reportRoomGroups));
  thing->setTimeout(60, true, kName);
  CThingsAdd::submit(thing);
}

}  // namespace

// ---- request steps

void CMngRequest::connectLobby(CStepParams*) {
  CMngData& data = ctx().data;
  // The lobby is taken from the shared data, where startLoginLobby put it. Zero means none was
  // chosen, and the step fails with -1 before any connection is tried.
  const uint32_t lobbyId = data.currentLobby();
  if (lobbyId == 0) {
    logError("lobby id is 0");
    setResult(-1);
    return;
  }
  LobbyRecord lobby;
  if (!data.getLobbyInfo(lobby, lobbyId)) {
    // An unknown lobby still gets a record with defined contents: everything zero except the id.
    std::memset(&lobby, 0, sizeof lobby);
    lobby.channel.lobbyId = static_cast<int32_t>(lobbyId);
  }
  // Armed before the address is picked, so it is also in place on the return below that sets no
  // result.
  fireTimeoutIn(kConnectTimeoutTicks);
  const int8_t type = data.networkType();
  const char* address = nullptr;
  if (type == 0 || type == 1)
    address = lobby.channel.lobbyIp1;
  else if (type == 2)
    address = lobby.channel.lobbyIp2;
  if (!address) {
    logError("no lobby address for network type %d", type);
    return;
  }
  // A non-zero return means the attempt did not start, and gives code 14. Zero does not mean
  // connected: that news comes through lobbyLinkEvent, for which the thing waits next.
  if (ctx().request.ConnectLobby(address, static_cast<short>(lobby.channel.lobbyPort1), kClientConnectTimeout) != 0)
    setResult(14);
}

void CMngRequest::retryLobbyConnect(CStepParams*) {
  // Runs right after the link wait. The kit gets all it needs for another attempt: the counter,
  // the same wait step with its id 3, the connect step and the call that drops the old connection.
  kit::retryConnect(*this, g_lobbyConnectRetries, step(&CNetThings::lobbyLinkEvent), 3,
                    step(&CMngRequest::connectLobby), &RequestBase::DisConnectLobby);
}

void CMngRequest::loginLobby(CStepParams*) {
  // A failure from an earlier step is kept and nothing is sent, so the closing step can still
  // report the earlier code. The other request steps below open with the same check.
  if (resultPtr()->code != 0) return;
  if (ctx().request.LoginLobby(static_cast<int>(ctx().data.currentLobby())) != 0) setResult(17);
}

void CMngRequest::getSystemBroad(CStepParams*) {
  if (resultPtr()->code != 0) return;
  if (ctx().request.GetSystemBroad() != 0) setResult(-1);
}

void CMngRequest::getPartInfo(CStepParams*) {
  if (resultPtr()->code != 0) return;
  // The own index is stored by loginLobbyResult, so this step has to come after the login reply.
  // Index 0 is refused with -1.
  const int idx = static_cast<int>(ctx().data.ownIdx());
  if (idx == 0) {
    setResult(-1);
    return;
  }
  if (ctx().request.GetPartInfo(idx, idx) != 0) setResult(-1);
}

void CMngRequest::getPack(CStepParams*) {
  if (resultPtr()->code != 0) return;
  CMngData& data = ctx().data;
  PlayerRecord own;
  // Without an own record, or with no avatar parts, the pack is not requested and the result stays
  // untouched, so the login still counts as successful.
  if (!data.getPlayerInfo(own, data.ownIdx()) || own.avatarPartCount == 0) return;
  if (ctx().request.GetPack() != 0) {
    setResult(-1);
    return;
  }
  // The wait for reply 44 is added only once the request was accepted. That is why startLoginLobby
  // pushes no wait for the pack: on the early returns it would wait for a reply nobody asked for.
  popStep();
  pushWaitStep(step(&CNetThings::getPackResult), 44, nullptr, false);
}

void CMngRequest::requestGroupInfo(CStepParams*) {
  if (resultPtr()->code != 0) return;
  if (ctx().request.GetGroupInfo() != 0) setResult(-1);
}

void CMngRequest::requestGroupRoomLists(CStepParams*) {
  if (resultPtr()->code != 0) return;
  // The groups come from the cache, through the same getGroup call groupInfoResult uses for its
  // count, so the requests sent match the replies waited for. If one request fails, the rest are
  // not sent and the result becomes -1.
  CMngGameDb::Group groups[CMngGameDb::kMaxGroups];
  int32_t count = 0;
  ctx().gameDb.getGroup(count, groups, static_cast<int32_t>(ctx().data.currentLobby()));
  for (int32_t i = 0; i < count; ++i) {
    if (ctx().request.GetRoomListInGroup(groups[i].groupId) != 0) {
      setResult(-1);
      return;
    }
  }
}

// ---- link and result steps

void CNetThings::lobbyLinkEvent(CStepParams*) {
  CLinkState& link = ctx().link;
  // Only the value 1 means the link is up. Anything else resets the link state, including
  // packLoaded, so an earlier pack no longer counts as loaded. No result code is set here.
  if (resultData()->readInt32() == 1) {
    link.lobbyLinkUp = true;
    return;
  }
  link.lobbyLinkUp = false;
  link.packLoaded = false;
  link.logoutCode = 163;
}

void CNetThings::loginLobbyResult(CStepParams*) {
  // The reads must follow the order in which RecvLoginLobby writes: code, user with its item ids,
  // six values, address array, version. After a non-zero code nothing else is in the record.
  CStepParams* in = resultData();
  const int32_t code = in->readInt32();
  if (code != 0) {
    setResult(code);
    return;
  }
  UserRecord user;
  std::vector<uint16_t> itemIds;
  kit::readUserWithItems(in, user, itemIds);
  int32_t values[6];
  // All six are read, though only 0, 4 and 5 are used, because the address array starts behind
  // them. Tail slots 1 to 3 are filled later by partInfoResult.
  for (int32_t& value : values) value = in->readInt32();
  int32_t roomCount = 0;
  const uint8_t* rooms = in->readArray(roomCount, static_cast<int32_t>(sizeof(LoginAddressEntry)));
  const int32_t version = in->readInt32();

  CMngData& data = ctx().data;
  data.setOwnIdx(static_cast<uint32_t>(user.idx));
  data.setOwnTail(0, static_cast<uint16_t>(values[0]));
  data.setOwnTail(4, static_cast<uint32_t>(values[4]));
  data.setOwnTail(5, static_cast<uint32_t>(values[5]));
  PlayerRecord own;
  data.storeUserInfo(user, own);
  // Set after storeUserInfo and before setPlayerInfo, so the stored own record carries the current
  // lobby.
  own.lobbyId = data.currentLobby();
  data.setPlayerInfo(own);

  // A null array is skipped whatever its count. Entries are copied out with memcpy because the
  // bytes in the reply need not be aligned for the struct.
  for (int32_t i = 0; rooms && i < roomCount; ++i) {
    LoginAddressEntry entry;
    std::memcpy(&entry, rooms + static_cast<size_t>(i) * sizeof entry, sizeof entry);
    RoomRecord room{};
    room.roomId = static_cast<uint32_t>(entry.id);
    copyCut(room.serverAddress, entry.address1, 19);
    room.serverPort = static_cast<int16_t>(entry.port);
    copyCut(room.secondAddress, entry.address2, 19);
    room.kind = entry.value;
    data.setRoomInfo(room);
  }
  // Kept last because it may replace this step. If the groups are out of date, their request and
  // replies run before the remaining login steps.
  refreshRoomGroups(*this, version);
}

void CNetThings::systemBroadResult(CStepParams*) {
  CStepParams* in = resultData();
  // The low byte is taken as signed, so 255 becomes -1 and is dropped below. Kinds 0 and 1 are
  // stored as broadcast text, kind 2 is passed on to the listener, and other kinds are ignored.
  const int8_t kind = static_cast<int8_t>(in->readInt32() & 0xff);
  uint32_t length = 0;
  const char* text = in->readText(&length);
  if (kind < 0) return;
  if (kind == 0 || kind == 1) {
    char broadcast[256];
    copyCut(broadcast, text, 255);
    ctx().data.setBroadcastText(broadcast);
    return;
  }
  if (kind != 2) return;
  // One byte for the kind plus the room the text needs; reportSystemSpeak reads them in that
  // order.
  Block speak(1 + CParamManage::textSize(text));
  speak.byte(static_cast<uint8_t>(kind));
  speak.text(text);
  popStep();
  pushRunStep(step(&CMngNetListener::reportSystemSpeak), &speak.params);
}

void CNetThings::partInfoResult(CStepParams*) {
  CStepParams* in = resultData();
  const int32_t code = in->readInt32();
  if (code != 0) {
    setResult(code);
    return;
  }
  // Steps over the index that RecvPartInfo writes ahead of the record; the record holds the same
  // index, and that one is used below.
  in->readInt32();
  PartInfoRecord part;
  in->readBytes(&part, static_cast<int32_t>(sizeof part));
  CMngData& data = ctx().data;
  PlayerRecord record;
  // The existing record is fetched, changed and stored back, so the fields not named here keep
  // their values.
  data.getPlayerRecord(static_cast<uint32_t>(part.idx), record);
  record.partMark = 2;
  record.ownTail[1] = static_cast<uint32_t>(part.gold);
  record.ownTail[2] = static_cast<uint32_t>(part.silver);
  record.ownTail[3] = static_cast<uint32_t>(part.money3);
  data.setPlayerInfo(record);
}

void CNetThings::getPackResult(CStepParams* counted) {
  CStepParams* in = resultData();
  const int32_t code = in->readInt32();
  if (code != 0) {
    setResult(code);
    return;
  }
  // The pack may arrive in several replies, and total is the count over all of them. With a total
  // of 25 and replies of 10, 10 and 5, before is 0, 10 and 20, and received reaches 25 on the
  // third.
  const int32_t total = in->readInt32();
  int32_t count = 0;
  const uint8_t* items = in->readArray(count, static_cast<int32_t>(sizeof(PackItem)));
  // The waiting thing's own count of the items taken so far; none at its first reply.
  const int32_t before = counted && counted->remaining() >= 4 ? counted->readInt32() : 0;
  CMngData& data = ctx().data;
  // Only the first reply empties the queue; clearing on later ones would lose the items already
  // taken.
  if (before == 0) data.clearPendingItems();
  for (int32_t i = 0; items && i < count; ++i) {
    PackItem item;
    std::memcpy(&item, items + static_cast<size_t>(i) * sizeof item, sizeof item);
    item.buyDay[sizeof item.buyDay - 1] = '\0';
    data.queuePackItem(item);
  }
  // A negative count adds nothing, so the progress never goes backwards. A total of 0 is complete
  // at the first reply.
  const int32_t received = before + std::max(count, 0);
  if (received >= total) {
    ctx().link.packLoaded = true;
    return;
  }
  // The items above are queued for any kind of call, but a new wait is pushed only when a waiting
  // thing was resumed.
  if (currentKind() != Resumed) return;
  Block next(4);
  next.int32(received);
  // The finished wait is replaced by one for the same id that carries the new running count, which
  // the next reply receives as its counted parameter.
  popStep();
  pushWaitStep(step(&CNetThings::getPackResult), 44, &next.params, false);
}

void CNetThings::groupVersionNotice(CStepParams*) { refreshRoomGroups(*this, resultData()->readInt32()); }

void CNetThings::groupInfoResult(CStepParams*) {
  if (currentKind() != Resumed) return;
  CStepParams* in = resultData();
  int32_t count = 0;
  const uint8_t* records = in->readArray(count, static_cast<int32_t>(sizeof(GroupRecord)));
  logInfo("recv %d room group info", count);
  CMngGameDb& db = ctx().gameDb;
  const int32_t lobby = static_cast<int32_t>(ctx().data.currentLobby());
  for (int32_t i = 0; records && i < count; ++i) {
    GroupRecord group;
    std::memcpy(&group, records + static_cast<size_t>(i) * sizeof group, sizeof group);
    // Forces an end on the name, since addGroup gets it as plain text and the received bytes may
    // fill the whole field.
    group.name[sizeof group.name - 1] = '\0';
    db.addGroup(group.name, group.groupId, static_cast<int16_t>(group.disable & 0xff), lobby);
  }
  // One room list is asked for each group the cache gives back.
  CMngGameDb::Group held[CMngGameDb::kMaxGroups];
  int32_t asked = 0;
  db.getGroup(asked, held, lobby);
  // With no groups there is no room list to wait for, so the refresh stops here and no version is
  // written.
  if (count < 1 || asked < 1) return;
  popStep();
  pushRoomListWait(*this, 0, asked);
  pushRunStep(step(&CMngRequest::requestGroupRoomLists), nullptr);
}

void CNetThings::roomListInGroupResult(CStepParams* counted) {
  if (currentKind() != Resumed) return;
  CStepParams* in = resultData();
  // The group id is read as 16 bits, then the room ids as 4-byte values, just as
  // RecvGetRoomListInGroup writes them.
  const int16_t groupId = in->readInt16();
  int32_t count = 0;
  const uint8_t* ids = in->readArray(count, 4);
  int32_t stored = 0, groups = 0;
  // For three groups the wait starts with 0 of 3, and the replies raise stored to 1, 2 and 3; the
  // third writes the version. Without a parameter both values are 0 and the first reply ends the
  // count.
  if (counted) {
    stored = counted->readInt32();
    groups = counted->readInt32();
  }
  CMngGameDb& db = ctx().gameDb;
  CMngData& data = ctx().data;
  const int32_t lobby = static_cast<int32_t>(data.currentLobby());
  for (int32_t i = 0; ids && i < count; ++i) {
    int32_t roomId;
    std::memcpy(&roomId, ids + static_cast<size_t>(i) * 4, 4);
    db.addRoomData(roomId, groupId, lobby);
  }
  // Counts replies, not rooms: a group with an empty list has to be counted too, or the last wait
  // would never be satisfied.
  ++stored;
  if (stored >= groups) {
    // This refresh's last room list is stored: the cache is current.
    db.setVersion(lobby, data.groupVersion());
    return;
  }
  popStep();
  pushRoomListWait(*this, stored, groups);
}

// ---- flow builders

void CUIThings::startLoginLobby(CStepParams* in) {
  if (!in) return;
  // Must be set before the thing runs: the connect, login and group steps all read the lobby from
  // the shared data and take no parameter for it.
  ctx().data.setCurrentLobby(in->readUInt32());
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) {
    logError("no memory for the lobby login");
    return;
  }
  // Pushed first, so it runs last and serves both outcomes: the request steps pass over a failed
  // result, and this step turns the code into the listener's answer.
  thing->pushRunStep(nullptr, step(&CMngNetListener::endLoginLobby));
  thing->pushRunStep(nullptr, step(&CMngRequest::getPack));
  thing->pushWaitStep(nullptr, false, step(&CNetThings::partInfoResult), 16);
  thing->pushRunStep(nullptr, step(&CMngRequest::getPartInfo));
  thing->pushWaitStep(nullptr, false, step(&CNetThings::systemBroadResult), 56);
  thing->pushRunStep(nullptr, step(&CMngRequest::getSystemBroad));
  thing->pushRunStep(nullptr, step(&CUIThings::retryLoginLobby));
  thing->pushWaitStep(nullptr, false, step(&CNetThings::loginLobbyResult), 14);
  thing->pushRunStep(nullptr, step(&CMngRequest::loginLobby));
  thing->pushRunStep(nullptr, step(&CMngRequest::retryLobbyConnect));
  thing->pushWaitStep(nullptr, false, step(&CNetThings::lobbyLinkEvent), 3);
  thing->pushRunStep(nullptr, step(&CMngRequest::connectLobby));
  thing->setTimeout(60, true, kLobbyThing);
  CThingsAdd::submit(thing);
}

void CUIThings::retryLoginLobby(CStepParams*) {
  // When the kit allows another round, the whole sequence from connect to login reply goes back on
  // top, ahead of the broadcast, part and pack steps.
  if (kit::retryLogin(*this, g_loginLobbyRetries, g_loginLobbyPending, kRetryPauseTicks, "login lobby again"))
    pushLobbyLoginPart(*this);
}

// ---- report steps

void CMngNetListener::endLoginLobby(CStepParams*) {
  const int32_t code = resultPtr()->code;
  Net::INetListener* l = netListener();
  CLinkState& link = ctx().link;
  CMngData& data = ctx().data;
  if (code != 0) {
    logInfo("end of login lobby with ret:%d", code);
    // On failure the listener gets 1, the text for the code and empty infos. The disconnect and
    // state reset below happen even when no listener is set.
    if (l) l->onLoginLobby(1, textOf(ctx(), resultPtr(), code), Net::_tNetLobbyInfo(), Net::_tNetPlayerInfo());
    ctx().request.DisConnectLobby();
    link.lobbyLinkUp = false;
    link.packLoaded = false;
    link.logoutCode = 163;
    // The closes this failure causes find no watcher and are not reported.
    link.state = 3;
    return;
  }
  data.syncOwnRoomState();
  link.state = 2;
  LobbyRecord lobby;
  if (!data.getLobbyInfo(lobby, data.currentLobby())) {
    std::memset(&lobby, 0, sizeof lobby);
    lobby.channel.lobbyId = static_cast<int32_t>(data.currentLobby());
  }
  Net::_tNetLobbyInfo lobbyInfo;
  data.makeLobbyInfo(lobby, lobbyInfo);
  PlayerRecord own;
  data.getPlayerRecord(data.ownIdx(), own);
  Net::_tNetPlayerInfo player;
  data.makePlayerInfo(player, own);
  logInfo("net login lobby use time:%d, recv data:%d", static_cast<int>(elapsedMs()), resultBytes());
  // The login is reported before submitLists, so the listener knows of the lobby before that
  // thing's room, coin and group reports reach it.
  if (l) l->onLoginLobby(0, std::string(), lobbyInfo, player);
  submitLists();

  // The lobby watcher: it replaces an earlier one.
  CThingsAdd* watcher = CThingsAdd::create();
  // Without a watcher the login stands, as it has already been reported; only the logout report
  // that would follow a close is missing.
  if (!watcher) {
    logError("no memory for the lobby watcher");
    return;
  }
  watcher->pushRunStep(nullptr, step(&CMngNetListener::reportLogoutLobby));
  watcher->pushWaitStep(nullptr, true, step(&CNetThings::lobbyClosedEvent), 4);
  CThingsAdd::submit(watcher);
}

void CMngNetListener::reportLoginElsewhere(CStepParams*) {
  const int32_t code = resultPtr()->code;
  Net::INetListener* l = netListener();
  if (!l) return;
  // A result code of 0 is the ordinary case and uses text 161. A non-zero code is passed on as 1
  // with its own text.
  if (code != 0)
    l->onLoginElsewhere(1, textOf(ctx(), resultPtr(), code));
  else
    l->onLoginElsewhere(0, textOf(ctx(), resultPtr(), 161));
}

void CMngNetListener::reportSystemSpeak(CStepParams* in) {
  if (!in) return;
  // Skips the kind byte that systemBroadResult put in front of the text.
  in->readByte();
  const char* text = in->readText();
  std::string shown;
  CMngData::formatFontText(text, shown);
  if (Net::INetListener* l = netListener()) l->systemSpeak(shown);
}

void CMngNetListener::reportRoomGroups(CStepParams*) {
  CMngGameDb& db = ctx().gameDb;
  const int32_t lobby = static_cast<int32_t>(ctx().data.currentLobby());
  CMngGameDb::Group groups[CMngGameDb::kMaxGroups];
  int32_t count = 0;
  db.getGroup(count, groups, lobby);
  Net::INetListener* l = netListener();
  for (int32_t i = 0; i < count; ++i) {
    std::vector<int32_t> rooms;
    db.getRoomCount(rooms, groups[i].groupId, lobby);
    // The cache fills a vector of int32_t while addRoomGroup takes one of int, so the ids are
    // copied across. The disable value is turned round in the call: 0 is passed as true.
    const std::vector<int> roomIds(rooms.begin(), rooms.end());
    if (l) l->addRoomGroup(groups[i].groupId, groups[i].name, groups[i].disable == 0, roomIds);
  }
}

void CMngNetListener::removeRoomGroups(CStepParams*) {
  // The ids to delete are read from the cache, so this step has to run before a refresh clears the
  // groups; afterwards the listener could not be told which ones went.
  CMngGameDb::Group groups[CMngGameDb::kMaxGroups];
  int32_t count = 0;
  ctx().gameDb.getGroup(count, groups, static_cast<int32_t>(ctx().data.currentLobby()));
  Net::INetListener* l = netListener();
  for (int32_t i = 0; i < count; ++i)
    if (l) l->deleteRoomGroup(groups[i].groupId);
}

// ---- reply receiver

// 6: kinds 0 and 1 answer GetSystemBroad, kind 2 is a notice.
void CResponse::RecvSystemBroad(int kind, const char* text, int len) {
  CReplyRecord record;
  record.putInt32(kind);
  record.putText(text, text ? len : 0, 256);
  ctx().queue.postNetResult(record.data(), record.size(), 56, step(&CNetThings::systemBroadResult));
}

// 55, and 56 with the own player's three values.
void CResponse::RecvPartInfo(int flag, int code, const PartInfoRecord* info, int ctx) {
  CReplyRecord record;
  // A reply flagged as good but without a record is posted as -1, so partInfoResult takes its
  // failure path and never reads a missing record.
  if (flag != 0 || !info) {
    record.putInt32(flag != 0 ? code : -1);
    record.putInt32(ctx);
  } else {
    record.putInt32(0);
    record.putInt32(info->idx);
    record.put(info, sizeof *info);
  }
  // The parameter named ctx hides the method of that name, hence the explicit this.
  this->ctx().queue.postNetResult(record.data(), record.size(), 16, step(&CNetThings::partInfoResult));
}

void CResponse::RecvPartInfoEx(int flag, int code, const PartInfoRecord* info, int ctx) {
  RecvPartInfo(flag, code, info, ctx);
}

// 80: the six values are always written, as zeros without the second record.
void CResponse::RecvLoginLobby(int flag, int code, const LoginLobbyRecord* login, const LoginExtraRecord* extra, int) {
  CReplyRecord record;
  if (flag != 0 || !login) {
    record.putInt32(flag != 0 ? code : -1);
  } else {
    record.putInt32(0);
    // Works on a copy so that the list pointer can be cleared: the ids themselves follow as an
    // array, and no raw pointer from the callback's data goes into the record.
    UserRecord user = login->user;
    const uint16_t* ids = user.list;
    const int32_t idCount = ids ? user.listCount : 0;
    user.list = nullptr;
    record.put(&user, sizeof user);
    record.putArray(idCount, idCount ? ids : nullptr, 2);
    const int32_t values[6] = {extra ? extra->value : 0,   extra ? extra->unused1 : 0, extra ? extra->unused2 : 0,
                               extra ? extra->unused3 : 0, extra ? extra->extra1 : 0,  extra ? extra->extra2 : 0};
    record.put(values, sizeof values);
    // A null pointer or a count below 1 becomes an empty array, so the reader still finds the
    // version behind it.
    const int32_t rooms = login->addresses && login->addressCount > 0 ? login->addressCount : 0;
    record.putArray(rooms, rooms ? login->addresses : nullptr, static_cast<int32_t>(sizeof(LoginAddressEntry)));
    record.putInt32(login->tail);
  }
  ctx().queue.postNetResult(record.data(), record.size(), 14, step(&CNetThings::loginLobbyResult));
}

// 137 and 138: reported once the lobby has closed.
void CResponse::RecvRoomLoginElsewhere() { submitLoginElsewhere(162); }
// The two notices differ only in the code given to the logout report: 161 here, 162 for the room
// case.
void CResponse::RecvLoginElsewhere() { submitLoginElsewhere(161); }

// 153
void CResponse::RecvGetPack(int flag, int code, const PackItem* items, int count, int ret) {
  CReplyRecord record;
  if (flag != 0) {
    record.putInt32(code);
  } else {
    record.putInt32(0);
    // ret is the total that getPackResult compares its running count with; count covers this reply
    // alone.
    record.putInt32(ret);
    const int32_t n = items && count > 0 ? count : 0;
    record.putArray(n, n ? items : nullptr, static_cast<int32_t>(sizeof(PackItem)));
  }
  ctx().queue.postNetResult(record.data(), record.size(), 44, step(&CNetThings::getPackResult));
}

// 177: the cached groups go, the refresh runs, the groups come again.
void CResponse::RecvGroupVersion(int versionId) {
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) return;
  Block version(4);
  version.int32(versionId);
  // Runs bottom up: the listener drops the old groups while the cache still has them, then the
  // refresh may insert its request and waits, and only after those are the groups reported again.
  thing->pushRunStep(nullptr, step(&CMngNetListener::reportRoomGroups));
  thing->pushRunStep(&version.params, step(&CNetThings::groupVersionNotice));
  thing->pushRunStep(nullptr, step(&CMngNetListener::removeRoomGroups));
  CThingsAdd::submit(thing);
}

// 178
void CResponse::RecvGetGroupInfo(int count, const GroupRecord* groups) {
  CReplyRecord record;
  // An empty reply is still posted, so a thing waiting for 54 is answered even when the lobby has
  // no groups.
  const int32_t n = groups && count > 0 ? count : 0;
  record.putArray(n, n ? groups : nullptr, static_cast<int32_t>(sizeof(GroupRecord)));
  ctx().queue.postNetResult(record.data(), record.size(), 54, step(&CNetThings::groupInfoResult));
}

// 179
void CResponse::RecvGetRoomListInGroup(int groupId, int count, const int* roomIds) {
  CReplyRecord record;
  record.putInt16(static_cast<int16_t>(groupId));
  const int32_t n = roomIds && count > 0 ? count : 0;
  record.putArray(n, n ? roomIds : nullptr, 4);
  ctx().queue.postNetResult(record.data(), record.size(), 55, step(&CNetThings::roomListInGroupResult));
}

}  // namespace ac
