#pragma once
// Small helpers the flow builders share: a step callback from a manager's
// operation, and a parameter block that frees itself.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "roomlink/frame/Log.h"
#include "roomlink/frame/Params.h"
#include "roomlink/frame/Thing.h"
#include "roomlink/frame/ThingBase.h"
#include "wire/RequestBase.h"
#include "wire/ResponseBase.h"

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

// The connect retry of one link, run after its link wait: a time-out (9999) connects
// again, twice at most, with the link wait above the connect; the third time-out
// closes the link and keeps the code. Any other code passes and resets the counter,
// as does the first run.
inline void retryConnect(CThingBase& me, int& counter, StepFn wait, int32_t waitId, StepFn connect,
                         int (RequestBase::*disconnect)()) {
  me.restartTimeout();
  if (me.currentKind() == Run) counter = 0;
  if (me.resultPtr()->code != 9999) {
    counter = 0;
    return;
  }
  if (counter < 2) {
    ++counter;
    me.setResult(0);
    me.pushWaitStep(wait, waitId, nullptr, false);
    me.pushRunStep(connect, nullptr);
    return;
  }
  (me.ctx().request.*disconnect)();
  counter = 0;
}

// The login retry of one link, run after its login thing: an answer of 10000 pauses
// and logs `line`, twice at most; the pause's own end (code 0) answers true so that the
// caller pushes its login steps again. The first run resets the counter.
inline bool retryLogin(CThingBase& me, int& retries, bool& pending, int32_t pauseTicks, const char* line) {
  if (me.currentKind() == Run) {
    retries = 0;
    pending = false;
  }
  const int32_t code = me.resultPtr()->code;
  if (code == 10000 && retries < 2) {
    logInfo("%s", line);
    ++retries;
    pending = true;
    me.setResult(0);
    me.pushWaitStep(nullptr, -1, nullptr, false);
    me.fireTimeoutIn(pauseTicks);
    return false;
  }
  if (!pending || code != 0) return false;
  pending = false;
  me.setResult(0);
  return true;
}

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

// The result word of a room reply with a flag and a code: a refusal whose flag is
// clear (a code other than 0 and 3000) still counts as refused.
inline int32_t roomResultWord(int flag, int code) {
  if (flag != 0) return code != 0 ? code : -1;
  return code != 0 && code != 3000 ? code : 0;
}

// Submits a thing of one run step with `n` bytes as its parameters.
inline void submitRunStep(StepFn fn, const void* bytes, int32_t n) {
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) {
    logError("no memory for a thing");
    return;
  }
  Block params(n);
  params.bytes(bytes, n);
  thing->pushRunStep(&params.params, fn);
  CThingsAdd::submit(thing);
}

// A resumed step with its own {idx int32} and a result about another player waits again.
inline bool aboutAnother(CThingBase& me, CStepParams* own, int32_t idx) {
  if (me.currentKind() != Resumed || !own || own->remaining() < 4) return false;
  if (own->readInt32() == idx) return false;
  me.waitAgain();
  return true;
}

}  // namespace kit
}  // namespace ac
