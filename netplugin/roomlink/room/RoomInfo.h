#pragma once
// Receiver of the room settings messages.
#include "roomlink/frame/OnMsg.h"

namespace ac {

class CRoomInfo : public IOnMsg {
 public:
  static CRoomInfo& instance();
  int32_t onMsg(uint32_t msg, void* block) override;

 private:
  CRoomInfo() = default;
};

}  // namespace ac
