#pragma once
// The plug-in's Net::INet: each operation builds a thing or posts a room
// handler message and returns; the features fill their slots.
#include "net/INet.h"
#include "roomlink/frame/NetContext.h"
#include "roomlink/frame/Uncopyable.h"

namespace ac {

class CLogicNet : public Net::INet, private CUncopyable {
 public:
  // The plug-in-wide objects, reached through one context.
  CNetContext& ctx() const { return m_context.get(); }
  static CLogicNet& instance();
  ~CLogicNet() override = default;

#define LOGIC_NET_DECLARE(slot, name, params, args) void name params override;
  NET_INET_OPERATIONS(LOGIC_NET_DECLARE)
#undef LOGIC_NET_DECLARE

 private:
  CLogicNet() = default;

 private:
  CNetContextRef m_context;
};

}  // namespace ac
