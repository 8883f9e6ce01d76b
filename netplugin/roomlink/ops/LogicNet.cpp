#include "roomlink/ops/LogicNet.h"

namespace ac {

CLogicNet& CLogicNet::instance() {
  static CLogicNet net;
  return net;
}

// Until its feature arrives an operation does nothing.
#define LOGIC_NET_DEFINE(slot, name, params, args) \
  void CLogicNet::name params {}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
NET_INET_OPERATIONS(LOGIC_NET_DEFINE)
#pragma GCC diagnostic pop
#undef LOGIC_NET_DEFINE

}  // namespace ac
