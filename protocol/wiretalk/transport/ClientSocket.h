#pragma once
// Client sockets and tunnels: non-blocking TCP connections driven by the
// reactor, with connect time-out, send and receive buffers and frame cutting.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "wire/ResponseBase.h"
#include "wiretalk/WiretalkApi.h"
#include "wiretalk/codec/CipherKeys.h"
#include "wiretalk/codec/Frame.h"
#include "wiretalk/stream/BinaryStream.h"
#include "wiretalk/transport/DataBlock.h"
#include "wiretalk/transport/EventHandler.h"

namespace ac {

enum TunnelKind : int32_t {
  kAuthTunnel = 1,
  kLobbyTunnel = 2,
  kRoomTunnel = 3,
  kChannelListTunnel = 4,
};

// Close reasons reported with the closed report.
enum CloseReason : uint8_t {
  kClosedByPeer = 1,
  kReceiveError = 2,
  kReceiveOverflow = 3,
  kFrameRejected = 4,
};

class ClientSocketBase;

class WIRETALK_API DataDecoderBase {
 public:
  virtual ~DataDecoderBase();
  virtual int ProcessAll(ClientSocketBase& socket) = 0;
  virtual int OnData(ClientSocketBase& socket) = 0;
  virtual int DecodeAll(ClientSocketBase& socket, const uint8_t* bytes, uint32_t n) = 0;
  virtual int Decode(ClientSocketBase& socket, const uint8_t* frame, uint32_t length) = 0;
};

// Cuts the receive block into frames by their length field.
class WIRETALK_API DataDecoder : public DataDecoderBase {
 public:
  enum LengthForm { kHexText = 1, kBinary = 2 };
  explicit DataDecoder(int32_t form = kBinary, int32_t width = 2) : form_(form), width_(width) {}

  int ProcessAll(ClientSocketBase& socket) override;
  int OnData(ClientSocketBase& socket) override;
  int DecodeAll(ClientSocketBase&, const uint8_t*, uint32_t) override { return 0; }
  int Decode(ClientSocketBase&, const uint8_t*, uint32_t) override { return 0; }
  uint32_t ReadFrameLength(const uint8_t* bytes) const;

 private:
  int32_t form_;
  int32_t width_;
};

// Where a connection finds the reply interface (it may change at any time).
using ResponderSlot = std::atomic<ResponseBase*>;

class WIRETALK_API ClientSocketBase : public FDEventHandler {
 public:
  ClientSocketBase();
  ~ClientSocketBase() override;

  void HandleInput() override;
  // Flushes the send block.
  void HandleOutput() override;
  virtual void OnClose(uint8_t reason) = 0;
  // Queues bytes; they leave on the next writable turn. -1 past 1 MiB.
  virtual int Send(const void* bytes, size_t n);
  void HandleClose() override;

  void setDecoder(DataDecoderBase* decoder) { decoder_ = decoder; }
  DataDecoderBase* decoder() const { return decoder_; }
  DataBlock& receiveBlock() { return receive_; }
  DataBlock& sendBlock() { return send_; }
  bool closed() const { return closed_.load(); }
  void setClosed(bool closed) { closed_.store(closed); }

 protected:
  void Flush();

  DataBlock receive_;
  DataBlock send_;
  DataDecoderBase* decoder_ = nullptr;
  std::atomic<bool> closed_{false};
};

class WIRETALK_API ClientSocket : public ClientSocketBase, public TMEventHandler {
 public:
  ClientSocket(TunnelKind kind, ResponderSlot* responder);
  ~ClientSocket() override;

  // Dotted IPv4 address; 0 when started or already connected/connecting, -1 on failure.
  int Connect(const char* address, uint16_t port, int timeoutSeconds);
  void HandleOutput() override;
  void OnClose(uint8_t reason) override { closeReason_ = reason; }
  // Connect time-out.
  void HandleTimeout() override;
  void HandleClose() override;

  TunnelKind kind() const { return kind_; }
  bool connected() const { return connected_.load(); }
  bool connecting() const { return connecting_.load(); }
  uint8_t closeReason() const { return closeReason_; }
  const char* remoteAddress() const { return address_; }
  uint16_t remotePort() const { return port_; }

 protected:
  ResponseBase* responder() const { return responder_ ? responder_->load() : nullptr; }
  // Drops a pending attempt without any report.
  void AbandonAttempt();
  void ReportConnected(ResponseBase* r);
  void ReportTimeout(ResponseBase* r);
  void ReportClosed(ResponseBase* r);
  const char* Name() const;

  TunnelKind kind_;
  ResponderSlot* responder_;
  std::atomic<bool> connected_{false};
  std::atomic<bool> connecting_{false};
  char address_[20] = {};
  uint16_t port_ = 0;
  uint8_t closeReason_ = 0;
};

// Sends a built plain frame (auth, channel-list, login and token frames).
WIRETALK_API int SendPlainFrame(ClientSocket& connection, const BinaryWriteStream& stream);

// The lobby and room connections: they hold a session key and send frames
// enciphered (0x54) or compressed (0x43).
class WIRETALK_API Tunnel : public ClientSocket {
 public:
  Tunnel(TunnelKind kind, ResponderSlot* responder) : ClientSocket(kind, responder) {}
  void HandleClose() override;

  bool SendFrame(const BinaryWriteStream& stream);
  bool SendEnciphered(const BinaryWriteStream& stream);
  bool SendCompressed(const BinaryWriteStream& stream);

  void SetSessionKey(const CipherKey& key);
  void ClearSessionKey();
  bool hasSessionKey() const { return keySet_.load(); }
  // Network thread only.
  const CipherKey& sessionKey() const { return key_; }

 private:
  bool SendSealed(const BinaryWriteStream& stream, bool compress);

  std::atomic<bool> keySet_{false};
  CipherKey key_;
  FrameZlib zlib_;
  std::vector<uint8_t> sealed_;  // the sealed frame, reused; only its sent bytes are written
};

class WIRETALK_API RoomTunnel : public Tunnel {
 public:
  explicit RoomTunnel(ResponderSlot* responder) : Tunnel(kRoomTunnel, responder) {}
  int32_t connectKind() const { return connectKind_; }
  void setConnectKind(int32_t kind) { connectKind_ = kind; }

 private:
  int32_t connectKind_ = 0;
};

}  // namespace ac
