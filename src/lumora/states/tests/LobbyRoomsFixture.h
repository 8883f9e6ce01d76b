#pragma once
// The lobby's room handlers on the real framework: the kit's recording windows, scene,
// facade and network plug-in, the real chat object, game information, player manager,
// transaction manager and permission table (written by the test), and a temporary media
// tree whose picture folder is "userdata/roomicon".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CoreServices.h"
#include "clientkit/KitStates.h"
#include "clientkit/MediaDoubles.h"
#include "clientkit/StateHost.h"
#include "clientkit/StoreDoubles.h"
#include "lumora/features/CAvListener.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CPermissionManagerEx.h"
#include "lumora/features/tests/ChatFixture.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/frame/CTransaction.h"
#include "lumora/frame/FrameHelpers.h"
#include "lumora/main/ClientMachine.h"
#include "lumora/states/IStateHost.h"
#include "lumora/states/tests/MadeStores.h"
#include "lumora/stores/CUpdate.h"
#include "lumora/stores/IStoreHost.h"
#include "support/TempDir.h"
#include "vela_root/testing/RecordingLog.h"

namespace roomtest {

namespace fs = std::filesystem;

inline void writeFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A program folder "<root>/bin/release" whose media table names the picture folder.
inline std::string programFolder(const std::string& root) {
  fs::create_directories(root + "/bin/release");
  writeFile(root + "/media/Sonara/Media.dog",
            Frame::toHexPairs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Media><Dir>"
                              "<DirRoomIcon Path=\"userdata/roomicon\"/></Dir></Media>\n"));
  return root + "/bin/release";
}

// The permission table of the tests: option 1 (a password room without the password) for
// owners, option 2 (a closed room) for owners and hosts, option 3 (members only) for red
// crowns.
inline const char* permissionTable() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rights>"
         "<rightdetail type=\"1\" optionid=\"1\"><USER userid=\"1\" property=\"1\"/></rightdetail>"
         "<rightdetail type=\"1\" optionid=\"2\"><USER userid=\"1\" property=\"1\"/>"
         "<USER userid=\"4\" property=\"1\"/></rightdetail>"
         "<rightdetail type=\"1\" optionid=\"3\"><USER userid=\"10\" property=\"1\"/></rightdetail>"
         "</rights>\n";
}

// The program and the stores' host over one media table.
class Host : public kit::StateHost {
 public:
  explicit Host(const std::string& root) : m_media(programFolder(root)), m_stores(*this) {}
  const CFrameMedia& media() const override { return m_media; }
  const _tFrameConfig* config() const override { return &frameConfig; }

  IStoreHost* stores() { return &m_stores; }
  std::string pictureFolder() const { return m_media.path(CFrameMedia::DirRoomIcon); }
  _tFrameConfig frameConfig;

 private:
  class Stores : public IStoreHost {
   public:
    explicit Stores(Host& host) : m_host(host) {}
    const CFrameMedia* media() const override { return &m_host.m_media; }
    const _tFrameConfig* config() const override { return &m_host.frameConfig; }
    bool isFullScreen() const override { return false; }
    uintptr_t windowId() const override { return 0; }
    bool windowPosition(int&, int&) const override { return false; }
    bool windowSize(int&, int&) const override { return false; }
    void moveWindow(int, int) override {}

   private:
    Host& m_host;
  };
  CFrameMedia m_media;
  Stores m_stores;
};

// Room flags of the records the tests make.
enum Flag { kPassword = 1, kMembersOnly = 2, kClosed = 4 };

inline Net::_tNetRoomInfo roomRecord(int id, uint32_t kind, const std::string& name = "", int flags = 0) {
  Net::_tNetRoomInfo room;
  room.roomId = id;
  room.roomKind = kind;
  room.name = name.empty() ? "room" + std::to_string(id) : name;
  room.serverAddress = "10.0.0." + std::to_string(id % 250);
  room.serverPort = static_cast<int16_t>(7000 + id % 1000);
  room.hasPassword = flags & kPassword ? 1 : 0;
  room.panelFlag2 = flags & kMembersOnly ? 1 : 0;
  room.panelFlag1 = flags & kClosed ? 1 : 0;
  room.connValue1 = 3;
  room.connValue2 = 1;
  room.connValue3 = 2;
  room.listByte = 50;
  return room;
}

