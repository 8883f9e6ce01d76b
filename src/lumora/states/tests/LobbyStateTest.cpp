// The lobby state and avatar creation on the real framework: the kit's recording windows,
// scene, facade and network plug-in, the real chat object, game information, player
// manager and transaction manager, and a recording program host.
#include <gtest/gtest.h>

#include <ctime>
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
#include "lumora/features/tests/ChatFixture.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/frame/CTransaction.h"
#include "lumora/frame/FrameConfig.h"
#include "lumora/main/ClientMachine.h"
#include "lumora/states/IStateHost.h"
#include "lumora/stores/CUpdate.h"
#include "lumora/stores/IStoreHost.h"
#include "lumora/transactions/TransactionKit.h"
#include "vela_root/testing/RecordingLog.h"

namespace {

typedef std::vector<std::string> Lines;

// The program: close requests are counted.
class Host : public kit::StateHost {
 public:
  const CFrameMedia& media() const override { return m_media; }
  void close() override { ++closes; }
  void setCloseDirectly(bool on) override { closeDirectly = on; }

  int closes = 0;
  bool closeDirectly = false;
  kit::SettingsHost settings;
  // An alias into settings, the object SetUp registers with StoreHost, so a test that edits
  // host.frameConfig changes the configuration that object carries. A copied Host would still
  // refer to the settings of the original.
  _tFrameConfig& frameConfig = settings.frameConfig;

 private:
  CFrameMedia m_media;
};

// Every "evt_net_ongetplayerinfo" offered, with its error flag.
class InfoWatcher : public CTransactionHandle {
 public:
  // The vector is borrowed: it has to stay alive for as long as events can still reach this
  // handle.
  explicit InfoWatcher(std::vector<int>* seen) : m_seen(seen) {
    m_name = "watch";
    m_multi = true;
  }
  void onEvent(CTransactionEvent& event) override {
    Tx::PlayerAnswer answer;
    // The name is tested first, so the answer is read only from a player-information event. Flags
    // are appended in the order of the offers, which lets a test see how often one reply was
    // offered.
    if (event.getName() == Tx::kPlayerInfo && Tx::readPlayerAnswer(event, answer)) m_seen->push_back(answer.error);
  }
  // The watcher never reports itself finished, because its test expects one handle to record
  // several replies in a row.
  bool isFinished() override { return false; }

 private:
  std::vector<int>* m_seen;
};

// Local time eight hours east of UTC.
bool eastEight(int64_t clock, std::tm& local) {
  // The shift happens before the UTC conversion, so the result doesn't depend on the time zone of
  // the machine running the tests. Clock 0, for example, gives 08:00 on 1 January 1970.
  const std::time_t shifted = static_cast<std::time_t>(clock + 8 * 3600);
  return gmtime_r(&shifted, &local) != nullptr;
}

Net::_tNetAvatarPart part(int kind, int itemId) {
  Net::_tNetAvatarPart p;
  p.kind = kind;
  p.itemId = itemId;
  return p;
}

// Drives the real states through a real machine. SetUp wires the recording doubles and real
// services into the machine's box, request() or loginInit() brings the machine into a state, and
// ClientMachine::dispatch() then delivers events to it. The tests read the results from the shared
// call log, the text log in lines, the static lobby flags and the service objects. Tests clear the
// call log between steps so that counts refer to one step.
class LobbyStateTest : public chattest::ChatFixture {
 protected:
  void SetUp() override {
    ChatFixture::SetUp();
    // The kit's state actions are static, so what an earlier test left in them has to go before
    // this test starts a machine.
    kit::resetStates();
    StateHost::set(&host);
    StoreHost::set(&host.settings);
    host.frameConfig.strPreventIndulge = "http://pi.example/a";
    CUpdate::Options manual;
    // With its thread option off, the updater adds no background activity to a test that counts
    // and orders recorded calls.
    manual.startThread = false;
    updater = std::make_unique<CUpdate>(&gui, nullptr, &songs, nullptr, nullptr, nullptr, manual);
    listener = std::make_unique<Av::CAvListener>(&gui, nullptr, &gameInfo);
    machine = std::make_unique<ClientMachine::Machine>(StateMachine::makeAlias<kit::TopLevelState>());
    ClientMachine::set(machine.get());
    CStateGameNew::Box* s = machine->box();
    // The box is what the states work on, so it is wired before request() starts the machine for
    // the first time.
    statetest::wireCore(
        s, {&gui, &net, &scene, &av, listener.get(), &songs, updater.get(), &chat, &gameInfo, &players, &transactions});
    s->mStorageDb = &store;
    // Kept so that tests can read values such as mOnlineMinutes and mServerClock directly.
    services = s;
    // These three flags are static and outlive the machine. The logout and guide tests leave them
    // changed, so each test starts from all three cleared.
    CStateLobbyNew::s_lobbyBackToLogin = false;
    CStateLobbyNew::s_lobbyExitAfterLogout = false;
    CStateLobbyNew::s_lobbyKeepFrame = false;
    // The default player has both a model and a part, which is what lets a login init stay in the
    // lobby. Tests that want avatar creation from the login init remove one of the two. The id 7
    // is the own id that later checks look for.
    player.idx = 7;
    player.account = "acc";
    player.nick = "Nick";
    player.avatarModel = "yadang";
    player.avatarParts = {part(2, 2)};
    // Calls recorded while the services were being built are dropped, so counts start at zero for
    // the test body.
    log.clear();
  }
  void TearDown() override {
    // The global pointer is cleared before the machine is destroyed, so it never refers to a dead
    // object.
    ClientMachine::set(nullptr);
    machine.reset();
    // The clock conversion is static too. The midnight test installs eastEight, which must not
    // carry over into other tests.
    CStateLobbyNew::setLocalTime(nullptr);
    StoreHost::release(&host.settings);
    StateHost::release(&host);
    kit::resetStates();
    ChatFixture::TearDown();
  }

