#pragma once
// The login and lobby-list states on the real framework: the program's frame as the
// states' host over a temporary client tree (media table, network configuration,
// "version.dat", "Introducer.ini"), the kit's recording windows, plug-in, facade, shop and
// item store, a real game information object, a tick count the test sets, and HOME and
// XDG_CONFIG_HOME inside the temporary tree.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ProgramTree.h"
#include "clientkit/Doubles.h"
#include "clientkit/KitStates.h"
#include "clientkit/MediaDoubles.h"
#include "clientkit/StoreDoubles.h"
#include "lumora/features/CAvListener.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/frame/FrameHelpers.h"
#include "lumora/main/CFrameApp.h"
#include "lumora/main/ClientMachine.h"
#include "lumora/stores/CSongStorage.h"
#include "lumora/stores/CUpdate.h"
#include "oskit/Clock.h"
#include "support/EnvVar.h"
#include "support/TempDir.h"
#include "vela_root/testing/RecordingLog.h"

namespace logintest {

typedef std::vector<std::string> Lines;

// The tick count the states read.
inline uint32_t& now() {
  static uint32_t g_now = 0;
  return g_now;
}
inline uint32_t readNow() { return now(); }

// A lobby record with every field set from the id and the name.
inline Net::_tNetLobbyInfo lobbyRecord(uint32_t id, const std::string& name) {
  Net::_tNetLobbyInfo lobby;
  lobby.lobbyId = id;
  lobby.name = name;
  lobby.address = "10.0.1." + std::to_string(id);
  lobby.port = 6000 + id;
  lobby.loadLevel = id % 3;
  lobby.broadcast = "notice " + name;
  return lobby;
}

// The program's frame without an engine or a window; its close requests are counted.
class LoginFrame : public CFrameApp {
 public:
  using CFrameApp::_loadNetConfig;
  using CFrameApp::_readLauncherFiles;
  size_t closeRequests() const {
    size_t n = 0;
    for (const Posted& p : m_posted) n += p.message == 0x0010;  // WM_CLOSE
    return n;
  }
};

class LoginFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.ok());
    statetest::writeProgramTree(dir,
                                "<DirUserConfig Path=\"userdata/config\"/><DirConfig Path=\"config\"/>"
                                "<DirUserLog Path=\"userdata/log\"/>",
                                "<FileUserCfgConfig Name=\"userconfig.xml\"/>"
                                "<FileCfgNetConfig Name=\"netconfig.xml\"/>",
                                {"userdata/config", "userdata/log", "config"});
    frame = std::make_unique<LoginFrame>();
    ASSERT_TRUE(frame->media().loaded());
    frame->config().bOpenSoundEffect = true;
    // The shop's worker opens its database from the frame's media table.
    useShop(std::make_unique<kit::RecCShop>(&calls));
    store = std::make_unique<kit::RecCStorageDb>(&calls);
    now() = 1000;
    Os::setTickSource(&readNow);
    kit::resetStates();
    machine = std::make_unique<ClientMachine::Machine>(StateMachine::makeAlias<kit::TopLevelState>());
    ClientMachine::set(machine.get());
    services = machine->box();
    ASSERT_NE(services, nullptr);
    services->mGui = &gui;
    services->mNet = &net;
    services->mGameInfo = &info;
    services->mShop = shop.get();
    services->mStorageDb = store.get();
    services->mAv = &av;
    calls.clear();
  }
  void TearDown() override {
    ClientMachine::set(nullptr);
    // What a lobby entered by the test made for the run (the release deletes them in the program).
    if (services) {
      delete services->mUpdate;
      delete services->mSongStorage;
      delete services->mAvListener;
    }
    machine.reset();
    shop.reset();
    store.reset();
    frame.reset();
    Frame::setProgramFolderOverride("");
    Os::setTickSource(nullptr);
    kit::resetStates();
  }

  // The shop of the services; its worker has started (and logged) before the test goes on,
  // so that nothing else writes to the recording log at the same time.
  void useShop(std::unique_ptr<kit::RecCShop> next) {
    shop = std::move(next);
    if (services) services->mShop = shop.get();
    shop->postOpenGifts();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (shop->pendingCount() != 0 && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(shop->pendingCount(), 0u);
  }
  // Makes S current as the framework's plain transition does: exits, entry, init.
  template <class S>
  void enter() {
    machine->start(StateMachine::makeAlias<S>());
    ASSERT_TRUE(machine->isCurrent<S>());
  }
  // The lines of the named interfaces since the last clear, the window getters left out.
  Lines lines(const std::vector<std::string>& ifaces) const {
    Lines kept;
    for (const std::string& line : calls.lines(ifaces))
      if (line.compare(0, 11, "IGuiMgr.get") != 0) kept.push_back(line);
    return kept;
  }
  // The remembered-account file.
  std::string accountFile() const { return dir.file("media/Sonara/userdata/config/userconfig.xml"); }

  testlog::Scope log;
  testsupport::TempDir dir{"loginstate"};
  testsupport::EnvVar home{"HOME", dir.file("home")};
  testsupport::EnvVar configHome{"XDG_CONFIG_HOME", dir.file("xdg")};
  kit::CallLog calls;
  kit::RecIGuiMgr gui{&calls};
  kit::RecINet net{&calls};
  kit::RecIAv av{&calls};
  std::unique_ptr<kit::RecCShop> shop;
  std::unique_ptr<kit::RecCStorageDb> store;
  CGameInfo info;
  std::unique_ptr<LoginFrame> frame;
  std::unique_ptr<ClientMachine::Machine> machine;
  CStateGameNew::Box* services = nullptr;
};

}  // namespace logintest
