// The account login, the token refresh and the lobby logout.
#include <algorithm>
#include <cstdio>
#include <cstring>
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
#include "roomlink/steps/StepKit.h"
#include "roomlink/steps/ThingList.h"
#include "wire/RequestBase.h"

namespace ac {

namespace {

// "认证" and "get token" (GBK).
const char kAuthThing[] = "\xc8\xcf\xd6\xa4";
const char kTokenThing[] = "get token";

// Armed before each connect attempt, in addition to the limit that is handed to the client's own
// connect call.
constexpr int32_t kConnectTimeoutTicks = 21;
constexpr int kClientConnectTimeout = 10;
// Length of the pause before retryLoginGame starts the login part again.
constexpr int32_t kRetryPauseTicks = 11;

// Retry counters, touched only on the logic thread.
int g_authConnectRetries = 0;
int g_channelConnectRetries = 0;
// Allows three retries after the first attempt. It goes back to 0 on success and when the retries
// are used up, so the next refresh starts with the full number.
int g_tokenRetries = 0;
int g_loginGameRetries = 0;
// Set while a repeated login is due. It lets retryLoginGame tell a code of 0 after the pause from
// the 0 of a login that has succeeded.
bool g_loginGamePending = false;
// The auth reply closes its link itself; a failed login then closes it no second time,
// since a second close would reach the next connect as its answer.
bool g_authClosedByReply = false;

using kit::Block;
using kit::step;

Net::INetListener* listener() { return netListener(); }

// The text is looked up by the name in the result together with the code, so the wording can
// differ between things for one code.
const std::string& textOf(CNetContext& ctx, const ThingResult* result, int32_t code) {
  return ctx.texts.getText(result->name, code);
}

// The login part of the account login, pushed in reverse so that it runs in order.
void pushLoginPart(CThingBase& list, int32_t selector) {
  // Repeats the steps that startLoginGame pushes below its retry step, so a change to that
  // sequence has to be made in both places. On a running list the step comes first and its
  // parameters second; on CThingsAdd it is the other way round.
  Block sel(4);
  sel.int32(selector);
  list.pushWaitStep(step(&CNetThings::onlineNumResult), 11, nullptr, false);
  list.pushRunStep(step(&CMngRequest::getLobbyOnlineNum), nullptr);
  list.pushWaitStep(step(&CNetThings::channelListResult), 10, nullptr, false);
  list.pushRunStep(step(&CMngRequest::getChannelList), &sel.params);
  list.pushRunStep(step(&CUIThings::addChannelListConnectSteps), nullptr);
  list.pushWaitStep(step(&CNetThings::idAuthResult), 7, nullptr, false);
  list.pushRunStep(step(&CMngRequest::idPassAuth), nullptr);
  list.pushRunStep(step(&CUIThings::addAuthConnectSteps), nullptr);
}

// The connect, link wait and idPassAuth of the token refresh, in reverse.
void pushTokenPart(CThingsAdd& thing) {
  // Runs as connectAuth, link wait 1, retryAuthConnect, idPassAuth, answer wait 7.
  // retryTokenRefresh pushes the same five steps for another attempt.
  thing.pushWaitStep(nullptr, false, step(&CNetThings::idAuthResult), 7);
  thing.pushRunStep(nullptr, step(&CMngRequest::idPassAuth));
  thing.pushRunStep(nullptr, step(&CMngRequest::retryAuthConnect));
  thing.pushWaitStep(nullptr, false, step(&CNetThings::authLinkEvent), 1);
  thing.pushRunStep(nullptr, step(&CMngRequest::connectAuth));
}

}  // namespace

// ---- request steps

void CMngRequest::_connect(const char* what, const char* address, uint16_t port, ConnectFn connect, int32_t emptyCode,
                           int32_t failCode) {
  // An empty address or a port of 0 never reaches the client. The code tells the two links apart:
  // -11 for auth and -13 for the channel list.
  if (!address[0] || port == 0) {
    logError((std::string(what) + " address or port is empty").c_str());
    setResult(emptyCode);
    return;
  }
  fireTimeoutIn(kConnectTimeoutTicks);
  // A return other than 0 means the connect could not be started. With 0 the result stays as it
  // is, and the outcome comes later as a link event.
  if ((ctx().request.*connect)(address, static_cast<short>(port), kClientConnectTimeout) != 0) setResult(failCode);
}

void CMngRequest::connectAuth(CStepParams*) {
  // A new link is about to open, so a mark left by an earlier reply must go; otherwise a failed
  // login would leave this link open.
  g_authClosedByReply = false;
  CMngData& data = ctx().data;
  _connect("auth", data.authAddress(), data.authPort(), &RequestBase::ConnectAuth, -11, 3);
}

void CMngRequest::connectChannelList(CStepParams*) {
  // The request steps after the auth connect share this check: once a step has failed, the later
  // ones send nothing and the first code reaches the report.
  if (resultPtr()->code != 0) return;
  CMngData& data = ctx().data;
  _connect("channel list", data.channelListAddress(), data.channelListPort(), &RequestBase::ConnectChannellist, -13, 8);
}

void CMngRequest::retryAuthConnect(CStepParams*) {
  // The wait id 1 and its handler must match those that addAuthConnectSteps and pushTokenPart
  // push. The channel list link has its own counter and id 2, so the retries of one link do not
  // use up those of the other.
  kit::retryConnect(*this, g_authConnectRetries, step(&CNetThings::authLinkEvent), 1, step(&CMngRequest::connectAuth),
                    &RequestBase::DisConnectAuth);
}

void CMngRequest::retryChannelListConnect(CStepParams*) {
  kit::retryConnect(*this, g_channelConnectRetries, step(&CNetThings::channelListLinkEvent), 2,
                    step(&CMngRequest::connectChannelList), &RequestBase::DisConnectChannellist);
}

void CMngRequest::idPassAuth(CStepParams*) {
  if (resultPtr()->code != 0) return;
  // While the hold is set, authentication ends with code 2 before anything is sent.
  // reportLogoutLobby lifts the hold.
  if (ctx().link.holdTokenRefresh) {
    setResult(2);
    return;
  }
  CMngData& data = ctx().data;
  // The user id and password come from the login configuration that startLoginGame stored, not
  // from parameters, so a token refresh can use them again.
  if (!data.userId()[0] || !data.password()[0]) {
    logError("user id or password is empty");
    setResult(-12);
    return;
  }
  // 0 means that the request is on its way; the reply is handled by idAuthResult through the wait
  // with id 7.
  if (ctx().request.IdPassAuth(data.userId(), data.password()) != 0) setResult(5);
}

void CMngRequest::getChannelList(CStepParams* in) {
  if (resultPtr()->code != 0) return;
  // Without a parameter block the selector is 0.
  const int32_t selector = in ? in->readInt32() : 0;
  if (ctx().request.GetChannellist(selector) != 0) setResult(10);
}

void CMngRequest::getLobbyOnlineNum(CStepParams*) {
  if (resultPtr()->code != 0) return;
  if (ctx().request.GetLobbyOnlineNum() != 0) setResult(10);
}

void CMngRequest::disconnectLobby(CStepParams*) {
  if (resultPtr()->code != 0) return;
  if (ctx().request.DisConnectLobby() != 0) setResult(-1);
}

void CMngRequest::retryTokenRefresh(CStepParams*) {
  // The chain ends on success or after the third retry, which makes four attempts at most. In the
  // latter case the last failure code stays in the result.
  if (resultPtr()->code == 0 || g_tokenRetries >= 3) {
    g_tokenRetries = 0;
    return;
  }
  ++g_tokenRetries;
  // The code must be cleared before the new steps run, because idPassAuth does nothing while an
  // earlier failure is still there.
  setResult(0);
  pushWaitStep(step(&CNetThings::idAuthResult), 7, nullptr, false);
  pushRunStep(step(&CMngRequest::idPassAuth), nullptr);
  pushRunStep(step(&CMngRequest::retryAuthConnect), nullptr);
  pushWaitStep(step(&CNetThings::authLinkEvent), 1, nullptr, false);
  pushRunStep(step(&CMngRequest::connectAuth), nullptr);
  // The new attempt gets a fresh timeout instead of what the failed one left over.
  restartTimeout();
}

void CMngRequest::submitTokenRefresh() {
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) {
    logError("no memory for the token refresh");
    return;
  }
  // Pushed first so that it runs after the attempt and can judge its code.
  thing->pushRunStep(nullptr, step(&CMngRequest::retryTokenRefresh));
  pushTokenPart(*thing);
  thing->setTimeout(15, true, kTokenThing);
  CThingsAdd::submit(thing);
}