  // Runs the request inside an event of the recording state under the top state.
  void request(const kit::StateAction& action) {
    // Each request starts again from the top state, so it doesn't matter which state the previous
    // step ended in. That is what lets the table tests loop over cases in one machine.
    machine->start(StateMachine::makeAlias<kit::TopLevelState>());
    kit::TopLevelState::action = action;
    // A frame of 0 seconds gives the action an event to run in without adding frame time to the
    // minute or pulse counters.
    ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 0.0f);
    // Without this, a later frame event that reaches the top state would run the same transition
    // again.
    kit::TopLevelState::action = nullptr;
  }
  // Enters the lobby through the init that takes a lobby record, a player record and a page, here
  // page 0. Depending on the player's avatar the machine ends in the lobby or in avatar creation,
  // so callers check the current state afterwards.
  void loginInit(const Net::_tNetPlayerInfo& self) {
    Net::_tNetLobbyInfo lobby;
    lobby.lobbyId = 3;
    request([&](StateMachine::_StateBase& s) { s.setState<CStateLobbyNew>(lobby, self, 0); });
  }
  // Valid only while the lobby is the current state, since the cast gives null for any other
  // state. The same holds for creation() and its state.
  CStateLobbyNew& lobby() { return *dynamic_cast<CStateLobbyNew*>(machine->current()->stateObject()); }
  CStateCreateAvatarNew& creation() { return *dynamic_cast<CStateCreateAvatarNew*>(machine->current()->stateObject()); }
  // Collects one argument of every matching call in call order. Comparing the result with a vector
  // therefore checks number, order and values together: {601, 0} means exactly two calls, first
  // 601, then 0. No matching call gives an empty vector.
  std::vector<int> intArgs(const std::string& iface, const std::string& op, size_t arg = 0) const {
    std::vector<int> out;
    for (const kit::Call& call : log.of(iface, op)) out.push_back(call.arg<int>(arg));
    return out;
  }
  // The lobby prompts and the chat's system-channel rows that hold the text.
  size_t shown(const std::string& text) const {
    size_t n = 0;
    // The comparison adds 0 or 1, so a row counts once even if it holds the text twice, while a
    // message shown in both windows counts as 2.
    for (const std::string& row : rows("IGuiLobbyChat")) n += row.find(text) != std::string::npos;
    for (const std::string& row : rows("IGuiChat", 2)) n += row.find(text) != std::string::npos;
    return n;
  }

  testlog::Scope lines;
  Host host;
  kit::RecISceneBase scene{&log};
  kit::RecIAv av{&log};
  kit::RecCSongStorage songs{&log};
  kit::RecCStorageDb store{&log};
  CChat chat{&gui, &net, &gameInfo, &players};
  CTransactionMgr transactions;
  std::unique_ptr<CUpdate> updater;
  std::unique_ptr<Av::CAvListener> listener;
  std::unique_ptr<ClientMachine::Machine> machine;
  // Borrowed from the machine, which TearDown destroys.
  CStateGameNew::Box* services = nullptr;
  Net::_tNetPlayerInfo player;
};

// ---- Avatar creation ------------------------------------------------------------------------

TEST_F(LobbyStateTest, APlayerWithoutAvatarLeavesTheLoginInitForAvatarCreationAfterChatAndMail) {
  // The first pass removes the parts and keeps the model, the second does the opposite. Either gap
  // alone must be enough to send the player to avatar creation.
  for (int noName = 0; noName < 2; ++noName) {
    Net::_tNetPlayerInfo self = player;
    if (noName)
      self.avatarModel.clear();
    else
      self.avatarParts.clear();
    log.clear();
    loginInit(self);
    EXPECT_TRUE(machine->isCurrent<CStateCreateAvatarNew>());
    const size_t editor = firstCall("IGuiEditAvatar", "show");
    // Makes sure the editor was really shown, so that the order checks below compare against a
    // real position in the log.
    ASSERT_LT(editor, log.calls.size());
    EXPECT_LT(firstCall("IGuiEmail", "createEditor"), editor);
    EXPECT_LT(firstCall("IGuiChat", "resetTarget"), editor);
    EXPECT_LT(firstCall("IGuiAddPhrase", "setUser"), editor);
    EXPECT_EQ(log.count("INet", "takePackItems"), 0u);
    // Only the editor's menu mode.
    EXPECT_EQ(intArgs("IGuiSystemMenu", "setMode"), (std::vector<int>{1}));
    // Fetching the pack items and reporting the login time belong to an init that stays in the
    // lobby, as the next test shows. Here the init has to stop before both.
    EXPECT_EQ(log.count("INet", "reportUiLoginTime"), 0u);
    EXPECT_TRUE(lines.contains(0, "game  ：CStateLobbyNew::init() 1"));
  }
}

