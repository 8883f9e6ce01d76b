#pragma once
// Receiver of the microphone queue messages.
#include "roomlink/frame/OnMsg.h"

namespace ac {

class COnMic : public IOnMsg {
 public:
  static COnMic& instance();
  int32_t onMsg(uint32_t msg, void* block) override;

 private:
  COnMic() = default;
};

}  // namespace ac
