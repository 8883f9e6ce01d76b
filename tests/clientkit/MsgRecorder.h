#pragma once
// A message-centre handler that reads messages 1 and 6 while they are delivered: the
// window record behind the pack's address is copied then, with the own flag.
#include <vector>

#include "gui/GuiRecords.h"
#include "lumora/frame/CMsgCenter.h"

namespace kit {

class RecMsgHandler : public CMsgHandler {
 public:
  struct Message {
    int id = 0;
    Gui::_tGuiPlayerInfo record;  // messages 1 and 6 only
    bool self = false;
  };
  void onMsg(int msgId, CDataPack& pack) override;
  std::vector<Message> messages;
};

}  // namespace kit