TEST_F(LobbyStateTest, TheChatColourFollowsTheVipStandingAndACertifiedPlayerGetsNoPrompt) {
  struct Case {
    // Both values count. Level 450 with the flag set gives red and level 5 gives orange, but level
    // 450 without the flag, or the flag with level 0, gives the plain white. The gender columns
    // follow the same condition: they appear in the two coloured cases and not in the white ones.
    uint32_t vipLevel, isVip;
    uint8_t certified;
    const char* colour;
    bool genderColumns;  // the room list's VIP columns
  } const cases[] = {{450, 1, 0, "ffff0000", true},
                     {5, 1, 1, "ffffa500", true},
                     {450, 0, 1, "ffffffff", false},
                     {0, 1, 0, "ffffffff", false}};
  for (const Case& c : cases) {
    Net::_tNetPlayerInfo self = player;
    self.vipLevel = c.vipLevel;
    self.isVip = c.isVip;
    self.userFlag = c.certified;
    log.clear();
    loginInit(self);
    EXPECT_TRUE(machine->isCurrent<CStateLobbyNew>());
    EXPECT_EQ(gui.chat.colour(), c.colour) << c.vipLevel;
    ASSERT_EQ(log.count("IGuiRoomList", "setShowGenderColumns"), 1u);
    EXPECT_EQ(log.of("IGuiRoomList", "setShowGenderColumns")[0].arg<bool>(0), c.genderColumns) << c.vipLevel;
    // The address in the prompt is the one SetUp put into the frame configuration. A certified
    // player must not see the prompt in either window.
    EXPECT_EQ(shown("您还没有进行防沉迷认证，请登录http://pi.example/a 进行认证"), c.certified ? 0u : 1u);
    EXPECT_EQ(intArgs("INet", "takePackItems"), (std::vector<int>{7}));
    EXPECT_EQ(intArgs("IGuiSystemMenu", "setMode"), (std::vector<int>{3}));
    // The lobby login's time, reported last.
    ASSERT_FALSE(log.calls.empty());
    EXPECT_EQ(intArgs("INet", "reportUiLoginTime"), (std::vector<int>{1}));
    // Checks the position as well as the count: any call added to the init after the report makes
    // this fail.
    EXPECT_EQ(log.calls.back().op, "reportUiLoginTime");
  }
}

TEST_F(LobbyStateTest, AvatarCreationChecksNicknamesAndKeepsTheOutfit) {
  // Each row ties an item id to a part code. The selection steps below depend on these three rows,
  // and on 3333 having none.
  store.rows[1050] = kit::itemRow(1050, 2);  // a second hair
  store.rows[1042] = kit::itemRow(1042, 2);
  store.rows[2000] = kit::itemRow(2000, 9);  // a part code outside the six
  Net::_tNetPlayerInfo self = player;
  self.avatarParts.clear();
  loginInit(self);
  ASSERT_TRUE(machine->isCurrent<CStateCreateAvatarNew>());
  CStateCreateAvatarNew& state = creation();
  EXPECT_EQ(state.modelName(), "yadang");
  // The male default model goes with kind 3, while the female test further down expects kind 1.
  EXPECT_EQ(state.avatarKind(), 3);
  ASSERT_EQ(state.outfit().size(), 6u);

  // Local refusals: the tip's text, the buttons enabled again, nothing sent.
  struct Name {
    const char* nickname;
    const char* tip;
  } const names[] = {
      {"'", "昵称不可以包含特殊字符(')！"}, {"", "昵称不可以为空！"}, {"a'b", "昵称不可以包含特殊字符(')！"}};
  for (const Name& n : names) {
    log.clear();
    ClientMachine::dispatch(&CStateGameNew::eventGuiCreateAvatarOnConfirm, std::string(n.nickname));
    ASSERT_EQ(log.count("IGuiTip", "show"), 1u) << n.nickname;
    EXPECT_EQ(log.of("IGuiTip", "show")[0].arg<std::string>(0), n.tip);
    // The last call decides, because the buttons may have been switched more than once while the
    // name was handled.
    EXPECT_EQ(log.of("IGuiEditAvatar", "setButtonsEnabled").back().arg<bool>(0), true);
    EXPECT_EQ(log.count("INet", "createAvatar"), 0u);
  }

  // Two hairs leave one hair entry with the second id; a new part code adds a seventh.
  ClientMachine::dispatch(&CStateGameNew::eventGuiCreateAvatarOnSelectPart, 1042);
  ClientMachine::dispatch(&CStateGameNew::eventGuiCreateAvatarOnSelectPart, 1050);
  ClientMachine::dispatch(&CStateGameNew::eventGuiCreateAvatarOnSelectPart, 2000);
  ClientMachine::dispatch(&CStateGameNew::eventGuiCreateAvatarOnSelectPart, 3333);  // unknown: preview only
  ASSERT_EQ(state.outfit().size(), 7u);
  size_t hairs = 0;
  for (const Net::_tNetAvatarPart& p : state.outfit())
    if (p.kind == 2) {
      ++hairs;
      EXPECT_EQ(p.itemId, 1050);
    }
  EXPECT_EQ(hairs, 1u);
  EXPECT_EQ(state.outfit()[6].kind, 9);
  EXPECT_EQ(state.outfit()[6].itemId, 2000);
  // One preview call for each of the four selections, the unknown item included.
  EXPECT_EQ(log.count("ISceneBase", "setPaperDollMePart"), 4u);

  // A good name goes out with the outfit, the buttons disabled.
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiCreateAvatarOnConfirm, std::string("Good"));
  ASSERT_EQ(log.count("INet", "createAvatar"), 1u);
  EXPECT_EQ(log.of("INet", "createAvatar")[0].arg<std::string>(1), "yadang");
  EXPECT_EQ(log.of("INet", "createAvatar")[0].arg<std::vector<Net::_tNetAvatarPart>>(2).size(), 7u);
  // The buttons end up disabled while the answer is awaited. The refusal at the end of this test
  // is what enables them again.
  EXPECT_EQ(log.of("IGuiEditAvatar", "setButtonsEnabled").back().arg<bool>(0), false);

  // Reset: the six defaults and the default preview again, the kind unchanged.
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiCreateAvatarOnReset);
  // The arrays are read in pairs: code 2 wears item 2, code 3 item 1, code 4 item 3, and so on.
  // Order is checked too, and the size of six shows that the added code 9 entry is gone.
  const int codes[6] = {2, 3, 4, 6, 1, 5}, items[6] = {2, 1, 3, 4, 5, 6};
  ASSERT_EQ(state.outfit().size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(state.outfit()[i].kind, codes[i]);
    EXPECT_EQ(state.outfit()[i].itemId, items[i]);
  }
  EXPECT_EQ(state.avatarKind(), 3);
  ASSERT_EQ(log.count("ISceneBase", "showPaperDollMe"), 1u);
  EXPECT_EQ(log.of("ISceneBase", "showPaperDollMe")[0].arg<std::string>(1), "yadang");

  // A refusal shows the plug-in's message and re-enables the editor.
  log.clear();
  // A non-zero result is a refusal, so the empty nickname, model and parts that come with it must
  // not lead to the lobby.
  ClientMachine::dispatch(&CStateGameNew::eventNetOnCreateAvatar, 5, std::string("名字已存在"), std::string(),
                          std::string(), std::vector<Net::_tNetAvatarPart>());
  EXPECT_TRUE(machine->isCurrent<CStateCreateAvatarNew>());
  ASSERT_EQ(log.count("IGuiTip", "show"), 1u);
  EXPECT_EQ(log.of("IGuiTip", "show")[0].arg<std::string>(0), "名字已存在");
  EXPECT_EQ(log.count("IGuiEditAvatar", "enableButtons"), 1u);
}

