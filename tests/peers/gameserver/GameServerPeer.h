#pragma once
// A loopback game server for tests: listens on 127.0.0.1 at an ephemeral
// port, accepts one client at a time, reads its frames and sends frames a
// test builds. Every wait is bounded; the peer closes everything when destroyed.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "wiretalk/codec/CipherKeys.h"
#include "wiretalk/codec/Frame.h"

namespace peer {

using Bytes = std::vector<uint8_t>;

class GameServerPeer {
 public:
  GameServerPeer();
  ~GameServerPeer();
  GameServerPeer(const GameServerPeer&) = delete;
  GameServerPeer& operator=(const GameServerPeer&) = delete;

  bool listening() const { return listenFd_ >= 0; }
  uint16_t port() const { return port_; }

  // Waits for the client; false on time-out.
  bool Accept(int timeoutMs = 3000);
  bool connected() const { return clientFd_ >= 0; }
  // The accepted socket, for tests that read raw bytes.
  int clientFdForTest() const { return clientFd_; }
  // One complete frame as received (length field included); false on
  // time-out, close or a length below 3.
  bool ReadFrame(Bytes& frame, int timeoutMs = 3000);
  // True once the client has closed its end (waits at most timeoutMs).
  bool WaitClientClosed(int timeoutMs = 3000);
  // Raw bytes up to and including marker (an HTTP head, for one); false on
  // time-out or close.
  bool ReadUntil(const std::string& marker, std::string& got, int timeoutMs = 3000);
  bool SendRaw(const void* bytes, size_t n);
  bool SendRaw(const Bytes& bytes) { return SendRaw(bytes.data(), bytes.size()); }
  void CloseClient();
  // Stops accepting: later connects are refused.
  void StopListening();

  // Serves frames on a thread of its own: handler gets each received frame
  // and the peer; it ends when the client closes, Stop is called or the
  // time limit passes.
  void Serve(std::function<void(const Bytes& frame, GameServerPeer& self)> handler, int limitMs = 10000);
  void Stop();
  int framesServed() const { return served_.load(); }

 private:
  bool WaitReadable(int fd, int timeoutMs);

  int listenFd_ = -1;
  int clientFd_ = -1;
  uint16_t port_ = 0;
  Bytes pending_;
  std::thread server_;
  std::atomic<bool> stop_{false};
  std::atomic<int> served_{0};
};

// Frames as the servers send them.
// A typed frame's plain form: length, type position, command, sequence, fields.
Bytes PlainTyped(uint16_t command, uint32_t sequence, const Bytes& fields, uint8_t tag = 0x54);
// The authentication form: length, zero, command, sequence, fields.
Bytes PlainAuth(uint16_t command, uint32_t sequence, const Bytes& fields);
// A plain typed frame sealed with a fixed key (chained body, type 0x58).
Bytes SealFixed(const Bytes& plain, const ac::CipherKey& key);
// Sealed with a session key (type 0x54) or compressed (type 0x43).
Bytes SealSession(const Bytes& plain, const ac::CipherKey& key);
Bytes SealCompressed(const Bytes& plain);

// Opens a frame the client sent: the typed forms by their type byte (0x54
// with sessionKey, 0x43 by inflating); untyped and auth frames are plain.
bool OpenClientFrame(const Bytes& frame, const ac::CipherKey* sessionKey, Bytes& plain);

// Field writers for scripted replies.
void PutU8(Bytes& b, uint8_t v);
void PutU16(Bytes& b, uint16_t v);
void PutU32(Bytes& b, uint32_t v);
void PutText(Bytes& b, const std::string& text);

// The fields of a successful lobby login reply: result 0, the session key text, a
// user record, the two addresses and the extras.
Bytes LobbyLoginReply(const std::string& sessionKey);

// The wire texts of a user record, each at its full wire size; the two-byte
// text is one GBK character.
struct UserTexts {
  std::string a, b, c, d, e, f, h, i, j, k, g;
};
UserTexts MaximalUserTexts();
// A user record's wire fields with those texts, idx and no extension.
Bytes UserRecordFields(int32_t idx, const UserTexts& texts);

}  // namespace peer
