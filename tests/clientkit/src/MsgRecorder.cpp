/*
 * Keeps the messages it is handed in arrival order, copying the player record and flag out for two
 * ids only.
 */
#include "clientkit/MsgRecorder.h"

namespace kit {

void RecMsgHandler::onMsg(int msgId, CDataPack& pack) {
  Message message;
  message.id = msgId;
  if (msgId == MSG_PLAYER_INFO_CHANGED || msgId == MSG_SELF_LOOK_CHANGED) {
    message.record = *static_cast<const Gui::_tGuiPlayerInfo*>(pack.readPointer());
    message.self = pack.readBool();
  }
  messages.push_back(message);
}

}  // namespace kit
