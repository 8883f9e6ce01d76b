#pragma once
// The client's own request types of the queue: connections, authentication, the
// lobby login and keep-alive, the channel list and the web page.
#include <cstdint>

namespace ac {

// Request types of the queue.
enum RequestType : int32_t {
  kReqConnectAuth = 1,
  kReqDisconnectAuth = 2,
  kReqIdPassAuth = 3,
  kReqIdxPassAuth = 4,
  kReqNewestToken = 5,
  kReqConnectLobby = 6,
  kReqDisconnectLobby = 7,
  kReqConnectChannelList = 8,
  kReqDisconnectChannelList = 9,
  kReqLoginLobby = 10,
  kReqLobbyKeepAlive = 12,
  kReqChannelList = 23,
  kReqLobbyOnlineNum = 40,
  kReqConnectRoomInfo = 58,  // mode 99
  kReqConnectRoom = 59,      // mode 2
  kReqDisconnectRoom = 60,
  kReqConfirmToken = 61,
  kReqWebPage = 144,
};

}  // namespace ac
