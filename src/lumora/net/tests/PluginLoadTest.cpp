// Loading the network plug-in: the real library, a path without one, and a library that
// lacks the plug-in's entry.
#include <gtest/gtest.h>

#include <cstdlib>

#include "PluginKit.h"
#include "lumora/net/CNetMgr.h"
#include "support/TempDir.h"
#include "vela_root/testing/RecordingLog.h"

namespace {

TEST(NetPluginLoad, TheRealPluginStartsWithTheBridgeAsItsListener) {
  testlog::Scope log;
  rlkit::ClientFolder folder;
  Net::CNetMgr bridge;
  bridge.loadPlugin(ROOMLINK_DLL, folder.directory());
  ASSERT_TRUE(bridge.isLoaded());
  Net::INet* plugin = bridge.getPlugin();
  Net::INetGameInfo* info = bridge.getGameInfo();
  EXPECT_NE(plugin, nullptr);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->getMicQueueCount(), 0);
  EXPECT_EQ(bridge.handlerCount(), 136u);

  // A second load neither starts the plug-in again (which would answer null) nor
  // registers anything twice.
  bridge.loadPlugin(ROOMLINK_DLL, folder.directory());
  EXPECT_EQ(bridge.getPlugin(), plugin);
  EXPECT_EQ(bridge.getGameInfo(), info);
  EXPECT_EQ(bridge.handlerCount(), 136u);

  bridge.unloadPlugin();
  EXPECT_FALSE(bridge.isLoaded());
  EXPECT_EQ(bridge.handlerCount(), 0u);
  bridge.processMsgQueue(0);
  EXPECT_EQ(bridge.waitingCount(), 0u);
}

TEST(NetPluginLoad, APathWithoutALibraryLeavesTheBridgeUnloaded) {
  testsupport::TempDir dir("netbridge");
  Net::CNetMgr bridge;
  bridge.loadPlugin(dir.file("roomlink.dll"), dir.path());
  EXPECT_FALSE(bridge.isLoaded());
  EXPECT_EQ(bridge.getPlugin(), nullptr);
  EXPECT_EQ(bridge.getGameInfo(), nullptr);
  EXPECT_EQ(bridge.handlerCount(), 0u);
  bridge.unloadPlugin();
  EXPECT_FALSE(bridge.isLoaded());
  // Once the library is there the next load tries again.
  bridge.loadPlugin(NOCREATE_DLL, dir.path());
  EXPECT_TRUE(bridge.isLoaded());
  bridge.unloadPlugin();
}

TEST(NetPluginLoad, ALibraryWithoutThePluginEntryStillLoads) {
  testsupport::TempDir dir("netbridge");
  const std::string mark = dir.file("destroyed");
  ASSERT_EQ(setenv("NBTEST_DESTROY_MARK", mark.c_str(), 1), 0);
  {
    Net::CNetMgr bridge;
    bridge.loadPlugin(NOCREATE_DLL, dir.path());
    EXPECT_TRUE(bridge.isLoaded());
    EXPECT_EQ(bridge.getPlugin(), nullptr);
    ASSERT_NE(bridge.getGameInfo(), nullptr);
    EXPECT_EQ(bridge.getGameInfo()->getMicQueueCount(), 42);
    EXPECT_EQ(bridge.handlerCount(), 136u);
    bridge.unloadPlugin();
    EXPECT_EQ(testsupport::readFile(mark), "destroyed\n") << "the plug-in was stopped before it was freed";
    bridge.unloadPlugin();
    EXPECT_EQ(testsupport::readFile(mark), "destroyed\n") << "a second unload does nothing";

    bridge.loadPlugin(NOCREATE_DLL, dir.path());
    EXPECT_TRUE(bridge.isLoaded());
  }
  // A bridge destroyed while loaded stops the plug-in first.
  EXPECT_EQ(testsupport::readFile(mark), "destroyed\ndestroyed\n");
  unsetenv("NBTEST_DESTROY_MARK");
}

}  // namespace
