// The multi-user room: so far the common init; its own steps and handlers come with it.
#include "lumora/states/CStateGameNew.h"

void CStateRoomHundredNew::init(const Net::_tNetRoomInfo& room, const Net::_tNetPlayerInfo& host) {
  initRoom(room, host);
}
