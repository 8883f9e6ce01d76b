#pragma once
// Small helpers the flow builders share: a step callback from a manager's
// operation, and a parameter block that frees itself.
#include <cstdint>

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

}  // namespace kit
}  // namespace ac