// ---- link and result steps

void CNetThings::authLinkEvent(CStepParams*) {
  // Only the value 1 counts as link up. Any other lowers the flag and posts a link event; this
  // step sets no result code itself.
  if (resultData()->readInt32() == 1) {
    ctx().link.authLinkUp = true;
    return;
  }
  ctx().link.authLinkUp = false;
  ctx().queue.postLinkEvent(6, 8, 101);
}

void CNetThings::channelListLinkEvent(CStepParams*) {
  if (resultData()->readInt32() == 1) {
    ctx().link.channelListLinkUp = true;
    return;
  }
  ctx().link.channelListLinkUp = false;
  ctx().queue.postLinkEvent(9, 12, 102);
}

void CNetThings::lobbyClosedEvent(CStepParams*) {
  CStepParams* in = resultData();
  // The leading integer is not needed, but it has to be read to reach the reason byte behind it.
  in->readInt32();
  const uint8_t reason = in->readByte();
  // 163 stands for reasons outside 1 to 4. A reason of 2 gives 165, and both 3 and 4 give 166.
  int32_t code = 163;
  if (reason == 1)
    code = 164;
  else if (reason == 2)
    code = 165;
  else if (reason == 3 || reason == 4)
    code = 166;
  CLinkState& link = ctx().link;
  // Kept in the shared link state because reportLogoutLobby falls back on it when its block holds
  // no reason.
  link.logoutCode = code;
  link.packLoaded = false;
  link.lobbyLinkUp = false;
  // A logout started by logoutLobby already has a report step in its thing. A report is therefore
  // pushed, in place of the current step, only outside a resumed step and when the state is not 3.
  if (currentKind() != Resumed && link.state != 3) {
    popStep();
    Block block(4);
    block.int32(code);
    pushRunStep(step(&CMngNetListener::reportLogoutLobby), &block.params);
  }
  // Posted in both cases, whether or not a report was pushed.
  ctx().queue.postLinkEvent(13, 60, 103);
}