TEST_F(LobbyStateTest, TheFemaleModelOffersItsChoicesAndDefaultItems) {
  Net::_tNetPlayerInfo self = player;
  self.male = 0;
  self.avatarModel.clear();
  // Enters the creation state directly instead of through the lobby's login init, so the editor is
  // the first thing this request shows.
  request([&](StateMachine::_StateBase& s) { s.setState<CStateCreateAvatarNew>(self); });
  ASSERT_TRUE(machine->isCurrent<CStateCreateAvatarNew>());
  EXPECT_EQ(creation().modelName(), "xiawa");
  EXPECT_EQ(creation().avatarKind(), 1);
  std::vector<int> items;
  for (const Net::_tNetAvatarPart& p : creation().outfit()) items.push_back(p.itemId);
  // The order is that of the outfit's entries, not ascending: the first default is item 8 and the
  // second item 7.
  EXPECT_EQ(items, (std::vector<int>{8, 7, 9, 10, 11, 12}));
  const std::vector<kit::Call> shows = log.of("IGuiEditAvatar", "show");
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_EQ(shows[0].arg<bool>(0), false);
  EXPECT_EQ(shows[0].arg<std::string>(1), "Nick");
  const auto& choices = shows[0].arg<std::vector<Gui::_tGuiAvatarPartInfo>>(2);
  ASSERT_EQ(choices.size(), 12u);
  EXPECT_EQ(choices[0].name, "xiawa_hair_0014");
  EXPECT_EQ(choices[0].id, 1122);
  EXPECT_EQ(choices[11].name, "xiawa_shoes_0006");
  EXPECT_EQ(choices[11].id, 1092);
  EXPECT_TRUE(shows[0].arg<std::vector<Gui::_tGuiAvatarPartInfo>>(3).empty());
}

TEST_F(LobbyStateTest, ACreatedAvatarIsStoredInBothOwnRecordsBeforeTheLobbyInitRuns) {
  // The own record starts without model and parts, so the values checked later can only come from
  // the server's answer.
  Net::_tNetPlayerInfo self = player;
  self.avatarModel.clear();
  self.avatarParts.clear();
  gameInfo.setSelfInfo(self);
  request([&](StateMachine::_StateBase& s) { s.setState<CStateCreateAvatarNew>(self); });
  // The lobby's init sees the records already changed.
  std::string seenNick;
  kit::LobbyLevelState::action = nullptr;
  log.clear();
  const std::vector<Net::_tNetAvatarPart> parts = {part(2, 1002), part(3, 1001)};
  ClientMachine::dispatch(&CStateGameNew::eventNetOnCreateAvatar, 0, std::string(), std::string("NewNick"),
                          std::string("yadang"), parts);
  EXPECT_TRUE(machine->isCurrent<CStateLobbyNew>());
  // The game information and the player manager each hold their own copy of the player, and both
  // must change. The answer carries nickname, model and parts but no account, so "acc" shows that
  // the rest of the record is kept.
  for (const Net::_tNetPlayerInfo* record : {gameInfo.getSelfInfo(), &players.getSelfInfo()}) {
    EXPECT_EQ(record->nick, "NewNick");
    EXPECT_EQ(record->account, "acc");
    EXPECT_EQ(record->avatarModel, "yadang");
    ASSERT_EQ(record->avatarParts.size(), 2u);
    EXPECT_EQ(record->avatarParts[1].itemId, 1001);
  }
  // The creation state's exit removed the preview before the lobby showed its card.
  EXPECT_LT(firstCall("ISceneBase", "hidePaperDollMe"), firstCall("IGuiLobbyCtrl", "reset"));
  EXPECT_EQ(intArgs("IGuiLobbyCtrl", "reset"), (std::vector<int>{0}));
  EXPECT_TRUE(lines.contains(0, "game  ：CStateLobby - init( my_info )"));
}

// ---- Life cycle ------------------------------------------------------------------------------

