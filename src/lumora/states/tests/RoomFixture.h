/*
 * Builds a complete room client around one call log, so that a test can enter a room, send events
 * and check what reached the windows, network and facade. SetUp puts the doubles and the real
 * objects into the machine's service box, and TearDown undoes this in an order that keeps pointers
 * valid. The enter methods go through request(), which restarts the machine at the top state and
 * changes state from within a dispatched event. Tests then dispatch events through ClientMachine
 * and read the log directly or through the small query helpers. Everything a test wants different
 * in the room record has to be set before entering, because the record is copied at that moment.
 */
#pragma once
// The room states' fixture: the real framework driven through the room inits, the kit's
// recording windows, scene, facade and network plug-in, the real chat object, game
// information, player manager, room manager, transactions and both room machines, a
// recording updater and gift effects, and a recording program host.
#include <gtest/gtest.h>

#include <functional>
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
#include "lumora/features/CRoomManager.h"
#include "lumora/features/SearchRows.h"
#include "lumora/features/TObjectSearch.h"
#include "lumora/features/tests/ChatFixture.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/frame/CTransaction.h"
#include "lumora/frame/FrameConfig.h"
#include "lumora/main/ClientMachine.h"
#include "lumora/states/IStateHost.h"
#include "lumora/states/stage/CStateStage.h"
#include "lumora/states/stage/CStateVj.h"
#include "lumora/states/tests/MadeStores.h"
#include "lumora/stores/IStoreHost.h"
#include "vela_root/testing/RecordingLog.h"

namespace roomtest {

typedef std::vector<std::string> Lines;

class RoomHost : public kit::StateHost {
 public:
  const CFrameMedia& media() const override { return m_media; }
  // Points into the same settings object that SetUp registers as the store host, so a test's
  // change to frameConfig is seen through both hosts.
  const _tFrameConfig* config() const override { return &settings.frameConfig; }
  // Counts the request instead of ending anything, which lets a test go on after it and check the
  // number.
  void close() override { ++closes; }
  void setCloseDirectly(bool on) override { closeDirectly = on; }

  int closes = 0;
  bool closeDirectly = false;
  kit::SettingsHost settings;

