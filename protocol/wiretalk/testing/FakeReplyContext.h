/*
 * Keeps in public fields what the code under test changes through a ReplyContext, so that a test
 * can set up state, run a reply and read the result. A test registers a request with addPending;
 * findPending copies it out and leaves it in the map, and releasePending removes it. The two
 * counters count just the calls that found an entry.
 */
#pragma once
// An in-memory ReplyContext for tests and fuzz targets: a pending map,
// the tunnel's key state, the own idx, the token and the trace lines.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "wiretalk/replies/ReplyContext.h"

namespace ac::testing {

class FakeReplyContext : public ReplyContext {
 public:
  explicit FakeReplyContext(ResponseBase* handler = nullptr, char mode = ':') : handler_(handler), mode_(mode) {}

  ResponseBase* handler() override { return handler_; }
  bool findPending(uint32_t sequence, PendingRequest& out) override {
    auto it = pending.find(sequence);
    if (it == pending.end()) return false;
    out = it->second;
    ++lookups;
    return true;
  }
  void releasePending(uint32_t sequence) override {
    if (pending.erase(sequence)) ++releases;
  }
  void setSessionKey(const uint8_t (&key)[16]) override {
    std::memcpy(sessionKey, key, sizeof sessionKey);
    keyed = true;
  }
  void clearSessionKey() override {
    std::memset(sessionKey, 0, sizeof sessionKey);
    keyed = false;
  }
  void setOwnIdx(int32_t idx) override {
    ownIdx = idx;
    ownIdxSet = true;
  }
  // ownIdx starts at 0, so the flag keeps idx 0 from matching before setOwnIdx has run.
  bool isOwnIdx(int32_t idx) const override { return ownIdxSet && idx == ownIdx; }
  void storeToken(const char* text, uint32_t length) override {
    // Copies length bytes without looking for a zero, cut at 256: a length of 300 stores 256
    // bytes, and a null text stores an empty token.
    token.assign(text ? text : "", text ? (length > 256 ? 256 : length) : 0);
  }
  char roomMode() const override { return mode_; }
  void trace(const char* text) override { traces.emplace_back(text ? text : ""); }

  void setHandler(ResponseBase* handler) { handler_ = handler; }
  void setMode(char mode) { mode_ = mode; }
  void addPending(uint32_t sequence, int32_t command, int32_t ctx, int32_t v0 = 0, int32_t v1 = 0, int32_t v2 = 0) {
    PendingRequest p;
    p.command = command;
    p.ctx = ctx;
    p.values[0] = v0;
    p.values[1] = v1;
    p.values[2] = v2;
    // A second request with the same sequence replaces the first.
    pending[sequence] = p;
  }

  std::map<uint32_t, PendingRequest> pending;
  int lookups = 0;
  int releases = 0;
  uint8_t sessionKey[16] = {};
  bool keyed = false;
  int32_t ownIdx = 0;
  bool ownIdxSet = false;
  std::string token;
  std::vector<std::string> traces;

 private:
  ResponseBase* handler_;
  char mode_;
};

}  // namespace ac::testing