TEST_F(LobbyStateTest, TheLobbyOpensThePageItsInitIsGivenAndTheGuideKeepsTheFrameOnce) {
  Net::_tNetLobbyInfo lobbyRecord;
  struct Case {
    const char* from;
    kit::StateAction request;
    // The page the lobby control must be reset to. The init without arguments opens page 0, the
    // same as an explicit 0.
    int page;
  } const cases[] = {
      {"practice room", [](StateMachine::_StateBase& s) { s.setState<CStateLobbyNew>(1); }, 1},
      {"multi-user room", [](StateMachine::_StateBase& s) { s.setState<CStateLobbyNew>(); }, 0},
      {"avatar creation", [&](StateMachine::_StateBase& s) { s.setState<CStateLobbyNew>(player, 0); }, 0},
      {"lobby list", [&](StateMachine::_StateBase& s) { s.setState<CStateLobbyNew>(lobbyRecord, player, 0); }, 0},
  };
  // The first two requests carry no player record, so the own player is placed in the game
  // information beforehand.
  gameInfo.setSelfInfo(player);
  for (const Case& c : cases) {
    log.clear();
    request(c.request);
    EXPECT_TRUE(machine->isCurrent<CStateLobbyNew>()) << c.from;
    EXPECT_EQ(intArgs("IGuiLobbyCtrl", "reset"), (std::vector<int>{c.page})) << c.from;
    EXPECT_EQ(log.count("IGuiMgr", "switchFrame"), 1u) << c.from;
  }
  // Back from a room the own stamp marks of the room lists are cleared.
  for (int page : {0, 1}) {
    log.clear();
    request([page](StateMachine::_StateBase& s) { s.setState<CStateLobbyNew>(page); });
    const std::vector<kit::Call> cleared = log.of("IGuiRoomControl", "clearUserImage");
    ASSERT_EQ(cleared.size(), 1u);
    // The marks are cleared for the own id 7, whichever page is opened.
    EXPECT_EQ(cleared[0].arg<int>(0), 7);
    EXPECT_EQ(cleared[0].arg<int>(1), 0);
  }
  // The guide's button starts the guide and keeps the frame for the next plain init.
  ClientMachine::dispatch(&CStateGameNew::eventGuiLobbyCtrlOnClickedBtnGreenHandMission);
  EXPECT_TRUE(machine->isCurrent<CStateLobbyGreenHandMission>());
  EXPECT_TRUE(CStateLobbyNew::s_lobbyKeepFrame);
  log.clear();
  // This init uses up the flag: the frame isn't switched and the flag is cleared. The identical
  // init after it therefore switches the frame again, which shows that the exemption lasts for one
  // init.
  request([](StateMachine::_StateBase& s) { s.setState<CStateLobbyNew>(0); });
  EXPECT_EQ(log.count("IGuiMgr", "switchFrame"), 0u);
  EXPECT_FALSE(CStateLobbyNew::s_lobbyKeepFrame);
  log.clear();
  request([](StateMachine::_StateBase& s) { s.setState<CStateLobbyNew>(0); });
  EXPECT_EQ(log.count("IGuiMgr", "switchFrame"), 1u);
}

TEST_F(LobbyStateTest, TheLogoutTableDecidesWhereTheLobbyGoes) {
  struct Case {
    // The flags are tried in order. Back-to-login wins even when exit is set as well; exit alone
    // ends the program whatever the result says. With neither set, row 2 needs both a non-zero
    // result and a message: result 3 with an empty text, or result 0 with "fine", takes row 3.
    bool backToLogin, exitAfter;
    int result;
    const char* message;
    const char* row;  // the lobby's log line of the row; null for the program's end
    bool backAfter;
  } const cases[] = {
      {true, false, 3, "busy", "CStateLobbyNew::eventNetOnLogoutLobby() 1", true},
      {true, true, 0, "", "CStateLobbyNew::eventNetOnLogoutLobby() 1", true},
      {false, true, 3, "busy", nullptr, false},
      {false, false, 3, "busy", "CStateLobbyNew::eventNetOnLogoutLobby() 2", false},
      {false, false, 3, "", "CStateLobbyNew::eventNetOnLogoutLobby() 3", false},
      {false, false, 0, "fine", "CStateLobbyNew::eventNetOnLogoutLobby() 3", false},
  };
  for (const Case& c : cases) {
    request([](StateMachine::_StateBase& s) { s.setState<CStateLobbyNew>(0); });
    // Set after the lobby is entered, so that the case's own values are in force when the logout
    // answer arrives.
    CStateLobbyNew::s_lobbyBackToLogin = c.backToLogin;
    CStateLobbyNew::s_lobbyExitAfterLogout = c.exitAfter;
    host.closes = 0;
    host.closeDirectly = false;
    log.clear();
    // Neighbouring cases expect the same log line, for example row 1 twice. A line left over from
    // the previous case would make the check pass without the state having written it.
    lines.lines().clear();
    ClientMachine::dispatch(&CStateGameNew::eventNetOnLogoutLobby, c.result, std::string(c.message));
    const std::string what = std::string(c.row ? c.row : "exit") + " / " + c.message;
    // The network's room data is dropped exactly once on each path, including the one that closes
    // the program.
    EXPECT_EQ(log.count("INet", "clearRoomData"), 1u) << what;
    EXPECT_EQ(log.count("INet", "resetData"), 1u) << what;
    // Back-to-login is left as it was, unlike the exit flag, which the closing path clears.
    EXPECT_EQ(CStateLobbyNew::s_lobbyBackToLogin, c.backAfter) << what;
    if (c.row) {
      EXPECT_TRUE(machine->isCurrent<CStateLoginNew>()) << what;
      EXPECT_TRUE(lines.contains(0, std::string("game  ：") + c.row)) << what;
      EXPECT_EQ(host.closes, 0) << what;
    } else {
      // The closing path makes no transition: the lobby stays current and asks the host once to
      // close, with direct closing switched on first-hand through the host's flag.
      EXPECT_TRUE(machine->isCurrent<CStateLobbyNew>()) << what;
      EXPECT_EQ(host.closes, 1) << what;
      EXPECT_TRUE(host.closeDirectly) << what;
      EXPECT_FALSE(CStateLobbyNew::s_lobbyExitAfterLogout) << what;
    }
  }
  // Kick-out: the login state.
  request([](StateMachine::_StateBase& s) { s.setState<CStateLobbyNew>(0); });
  ClientMachine::dispatch(&CStateGameNew::eventNetKickoutLobby, std::string("gone"));
  EXPECT_TRUE(machine->isCurrent<CStateLoginNew>());
}

