#pragma once
// After a case has stopped the plug-in: the protocol client's state released and the
// plug-in-wide objects, reached through a context made for the purpose, as a fresh
// load has them, so that the next case of the process starts as the first did.
#include <memory>

#include "roomlink/data/MachineInfo.h"
#include "roomlink/data/MngData.h"
#include "roomlink/frame/LinkState.h"
#include "roomlink/frame/NetContext.h"
#include "roomlink/frame/ThingQueue.h"
#include "roomlink/room/Club.h"
#include "roomlink/room/OnMic.h"
#include "roomlink/room/RoomInfo.h"
#include "wiretalk/request/Client.h"

namespace rlkit {

inline void freshPlugin() {
  // The protocol client starts once per state: the next case starts an empty one.
  ac::ReleaseClient();
  std::unique_ptr<ac::CNetContext> ctx = ac::makeNetContext();
  ctx->queue.clearAll();
  ctx->data.reset();
  ctx->data.setLobbyReconnects(0);
  ctx->link.reset();
  ctx->roomInfo.clear();
  ctx->onMic.clear();
  ctx->club.clear();
  // The machine's loads as before a first sample.
  ac::CMachineInfo& machine = ac::getMachineInfo();
  machine.setProbe(nullptr);
  machine.cpuLoad = machine.processLoad = 0;
  machine.memoryLoad = 0;
}

}  // namespace rlkit
