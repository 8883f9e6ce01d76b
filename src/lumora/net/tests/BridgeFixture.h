#pragma once
// The bridge under test, loaded from the fixture library (so every handler is
// registered), over a real client machine whose current state records the events.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "NetRecorder.h"
#include "lumora/main/ClientMachine.h"
#include "lumora/net/CNetMgr.h"
#include "vela_root/testing/RecordingLog.h"

namespace nbtest {

// The bridge with a look into its queue.
class TestBridge : public Net::CNetMgr {
 public:
  std::vector<int> waitingIds() {
    std::lock_guard<std::mutex> lock(queueLock);
    std::vector<int> ids;
    for (const _tNetMsg& msg : msgQueue) ids.push_back(msg.msgId);
    return ids;
  }
  // Takes the oldest waiting message out of the queue.
  _tNetMsg takeFront() {
    std::lock_guard<std::mutex> lock(queueLock);
    _tNetMsg msg = msgQueue.front();
    msgQueue.pop_front();
    return msg;
  }
  void post(int msgId, CDataPack* pack) { _post(msgId, pack); }
};

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NetRecorder::calls.clear();
    NetRecorder::onEvent = nullptr;
    machine = std::make_unique<ClientMachine::Machine>(StateMachine::makeAlias<NetRecorder>());
    ClientMachine::set(machine.get());
    bridge.loadPlugin(NOCREATE_DLL, "config");
    ASSERT_TRUE(bridge.isLoaded());
  }
  void TearDown() override {
    NetRecorder::onEvent = nullptr;
    bridge.processMsgQueue(0);
    ClientMachine::set(nullptr);
    bridge.unloadPlugin();
  }
  // Dispatches what waits and returns the events it caused.
  std::vector<std::string> dispatch() {
    NetRecorder::calls.clear();
    bridge.processMsgQueue(0.016f);
    return NetRecorder::calls;
  }
  bool logged(const std::string& line) {
    for (const testlog::Line& l : log.lines())
      if (l.text == line) return true;
    return false;
  }
  int loggedCount(const std::string& line) {
    int n = 0;
    for (const testlog::Line& l : log.lines()) n += l.text == line;
    return n;
  }

  testlog::Scope log;
  std::unique_ptr<ClientMachine::Machine> machine;
  TestBridge bridge;
};

// The handlers' and operations' log form.
inline std::string netLine(const std::string& name) { return "<2>net   ：" + name + "\n"; }

}  // namespace nbtest
