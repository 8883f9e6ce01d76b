/*
 * Runs the real lobby state in-process with recording doubles in place of windows, network, scene,
 * item store and shop requests, so that a test dispatches an event and then reads what reached the
 * doubles. SetUp writes the files, builds the objects that load them, wires the service box with
 * plain pointers to the fixture's members, and enters the lobby last with the records emptied. The
 * doubles built here share one log, which therefore keeps the order of calls across interfaces.
 * TearDown withdraws the global pointers while the members behind them still exist.
 */
#pragma once
// The lobby's goods events on the real framework: the kit's recording windows, scene,
// facade, network plug-in and item store, a shop manager whose requests are kept, the
// scene's avatar resources of both models, the real player manager over the item store,
// chat object, game information, transaction manager and message centre, and a program
// tree in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CoreServices.h"
#include "clientkit/KitStates.h"
#include "clientkit/MediaDoubles.h"
#include "clientkit/MsgRecorder.h"
#include "clientkit/StateHost.h"
#include "clientkit/StoreDoubles.h"
#include "lumora/features/CAvListener.h"
#include "lumora/features/CChat.h"
#include "lumora/features/tests/ChatFixture.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/frame/CMsgCenter.h"
#include "lumora/frame/CTransaction.h"
#include "lumora/frame/FrameConfig.h"
#include "lumora/main/ClientMachine.h"
#include "lumora/states/IStateHost.h"
#include "lumora/states/tests/ProgramTree.h"
#include "lumora/stores/CUpdate.h"
#include "lumora/stores/IStoreHost.h"
#include "scene/SceneResource.h"
#include "vela_root/testing/RecordingLog.h"
#include "vela_world/ResLoader.h"

namespace shoptest {

typedef std::vector<std::string> Lines;

class Host : public kit::StateHost {
 public:
  // Dereferences programMedia, so the pointer has to be filled before the host is handed to
  // StateHost::set.
  const CFrameMedia& media() const override { return *programMedia; }
  const _tFrameConfig* config() const override { return &settings.frameConfig; }

