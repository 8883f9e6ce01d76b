#pragma once
// Which server links are up and how far the login has come. Written by the
// login steps on the logic thread; read there and by submitters on other threads.
#include <atomic>
#include <cstdint>

#include "roomlink/frame/Uncopyable.h"

namespace ac {

class CLinkState : private CUncopyable {
 public:
  static CLinkState& instance();

  // 0 initial, 1 logged in without a lobby, 2 in a lobby, 3 in a room.
  std::atomic<uint8_t> state{0};
  std::atomic<bool> authLinkUp{false};
  std::atomic<bool> channelListLinkUp{false};
  std::atomic<bool> lobbyLinkUp{false};
  std::atomic<bool> roomLinkUp{false};
  std::atomic<bool> roomTokenOk{false};
  std::atomic<bool> roomEntered{false};
  std::atomic<bool> packLoaded{false};
  std::atomic<int32_t> logoutCode{163};
  std::atomic<bool> holdTokenRefresh{true};

  // The initial values.
  void reset();
  // True when the link that a result on this wait id needs is up (or none is needed).
  bool linkUpFor(int32_t waitId) const;
};

}  // namespace ac