 private:
  CFrameMedia m_media;
};

// The setup window answers camera 2.
class SetupWindow : public kit::RecIGuiSetup {
 public:
  using kit::RecIGuiSetup::RecIGuiSetup;
  bool getVideoSet(Gui::_tGuiVideoSet* video) override {
    // The base call comes first so that the path written below is the one that stays.
    kit::RecIGuiSetup::getVideoSet(video);
    video->devicePath = "2";
    return false;
  }
};

class Windows : public kit::ChatGui {
 public:
  explicit Windows(kit::CallLog* log) : kit::ChatGui(log), setup(log, "Setup") {}
  IGuiSetup* getSetup() override {
    // Called for its record in the log; its result is dropped in favour of the member that answers
    // the camera.
    kit::ChatGui::getSetup();
    return &setup;
  }
  SetupWindow setup;
};

// The values behind the pointers the room hands the facade, read during the call.
struct AvRoom {
  std::string address;
  int port = 0, user = 0, camera = 0, room = 0;
};

class Facade : public kit::RecIAv {
 public:
  using kit::RecIAv::RecIAv;
  // Reads through all four pointers at once, so the caller must pass none as null; the copies in
  // `entered` stay usable after the caller's variables are gone.
  void enterRoomWithAvIpAndPort(const std::string& address, const short* port, const int* user, const int* camera,
                                const int* room) override {
    kit::RecIAv::enterRoomWithAvIpAndPort(address, port, user, camera, room);
    entered = {address, *port, *user, *camera, *room};
  }
  void GetNetRate(unsigned char* loss, unsigned char* late, short* roundTrip) override {
    // The base runs before the three results are set, so the fixed figures are what the caller
    // gets.
    kit::RecIAv::GetNetRate(loss, late, roundTrip);
    *loss = 3;
    *late = 5;
    *roundTrip = 120;
  }
  AvRoom entered;
};

// The score records sent, copied during the call.
class Network : public kit::RecINet {
 public:
  using kit::RecINet::RecINet;
  void roomScore(const Net::_tNetSingScore* score) override {
    kit::RecINet::roomScore(score);
    scores.push_back(*score);
  }
  std::vector<Net::_tNetSingScore> scores;
};

// The three ids differ so that a player, owner or room id used in the wrong place shows up in the
// recorded arguments.
const int kSelf = 7;
const int kOwner = 42;
const int kRoom = 300;

class RoomStateTest : public chattest::ChatFixture {
 protected:
  void SetUp() override {
    ChatFixture::SetUp();
    kit::resetStates();
    // Both hosts are registered before the machine and the states exist, so state code finds them
    // from its first call.
    StateHost::set(&host);
    StoreHost::set(&host.settings);
    host.settings.frameConfig.strPreventIndulge = "http://pi.example/a";
    listener = std::make_unique<Av::CAvListener>(&windows, nullptr, &gameInfo);
    machine = std::make_unique<ClientMachine::Machine>(StateMachine::makeAlias<kit::TopLevelState>());
    ClientMachine::set(machine.get());
    // The box belongs to the machine: `services` is good until the machine is reset in TearDown.
    CStateGameNew::Box* s = machine->box();
    statetest::wireCore(s, {&windows, &network, &scene, &av, listener.get(), &songs, &updater, &chat, &gameInfo,
                            &players, &transactions});
    s->mGiftEffect = &gifts;
    s->mRoomPlayerSearch = &roomUsers;
    s->mRoomManager = &roomManager;
    services = s;
    // These flags and timers are static and outlive a test, so a value left by an earlier test
    // would change how this one leaves a room or counts its ticks.
    CStateLobbyNew::s_lobbyBackToLogin = false;
    CStateLobbyNew::s_lobbyExitAfterLogout = false;
    CStateRoomGreenNew::exitAfterRoomLogout = false;
    CStateRoomGreenNew::logoutAfterGiveupMic = false;
    CStateRoomGreenNew::roomTickSeconds = 0.0f;
    CStateRoomHundredNew::exitAfterRoomLogout = false;
    CStateRoomHundredNew::logoutAfterGiveupMic = false;
    CStateRoomHundredNew::roomTickSeconds = 0.0f;
    CStateStageIdle::resultTimer = 0.0f;

    self.idx = kSelf;
    self.nick = "Nick";
    self.account = "acc";
    self.avatarModel = "yadang";
    self.avatarParts.resize(1);
    // The game information and the player manager are told the same player, so both agree on who
    // the user is.
    gameInfo.setSelfInfo(self);
    players.setSelfInfo(self);
    room.roomId = kRoom;
    room.roomKind = 2;
    room.listValue = kOwner;
    room.name = "Garden";
    room.connValue1 = 4;
    room.connValue2 = 9;
    room.connValue3 = 9;
    room.listByte = 20;
    room.avAddress = "10.0.0.5";
    room.avPort = 7000;
    // Drops what the wiring itself recorded; a test starts with an empty log.
    log.clear();
  }
  void TearDown() override {
    // The box is copied first because `services` points into the machine, which is destroyed two
    // lines further down, while the stores named in the box still have to be deleted after the
    // states that use them. The hosts are released last, since leaving states may still ask them.
    const CStateGameNew::Box made = *services;
    ClientMachine::set(nullptr);
    machine.reset();
    statetest::deleteMadeStores(made, {&roomUsers});
    StoreHost::release(&host.settings);
    StateHost::release(&host);
    kit::resetStates();
    ChatFixture::TearDown();
  }