class LobbyRoomsFixture : public chattest::ChatFixture {
 protected:
  void SetUp() override {
    ChatFixture::SetUp();
    ASSERT_TRUE(tree.ok());
    kit::resetStates();
    StateHost::set(&host);
    StoreHost::set(host.stores());
    writeFile(tree.file("rights/rightEx.xml"), permissionTable());
    ASSERT_TRUE(rights.load(tree.file("rights")));
    CUpdate::Options manual;
    manual.startThread = false;
    updater = std::make_unique<CUpdate>(&gui, nullptr, &songs, nullptr, nullptr, nullptr, manual);
    listener = std::make_unique<Av::CAvListener>(&gui, nullptr, &gameInfo);
    machine = std::make_unique<ClientMachine::Machine>(StateMachine::makeAlias<kit::TopLevelState>());
    ClientMachine::set(machine.get());
    services = machine->box();
    statetest::wireCore(services, {&gui, &net, &scene, &av, listener.get(), &songs, updater.get(), &chat, &gameInfo,
                                   &players, &transactions});
    services->mPermissionMgr = &rights;
    self.idx = 7;
    self.nick = "Nick";
    self.avatarModel = "yadang";
    gameInfo.setSelfInfo(self);
    CStateLobbyNew::s_inPracticeRoom = false;
    enterLobby();
    log.clear();
  }
  void TearDown() override {
    // The stores the handlers made; the release state deletes them in the program.
    const CStateGameNew::Box made = *services;
    ClientMachine::set(nullptr);
    machine.reset();
    statetest::deleteMadeStores(made);
    StoreHost::release(host.stores());
    StateHost::release(&host);
    kit::resetStates();
    ChatFixture::TearDown();
  }
  // Makes the lobby current through the plain transition from the room states.
  void enterLobby() {
    machine->start(StateMachine::makeAlias<kit::TopLevelState>());
    kit::TopLevelState::action = [](StateMachine::_StateBase& s) { s.setState<CStateLobbyNew>(0); };
    ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 0.0f);
    kit::TopLevelState::action = nullptr;
    ASSERT_TRUE(machine->isCurrent<CStateLobbyNew>());
  }
  CStateLobbyNew& lobby() { return *dynamic_cast<CStateLobbyNew*>(machine->current()->stateObject()); }
  void addRoom(const Net::_tNetRoomInfo& room) {
    ClientMachine::dispatch(&CStateGameNew::eventNetAddRoomListItem, room);
  }
  void setSelf(const Net::_tNetPlayerInfo& player) {
    self = player;
    gameInfo.setSelfInfo(player);
  }

  // The calls of one window's double (its object name in the manager, e.g. "MsgBoxLogin").
  std::vector<kit::Call> windowCalls(const std::string& object, const std::string& op) const {
    std::vector<kit::Call> out;
    for (const kit::Call& call : log.calls)
      if (call.object == object && call.op == op) out.push_back(call);
    return out;
  }
  // Lobby prompts holding the text.
  size_t prompted(const std::string& text) const {
    size_t n = 0;
    for (const std::string& row : rows("IGuiLobbyChat")) n += row.find(text) != std::string::npos;
    return n;
  }

  testlog::Scope lines;
  testsupport::TempDir tree{"lobby_rooms"};
  Host host{tree.path()};
  kit::RecISceneBase scene{&log};
  kit::RecIAv av{&log};
  kit::RecCSongStorage songs{&log};
  CChat chat{&gui, &net, &gameInfo, &players};
  CTransactionMgr transactions;
  CPermissionManagerEx rights;
  std::unique_ptr<CUpdate> updater;
  std::unique_ptr<Av::CAvListener> listener;
  std::unique_ptr<ClientMachine::Machine> machine;
  CStateGameNew::Box* services = nullptr;
};

}  // namespace roomtest
