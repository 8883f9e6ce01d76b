#pragma once
// Message receivers: reached by receiver message n as logic message 2024 + n,
// with a parameter block the dispatcher frees afterwards.
#include <cstdint>

#include "roomlink/frame/Uncopyable.h"

namespace ac {

class IOnMsgBase {
 public:
  virtual ~IOnMsgBase() = default;
  virtual int32_t onMsg(uint32_t msg, void* block) = 0;
};

class IOnMsg : public IOnMsgBase, private CUncopyable {
 public:
  // 0 when handled, -1 for a message number the receiver does not know.
  int32_t onMsg(uint32_t msg, void* block) override = 0;
};

// Posts receiver message n with a block made by CParamManage (or null); the
// block then belongs to the dispatcher. False (block freed) when the post fails.
bool postReceiverMessage(IOnMsg* receiver, uint32_t msg, void* block);

}  // namespace ac
