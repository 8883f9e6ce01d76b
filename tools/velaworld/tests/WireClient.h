#pragma once
// A client link for the world's tests: frames built and opened with the protocol
// client's own codec (session key, fixed keys, compression), over a blocking socket
// with bounded waits.
#include <cstdint>
#include <string>

#include "velaworld/wire/ServerFrames.h"
#include "wiretalk/codec/CipherKeys.h"
#include "wiretalk/codec/Frame.h"

namespace worldtest {

using worldwire::Bytes;
using worldwire::Request;

class WireClient {
 public:
  WireClient() = default;
  ~WireClient();
  WireClient(const WireClient&) = delete;
  WireClient& operator=(const WireClient&) = delete;

  // To 127.0.0.1, from `source` (a loopback address) when one is given.
  bool connect(uint16_t port, const char* source = nullptr);
  void close();
  // The receive buffer of the links connected after it (a client that reads slowly).
  void limitReceiveBuffer(int bytes) { m_receiveBuffer = bytes; }
  bool sendRaw(const Bytes& bytes);
  bool sendAuth(uint16_t command, uint32_t sequence, const Bytes& fields);
  bool sendUntyped(uint16_t command, uint32_t sequence, const Bytes& fields);
  // A lobby (tag 0x5B) or room (0x41) request under the size rule, with `key`.
  bool sendKeyed(uint8_t tag, uint16_t command, uint32_t sequence, const Bytes& fields, const ac::CipherKey& key);
  // The next frame opened as the client opens it from `source` (with the link's session
  // key once it has one); false on time-out or close.
  bool receive(ac::FrameSource source, const ac::CipherKey* key, Request& out, int timeoutMs = 5000);
  // The next frame as it came, by its length field.
  bool receiveFrame(Bytes& frame, int timeoutMs = 5000) { return readFrame(frame, timeoutMs); }
  // The next reply of `command`, skipping others.
  bool receiveCommand(ac::FrameSource source, const ac::CipherKey* key, uint16_t command, Request& out,
                      int timeoutMs = 5000);
  // True when the world closes the link within timeoutMs.
  bool closedByPeer(int timeoutMs = 5000);
  // Everything the peer sends until it closes the link (at most timeoutMs).
  std::string readAll(int timeoutMs = 5000);
  // True when nothing arrives within quietMs.
  bool quiet(int quietMs);

 private:
  bool readFrame(Bytes& frame, int timeoutMs);
  int m_fd = -1;
  int m_receiveBuffer = 0;
  Bytes m_pending;
  size_t m_taken = 0;
};

// Field readers over a reply's fields.
uint32_t u32At(const Bytes& b, size_t at);
// The text at `at` (16-bit count and bytes); `next` gets the offset after it.
std::string textAt(const Bytes& b, size_t at, size_t* next = nullptr);

}  // namespace worldtest
