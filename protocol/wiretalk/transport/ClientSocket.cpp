/*
 * Runs non-blocking TCP connections from the reactor's callbacks: Connect starts an attempt, and
 * the first writable turn or the timer settles it. Received bytes gather in receive_, where a
 * decoder cuts them into frames and hands each to Decode. Outgoing bytes gather in send_, and
 * Flush passes them to the kernel when the socket is writable. A finished connect, a time-out and
 * a close are reported to whatever ResponseBase the responder slot holds at that moment, which may
 * be null. Tunnel adds a session key and seals frames before they join the same send queue.
 */
#include "wiretalk/transport/ClientSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "wiretalk/codec/Frame.h"
#include "wiretalk/transport/NetTrace.h"
#include "wiretalk/transport/Reactor.h"

namespace ac {

DataDecoderBase::~DataDecoderBase() = default;

// Binary lengths are big-endian, so bytes 01 2C with width 2 give 300. Other binary widths and
// unknown forms yield 0, which OnData rejects as a bad frame.
uint32_t DataDecoder::ReadFrameLength(const uint8_t* bytes) const {
  if (form_ == kBinary) {
    if (width_ == 2) return (uint32_t(bytes[0]) << 8) | bytes[1];
    if (width_ == 4)
      return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    return 0;
  }
  if (form_ == kHexText) {
    uint32_t value = 0;
    // Reading stops at the first character that is no hex digit: "00a4" gives 164, and text with
    // no leading digit gives 0.
    for (int i = 0; i < width_ && i < 9; ++i) {
      const char c = char(bytes[i]);
      int digit;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      else
        break;
      value = value * 16 + uint32_t(digit);
    }
    return value;
  }
  return 0;
}

int DataDecoder::ProcessAll(ClientSocketBase& socket) {
  DataBlock& block = socket.receiveBlock();
  return DecodeAll(socket, block.data(), uint32_t(block.length())) != 0 ? -1 : 0;
}

// The length counts the whole frame, its length field included, since at advances by it. With
// width 2 and ten buffered bytes, a first length of 6 decodes one frame; if the next length is 8,
// the four bytes left wait for more input.
int DataDecoder::OnData(ClientSocketBase& socket) {
  DataBlock& block = socket.receiveBlock();
  size_t at = 0;
  const size_t width = size_t(width_ > 0 ? width_ : 2);
  while (block.length() - at > width) {
    const uint32_t length = ReadFrameLength(block.data() + at);
    // A length of 0 would keep the loop on the same spot for ever, and below 3 a two-byte length
    // field has no content behind it.
    if (length < 3) {
      block.Clear();
      return -1;
    }
    if (block.length() - at < length) break;
    if (Decode(socket, block.data() + at, length) != 0) {
      block.Clear();
      return -1;
    }
    // Decode may have closed the socket, which empties the block; length() - at would then wrap
    // around as unsigned. Returning 0 keeps HandleInput from closing a second time.
    if (socket.closed()) {
      block.Clear();
      return 0;
    }
    at += length;
  }
  block.Consume(at);
  return 0;
}

ClientSocketBase::ClientSocketBase() = default;
ClientSocketBase::~ClientSocketBase() {
  if (fd_ >= 0) ::close(fd_);
}

void ClientSocketBase::HandleInput() {
  uint8_t buf[16384];
  const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
  if (n == 0) {
    // The reason is stored before HandleClose, because ClientSocket passes it on in the closed
    // report.
    OnClose(kClosedByPeer);
    HandleClose();
    return;
  }
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
    NetTrace("%d", errno);
    OnClose(kReceiveError);
    HandleClose();
    return;
  }
  if (!decoder_) return;
  if (receive_.Append(buf, size_t(n)) != 0) {
    OnClose(kReceiveOverflow);
    HandleClose();
    return;
  }
  if (decoder_->OnData(*this) < 0) {
    OnClose(kFrameRejected);
    HandleClose();
  }
}

void ClientSocketBase::HandleOutput() { Flush(); }

