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

#include "velaworld/wire/ServerFrames.h"
#include "wiretalk/codec/CipherKeys.h"
#include "wiretalk/codec/Frame.h"

namespace peer {

// Frames and fields as the servers send them: the world's own writers.
using worldwire::Bytes;
using worldwire::OpenClientFrame;
using worldwire::PlainAuth;
using worldwire::PlainTyped;
using worldwire::PutText;
using worldwire::PutU16;
using worldwire::PutU32;
using worldwire::PutU8;
using worldwire::SealCompressed;
using worldwire::SealFixed;
using worldwire::SealSession;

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
