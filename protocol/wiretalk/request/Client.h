#pragma once
// The client's single state behind RequestBase: the network thread with its
// connections and the decoders of the four servers.
#include <memory>
#include <vector>

#include "wire/ResponseBase.h"
#include "wiretalk/WiretalkApi.h"
#include "wiretalk/codec/Frame.h"
#include "wiretalk/replies/ReplyContext.h"
#include "wiretalk/request/RequestType.h"
#include "wiretalk/transport/NetApp.h"

namespace ac {

// What every decoder of the client offers its catalogue: the reply interface,
// the pending map, the token and, for the lobby and room, the tunnel's key.
class WIRETALK_API ClientReplyContext : public ReplyContext {
 public:
  ClientReplyContext(NetApp& app, Tunnel* tunnel) : app_(app), tunnel_(tunnel) {}

  ResponseBase* handler() override { return app_.responder(); }
  bool findPending(uint32_t sequence, PendingRequest& out) override;
  void releasePending(uint32_t sequence) override;
  void setSessionKey(const uint8_t (&key)[16]) override;
  void clearSessionKey() override;
  void setOwnIdx(int32_t idx) override { app_.ownIdx.store(idx); }
  bool isOwnIdx(int32_t idx) const override { return app_.ownIdx.load() == idx; }
  void storeToken(const char* token, uint32_t length) override;
  char roomMode() const override;
  void trace(const char* text) override;

 protected:
  NetApp& app_;
  Tunnel* tunnel_;
};

// Opens each frame of its server, reads the header and hands the body to
// the server's catalogue.
class WIRETALK_API ClientDataDecoder : public DataDecoder, public ClientReplyContext {
 public:
  ClientDataDecoder(NetApp& app, Tunnel* tunnel, FrameSource source)
      : ClientReplyContext(app, tunnel), source_(source) {}
  int Decode(ClientSocketBase& socket, const uint8_t* frame, uint32_t length) override;

 private:
  FrameSource source_;
  FrameZlib zlib_;              // this connection's inflate stream
  std::vector<uint8_t> plain_;  // the opened frame, reused
};

class WIRETALK_API AuthDataDecoder : public ClientDataDecoder {
 public:
  explicit AuthDataDecoder(NetApp& app) : ClientDataDecoder(app, nullptr, FrameSource::kAuth) {}
};

class WIRETALK_API ChannellistDataDecoder : public ClientDataDecoder {
 public:
  explicit ChannellistDataDecoder(NetApp& app) : ClientDataDecoder(app, nullptr, FrameSource::kChannelList) {}
};

class WIRETALK_API LobbyDataDecoder : public ClientDataDecoder {
 public:
  explicit LobbyDataDecoder(NetApp& app) : ClientDataDecoder(app, &app.lobby(), FrameSource::kLobby) {}
};

class WIRETALK_API RoomDataDecoder : public ClientDataDecoder {
 public:
  explicit RoomDataDecoder(NetApp& app) : ClientDataDecoder(app, &app.room(), FrameSource::kRoom) {}
};

// The time-out report of an expired pending record (room records only).
WIRETALK_API void ReportExpired(ResponseBase* handler, const ReserveDataS& record);

// Encodes one queued request onto its connection.
WIRETALK_API void EncodeRequest(NetApp& app, int32_t type, RequestBlock* block, int32_t extra);

struct WIRETALK_API ClientState {
  ClientState();
  NetApp app;
  AuthDataDecoder authDecoder{app};
  ChannellistDataDecoder channelDecoder{app};
  LobbyDataDecoder lobbyDecoder{app};
  RoomDataDecoder roomDecoder{app};
  bool started = false;
};

// The library's one client state, built on first use.
WIRETALK_API ClientState& Client();
// Stops the client and destroys its state (the token, the connections, the pending
// table, the started flag), so that the next use starts empty as after a load. A
// network thread that did not end within its stop wait keeps the state: false then.
WIRETALK_API bool ReleaseClient();

}  // namespace ac
