/*
 * Turns queued requests into socket calls and received frames into replies, around one lazily
 * built client state. A queued request reaches EncodeRequest, which tries the catalogue encoding
 * first and then the connect, disconnect and web page types. An arriving frame goes to Decode,
 * which opens it, reads its header and passes itself to the server's command decoder as the reply
 * context. Through that context the command decoder finds pending records and changes the tunnel
 * key or the token. A pending record that expires is reported through ReportExpired.
 */
#include "wiretalk/request/Client.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "wiretalk/codec/Frame.h"
#include "wiretalk/replies/Commands.h"
#include "wiretalk/request/Blocks.h"
#include "wiretalk/request/Catalogue.h"
#include "wiretalk/transport/NetTrace.h"
#include "wiretalk/transport/WallClock.h"

namespace ac {
namespace {

// The pending table is searched by a signed number while the header's sequence is unsigned, so
// lookups and releases must both convert here to reach the same record.
int32_t AsInt(uint32_t v) { return static_cast<int32_t>(v); }

}  // namespace

// Gives -1 when the frame cannot be opened or its header read; otherwise the result is whatever
// the server's command decoder returns.
int ClientDataDecoder::Decode(ClientSocketBase&, const uint8_t* frame, uint32_t length) {
  if (plain_.size() < kMaxFrame) plain_.resize(kMaxFrame);
  // Goes in as the room available in plain_ and then bounds the read stream to the bytes of the
  // opened frame.
  uint32_t n = kMaxFrame;
  // The auth and channel list decoders are built with a null tunnel, so their key is always null;
  // lobby and room frames get one only while their tunnel holds a session key.
  const CipherKey* key = tunnel_ && tunnel_->hasSessionKey() ? &tunnel_->sessionKey() : nullptr;
  if (!OpenFrame(source_, frame, length, key, plain_.data(), n, &zlib_)) {
    NetTrace("cann't decrypt");
    return -1;
  }
  BinaryReadStream in(plain_.data(), n);
  FrameHeader head;
  if (!ReadFrameHeader(source_, in, head)) {
    NetTrace("read cmd error");
    return -1;
  }
  switch (source_) {
    case FrameSource::kAuth: return decodeAuthCommand(head.command, head.sequence, in, *this);
    case FrameSource::kChannelList: return decodeChannelListCommand(head.command, head.sequence, in, *this);
    case FrameSource::kLobby: return decodeLobbyCommand(head.command, head.sequence, in, *this);
    case FrameSource::kRoom: return decodeRoomCommand(head.command, head.sequence, in, *this);
  }
  // Reached only if source_ holds none of the four values above.
  return 0;
}

// Copies the fields out instead of handing over the record, so the caller's copy stays usable
// after releasePending. When nothing is found, out is left untouched.
bool ClientReplyContext::findPending(uint32_t sequence, PendingRequest& out) {
  ReserveDataS** found = app_.pending().Find(AsInt(sequence));
  if (!found || !*found) return false;
  out.command = (*found)->command;
  out.ctx = (*found)->ctx;
  for (int i = 0; i < 3; ++i) out.values[i] = (*found)->values[i];
  return true;
}

// Looks the record up again by sequence, so a sequence no longer in the table is simply ignored.
void ClientReplyContext::releasePending(uint32_t sequence) {
  ReserveDataS** found = app_.pending().Find(AsInt(sequence));
  if (found) app_.pending().ReleasePending(*found, AsInt(sequence));
}

// Does nothing for a context without a tunnel. On the lobby or room tunnel the key is what Decode
// picks up for later frames.
void ClientReplyContext::setSessionKey(const uint8_t (&key)[16]) {
  if (tunnel_) tunnel_->SetSessionKey(KeyFromBlob(key, 16));
}

void ClientReplyContext::clearSessionKey() {
  if (tunnel_) tunnel_->ClearSessionKey();
}

void ClientReplyContext::storeToken(const char* token, uint32_t length) {
  app_.SetToken(reinterpret_cast<const uint8_t*>(token), length);
}

// Gives ';' only for a room tunnel opened with kReqConnectRoom. A room tunnel opened with
// kReqConnectRoomInfo, a lobby tunnel and a null tunnel all give ':', because the cast yields null
// for the last two.
char ClientReplyContext::roomMode() const {
  const auto* room = dynamic_cast<const RoomTunnel*>(tunnel_);
  return room && room->connectKind() == kReqConnectRoom ? ';' : ':';
}

// The text is passed as an argument to "%s", so a percent sign in it is not read as a format.
void ClientReplyContext::trace(const char* text) { NetTrace("%s", text ? text : ""); }

// Answers an expired room request with result -1 and code 9999, handing back the ctx stored with
// the request so the caller can match it. Records of other kinds and commands without a case end
// silently.
void ReportExpired(ResponseBase* r, const ReserveDataS& rec) {
  if (!r || rec.kind != kRoomTunnel) return;
  const int ctx = rec.ctx;
  switch (rec.command) {
    case cmd::kRoomConfirmToken: r->RecvConfirmToken(-1, 9999); break;
    case cmd::kRoomEnter: r->RecvEnterRoom(-1, 9999, nullptr, ctx); break;
    case cmd::kRoomSetAffiche: r->RecvSetRoomAffiche(-1, 9999, ctx); break;
    // This reply carries no ctx; the three values saved with the request identify it instead.
    case cmd::kRoomSendFlower: r->RecvSendFlower(-1, 9999, rec.values[0], rec.values[1], rec.values[2], 0, 0); break;
    case cmd::kRoomApplyMember: r->RecvApplyRoomMember(-1, 9999, ctx); break;
    case cmd::kRoomAuditApply: r->RecvAuditAddApply(-1, 9999, 0, ctx); break;
    case cmd::kRoomUnchainMember: r->RecvUnchainMember(-1, 9999, 0, ctx); break;
    case cmd::kRoomSetPesideAssistant: r->RecvSetRoomPesideAssistant(-1, 9999, 0, ctx); break;
    case cmd::kRoomSetPeside: r->RecvSetRoomPeside(-1, 9999, 0, ctx); break;
    case cmd::kRoomSetSubHost: r->RecvSetRoomSubHost(-1, 9999, 0, ctx); break;
    case cmd::kRoomSetPassword: r->RecvSetRoomPassword(-1, 9999, ctx); break;
    case cmd::kRoomSetSwitch: r->RecvSetRoomSwitch(-1, 9999, 0, ctx); break;
    case cmd::kRoomSetPrivate: r->RecvSetRoomPrivate(-1, 9999, 0, ctx); break;
    case cmd::kRoomSetInOutSwitch: r->RecvSetUserInOutSwitch(-1, 9999, 0, ctx); break;
    case cmd::kRoomSetGetMicSwitch: r->RecvSetGetMicSwitch(-1, 9999, 0, ctx); break;
    case cmd::kRoomModifyName: r->RecvModifyRoomName(-1, 9999, ctx); break;
    case cmd::kRoomAllowAllChat: r->RecvAllowRoomAllChat(-1, 9999, 0, ctx); break;
    case cmd::kRoomSetSalutatory: r->RecvSetRoomSalutatory(-1, 9999, ctx); break;
    case cmd::kRoomSetLogo: r->RecvSetRoomLogo(-1, 9999, ctx); break;
    case cmd::kRoomApplyList: r->RecvRoomMemberList(-1, 9999, nullptr, ctx); break;
    case cmd::kRoomBlackList: r->RecvRoomBlackList(-1, 9999, nullptr, ctx); break;
    case cmd::kRoomMemberList: r->RecvRoomApplyList(-1, 9999, nullptr, ctx); break;
    case cmd::kRoomExitMember: r->RecvExitRoomMember(-1, 9999); break;
    case cmd::kRoomSetOnMicSwitch: r->RecvSetOnMicSwitch(-1, 9999, 0, ctx); break;
    default: break;
  }
}

namespace {

// A null block or one of another type makes the cast null, and then no connection is attempted.
void Connect(ClientSocket& socket, const RequestBlock* block) {
  const auto* b = dynamic_cast<const ConnectBlock*>(block);
  if (b) socket.Connect(b->host, b->port, b->timeout);
}

}  // namespace

// The catalogue gets the first try at every type; only a type it declines reaches the switch.
void EncodeRequest(NetApp& app, int32_t type, RequestBlock* block, int32_t extra) {
  if (EncodeCatalogueRequest(app, type, block, extra)) return;
  switch (type) {
    case kReqConnectAuth: Connect(app.auth(), block); return;
    case kReqConnectLobby: Connect(app.lobby(), block); return;
    case kReqConnectChannelList: Connect(app.channelList(), block); return;
    case kReqConnectRoom:
    case kReqConnectRoomInfo:
      // Both room types share one tunnel, so the kind is set before connecting: roomMode reads it
      // while replies are decoded.
      app.room().setConnectKind(type);
      Connect(app.room(), block);
      return;
    case kReqDisconnectAuth: app.auth().HandleClose(); return;
    case kReqDisconnectLobby: app.lobby().HandleClose(); return;
    case kReqDisconnectChannelList: app.channelList().HandleClose(); return;
    case kReqDisconnectRoom: app.room().HandleClose(); return;
    case kReqWebPage:
      if (const auto* web = dynamic_cast<const WebPageBlock*>(block))
        app.http().Request(web->url, web->body, size_t(web->bodyLength));
      return;
    default: return;  // no encoding: released unsent
  }
}

// Hands the app pointers to this object's own members and a callback holding this, so a
// ClientState must stay at its address. The handler is looked up when a record expires, so one set
// later is still used.
ClientState::ClientState() {
  app.setDecoders(&authDecoder, &lobbyDecoder, &roomDecoder, &channelDecoder);
  app.setEncoder(&EncodeRequest);
  app.pending().setReporter([this](const ReserveDataS& record) { ReportExpired(app.responder(), record); });
}

namespace {
// Built on first use; released by ReleaseClient (the plug-in's unload), after which
// the next use builds an empty one as at load.
ClientState* g_client = nullptr;
std::mutex g_clientLock;
}  // namespace

// The lock covers creating and reading the pointer, not the use of the returned reference;
// ReleaseClient may run only when no caller still works with it.
ClientState& Client() {
  std::lock_guard<std::mutex> hold(g_clientLock);
  if (!g_client) g_client = new ClientState;
  return *g_client;
}

// Succeeds at once when no state was ever built or it is already released. The app is stopped
// before the delete, because the decoders it points to are destroyed ahead of it.
bool ReleaseClient() {
  std::lock_guard<std::mutex> hold(g_clientLock);
  if (!g_client) return true;
  // A network thread that did not end in time still runs on the state: keep it.
  if (g_client->app.Stop() != 0 || g_client->app.threadAbandoned()) return false;
  delete g_client;
  g_client = nullptr;
  return true;
}

}  // namespace ac
