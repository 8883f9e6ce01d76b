#pragma once
// The window adapters over a recording window manager and scene, with a real client
// machine whose current state records every event (kit::EventState).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clientkit/Doubles.h"
#include "clientkit/DragWindows.h"
#include "clientkit/EventStates.h"
#include "clientkit/MediaDoubles.h"
#include "lumora/features/CGuiMgr.h"
#include "lumora/features/GuiAdapters.h"
#include "lumora/frame/CMsgCenter.h"
#include "lumora/main/ClientMachine.h"
#include "vela_root/testing/RecordingLog.h"

namespace adaptertest {

class AdapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::resetEventStates();
    machine = std::make_unique<ClientMachine::Machine>(StateMachine::makeAlias<kit::EventState>());
    ClientMachine::set(machine.get());
    mgr = std::make_unique<CGuiMgr>(&scene, &gui, &window);
    mgr->registerListeners(&gui);
  }
  void TearDown() override {
    mgr->unregisterListeners();
    mgr.reset();
    ClientMachine::set(nullptr);
    machine.reset();
    kit::resetEventStates();
  }

  // The listener registered for the window, as the window sees it.
  template <class Listener>
  Listener* listener(int windowId) {
    for (const kit::Call& call : log.calls)
      if (call.iface == "IGuiMgr" && (call.op == "registerListener" || call.op == "setListener") &&
          call.arg<unsigned short>(0) == windowId)
        return static_cast<Listener*>(call.arg<void*>(1));
    ADD_FAILURE() << "no listener for window " << windowId;
    return nullptr;
  }
  // The events recorded since the last call, as "State.event(args)".
  std::vector<std::string> events() {
    std::vector<std::string> lines;
    for (const kit::Call& call : kit::eventCalls().calls) lines.push_back(call.object + "." + call.text());
    kit::eventCalls().clear();
    return lines;
  }
  // The window calls since the last call, of the interfaces named.
  std::vector<std::string> windowCalls(const std::vector<std::string>& ifaces) {
    std::vector<std::string> lines = log.lines(ifaces);
    log.clear();
    return lines;
  }

  testlog::Scope logs;
  CMsgCenter centre;
  kit::CallLog log;
  kit::RecIGuiMgr gui{&log};
  kit::RecISceneBase scene{&log};
  kit::RecDragWindow window;
  std::unique_ptr<ClientMachine::Machine> machine;
  std::unique_ptr<CGuiMgr> mgr;
};

}  // namespace adaptertest