TEST_F(LobbyStateTest, TheLeaveQuestionAndTheExitConfirmationSetTheLogoutFlags) {
  request([](StateMachine::_StateBase& s) { s.setState<CStateLobbyNew>(0); });
  // The back button only asks. No logout is sent until one of the two boxes is confirmed, which
  // the count of two at the end confirms.
  ClientMachine::dispatch(&CStateGameNew::eventGuiSystemMenuOnClickBtnBack);
  const std::vector<kit::Call> tips = log.of("IGuiMsgTips", "addTipStatus");
  ASSERT_EQ(tips.size(), 1u);
  const auto& tip = tips[0].arg<Gui::_tGuiMsgTipsStatus>(0);
  EXPECT_EQ(tip.text, "是否要离开当前大厅？");
  EXPECT_EQ(tip.anchor, "FrameRoom");
  EXPECT_EQ(tip.flags, 290);
  ClientMachine::dispatch(&CStateGameNew::eventGuiMsgBoxGetBackOnClickBtnOK);
  EXPECT_TRUE(CStateLobbyNew::s_lobbyBackToLogin);
  ClientMachine::dispatch(&CStateGameNew::eventGuiMsgBoxConfirmOnClickBtnOK);
  // Choosing exit has to withdraw the earlier choice, because back-to-login takes precedence when
  // the logout answer arrives and would lead to the login state instead of closing.
  EXPECT_FALSE(CStateLobbyNew::s_lobbyBackToLogin);
  EXPECT_TRUE(CStateLobbyNew::s_lobbyExitAfterLogout);
  EXPECT_EQ(log.count("INet", "logoutLobby"), 2u);
}

// ---- The frame and the play-time notices ------------------------------------------------------

TEST_F(LobbyStateTest, TheMinuteTickAtLocalMidnightClearsTheOnlineMinutesAndThePulseRunsEvery25Seconds) {
  // Midnight is judged in local time, so a fixed conversion makes the date change fall at the same
  // clock value on any machine.
  CStateLobbyNew::setLocalTime(&eastEight);
  request([](StateMachine::_StateBase& s) { s.setState<CStateLobbyNew>(0); });
  // 2026-12-16 23:58 at UTC+8.
  const int clock = 1797436680;
  // The online time arrives in seconds, 36000 here, and is kept as 600 minutes.
  ClientMachine::dispatch(&CStateGameNew::eventNetUpdateOnlineTime, 600 * 60, clock);
  EXPECT_EQ(services->mOnlineMinutes, 600);
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 61.0f);  // 23:59
  EXPECT_EQ(services->mOnlineMinutes, 601);
  ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 30.0f);
  ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 31.0f);  // 00:00
  // The second minute tick reaches 00:00, so the counter restarts at 0 instead of going on to 602.
  EXPECT_EQ(services->mOnlineMinutes, 0);
  // Each tick moves the clock by a whole 60 seconds, so two ticks give 120 although 122 seconds of
  // frame time have passed.
  EXPECT_EQ(services->mServerClock, clock + 120);
  EXPECT_EQ(intArgs("IGuiMyInfo", "setOnlineTime"), (std::vector<int>{601, 0}));
  EXPECT_EQ(log.count("INet", "reserved5"), 3u);  // each frame above exceeded 25 s on its own or with the last

  // The pulse: every 25 s of frame time.
  ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 26.0f);
  log.clear();
  for (int i = 0; i < 6; ++i) ClientMachine::dispatch(&CStateGameNew::eventFrameUpdate, 10.0f);
  // Six frames of 10 seconds: the third takes the sum past 25 and the sixth does so again, giving
  // two pulses.
  EXPECT_EQ(log.count("INet", "reserved5"), 2u);
  EXPECT_EQ(services->mOnlineMinutes, 1);
}

