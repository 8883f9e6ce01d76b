#pragma once
// The logic thread's messages and how any thread posts one; the thread itself
// sits above everything whose work it runs.
#include <cstdint>

namespace ac {

enum LogicMessage : uint32_t {
  kMsgRunReady = 1024,
  kMsgNetResult = 1025,
  kMsgTimeout = 1026,
  kMsgLinkEvent = 1027,
  kMsgTimerEvent = 1028,
  kMsgReceiverBase = 2024,
};

// Posts logic message 1024 + type (types 0..4; receiver message n is type 1000 + n).
// A post that fails while the thread starts is retried once the thread is ready.
int postLogicMessage(uint32_t type, intptr_t lParam = 0, uintptr_t wParam = 0);

}  // namespace ac
