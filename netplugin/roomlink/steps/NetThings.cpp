/*
 * Reads the network type out of an address page, once per reset.
 */
#include "roomlink/steps/NetThings.h"

#include <atomic>
#include <cstring>

#include "oskit/Trace.h"
#include "roomlink/data/MngData.h"
#include "roomlink/frame/Params.h"

namespace ac {

namespace {
std::atomic<bool> g_pageSeen{false};
}

void CNetThings::resetAddressPage() { g_pageSeen = false; }

void CNetThings::addressPageResult(CStepParams*) {
  uint32_t length = 0;
  const char* page = resultData()->readText(&length);
  Os::trace("%s", page);
  // The flag is set before the search, so a first page without "name=" still uses up the turn.
  if (g_pageSeen.exchange(true)) return;
  const char* name = std::strstr(page, "name=");
  if (!name) return;
  ctx().data.setDetectedNetType(name[5] == '1' ? 1 : 2);
}

}  // namespace ac