void CNetThings::idAuthResult(CStepParams*) {
  CStepParams* in = resultData();
  const int32_t code = in->readInt32();
  if (code != 0) {
    setResult(code);
  } else {
    int32_t length = in->readInt32();
    // The length comes from the message but the bytes come from the stored token, so it is held
    // between 0 and the stored length: with 32 bytes stored, a length of 40 becomes 32 and -1
    // becomes 0.
    if (length < 0) length = 0;
    CMngData& data = ctx().data;
    if (static_cast<uint32_t>(length) > data.tokenLength()) length = static_cast<int32_t>(data.tokenLength());
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(static_cast<size_t>(length) * 2);
    for (int32_t i = 0; i < length; ++i) {
      // High half first, so the byte 0xa7 becomes the two characters a7 and the text is twice as
      // long as the token.
      text += kHex[data.token()[i] >> 4];
      text += kHex[data.token()[i] & 0x0f];
    }
    if (Net::INetListener* l = listener()) l->_onReceiveToken(text);
    logInfo("RecvIdAuth OK ! token length:%d", length);
  }
  // Success and refusal both close the link here, and the flag set next keeps endLoginGame from
  // closing it again.
  ctx().request.DisConnectAuth();
  g_authClosedByReply = true;
}

void CNetThings::channelListResult(CStepParams*) {
  CStepParams* in = resultData();
  const int32_t code = in->readInt32();
  if (code != 0) {
    setResult(code);
    return;
  }
  int32_t count = 0;
  // count is filled in by the call. The loop also tests the pointer, so a null array stores
  // nothing.
  const uint8_t* records = in->readArray(count, static_cast<int32_t>(sizeof(ChannelLobbyRecord)));
  CMngData& data = ctx().data;
  for (int32_t i = 0; records && i < count; ++i) {
    LobbyRecord lobby;
    // The message fills only the channel part of the record; the rest, such as onlineCount, starts
    // at 0.
    std::memset(&lobby, 0, sizeof lobby);
    // Copied as bytes because a record inside the message need not be aligned for its type.
    std::memcpy(&lobby.channel, records + static_cast<size_t>(i) * sizeof(ChannelLobbyRecord),
                sizeof(ChannelLobbyRecord));
    // The message need not end its texts with a zero, so the last byte of each of the four fields
    // is forced to one before they are used as strings.
    lobby.channel.lobbyName[sizeof lobby.channel.lobbyName - 1] = '\0';
    lobby.channel.sectionName[sizeof lobby.channel.sectionName - 1] = '\0';
    lobby.channel.lobbyIp1[sizeof lobby.channel.lobbyIp1 - 1] = '\0';
    lobby.channel.lobbyIp2[sizeof lobby.channel.lobbyIp2 - 1] = '\0';
    data.setLobbyInfo(lobby);
  }
}