  kit::SettingsHost settings;
  std::unique_ptr<CFrameMedia> programMedia;
};

// An objectId of -1 marks a part without a bag object, such as the default hair in the tests' own
// look.
inline Net::_tNetAvatarPart part(int objectId, int kind, int itemId) {
  Net::_tNetAvatarPart p;
  p.id = objectId;
  p.kind = kind;
  p.itemId = itemId;
  return p;
}

// Part codes 1 to 6 are the types coat, hair, pants, shoes, face and hand; the models'
// default parts are those of the player manager.
inline void writeAvatars(const testsupport::TempDir& dir) {
  dir.write("scene/avatarconfig.xml",
            "<AvatarConfig><AvatarList><Avatar FileName='yadang.xml'/><Avatar FileName='xiawa.xml'/>"
            "</AvatarList></AvatarConfig>");
  // Turns pairs of id and part name into Part elements in list order; the tests compare ids, so
  // one mesh name serves for each.
  auto parts = [](std::initializer_list<std::pair<int, const char*>> list) {
    std::string xml;
    for (const auto& p : list)
      xml += "<Part ID='" + std::to_string(p.first) + "' File='p.mesh' Part='" + p.second + "'/>";
    return xml;
  };
  // Ids 1 to 6 are yadang's defaults and 1001 to 1004 the goods. There are two goods coats and two
  // hats, so that one item can take the place of another of its type.
  dir.write("scene/yadang.xml", "<Avatar Name='yadang' Sex='1'><PartList>" +
                                    parts({{5, "coat"},
                                           {2, "hair"},
                                           {1, "pants"},
                                           {3, "shoes"},
                                           {6, "face"},
                                           {4, "hand"},
                                           {1001, "coat"},
                                           {1002, "coat"},
                                           {1003, "pants"},
                                           {1004, "shoes"}}) +
                                    "</PartList><DecorationList>"
                                    "<Decoration ID='3001' Link='head' FileType='hat' File='h.mesh'>"
                                    "<Position x='0' y='0' z='0'/><Rotate x='0' y='0' z='0'/></Decoration>"
                                    "<Decoration ID='3002' Link='head' FileType='hat' File='h.mesh'>"
                                    "<Position x='0' y='0' z='0'/><Rotate x='0' y='0' z='0'/></Decoration>"
                                    "</DecorationList></Avatar>");
  // The ids here do not overlap with yadang's, so an id in a result tells which model it came
  // from.
  dir.write(
      "scene/xiawa.xml",
      "<Avatar Name='xiawa' Sex='0'><PartList>" +
          parts({{11, "coat"}, {8, "hair"}, {7, "pants"}, {9, "shoes"}, {12, "face"}, {10, "hand"}, {2001, "coat"}}) +
          "</PartList></Avatar>");
}

class LobbyShopFixture : public chattest::ChatFixture {
 protected:
  void SetUp() override {
    ChatFixture::SetUp();
    kit::resetStates();
    statetest::writeProgramTree(
        dir, "<DirUserConfig Path=\"userdata/config\"/><DirConfig Path=\"config\"/>",
        "<FileUserCfgConfig Name=\"user.xml\"/><FileStorageDb Name=\"storage.db\"/>"
        "<FileCfgForbiddenWord Name=\"words.dat\"/><FileCfgForbiddenWord2 Name=\"words2.dat\"/>",
        {"userdata/config", "config"});
    // Needs the tree written just above, and must come before StateHost::set because Host::media()
    // dereferences it.
    host.programMedia = std::make_unique<CFrameMedia>(dir.file("bin/release"));
    StateHost::set(&host);
    StoreHost::set(&host.settings);
    // The avatar files have to be on disk before resources->load() reads the folder.
    writeAvatars(dir);
    resources = std::make_unique<CResMgr>(nullptr);
    resources->getResLoader()->setConfigFolder(dir.file("scene"));
    resources->load();
    // The scene double hands out a plain pointer; the fixture keeps ownership of the resource
    // manager.
    scene.answer("getResMgr", resources.get());
    shop = std::make_unique<kit::RecPostShop>(&log, host.programMedia.get());
    // Picture names from the catalogues are joined to this folder, so rose.png becomes
    // /pictures/rose.png in the ranking rows.
    shop->setPictureDir("/pictures");
    CUpdate::Options manual;
    // Without its own thread the updater does no background work that could mix with the events a
    // test sends.
    manual.startThread = false;
    updater = std::make_unique<CUpdate>(&gui, nullptr, &songs, nullptr, nullptr, nullptr, manual);
    listener = std::make_unique<Av::CAvListener>(&gui, nullptr, &gameInfo);
    centre.addHandler(&messages);
    machine = std::make_unique<ClientMachine::Machine>(StateMachine::makeAlias<kit::TopLevelState>());
    ClientMachine::set(machine.get());
    CStateGameNew::Box* s = machine->box();
    statetest::wireCore(
        s, {&gui, &net, &scene, &av, listener.get(), &songs, updater.get(), &chat, &gameInfo, &owners, &transactions});
    // Item store and shop manager are not in the list given to wireCore, so they are set by hand
    // before the lobby is entered.
    s->mStorageDb = &store;
    s->mShop = shop.get();
    services = s;
    // These flags are static and outlive a test, so they are put back to a known value for the
    // next one.
    CStateLobbyNew::s_inPracticeRoom = false;
    CStateLobbyNew::s_lobbyKeepFrame = false;
    me.idx = 7;
    me.account = "acc";
    me.nick = "Nick";
    me.avatarModel = "yadang";
    // Coat 1001 is worn as bag object 50 and hair 2 is a default without an object; the expiry and
    // saving tests rely on both.
    me.avatarParts = {part(50, 1, 1001), part(-1, 2, 2)};
    setSelf(me);
    enterLobby();
  }
  void TearDown() override {
    // The global pointer goes first, so that no dispatch can reach a machine that is being
    // destroyed. The machine then goes while the shop, hosts and doubles its states point to still
    // exist.
    ClientMachine::set(nullptr);
    machine.reset();
    centre.removeHandler(&messages);
    shop.reset();
    StoreHost::release(&host.settings);
    StateHost::release(&host);
    Frame::setProgramFolderOverride("");
    kit::resetStates();
    ChatFixture::TearDown();
  }