TEST_F(LobbyStateTest, PlayTimeNoticesByTheOnlineMinutes) {
  // The address holds percent sequences on purpose. The notices must show it unchanged, which
  // would fail if it were ever used as part of a format string.
  host.frameConfig.strPreventIndulge = "http://pi.example/a%20b?x=%s";
  const std::string address = host.frameConfig.strPreventIndulge;
  const std::string t1 = "请登录" + address + " 进行防沉迷认证！";
  const std::string t2 = "您已经进入疲劳游戏时间，您的游戏经验将和银币降为正常值的50%，请登录" + address +
                         " 进行防沉迷认证，获得正常的游戏经验！";
  const std::string t3 =
      "您已经进入疲劳游戏时间，您已经无法获得经验和银币，请登录" + address + " 进行防沉迷认证，获得正常的游戏经验！";
  const std::string remaining = "您的正常游戏时间剩余";
  const std::string halved = "小时，届时您的经验和银币将被减半，";
  Net::_tNetPlayerInfo self = player;
  players.setSelfInfo(self);
  request([](StateMachine::_StateBase& s) { s.setState<CStateLobbyNew>(0); });
  struct Case {
    int minutes;
    std::string text;  // empty: nothing
  };
  // Notices come on set minutes only. At 60 the text says (180 - 60) / 60 = 2 hours remain, at 120
  // it says 1. The half hours 30, 90 and 150 stay silent, as do 61 and 195, which are not
  // multiples of 30. From 360 on the text changes to the one about earning nothing.
  std::vector<Case> cases = {{0, ""},
                             {29, ""},
                             {30, ""},
                             {90, ""},
                             {150, ""},
                             {61, ""},
                             {60, remaining + "2" + halved + t1},
                             {120, remaining + "1" + halved + t1},
                             {195, ""},
                             {360, t3},
                             {390, t3},
                             {1440, t3}};
  // Adds six cases, 180 to 330 in half-hour steps, which share the halved-earnings text.
  for (int m = 180; m <= 330; m += 30) cases.push_back({m, t2});
  for (const Case& c : cases) {
    log.clear();
    // Called directly, so each minute value can be tried without running frames up to it.
    lobby().eventLobbyPlayTimeNotice(c.minutes, false);
    EXPECT_EQ(intArgs("IGuiMyInfo", "setOnlineTime"), (std::vector<int>{c.minutes}));
    EXPECT_EQ(intArgs("IGuiGifts", "setOnlineTime"), (std::vector<int>{c.minutes}));
    const Lines lobbyRows = rows("IGuiLobbyChat"), chatRows = rows("IGuiChat", 2);
    // A silent minute still updates both time displays, which is why those are checked before this
    // branch.
    if (c.text.empty()) {
      EXPECT_TRUE(lobbyRows.empty() && chatRows.empty()) << c.minutes;
      continue;
    }
    ASSERT_EQ(lobbyRows.size(), 1u) << c.minutes;
    ASSERT_EQ(chatRows.size(), 1u) << c.minutes;
    EXPECT_NE(lobbyRows[0].find(c.text), std::string::npos) << c.minutes << ": " << lobbyRows[0];
    EXPECT_NE(chatRows[0].find(c.text), std::string::npos) << c.minutes << ": " << chatRows[0];
  }
  // A certified player sees only the online time.
  self.userFlag = 1;
  players.setSelfInfo(self);
  // One minute from each of the three notice texts, so certification is shown to silence them all.
  for (int m : {60, 180, 360}) {
    log.clear();
    lobby().eventLobbyPlayTimeNotice(m, false);
    EXPECT_EQ(intArgs("IGuiMyInfo", "setOnlineTime"), (std::vector<int>{m}));
    EXPECT_TRUE(rows("IGuiLobbyChat").empty() && rows("IGuiChat", 2).empty()) << m;
  }
}

// ---- Player information, the card and announcements ------------------------------------------

TEST_F(LobbyStateTest, PlayerInformationRepliesAreOfferedToTheTransactionsAndTheCardShowsOnlyForTheAskedId) {
  std::vector<int> seen;
  transactions.addHandle(new InfoWatcher(&seen));
  request([](StateMachine::_StateBase& s) { s.setState<CStateLobbyNew>(0); });
  Net::_tNetPlayerInfo other = player;
  other.idx = 42;
  ClientMachine::dispatch(&CStateGameNew::eventNetOnGetPlayerInfo, 1, std::string("没有此人"), 42, other);
  // A failed reply is offered twice with its error flag, whereas the successful one below is
  // offered once. The failure text still appears in a single row, and the player isn't added to
  // the room.
  EXPECT_EQ(seen, (std::vector<int>{1, 1}));
  EXPECT_EQ(shown("没有此人"), 1u);
  EXPECT_EQ(gameInfo.findRoomPlayer(42), nullptr);
  seen.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetOnGetPlayerInfo, 0, std::string(), 42, other);
  EXPECT_EQ(seen, (std::vector<int>{0}));
  EXPECT_NE(gameInfo.findRoomPlayer(42), nullptr);

  // The card: asked for 42, an answer for 43 shows nothing, the one for 42 shows it.
  ClientMachine::dispatch(&CStateGameNew::eventGuiPlayerCardOnShowPlayer, 0);
  EXPECT_EQ(log.count("INet", "queryPlayerInfo"), 0u);
  ClientMachine::dispatch(&CStateGameNew::eventGuiPlayerCardOnShowPlayer, 42);
  EXPECT_EQ(intArgs("INet", "queryPlayerInfo"), (std::vector<int>{42}));
  Net::_tNetPlayerInfo third = player;
  third.idx = 43;
  ClientMachine::dispatch(&CStateGameNew::eventNetOnGetPlayerInfo, 0, std::string(), 43, third);
  // The log hasn't been cleared in this test, so this also shows that the earlier answer for 42,
  // which came before the card was requested, displayed nothing.
  EXPECT_EQ(log.count("IGuiToolTip", "setPlayerInfo"), 0u);
  ClientMachine::dispatch(&CStateGameNew::eventNetOnGetPlayerInfo, 0, std::string(), 42, other);
  EXPECT_EQ(log.count("IGuiToolTip", "setPlayerInfo"), 1u);
}