void CNetThings::onlineNumResult(CStepParams*) {
  CStepParams* in = resultData();
  const int32_t code = in->readInt32();
  if (code != 0) {
    setResult(code);
    return;
  }
  int32_t count = 0;
  // Each entry is 8 bytes, a lobby id followed by its player count.
  const uint8_t* pairs = in->readArray(count, 8);
  CMngData& data = ctx().data;
  for (int32_t i = 0; pairs && i < count; ++i) {
    int32_t pair[2];
    std::memcpy(pair, pairs + static_cast<size_t>(i) * 8, 8);
    LobbyRecord lobby;
    // A known lobby keeps its other fields and gets only a new count. For an unknown one a blank
    // record is made: the pair {12, 340} stores lobby 12 with 340 players and nothing else.
    if (!data.getLobbyInfo(lobby, static_cast<uint32_t>(pair[0]))) {
      std::memset(&lobby, 0, sizeof lobby);
      lobby.channel.lobbyId = pair[0];
    }
    lobby.onlineCount = static_cast<uint32_t>(pair[1]);
    data.setLobbyInfo(lobby);
  }
}

// ---- flow builders

void CUIThings::startLoginGame(CStepParams* in) {
  if (!in) return;
  // The reads follow the order in which loginGame wrote the fields; a change in one place breaks
  // the other.
  std::string authAddress = in->readText();
  const uint16_t authPort = static_cast<uint16_t>(in->readInt16());
  std::string channelAddress = in->readText();
  const uint16_t channelPort = static_cast<uint16_t>(in->readInt16());
  std::string userId = in->readText();
  std::string password = in->readText();
  const int32_t selector = in->readInt32();
  const int32_t line = in->readInt32();
  CMngData& data = ctx().data;
  data.setLoginConfig(authAddress.c_str(), authPort, userId.c_str(), password.c_str());
  data.setChannelListServer(channelAddress.c_str(), channelPort);
  // Only the low byte of line is kept, as a signed value, so 255 is stored as -1.
  data.setPreferredNetType(static_cast<int8_t>(line & 0xff));
  // setLoginConfig has been given the password by now, so the local copy is overwritten before the
  // string goes away.
  std::fill(password.begin(), password.end(), '\0');

  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) {
    logError("no memory for the account login");
    return;
  }
  Block sel(4);
  sel.int32(selector);
  // The pushes read from the bottom up: auth connect and login, channel list, online numbers,
  // retry, then endLoginGame and the two lobby reports. The client thus gets onLogin before the
  // first lobby item.
  thing->pushRunStep(nullptr, step(&CMngNetListener::reportLobbyListUpdate));
  thing->pushRunStep(nullptr, step(&CMngNetListener::reportLobbyList));
  thing->pushRunStep(nullptr, step(&CMngNetListener::endLoginGame));
  // The selector goes along because a repeated login has to ask for the channel list again.
  thing->pushRunStep(&sel.params, step(&CUIThings::retryLoginGame));
  thing->pushWaitStep(nullptr, false, step(&CNetThings::onlineNumResult), 11);
  thing->pushRunStep(nullptr, step(&CMngRequest::getLobbyOnlineNum));
  thing->pushWaitStep(nullptr, false, step(&CNetThings::channelListResult), 10);
  thing->pushRunStep(&sel.params, step(&CMngRequest::getChannelList));
  thing->pushRunStep(nullptr, step(&CUIThings::addChannelListConnectSteps));
  thing->pushWaitStep(nullptr, false, step(&CNetThings::idAuthResult), 7);
  thing->pushRunStep(nullptr, step(&CMngRequest::idPassAuth));
  thing->pushRunStep(nullptr, step(&CUIThings::addAuthConnectSteps));
  thing->setTimeout(60, true, kAuthThing);
  CThingsAdd::submit(thing);
}