  // The own player is kept in two places, and both must change together or the states would see
  // two different looks.
  void setSelf(const Net::_tNetPlayerInfo& player) {
    gameInfo.setSelfInfo(player);
    owners.setSelfInfo(player);
  }
  void enterLobby() {
    machine->start(StateMachine::makeAlias<kit::TopLevelState>());
    // The machine starts in the kit's top state, and this hook moves it to the lobby during one
    // frame update. It is cleared right after, so that a later frame does not switch again.
    kit::TopLevelState::action = [](StateMachine::_StateBase& s) { s.setState<CStateLobbyNew>(0); };
    ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 0.0f);
    kit::TopLevelState::action = nullptr;
    // Entering the lobby makes calls of its own; dropping them leaves a test with just what its
    // events cause.
    log.clear();
    shop->posted.clear();
    messages.messages.clear();
  }
  // The cast yields null for another state, so use this only while the lobby is current.
  CStateLobbyNew& lobby() { return *dynamic_cast<CStateLobbyNew*>(machine->current()->stateObject()); }

  // "Iface.op(args)" of the interfaces named, the scene's resource look-ups left out.
  Lines calls(const std::vector<std::string>& ifaces) const {
    Lines out;
    for (const std::string& line : log.lines(ifaces))
      if (line != "ISceneBase.getResMgr()") out.push_back(line);
    return out;
  }
  // arg counts from zero and the results keep call order: usePack(80) followed by usePack(81)
  // gives {80, 81}.
  std::vector<int> intArgs(const std::string& iface, const std::string& op, size_t arg = 0) const {
    std::vector<int> out;
    for (const kit::Call& call : log.of(iface, op)) out.push_back(call.arg<int>(arg));
    return out;
  }
  // The mirror doll's parts put on, in order.
  std::vector<uint32_t> mirrorParts() const {
    std::vector<uint32_t> out;
    for (const kit::Call& call : log.of("ISceneBase", "setPaperDollMirrorPart")) out.push_back(call.arg<uint32_t>(0));
    return out;
  }
  // Announcements: the chat's system channel and the lobby, each with the prefix.
  Lines systemRows() const { return rows("IGuiChat", 2); }
  Lines lobbyRows() const { return rows("IGuiLobbyChat"); }
  // Bag-changed messages delivered.
  size_t bagMessages() const {
    size_t n = 0;
    for (const auto& m : messages.messages) n += m.id == MSG_BAG_CHANGED;
    return n;
  }

  testlog::Scope lines;
  Host host;
  kit::RecISceneBase scene{&log};
  kit::RecIAv av{&log};
  kit::RecCSongStorage songs{&log};
  kit::RecCStorageDb store{&log};
  // Members are built in the order of declaration, so the store stands before the player manager
  // and that before the chat, which take their addresses.
  CPlayerMgr owners{&store};
  CChat chat{&gui, &net, &gameInfo, &owners};
  CTransactionMgr transactions;
  CMsgCenter centre;
  kit::RecMsgHandler messages;
  // These are made in SetUp rather than here because their files or hosts must be in place first.
  std::unique_ptr<CResMgr> resources;
  std::unique_ptr<kit::RecPostShop> shop;
  std::unique_ptr<CUpdate> updater;
  std::unique_ptr<Av::CAvListener> listener;
  std::unique_ptr<ClientMachine::Machine> machine;
  // Taken from the machine and not owned; use it only between SetUp and TearDown.
  CStateGameNew::Box* services = nullptr;
  Net::_tNetPlayerInfo me;
};

}  // namespace shoptest