void ClientSocketBase::Flush() {
  if (send_.length() == 0) {
    if (reactor()) reactor()->RemoveWrite(this);
    return;
  }
  // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE instead of raising SIGPIPE, which
  // by default ends the process.
  const ssize_t sent = ::send(fd_, send_.data(), send_.length(), MSG_NOSIGNAL);
  if (sent < 0) {
    // A full socket buffer is no error: the rest leaves on a later turn.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
    NetTrace("%d", errno);
    HandleClose();
    return;
  }
  if (size_t(sent) == send_.length()) {
    send_.Clear();
    if (reactor()) reactor()->RemoveWrite(this);
  } else {
    // Write interest stays registered after a short send, so the rest goes out on a later writable
    // turn.
    send_.Consume(size_t(sent));
  }
}

int ClientSocketBase::Send(const void* bytes, size_t n) {
  if (send_.Append(bytes, n) != 0) return -1;
  if (reactor()) reactor()->RegisterWrite(this);
  return 0;
}

void ClientSocketBase::HandleClose() {
  closed_.store(true);
  receive_.Clear();
  send_.Clear();
  FDEventHandler::HandleClose();
}

ClientSocket::ClientSocket(TunnelKind kind, ResponderSlot* responder) : kind_(kind), responder_(responder) {}

ClientSocket::~ClientSocket() = default;

const char* ClientSocket::Name() const {
  switch (kind_) {
    case kAuthTunnel: return "auth";
    case kLobbyTunnel: return "lobby";
    case kRoomTunnel: return "room";
    default: return "channel list";
  }
}

