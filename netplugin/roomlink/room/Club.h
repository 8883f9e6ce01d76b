#pragma once
// Receiver of the room membership messages.
#include "roomlink/frame/OnMsg.h"

namespace ac {

class CClub : public IOnMsg {
 public:
  static CClub& instance();
  int32_t onMsg(uint32_t msg, void* block) override;

 private:
  CClub() = default;
};

}  // namespace ac
