/*
 * Holds the one shared set of link and login flags, restores their starting values, and tells
 * whether the link behind a wait id is up.
 */
#include "roomlink/frame/LinkState.h"

namespace ac {

CLinkState& CLinkState::instance() {
  static CLinkState state;
  return state;
}

void CLinkState::reset() {
  state = 0;
  authLinkUp = false;
  channelListLinkUp = false;
  lobbyLinkUp = false;
  roomLinkUp = false;
  roomTokenOk = false;
  roomEntered = false;
  packLoaded = false;
  logoutCode = 163;
  holdTokenRefresh = true;
}

// Ids outside the ranges, such as 12 or 60, need no link.
bool CLinkState::linkUpFor(int32_t waitId) const {
  if (waitId == 7) return authLinkUp;
  if (waitId >= 10 && waitId <= 11) return channelListLinkUp;
  if (waitId >= 14 && waitId <= 59) return lobbyLinkUp;
  if (waitId >= 62 && waitId <= 79) return roomLinkUp;
  return true;
}

}  // namespace ac
