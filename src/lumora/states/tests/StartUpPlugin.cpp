// A network plug-in for the start-up's tests: operations that do nothing, game information
// without a queue, and the folder it was started with.
#include <string>

#include "net/INet.h"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "net/INetGameInfo.h"
#include "net/INetListener.h"

namespace {

class QuietNet : public Net::INet {
 public:
#define STARTUP_PLUGIN_OPERATION(slot, name, params, args) \
  void name params override {}
  NET_INET_OPERATIONS(STARTUP_PLUGIN_OPERATION)
#undef STARTUP_PLUGIN_OPERATION
};

class QuietGameInfo : public Net::INetGameInfo {
 public:
  int getMicQueueCount() override { return 0; }
  int getMicQueueIndex(int) override { return 0; }
  int getMicQueueValue(int) override { return 0; }
  bool isKxSoundCard() override { return false; }
};

QuietNet g_net;
QuietGameInfo g_info;
std::string g_directory;

}  // namespace

#define STARTUP_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

STARTUP_PLUGIN_EXPORT Net::INet* createNetPlugin(const char* directory, Net::INetListener*) {
  g_directory = directory ? directory : "";
  return &g_net;
}
STARTUP_PLUGIN_EXPORT Net::INetGameInfo* getNetGameInfo() { return &g_info; }
STARTUP_PLUGIN_EXPORT void destroyNetPlugin() {}
STARTUP_PLUGIN_EXPORT const char* startUpPluginDirectory() { return g_directory.c_str(); }
