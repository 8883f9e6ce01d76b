#pragma once
// Base of the flow tests: the plug-in started in a client folder with a
// recording listener, its clock ticked by hand; stopped and cleared after each test.
#include <gtest/gtest.h>

#include "FreshPlugin.h"
#include "PluginKit.h"
#include "net/NetPlugin.h"
#include "roomlink/app/GameApp.h"
#include "roomlink/frame/GameTime.h"
#include "roomlink/frame/Log.h"
#include "roomlink/frame/ThingQueue.h"
#include "roomlink/ops/Response.h"

template <class Listener>
class PluginFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ac::MMTimer::setManualTicks(true);
    net = createNetPlugin(folder.directory().c_str(), &listener);
    ASSERT_NE(net, nullptr);
  }
  void TearDown() override {
    destroyNetPlugin();
    rlkit::freshPlugin();
    ac::setNetListener(nullptr);
    CLog::instance().close();
    ac::MMTimer::setManualTicks(false);
  }

  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) ac::CGameApp::instance().clock().onTick();
  }

  rlkit::ClientFolder folder;
  Listener listener;
  Net::INet* net = nullptr;
};