  // Runs the request inside an event of the recording state under the top state.
  void request(const kit::StateAction& action) {
    // Starting again from the top state lets one test enter rooms repeatedly, whatever state the
    // previous round ended in.
    machine->start(StateMachine::makeAlias<kit::TopLevelState>());
    kit::TopLevelState::action = action;
    ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 0.0f);
    // The action is static; left set, it could run again on a later frame event.
    kit::TopLevelState::action = nullptr;
  }
  // The parameter hides the fixture's own `host` member here. The lambda holds copies of both
  // records, so it does not depend on this call's variables.
  void enter(const Net::_tNetPlayerInfo& host = Net::_tNetPlayerInfo()) {
    const Net::_tNetRoomInfo copy = room;
    request([copy, host](StateMachine::_StateBase& s) { s.setState<CStateRoomGreenNew>(copy, host); });
  }
  void enterHundred(const Net::_tNetPlayerInfo& host = Net::_tNetPlayerInfo()) {
    const Net::_tNetRoomInfo copy = room;
    request([copy, host](StateMachine::_StateBase& s) { s.setState<CStateRoomHundredNew>(copy, host); });
  }
  // The room of the kind (the multi-user room when `hundred`), with the log of the
  // entry cleared.
  void enterKind(bool hundred) {
    room.roomKind = hundred ? 0 : 2;
    if (hundred)
      enterHundred();
    else
      enter();
    // A fatal assertion returns from the function it stands in, so this helper has to return void.
    ASSERT_TRUE(hundred ? machine->isCurrent<CStateRoomHundredNew>() : machine->isCurrent<CStateRoomGreenNew>());
    log.clear();
  }
  // Call it while the green room is current, as after enter(); in another state the cast yields
  // null and there is nothing to refer to.
  CStateRoomGreenNew& green() { return *dynamic_cast<CStateRoomGreenNew*>(machine->current()->stateObject()); }
  // Gives one entry per matching call, so comparing the vector checks the number of calls and
  // their values together; it is empty when there was none. The argument index counts from 0 and
  // must name an int.
  std::vector<int> intArgs(const std::string& iface, const std::string& op, size_t arg = 0) const {
    std::vector<int> out;
    for (const kit::Call& call : log.of(iface, op)) out.push_back(call.arg<int>(arg));
    return out;
  }
  std::vector<bool> boolArgs(const std::string& iface, const std::string& op) const {
    std::vector<bool> out;
    for (const kit::Call& call : log.of(iface, op)) out.push_back(call.arg<bool>(0));
    return out;
  }
  // The position of the first chat row that holds the fragment; the log's size when none.
  size_t firstText(const std::string& fragment) const {
    // Rows of the three channels may be written in turns, so each channel keeps its own start
    // position and text.
    size_t begin[3] = {0, 0, 0};
    std::string text[3];
    for (size_t i = 0; i < log.calls.size(); ++i) {
      const kit::Call& call = log.calls[i];
      // The type is tested before the argument is read as an int, because other chat calls may
      // start with something else or have no arguments.
      if (call.iface != "IGuiChat" || call.args.empty() || call.args[0].type() != typeid(int)) continue;
      const int channel = call.arg<int>(0);
      // Keeps the index inside the two arrays of three.
      if (channel < 0 || channel > 2) continue;
      if (call.op == "insertBeginRow") {
        begin[channel] = i;
        text[channel].clear();
      } else if (call.op == "insertText" || call.op == "insertLink") {
        text[channel] += call.arg<std::string>(call.op == "insertText" ? 1 : 5);
        // The search covers the row collected so far, so a fragment split over several inserts is
        // found. With a row begun at call 10 and "Ni" and "ck" inserted at 11 and 12, looking for
        // "Nick" returns 10.
        if (text[channel].find(fragment) != std::string::npos) return begin[channel];
      }
    }
    return log.calls.size();
  }
  // The chat rows of a channel that hold the fragment.
  size_t shown(const std::string& fragment, int channel = 2) const {
    size_t n = 0;
    // The comparison adds 0 or 1, so a row that holds the fragment twice still counts once.
    for (const std::string& row : rows("IGuiChat", channel)) n += row.find(fragment) != std::string::npos;
    return n;
  }
  // Searches the text log, not the recorded calls, so its positions cannot be compared with those
  // of firstText(). The result is the number of lines when nothing matches.
  size_t lineAt(const std::string& fragment) {
    const std::vector<testlog::Line>& all = lines.lines();
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i].text.find(fragment) != std::string::npos) return i;
    return all.size();
  }

  // Members are built in this order and destroyed in reverse. An object that takes pointers to
  // others therefore stands below them, as `gifts` and `roomManager` stand below `chat`.
  testlog::Scope lines;
  RoomHost host;
  Windows windows{&log};
  Network network{&log};
  kit::RecISceneBase scene{&log};
  Facade av{&log};
  kit::RecCSongStorage songs{&log};
  kit::RecCUpdate updater{&log};
  CChat chat{&windows, &network, &gameInfo, &players};
  kit::RecCGiftEffect gifts{&log, &network, &windows, &scene, &gameInfo, &chat};
  CTransactionMgr transactions;
  CRoomPlayerSearch roomUsers;
  CRoomManager roomManager{&windows, &network, &gameInfo, nullptr, &chat, nullptr};
  std::unique_ptr<Av::CAvListener> listener;
  std::unique_ptr<ClientMachine::Machine> machine;
  CStateGameNew::Box* services = nullptr;
  // The template for the next entry; changing it later does not reach a room already entered.
  Net::_tNetRoomInfo room;
};

}  // namespace roomtest