TEST_F(LobbyStateTest, AnnouncementsOfKindZeroAndOneReachTheMarqueeAndTheLobbyAsTheyCame) {
  request([](StateMachine::_StateBase& s) { s.setState<CStateLobbyNew>(0); });
  for (int kind : {0, 1, 2, 7}) {
    log.clear();
    // The percent sign and the "%s" in the text must come out unchanged in the marquee and in the
    // row.
    ClientMachine::dispatch(&CStateGameNew::eventNetSystemAnnouncement, kind, std::string("100%s 折扣"));
    const bool shownKind = kind < 2;
    ASSERT_EQ(log.count("IGuiSystemMenu", "setMarkupLine"), shownKind ? 1u : 0u) << kind;
    if (shownKind) {
      EXPECT_EQ(log.of("IGuiSystemMenu", "setMarkupLine")[0].arg<std::string>(0), "100%s 折扣");
    }
    EXPECT_EQ(rows("IGuiLobbyChat").size(), shownKind ? 1u : 0u) << kind;
    // One match across both windows, together with the one lobby row above, means the announcement
    // isn't repeated in the chat's system channel.
    EXPECT_EQ(shown("100%s 折扣"), shownKind ? 1u : 0u) << kind;
  }
}

TEST_F(LobbyStateTest, TheMissionStepSetsTheGuideButtonsHighlight) {
  request([](StateMachine::_StateBase& s) { s.setState<CStateLobbyNew>(0); });
  for (int step : {0, 1, 5, 6, -1}) {
    log.clear();
    ClientMachine::dispatch(&CStateGameNew::eventNetOnMissionStepStart, step);
    ASSERT_EQ(log.count("IGuiLobbyCtrl", "setMissionButtonPlain"), 1u);
    // Steps 1 to 5 pass true. The values just outside, 0 and 6, and the negative step pass false.
    EXPECT_EQ(log.of("IGuiLobbyCtrl", "setMissionButtonPlain")[0].arg<bool>(0), step >= 1 && step <= 5) << step;
  }
}

}  // namespace

namespace {

TEST_F(LobbyStateTest, TheSongWindowListsWithoutOrderingAndTheMicTestIsOffWhileHoldingAMic) {
  gameInfo.setSelfInfo(player);
  request([](StateMachine::_StateBase& s) { s.setState<CStateLobbyNew>(0); });
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiSystemMenuOnClickedBtnSong);
  ASSERT_EQ(log.count("IGuiSong", "setOrderDisabled"), 1u);
  EXPECT_TRUE(log.of("IGuiSong", "setOrderDisabled")[0].arg<bool>(0));

  struct Case {
    // Own id 7 in either place switches the microphone test off. Id 0 and other players' ids, such
    // as 8 and 9, leave it on.
    int singer, vj;
    bool testEnabled;
  } const cases[] = {{0, 0, true}, {7, 0, false}, {0, 7, false}, {8, 9, true}};
  for (const Case& c : cases) {
    // Writes into the live game information, so the next click on the setup button sees the new
    // holders.
    gameInfo.getSingerMicInfo()->idx = c.singer;
    gameInfo.getVjInfo()->idx = c.vj;
    log.clear();
    ClientMachine::dispatch(&CStateGameNew::eventGuiSystemMenuOnClickedBtnSetup);
    ASSERT_EQ(log.count("IGuiSetup", "enableMicTest"), 1u);
    EXPECT_EQ(log.of("IGuiSetup", "enableMicTest")[0].arg<bool>(0), c.testEnabled) << c.singer << " " << c.vj;
  }
}

TEST_F(LobbyStateTest, TheSetupWindowLocksTheDevicesInARoomAndBothPreviewsTurn) {
  request([](StateMachine::_StateBase& s) { s.setState<CStateLobbyNew>(0); });
  for (bool inRoom : {true, false}) {
    // Sets what the audio and video double replies when the setup window asks whether it is in a
    // room.
    av.answer("isInRoom", inRoom);
    log.clear();
    ClientMachine::dispatch(&CStateGameNew::eventGuiSystemMenuOnClickedBtnSetup);
    ASSERT_EQ(log.count("IGuiSetup", "enableDeviceLists"), 1u);
    EXPECT_EQ(log.of("IGuiSetup", "enableDeviceLists")[0].arg<bool>(0), !inRoom);
    EXPECT_EQ(intArgs("IGuiSetup", "show"), (std::vector<int>{0}));
  }
  request([&](StateMachine::_StateBase& s) { s.setState<CStateCreateAvatarNew>(player); });
  log.clear();
  // The first argument picks the direction, 1 for right and 0 for left; the second is the angle,
  // which the scene receives unchanged.
  ClientMachine::dispatch(&CStateGameNew::eventGuiCreateAvatarOnRotateAvatar, 1, 15.0f);
  ClientMachine::dispatch(&CStateGameNew::eventGuiCreateAvatarOnRotateAvatar, 0, 5.0f);
  EXPECT_EQ(log.count("ISceneBase", "turnPaperDollMeRight"), 1u);
  ASSERT_EQ(log.count("ISceneBase", "turnPaperDollMeLeft"), 1u);
  EXPECT_EQ(log.of("ISceneBase", "turnPaperDollMeLeft")[0].arg<float>(0), 5.0f);
  // The system menu's back button leads to the login state, the preview removed.
  ClientMachine::dispatch(&CStateGameNew::eventGuiSystemMenuOnClickBtnBack);
  EXPECT_TRUE(machine->isCurrent<CStateLoginNew>());
  EXPECT_GE(log.count("ISceneBase", "hidePaperDollMe"), 1u);
  // In the lobby the same button brings up the leave question. Here it must go straight to the
  // login state without one.
  EXPECT_EQ(log.count("IGuiMsgTips", "addTipStatus"), 0u);
}

}  // namespace