void CUIThings::addAuthConnectSteps(CStepParams*) {
  if (resultPtr()->code != 0) return;
  // Removes this step so that the three new ones take its place; they run as connect, link wait,
  // retry. Pushing first would make popStep take off a new step instead.
  popStep();
  pushRunStep(step(&CMngRequest::retryAuthConnect), nullptr);
  pushWaitStep(step(&CNetThings::authLinkEvent), 1, nullptr, false);
  pushRunStep(step(&CMngRequest::connectAuth), nullptr);
}

void CUIThings::addChannelListConnectSteps(CStepParams*) {
  if (resultPtr()->code != 0) return;
  // Same replacement as for the auth link, with the channel list steps and wait id 2.
  popStep();
  pushRunStep(step(&CMngRequest::retryChannelListConnect), nullptr);
  pushWaitStep(step(&CNetThings::channelListLinkEvent), 2, nullptr, false);
  pushRunStep(step(&CMngRequest::connectChannelList), nullptr);
}

void CUIThings::retryLoginGame(CStepParams* in) {
  // The first pass of a new login clears what an earlier one may have left. Later passes of the
  // same step come with another kind and keep the counters.
  if (currentKind() == Run) {
    g_loginGameRetries = 0;
    g_loginGamePending = false;
  }
  const int32_t code = resultPtr()->code;
  // Only code 10000 is tried again, twice at most, so a login makes up to three attempts. Other
  // codes, or a third 10000, fall through to endLoginGame.
  if (code == 10000 && g_loginGameRetries < 2) {
    logInfo("login game again");
    ++g_loginGameRetries;
    g_loginGamePending = true;
    // Clears the failure so that the next pass finds code 0 together with the pending flag, which
    // is the condition for starting the login part again.
    setResult(0);
    // A wait with no handler and the id -1 serves as a plain pause; the timeout armed next sets
    // its length.
    pushWaitStep(nullptr, -1, nullptr, false);
    fireTimeoutIn(kRetryPauseTicks);
    return;
  }
  if (g_loginGamePending && code == 0) {
    g_loginGamePending = false;
    setResult(0);
    int32_t selector = 0;
    if (in) {
      // The same block serves each attempt. Without the rewind, the second repeat would read
      // behind the selector.
      in->rewind();
      selector = in->readInt32();
    }
    pushLoginPart(*this, selector);
  }
}

// Only writes the log. A phase other than 0, 1 or 2 leaves no trace.
void CUIThings::logUiLoginTime(CStepParams* in) {
  if (!in) return;
  const int32_t phase = in->readInt32();
  const int32_t ms = in->readInt32();
  if (phase == 0)
    logInfo("ui to login game use time:%d", ms);
  else if (phase == 1)
    logInfo("ui to login lobby use time:%d", ms);
  else if (phase == 2)
    logInfo("ui to login room use time:%d", ms);
}