void ClientSocket::AbandonAttempt() {
  if (reactor()) {
    // The handler leaves the reactor before its descriptor is closed, because the system may give
    // the same number to the next socket.
    reactor()->RemoveHandler(this);
    reactor()->CancelTimer(this);
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  connecting_.store(false);
}

int ClientSocket::Connect(const char* address, uint16_t port, int timeoutSeconds) {
  if (connected_.load() || connecting_.load()) return 0;
  // A socket left from an earlier attempt is closed before a new one opens.
  if (fd_ >= 0) AbandonAttempt();
  in_addr ip{};
  if (!address || std::strlen(address) >= sizeof address_ || ::inet_pton(AF_INET, address, &ip) != 1) {
    if (ResponseBase* r = responder()) r->OnLog("conn error!");
    return -1;
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  std::snprintf(address_, sizeof address_, "%s", address);
  port_ = port;
  fd_ = fd;
  if (ResponseBase* r = responder()) {
    r->OnLog("start conn %s tunnel!", Name());
    r->OnLog("ip:%s port:%d time out:%d!", address_, int(port), timeoutSeconds);
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr = ip;
  const int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  // EINPROGRESS is the normal answer of a non-blocking connect. An immediate success takes the
  // same path, since the socket is then writable and HandleOutput completes it.
  if (rc != 0 && errno != EINPROGRESS) {
    if (ResponseBase* r = responder()) r->OnLog("conn error!");
    ::close(fd_);
    fd_ = -1;
    return -1;
  }
  closed_.store(false);
  if (reactor()) {
    reactor()->RegisterWrite(this);
    reactor()->ScheduleTimer(this, timeoutSeconds);
  }
  connecting_.store(true);
  return 0;
}

void ClientSocket::ReportConnected(ResponseBase* r) {
  r->OnLog("conn %s tunnel ok!", Name());
  switch (kind_) {
    case kAuthTunnel: r->OnAuthConnected(); break;
    case kLobbyTunnel: r->OnLobbyConnected(); break;
    case kRoomTunnel: r->OnRoomConnected(); break;
    default: r->OnChannellistConnected(); break;
  }
}

void ClientSocket::ReportTimeout(ResponseBase* r) {
  switch (kind_) {
    case kAuthTunnel: r->OnAuthConnectTimeout(); break;
    case kLobbyTunnel: r->OnLobbyConnectTimeout(); break;
    case kRoomTunnel: r->OnRoomConnectTimeout(); break;
    default: r->OnChannellistConnectTimeout(); break;
  }
}

void ClientSocket::ReportClosed(ResponseBase* r) {
  switch (kind_) {
    case kAuthTunnel: r->OnAuthClosed(closeReason_); break;
    case kLobbyTunnel: r->OnLobbyClosed(closeReason_); break;
    case kRoomTunnel: r->OnRoomClosed(closeReason_); break;
    default: r->OnChannellistClosed(closeReason_); break;
  }
}

void ClientSocket::HandleOutput() {
  if (connected_.load()) {
    Flush();
    return;
  }
  if (!connecting_.load()) return;
  // Writable while connecting: the connect finished, well or not.
  int error = 0;
  socklen_t len = sizeof error;
  if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
  if (error != 0) {
    // The attempt is dropped before the report, so a responder may call Connect from within it. A
    // refused connect is reported through the same call as a time-out.
    AbandonAttempt();
    if (ResponseBase* r = responder()) {
      r->OnLog("conn error!");
      ReportTimeout(r);
    }
    return;
  }
  if (reactor()) reactor()->CancelTimer(this);
  // The flags change before the report, so a frame sent from within OnAuthConnected, for example,
  // passes the connected() test in SendPlainFrame.
  connected_.store(true);
  connecting_.store(false);
  closed_.store(false);
  if (reactor()) reactor()->RemoveWrite(this);
  if (ResponseBase* r = responder()) {
    // Drops the reason of an earlier connection, which would otherwise be reported if this one
    // closes without OnClose.
    closeReason_ = 0;
    ReportConnected(r);
  }
  if (reactor()) {
    reactor()->RegisterRead(this);
    // Bytes queued while connecting lost their write interest in the RemoveWrite above.
    if (send_.length()) reactor()->RegisterWrite(this);
  }
}

void ClientSocket::HandleTimeout() {
  if (reactor()) reactor()->CancelTimer(this);
  if (!connecting_.load()) return;
  connecting_.store(false);
  if (ResponseBase* r = responder()) {
    r->OnLog("conn %s tunnel is time out!", Name());
    ReportTimeout(r);
  }
  // The stale attempt is closed so a later Connect starts clean.
  AbandonAttempt();
}

void ClientSocket::HandleClose() {
  connected_.store(false);
  connecting_.store(false);
  ClientSocketBase::HandleClose();
  if (reactor()) reactor()->CancelTimer(this);
  if (ResponseBase* r = responder()) ReportClosed(r);
}

// A result of 0 means queued, not sent. A frame that does not fit the send block closes the
// connection, so no later frame follows a missing one.
int SendPlainFrame(ClientSocket& connection, const BinaryWriteStream& stream) {
  if (!connection.connected()) return -1;
  if (connection.Send(stream.Data(), stream.Length()) != 0) {
    connection.HandleClose();
    return -1;
  }
  return 0;
}

void Tunnel::HandleClose() {
  // The key goes first, so it is already gone while the responder handles the closed report.
  ClearSessionKey();
  ClientSocket::HandleClose();
}

void Tunnel::SetSessionKey(const CipherKey& key) {
  key_ = key;
  keySet_.store(true);
}

void Tunnel::ClearSessionKey() {
  key_.Clear();
  keySet_.store(false);
}

bool Tunnel::SendSealed(const BinaryWriteStream& stream, bool compress) {
  if (!connected()) return false;
  if (sealed_.size() < kMaxFrame) sealed_.resize(kMaxFrame);
  // cap goes in as the room in sealed_ and comes back as the length of the sealed frame. A sealing
  // failure drops just this frame, while a full send block closes the tunnel.
  uint32_t cap = kMaxFrame;
  const bool ok = compress ? zlib_.Compress(stream.Data(), stream.Length(), sealed_.data(), cap)
                           : EncipherFrame(stream.Data(), stream.Length(), sealed_.data(), cap, key_, kSessionMode);
  if (!ok) return false;
  if (Send(sealed_.data(), cap) != 0) {
    HandleClose();
    return false;
  }
  return true;
}

bool Tunnel::SendEnciphered(const BinaryWriteStream& stream) { return SendSealed(stream, false); }

bool Tunnel::SendCompressed(const BinaryWriteStream& stream) { return SendSealed(stream, true); }

bool Tunnel::SendFrame(const BinaryWriteStream& stream) {
  return SendForm(stream.Length()) == kSessionCipher ? SendEnciphered(stream) : SendCompressed(stream);
}

}  // namespace ac
