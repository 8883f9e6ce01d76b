// The plug-in's exports.
#include "net/NetPlugin.h"

#include <cstring>

#include "oskit/Path.h"
#include "oskit/Profile.h"
#include "oskit/Text.h"
#include "roomlink/app/GameApp.h"
#include "roomlink/data/MachineInfo.h"
#include "roomlink/data/MngData.h"
#include "roomlink/data/MngGameDb.h"
#include "roomlink/data/MngStr.h"
#include "roomlink/frame/Log.h"
#include "roomlink/frame/NetContext.h"
#include "roomlink/ops/LogicNet.h"

namespace {
// The exports reach the plug-in's objects through one context, made at the first call.
ac::CNetContextRef g_context;
}  // namespace

extern "C" ROOMLINK_API Net::INet* createNetPlugin(const char* directory, Net::INetListener* listener) {
  ac::CNetContext& ctx = g_context.get();
  ac::CGameApp& app = ctx.app;
  // A running plug-in keeps its data, texts and listener.
  if (app.running()) return nullptr;
  ctx.gameDb.open(directory);

  ac::CMngData& data = ctx.data;
  const std::string settings = ac::settingsFile(directory);
  const std::string utf8 = Os::gbkToUtf8(settings);
  Os::CProfile profile(utf8.empty() ? settings : utf8);
  data.setGiftTime(static_cast<uint32_t>(profile.getInt("GIFT", "TIME", 30)));
  char report[256] = {};
  profile.getString("HTTP", "REPORT", "", report, sizeof report);
  data.setReportAddress(report);
  // The summary of the last run tells whether the hardware changed.
  const char* summary = ac::getMachineInfo().collect(false);
  data.setMachineText(summary);
  char last[1024] = {};
  profile.getString("SYSTEM", "INFO", "", last, sizeof last);
  if (std::strcmp(last, summary) != 0) {
    data.setHardwareChanged(true);
    profile.writeString("SYSTEM", "INFO", summary);
  }
  ctx.texts.loadTexts(directory);
  ctx.log.open(directory);
  if (!listener) return nullptr;

  ac::setNetListener(listener);
  if (!app.start(directory)) return nullptr;
  return &ctx.net;
}

extern "C" ROOMLINK_API Net::INetGameInfo* getNetGameInfo() { return &g_context.get().data; }

extern "C" ROOMLINK_API void destroyNetPlugin() { g_context.get().app.stop(); }
