#pragma once
// Small helpers the flow builders share: a step callback from a manager's
// operation, and a parameter block that frees itself.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ResponseBase.h"
#include "roomlink/frame/Params.h"
#include "roomlink/frame/Thing.h"

namespace ac {
namespace kit {

template <class M>
StepFn step(void (M::*f)(CStepParams*)) {
  return static_cast<StepFn>(f);
}

struct Block {
  explicit Block(int32_t length) : params(length) { params.setOwned(true); }
  void int32(int32_t value) { params.write(&value, 4, 1); }
  void int16(int16_t value) { params.write(&value, 2, 1); }
  void byte(uint8_t value) { params.write(&value, 1, 1); }
  void text(const char* value) { params.pushText(value); }
  void bytes(const void* src, int32_t n) { params.write(src, 1, n); }
  CParamManage params;
};

// Reads a posted user record followed by its item ids; the record's list points
// into `itemIds`, which must outlive it.
inline void readUserWithItems(CStepParams* in, UserRecord& user, std::vector<uint16_t>& itemIds) {
  in->readBytes(&user, static_cast<int32_t>(sizeof user));
  int32_t itemCount = 0;
  const uint8_t* items = in->readArray(itemCount, 2);
  itemIds.assign(static_cast<size_t>(std::max(itemCount, 0)), 0);
  if (items && itemCount > 0) std::memcpy(itemIds.data(), items, itemIds.size() * 2);
  user.list = itemIds.empty() ? nullptr : itemIds.data();
  user.listCount = static_cast<uint8_t>(std::min<size_t>(itemIds.size(), 255));
}

}  // namespace kit
}  // namespace ac
