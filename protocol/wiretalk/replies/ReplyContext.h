#pragma once
// What the lobby and room reply catalogues need of the tunnel's decoder.
// The decoder implements it; every call happens on the network thread.
#include <cstdint>

#include "wire/ResponseBase.h"
#include "wiretalk/WiretalkApi.h"
#include "wiretalk/stream/BinaryStream.h"

namespace ac {

// What a reply needs of its pending request.
struct PendingRequest {
  int32_t command = 0;
  int32_t ctx = 0;                // context value kept with the request
  int32_t values[3] = {0, 0, 0};  // request-specific values (the flower request: item, count, target)
};

class WIRETALK_API ReplyContext {
 public:
  virtual ~ReplyContext();

  // The registered handler at the moment of the report; null skips reports.
  virtual ResponseBase* handler() = 0;

  // Looks up the pending request of `sequence`; false when there is none.
  virtual bool findPending(uint32_t sequence, PendingRequest& out) = 0;
  // Frees the pending request of `sequence` and forgets the sequence.
  virtual void releasePending(uint32_t sequence) = 0;

  // This tunnel's session key: 16 bytes, zero-padded.
  virtual void setSessionKey(const uint8_t (&key)[16]) = 0;
  virtual void clearSessionKey() = 0;

  // The own player's idx, stored by the lobby login reply, compared by the room.
  virtual void setOwnIdx(int32_t idx) = 0;
  virtual bool isOwnIdx(int32_t idx) const = 0;

  // The process-wide authentication token (at most 256 bytes kept).
  virtual void storeToken(const char* token, uint32_t length) = 0;

  // Room tunnel mode tag: ':' ordinary connection, ';' room-information connection.
  virtual char roomMode() const = 0;

  // Debug trace hook.
  virtual void trace(const char* text) = 0;
};

// Decode one frame body of the authentication or channel-list server; `in`
// stands behind the header. 0: consumed; -1: rejected, close the tunnel.
WIRETALK_API int decodeAuthCommand(uint16_t command, uint32_t sequence, BinaryReadStream& in, ReplyContext& ctx);
WIRETALK_API int decodeChannelListCommand(uint16_t command, uint32_t sequence, BinaryReadStream& in, ReplyContext& ctx);

// Decode one lobby or room frame body; `in` stands behind the header
// (type byte, command, sequence). 0: consumed; -1: rejected, close the tunnel.
WIRETALK_API int decodeLobbyCommand(uint16_t command, uint32_t sequence, BinaryReadStream& in, ReplyContext& ctx);
WIRETALK_API int decodeRoomCommand(uint16_t command, uint32_t sequence, BinaryReadStream& in, ReplyContext& ctx);

}  // namespace ac
