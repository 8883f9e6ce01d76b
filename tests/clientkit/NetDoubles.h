/*
 * Turns each call on the two interfaces into an entry of the given CallLog through Double::rec.
 * The INet overrides are generated from its operation table and return nothing, while the
 * game-info queries return the answer set under their own name, or 0 or false without one.
 */
#pragma once
// Recording doubles of the network plug-in's operations (from its slot table) and of its
// game-data queries, with settable answers.
#include <tuple>

#include "clientkit/Recording.h"
#include "net/INet.h"
#include "net/INetGameInfo.h"

namespace kit {

class RecINet : public Net::INet, public Double {
 public:
  explicit RecINet(CallLog* log, const std::string& object = "INet") : Double(log, "INet", object) {}
// `args` arrives with its parentheses, so `std::make_tuple args` becomes a normal call: (a, b)
// gives std::make_tuple(a, b), and an empty list works too.
#define KIT_INET_RECORD(slot, name, params, args) \
  void name params override { recArgs(#name, std::make_tuple args); }
  NET_INET_OPERATIONS(KIT_INET_RECORD)
#undef KIT_INET_RECORD

 private:
  template <class... A>
  void recArgs(const char* op, const std::tuple<A...>& args) {
    std::apply([&](const A&... a) { rec<void>(op, a...); }, args);
  }
};

class RecINetGameInfo : public Net::INetGameInfo, public Double {
 public:
  explicit RecINetGameInfo(CallLog* log, const std::string& object = "INetGameInfo")
      : Double(log, "INetGameInfo", object) {}
  int getMicQueueCount() override { return rec<int>("getMicQueueCount"); }
  int getMicQueueIndex(int idx) override { return rec<int>("getMicQueueIndex", idx); }
  int getMicQueueValue(int idx) override { return rec<int>("getMicQueueValue", idx); }
  bool isKxSoundCard() override { return rec<bool>("isKxSoundCard"); }
};

}  // namespace kit
