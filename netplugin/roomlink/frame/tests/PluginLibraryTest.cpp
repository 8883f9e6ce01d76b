/*
 * Loads the built plug-in through its exported names and checks how long one run of it lasts. A
 * run begins with a create call that has a listener and ends with destroy or with the unload of
 * the library; after that only a new load gives a new client. The tests follow this through
 * returned pointers, the log in a client folder and the process's thread count.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "PluginKit.h"
#include "RecordingListener.h"
#include "net/NetPlugin.h"
#include "oskit/Library.h"

TEST(PluginLibrary, ExportsByNameAndTheirLifecycle) {
  Os::CLibrary plugin;
  ASSERT_TRUE(plugin.open(ROOMLINK_DLL)) << plugin.lastError();
  EXPECT_NE(plugin.path().find("libroomlink.so"), std::string::npos) << plugin.path();
  auto create = plugin.function<Net::CreateNetPluginFn>("createNetPlugin");
  auto gameInfo = plugin.function<Net::GetNetGameInfoFn>("getNetGameInfo");
  auto destroy = plugin.function<Net::DestroyNetPluginFn>("destroyNetPlugin");
  ASSERT_TRUE(create && gameInfo && destroy);
  EXPECT_EQ(plugin.symbol("_ZN2ac8CGameApp8instanceEv"), nullptr) << "only the three exports are visible";

  rlkit::ClientFolder folder;
  // Without a listener create returns null, but the game info can be asked for all the same.
  EXPECT_EQ(create(folder.directory().c_str(), nullptr), nullptr);
  Net::INetGameInfo* info = gameInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->getMicQueueCount(), 0);
  EXPECT_EQ(info->getMicQueueIndex(7), 0) << "not queued: the queue length";
  EXPECT_EQ(info->getMicQueueValue(7), 0);
  EXPECT_TRUE(folder.logHas("log test!"));

  rlkit::RecordingListener listener;
  Net::INet* net = create(folder.directory().c_str(), &listener);
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(create(folder.directory().c_str(), &listener), nullptr) << "already running";
  destroy();
  // The second call finds nothing running and must simply return.
  destroy();
  plugin.close();
}

namespace {
// Linux lists each thread of the process as an entry in this directory.
size_t threadCount() {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    (void)entry;
    ++n;
  }
  return n;
}
}  // namespace

TEST(PluginLibrary, UnloadingARunningPluginStopsIt) {
  const size_t before = threadCount();
  {
    Os::CLibrary plugin;
    ASSERT_TRUE(plugin.open(ROOMLINK_DLL)) << plugin.lastError();
    auto create = plugin.function<Net::CreateNetPluginFn>("createNetPlugin");
    ASSERT_TRUE(create);
    rlkit::ClientFolder folder;
    // Listener and folder are declared after the library, so leaving the scope destroys them
    // first; the explicit close ends the plug-in's threads while both still exist.
    rlkit::RecordingListener listener;
    ASSERT_NE(create(folder.directory().c_str(), &listener), nullptr);
    EXPECT_GT(threadCount(), before);
    // No destroyNetPlugin: the unload stops what runs.
    plugin.close();
  }
  // Polled, because thread entries may vanish a moment after the close returns.
  EXPECT_TRUE(rlkit::waitUntil([&] { return threadCount() <= before; })) << "logic and network threads ended";
}

// The client loads, unloads and loads the plug-in again (a second login after the
// first was given up): each load starts from an empty protocol client, and nothing
// of an unloaded one is left behind (the sanitizers' leak check at exit).
TEST(PluginLibrary, ALoadAfterAnUnloadStartsAfresh) {
  rlkit::ClientFolder folder;
  for (int load = 0; load < 3; ++load) {
    // Each round opens the library anew and closes it at the end, so no client carries over.
    Os::CLibrary plugin;
    ASSERT_TRUE(plugin.open(ROOMLINK_DLL)) << plugin.lastError();
    auto create = plugin.function<Net::CreateNetPluginFn>("createNetPlugin");
    auto destroy = plugin.function<Net::DestroyNetPluginFn>("destroyNetPlugin");
    ASSERT_TRUE(create && destroy);
    rlkit::RecordingListener listener;
    EXPECT_NE(create(folder.directory().c_str(), &listener), nullptr) << "load " << load;
    destroy();
    EXPECT_EQ(create(folder.directory().c_str(), &listener), nullptr) << "the client runs once per load";
    plugin.close();
  }
}
