/*
 * Implements the public request object's control side on top of the shared client state: start and
 * stop, connections, token access, logins and the web page. The methods work on Client(), whose
 * first use builds the state. Connects, disconnects and web pages go straight to the app's queue,
 * while logins and the other catalogue requests pass through admission first. A result of 0 or
 * more from a queued call says nothing about the server's answer, which arrives through the
 * handler set with SetResponseHandle.
 */
#include "wire/RequestBase.h"

#include <cstring>
#include <memory>

#include "wiretalk/request/Blocks.h"
#include "wiretalk/request/CatalogueArgs.h"
#include "wiretalk/request/Client.h"

using ac::Client;

namespace {

// Both limits count characters without a terminating zero; longer input is cut, not refused.
constexpr size_t kUserIdField = 20;
constexpr size_t kPasswordField = 32;

// Hands the block's ownership to the queue and bypasses catalogue admission. Types without
// arguments pass no block.
int Queue(int32_t type, std::unique_ptr<ac::RequestBlock> block = nullptr, int32_t extra = 0) {
  return Client().app.QueueRequest(type, std::move(block), extra);
}

int QueueConnect(int32_t type, const char* host, short port, int timeout) {
  auto block = std::make_unique<ac::ConnectBlock>();
  ac::CopyField(block->host, host);
  // Ports above 32767 arrive as negative shorts; the cast restores them, so -25536 becomes 40000.
  block->port = static_cast<uint16_t>(port);
  block->timeout = timeout;
  return Queue(type, std::move(block));
}

}  // namespace

// The instance is built on the first call, and C++ makes that initialization happen once even with
// several threads calling.
RequestBase& GetRequestInstance() {
  static RequestBase instance;
  return instance;
}

// The handler belongs to the current client state, so it must be set again after ReleaseClient.
void RequestBase::SetResponseHandle(ResponseBase* handler) { Client().app.SetResponseHandle(handler); }

// Returns -1 if already started. The flag is set only after Start succeeds, so a failed start can
// be tried again. StopClient leaves it set, so a restart needs ReleaseClient first.
int RequestBase::StartClient() {
  ac::ClientState& c = Client();
  if (c.started) return -1;
  if (c.app.Start() != 0) return -1;
  c.started = true;
  return 0;
}

void RequestBase::StopClient() { Client().app.Stop(); }

bool RequestBase::IsConnectLobby() { return Client().app.lobby().connected(); }
bool RequestBase::IsConnectRoom() { return Client().app.room().connected(); }

// Returns one static buffer that the next call overwrites, so copy the text if it must last. The
// extra byte holds the terminating zero after a full 256-byte token.
const char* RequestBase::GetToken() {
  static char token[257];
  const size_t n = Client().app.GetToken(reinterpret_cast<uint8_t*>(token), 256);
  token[n] = 0;
  return token;
}

// Gets the length by copying the token into a scratch buffer, so it reports at most 256.
unsigned RequestBase::GetTokenlen() {
  uint8_t scratch[256];
  return unsigned(Client().app.GetToken(scratch, sizeof scratch));
}

int RequestBase::ConnectAuth(const char* host, short port, int timeout) {
  return QueueConnect(ac::kReqConnectAuth, host, port, timeout);
}
// EncodeRequest closes the connection by type alone, so no block is needed.
int RequestBase::DisConnectAuth() { return Queue(ac::kReqDisconnectAuth); }
int RequestBase::ConnectLobby(const char* host, short port, int timeout) {
  return QueueConnect(ac::kReqConnectLobby, host, port, timeout);
}
int RequestBase::DisConnectLobby() { return Queue(ac::kReqDisconnectLobby); }
int RequestBase::ConnectChannellist(const char* host, short port, int timeout) {
  return QueueConnect(ac::kReqConnectChannelList, host, port, timeout);
}
int RequestBase::DisConnectChannellist() { return Queue(ac::kReqDisconnectChannelList); }
int RequestBase::ConnectRoom(const char* host, short port, int mode, int timeout) {
  // Mode 2 queues type 59 and mode 99 queues type 58; the type later decides what roomMode
  // reports.
  if (mode != 2 && mode != 99) return -1;
  return QueueConnect(mode == 2 ? ac::kReqConnectRoom : ac::kReqConnectRoomInfo, host, port, timeout);
}
int RequestBase::DisConnectRoom() { return Queue(ac::kReqDisconnectRoom); }

// Catalogue requests: admitted when their gate is open and their frame fits.
int RequestBase::IdPassAuth(const char* userId, const char* password) {
  auto block = ac::args::Block();
  block->texts[0] = ac::args::Cut(userId, kUserIdField);
  block->texts[1] = ac::args::Cut(password, kPasswordField);
  return ac::args::Admit(ac::kReqIdPassAuth, std::move(block));
}

int RequestBase::IdxPassAuth(int userIdx, const char* password) {
  auto block = ac::args::Block({userIdx});
  // The password keeps the slot it has in IdPassAuth; texts[0] stays unused because the user is
  // given by index.
  block->texts[1] = ac::args::Cut(password, kPasswordField);
  return ac::args::Admit(ac::kReqIdxPassAuth, std::move(block));
}

int RequestBase::GetNewestToken() { return ac::args::Admit(ac::kReqNewestToken, ac::args::Block()); }
int RequestBase::GetChannellist(int value) { return ac::args::Admit(ac::kReqChannelList, ac::args::Block({value})); }
int RequestBase::GetLobbyOnlineNum() { return ac::args::Admit(ac::kReqLobbyOnlineNum, ac::args::Block()); }
int RequestBase::LoginLobby(int lobbyId) { return ac::args::Admit(ac::kReqLoginLobby, ac::args::Block({lobbyId})); }
int RequestBase::LobbyKeepAlive() { return ac::args::Admit(ac::kReqLobbyKeepAlive, ac::args::Block()); }
int RequestBase::ConfirmToken() { return ac::args::Admit(ac::kReqConfirmToken, ac::args::Block()); }

// Refuses a null url, one that leaves no room for its terminating zero, or a body larger than the
// block's array. A null body or a length of 0 or less copies nothing and leaves the block's own
// bodyLength as it was.
int RequestBase::GetWebPage(char* url, char* body, int bodyLength) {
  auto block = std::make_unique<ac::WebPageBlock>();
  if (!url || std::strlen(url) >= sizeof block->url) return -1;
  if (bodyLength > int(sizeof block->body)) return -1;
  ac::CopyField(block->url, url);
  std::memset(block->body, 0, sizeof block->body);
  if (bodyLength > 0 && body) {
    std::memcpy(block->body, body, size_t(bodyLength));
    block->bodyLength = bodyLength;
  }
  return Queue(ac::kReqWebPage, std::move(block));
}