// The listener is not called, so the client gets no report of the reset.
void CUIThings::resetAll(CStepParams*) {
  ctx().data.reset();
  ctx().queue.clearAll();
}

// ---- report steps

void CMngNetListener::endLoginGame(CStepParams*) {
  const int32_t code = resultPtr()->code;
  RequestBase& client = ctx().request;
  // The channel list link is needed only during login, so it is closed after success and failure
  // alike.
  client.DisConnectChannellist();
  logInfo("end of login with ret:%d", code);
  Net::INetListener* l = listener();
  if (code != 0) {
    // A failed login leaves the auth link closed as well.
    if (!g_authClosedByReply) client.DisConnectAuth();
    if (l) l->onLogin(1, textOf(ctx(), resultPtr(), code));
    return;
  }
  CLinkState& link = ctx().link;
  // Both links are closed by now, the auth link by idAuthResult and the other one above, so the
  // flags follow.
  link.authLinkUp = false;
  link.channelListLinkUp = false;
  link.state = 1;
  // The token refresh timer starts only after a successful login; reportLogoutLobby stops it.
  ctx().timers.startTimer(kTokenRefresh, 900, false, false);
  logInfo("net login game use time:%d, recv data:%d", static_cast<int>(elapsedMs()), resultBytes());
  // Success is reported as 0 with an empty text, failure as 1 with the message for the code.
  if (l) l->onLogin(0, std::string());
}

void CMngNetListener::reportLobbyList(CStepParams*) {
  // After a failed login no lobby is passed on, even if some records were stored before the
  // failure.
  if (resultPtr()->code != 0) return;
  Net::INetListener* l = listener();
  CMngData& data = ctx().data;
  for (const LobbyRecord& lobby : data.lobbies()) {
    Net::_tNetLobbyInfo info;
    data.makeLobbyInfo(lobby, info);
    if (l) l->addLobbyListItem(info);
  }
}

void CMngNetListener::reportLobbyListUpdate(CStepParams*) {
  if (resultPtr()->code != 0) return;
  ctx().link.channelListLinkUp = false;
  Net::INetListener* l = listener();
  CMngData& data = ctx().data;
  // Reports the same records a second time, now as updates. This step has to run after
  // reportLobbyList so that the client already has each item.
  for (const LobbyRecord& lobby : data.lobbies()) {
    Net::_tNetLobbyInfo info;
    data.makeLobbyInfo(lobby, info);
    if (l) l->updateLobbyListItem(info);
  }
}

void CMngNetListener::reportLogoutLobby(CStepParams* in) {
  const int32_t code = resultPtr()->code;
  Net::INetListener* l = listener();
  CLinkState& link = ctx().link;
  // A code here means the logout itself failed, for instance -1 from disconnectLobby. The timers
  // keep running in that case.
  if (code != 0) {
    const std::string text = textOf(ctx(), resultPtr(), code);
    if (l) l->onLogoutLobby(1, text);
    logInfo("%s", text.c_str());
  } else {
    // The reason in the block wins if at least 4 bytes are left to read; otherwise the code stored
    // by lobbyClosedEvent is used.
    const int32_t reason = in && in->remaining() >= 4 ? in->readInt32() : link.logoutCode.load();
    ctx().data.syncOwnRoomState();
    ctx().timers.stopTimer(kTokenRefresh);
    ctx().timers.stopTimer(kRoomInfoRefresh);
    const std::string text = textOf(ctx(), resultPtr(), reason);
    // With 159 from logoutLobby the client gets 0; with a code such as 165 from a closed link it
    // gets 1 and the matching text.
    if (l) l->onLogoutLobby(reason == 159 ? 0 : 1, text);
    logInfo("%s", text.c_str());
  }
  // Lifted on both paths, since idPassAuth would otherwise keep refusing with code 2 at the next
  // login.
  link.holdTokenRefresh = false;
}

}  // namespace ac
