// The people in a room on both kinds of room: players entering and leaving, the user and
// manager lists, selecting players and the menus, and the management results, the black
// list, kicks, chat bans, the room-manager window and the manage button.
#include "RoomFixture.h"
#include "lumora/features/CChatSet.h"
#include "lumora/features/CGameMenu.h"
#include "lumora/transactions/TransactionKit.h"

namespace roomtest {

namespace {

// The stage state of the leave cases: what the stage machine saw when it heard of a
// departure, and where the call log stood then.
struct LeaveWitness : StateMachine::Link<LeaveWitness, CStateStage> {
  // The fields are taken while the event runs: inMap says whether the game information still held
  // the player, and at is the call log's length, which is also the index the next logged call will
  // get. The leave test compares at with the index of removeMicOrder to tell which came first.
  struct Heard {
    int playerId;
    bool inMap;
    size_t at;
  };
  // Looks the player up during the event instead of afterwards, because by the end of the dispatch
  // the record is gone in both kinds of room. heard and texts grow together, so equal positions
  // belong to the same departure.
  void eventNetPlayerLeaveRoom(int playerId, const std::string&, const std::string& text) override {
    heard.push_back({playerId, box()->mGameInfo->findRoomPlayer(playerId) != nullptr, log->calls.size()});
    texts.push_back(text);
  }
  // Static because the stage machine makes the state from its alias and the test holds no instance
  // to read from. The contents therefore outlive a room and a test, and have to be cleared by
  // hand.
  static inline std::vector<Heard> heard;
  static inline std::vector<std::string> texts;
  // Set in SetUp and reset in TearDown. The event dereferences it without a test, so the state may
  // hear departures only between the two.
  static inline kit::CallLog* log = nullptr;
};

// Every transaction event with the ints of its pack.
struct EventWatch : CTransactionHandle {
  // ints holds what was read before the pack ran out, in pack order; an event without ints leaves
  // it empty.
  struct Seen {
    std::string name;
    std::vector<int> ints;
  };
  // The vector is borrowed, not copied, so it has to stay in place for as long as the handle may
  // receive events. The fixture passes the address of its own events member.
  explicit EventWatch(std::vector<Seen>* out) : seen(out) {
    m_name = "event_watch";
    m_multi = true;
  }
  void onEvent(CTransactionEvent& event) override {
    Seen one{event.getName(), {}};
    CDataPack& pack = event.getDataPack();
    pack.reset();
    try {
      // The pack is read without a known length: ints are appended until readInt throws
      // CDataPack::Error, which is the normal end here and not a failure. A pack holding 1, 12,
      // 30, 4 gives four ints and then the throw.
      for (;;) one.ints.push_back(pack.readInt());
    } catch (const CDataPack::Error&) {
    }
    seen->push_back(one);
  }
  // Stays unfinished for good, since one watch, added in SetUp, has to record the events of all
  // the cases a test runs through.
  bool isFinished() override { return false; }
  std::vector<Seen>* seen;
};

// The player menu's kinds as they are asked for: (kind, player id).
class MenuKinds : public CGameMenu {
 public:
  // The first number is the test's own label for the override that was reached; the menu test
  // compares it with its expected kind. The overrides don't call the base class, so the request is
  // recorded and nothing else happens.
  void showFriendMenu(const Net::_tNetPlayerInfo& p) override { shown.push_back({0, p.idx}); }
  void showBlackListMenu(const Net::_tNetPlayerInfo& p) override { shown.push_back({1, p.idx}); }
  void showMicOrderMenu(const Net::_tNetPlayerInfo& p) override { shown.push_back({2, p.idx}); }
  void showRoomPlayerMenu(const Net::_tNetPlayerInfo& p) override { shown.push_back({3, p.idx}); }
  void showRoomPlayerMenuAlias(const Net::_tNetPlayerInfo& p) override { shown.push_back({4, p.idx}); }
  void showPlayerMenu(const Net::_tNetPlayerInfo& p) override { shown.push_back({5, p.idx}); }
  void showPlayerMenuEx(const Net::_tNetPlayerInfo& p) override { shown.push_back({6, p.idx}); }
  // The labels skip 7, so this one is 8. The menu table depends on the exact numbers, so
  // renumbering here means changing the table too.
  void showStampMenu(const Net::_tNetPlayerInfo& p) override { shown.push_back({8, p.idx}); }
  std::vector<std::pair<int, int>> shown;
};

// Differs from kSelf, so Ann counts as another player. Some expected texts spell the number out,
// as in 用户Ann(20), and have to change with it.
const int kAnn = 20;

}  // namespace

// Adds to the room fixture the parts these tests look at: real chat settings, a recording menu,
// the manager rows and the event watch. A test usually enters a room with enterKind, dispatches
// one event, and then reads the stores, the call log or the watched events.
class RoomPlayersTest : public RoomStateTest {
 protected:
  void SetUp() override {
    // The base comes first, because the lines below use its services, windows, transactions and
    // directory.
    RoomStateTest::SetUp();
    chatSet.load(dir.file("user_partial.xml"));
    services->mChatSet = &chatSet;
    services->mGameMenu = &menu;
    // Deleted with the stores the states make.
    manageRows = new CRoomManageSearch(windows.getRoomControl());
    services->mRoomManageSearch = manageRows;
    roomUsers.setView(windows.getRoomControl());
    // The watch writes straight into events, and enterKind empties that vector, so a case sees
    // only what was raised after it entered.
    transactions.addHandle(new EventWatch(&events));
    LeaveWitness::heard.clear();
    LeaveWitness::texts.clear();
    LeaveWitness::log = &log;
    ann.idx = kAnn;
    ann.nick = "Ann";
  }
  void TearDown() override {
    // Cut before the base takes its parts down, so that the static pointer doesn't go on pointing
    // at this test's log.
    LeaveWitness::log = nullptr;
    RoomStateTest::TearDown();
  }
  // Enters the multi-user room for true and the practice room for false. Tests call it repeatedly
  // to go from one room to the next. The kind has to be set on room before entering, as the state
  // reached depends on it.
  void enterKind(bool hundred) {
    room.roomKind = hundred ? 0 : 2;
    if (hundred)
      enterHundred();
    else
      enter();
    // A fatal assertion in a helper leaves the helper only. The calling test goes on, so after a
    // failure here its later messages may just be follow-ups.
    ASSERT_TRUE(hundred ? machine->isCurrent<CStateRoomHundredNew>() : machine->isCurrent<CStateRoomGreenNew>());
    // What entering itself raised and logged is dropped, which lets the tests expect exact counts
    // such as one call or none.
    events.clear();
    log.clear();
  }
  // The two room states share no type used here that offers the stage machine, so both are tried
  // in turn. In any other state the result is null; the leave test uses it unchecked and therefore
  // calls it only after enterKind.
  StateMachine::Machine<CStateStage>* stage() {
    StateMachine::_StateBase* state = machine->current()->stateObject();
    if (auto* green = dynamic_cast<CStateRoomGreenNew*>(state)) return green->stageMachine();
    if (auto* hundred = dynamic_cast<CStateRoomHundredNew*>(state)) return hundred->stageMachine();
    return nullptr;
  }
  // Sets the two switches an entry announcement depends on: the flag in the current room's record
  // and the third value of the saved chat settings. The other saved values stay fixed. The tests
  // call it after enterKind, so it works on the record of the room just entered.
  void announceEvents(bool room, bool chat) {
    gameInfo.getRoomInfo()->panelFlag3 = room ? 1 : 0;
    chatSet.save(1, 1, chat ? 1 : 0, 1, 0, "");
  }
  // Builds a list item for the user and manager events. The level is fixed at 5, which the user
  // list test expects in its row; the VIP values default to 0, so an item that leaves them out
  // describes a player without VIP.
  static Net::_tNetRoomUserItem item(int id, const std::string& nick, int role, uint32_t vipLevel = 0,
                                     uint32_t vip = 0) {
    Net::_tNetRoomUserItem out;
    out.idx = id;
    out.nick = nick;
    out.roleCode = role;
    out.vipLevel = vipLevel;
    out.isVip = vip;
    out.level = 5;
    return out;
  }
  // Answers a player-information query as the network does.
  void answer(const Net::_tNetPlayerInfo& player) {
    // Result 0 and an empty text stand for success. The selecting and menu tests call this after
    // the event that sent queryPlayerInfo, and check the targets and menus only once the answer
    // has been given.
    ClientMachine::dispatch(&CStateGameNew::eventNetOnGetPlayerInfo, 0, std::string(), player.idx, player);
  }
  // Returns copies in the order the events came, so a result stays valid after events is cleared
  // by the next enterKind.
  std::vector<EventWatch::Seen> named(const std::string& name) const {
    std::vector<EventWatch::Seen> out;
    for (const EventWatch::Seen& one : events)
      if (one.name == name) out.push_back(one);
    return out;
  }

  // The services keep plain pointers to chatSet and menu, so both have to live as fixture members
  // and not as locals of SetUp.
  CChatSet chatSet;
  MenuKinds menu;
  CRoomManageSearch* manageRows = nullptr;
  std::vector<EventWatch::Seen> events;
  Net::_tNetPlayerInfo ann;
};

// ---- Players entering and leaving ------------------------------------------------------------

TEST_F(RoomPlayersTest, AnEnteringPlayerIsAnnouncedOnlyWithTheRoomFlagAndTheChatSettingAndKeptEitherWay) {
  // All four combinations: one switch alone is not enough, and only the first row announces. The
  // record of the player is expected in all four.
  struct Case {
    bool room, chat, announced;
  } const cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
  for (bool hundred : {false, true}) {
    for (const Case& c : cases) {
      enterKind(hundred);
      announceEvents(c.room, c.chat);
      ClientMachine::dispatch(&CStateGameNew::eventNetPlayerEnterRoom, ann);
      EXPECT_EQ(shown("用户Ann(20) 进入房间"), c.announced ? 1u : 0u) << hundred << c.room << c.chat;
      ASSERT_NE(gameInfo.findRoomPlayer(kAnn), nullptr);
      EXPECT_EQ(gameInfo.findRoomPlayer(kAnn)->nick, "Ann");
    }
  }
  // Without the game information nothing happens.
  enterKind(false);
  announceEvents(true, true);
  // Both switches are on here, so silence can come only from the missing game information. The
  // pointer is put back straight after the dispatch, because what follows needs it again.
  services->mGameInfo = nullptr;
  ClientMachine::dispatch(&CStateGameNew::eventNetPlayerEnterRoom, ann);
  services->mGameInfo = &gameInfo;
  EXPECT_EQ(shown("进入房间"), 0u);
  // The last case of the loop stored Ann, so this holds only because entering the room anew has
  // dropped her as well.
  EXPECT_EQ(gameInfo.findRoomPlayer(kAnn), nullptr);
}

// Covers both room kinds with the same three departures. The effects are the same; what differs is
// whether the stage machine hears of the departure before or after the player is removed.
TEST_F(RoomPlayersTest, ALeavingPlayerRunsTheSixStepsAndTheMultiUserRoomTellsTheStageFirst) {
  // An empty text gives the standard wording 离开房间, while a given text takes its place after the
  // name and id. Player 21 has no record to take a nickname from, so no line is expected.
  struct Case {
    int playerId;
    bool inMap;
    const char* text;
    const char* announced;  // null: no announcement
  } const cases[] = {
      {kAnn, true, "", "用户Ann(20) 离开房间"},
      {kAnn, true, "被请出房间", "用户Ann(20) 被请出房间"},
      // Not among the room players: not announced, the rest happens.
      {21, false, "", nullptr},
  };
  for (bool hundred : {false, true}) {
    for (const Case& c : cases) {
      enterKind(hundred);
      announceEvents(true, true);
      if (c.inMap) gameInfo.setRoomPlayer(ann);
      // Replaces the running stage state with the witness. This has to follow enterKind, since the
      // stage machine belongs to the room state just entered.
      stage()->start(StateMachine::makeAlias<LeaveWitness>());
      LeaveWitness::heard.clear();
      // Cleared after the witness has started, so that calls made while changing the stage state
      // don't shift the indexes compared below.
      log.clear();
      ClientMachine::dispatch(&CStateGameNew::eventNetPlayerLeaveRoom, c.playerId, std::string("r"),
                              std::string(c.text));
      // Names the case in failure messages: "1/20/" is Ann leaving the multi-user room without a
      // text.
      const std::string tag = std::to_string(hundred) + "/" + std::to_string(c.playerId) + "/" + c.text;

      // The transaction event with the player's id.
      const std::vector<EventWatch::Seen> left = named("evt_net_playerleaveroom");
      ASSERT_EQ(left.size(), 1u) << tag;
      EXPECT_EQ(left[0].ints, (std::vector<int>{c.playerId})) << tag;
      // The announcement with the record's nickname.
      EXPECT_EQ(shown("(" + std::to_string(c.playerId) + ")"), c.announced ? 1u : 0u) << tag;
      if (c.announced) {
        EXPECT_EQ(shown(c.announced), 1u) << tag;
      }
      // The map, the window's queue, the chat targets and the stamps of all three lists.
      EXPECT_EQ(gameInfo.findRoomPlayer(c.playerId), nullptr) << tag;
      ASSERT_EQ(log.count("IGuiRoomControl", "removeMicOrder"), 1u) << tag;
      EXPECT_EQ(log.of("IGuiRoomControl", "removeMicOrder")[0].text(),
                "removeMicOrder(" + std::to_string(c.playerId) + ", 0)")
          << tag;
      EXPECT_EQ(intArgs("IGuiChat", "removeTarget"), (std::vector<int>{c.playerId})) << tag;
      ASSERT_EQ(log.count("IGuiRoomControl", "clearUserImage"), 1u) << tag;
      EXPECT_EQ(log.of("IGuiRoomControl", "clearUserImage")[0].text(),
                "clearUserImage(" + std::to_string(c.playerId) + ", 0)")
          << tag;
      // The stage machine hears it: in the multi-user room before the player is removed.
      ASSERT_EQ(LeaveWitness::heard.size(), 1u) << tag;
      EXPECT_EQ(LeaveWitness::heard[0].playerId, c.playerId) << tag;
      EXPECT_EQ(LeaveWitness::texts.back(), c.text) << tag;
      // The index of removeMicOrder in the log marks the moment of removal for the order checks
      // below.
      const size_t removed = firstCall("IGuiRoomControl", "removeMicOrder");
      if (hundred) {
        // For player 21 this is false in the multi-user room too, as there was no record to begin
        // with; for Ann it has to be true, which shows the stage was told first.
        EXPECT_EQ(LeaveWitness::heard[0].inMap, c.inMap) << tag;
        // Equality is allowed: with three calls logged when the stage hears the event, at is 3,
        // and a removeMicOrder that follows directly has index 3.
        EXPECT_LE(LeaveWitness::heard[0].at, removed) << tag;
      } else {
        EXPECT_FALSE(LeaveWitness::heard[0].inMap) << tag;
        // Strictly greater: if removeMicOrder has index 3, the log already holds at least four
        // calls when the stage hears of it.
        EXPECT_GT(LeaveWitness::heard[0].at, removed) << tag;
      }
      // Another player's departure leaves the own queue state alone.
      EXPECT_EQ(log.count("IGuiRoomControl", "setMicOrderFlag"), 0u) << tag;
    }
  }
}

// The counterpart of the last check above: when the id is the own one, the flag in the game
// information, the window and the stage all have to follow.
TEST_F(RoomPlayersTest, TheOwnPlayersDepartureTurnsTheOwnQueueStateOff) {
  for (bool hundred : {false, true}) {
    enterKind(hundred);
    // Set after entering and before the departure, so that the false found afterwards is a change
    // and not just the starting value.
    gameInfo.setSelfInMicQueue(true);
    ClientMachine::dispatch(&CStateGameNew::eventNetPlayerLeaveRoom, kSelf, std::string(), std::string());
    EXPECT_FALSE(gameInfo.isSelfInMicQueue()) << hundred;
    EXPECT_EQ(boolArgs("IGuiRoomControl", "setMicOrderFlag"), (std::vector<bool>{false})) << hundred;
    EXPECT_EQ(boolArgs("IGuiStage", "setMicOff"), (std::vector<bool>{false})) << hundred;
  }
}

// ---- The user list -----------------------------------------------------------------------------

TEST_F(RoomPlayersTest, TheUserListKeepsRowsCountsAndThePlayersRecords) {
  for (bool hundred : {false, true}) {
    enterKind(hundred);
    // Starts from an empty list, because the counts expected below, 1 after the add and 0 after
    // the delete, are totals.
    roomUsers.clear();
    ClientMachine::dispatch(&CStateGameNew::eventNetAddRoomUserListItem, item(30, "Bob", 1004, 2, 1));
    Gui::_tGuiRoomUserInfo row;
    // getRow returns 0 when it finds the row and something else when it doesn't; the later checks
    // for missing rows rely on that.
    ASSERT_EQ(roomUsers.getRow(30, row), 0) << hundred;
    EXPECT_EQ(row.name, "Bob");
    EXPECT_EQ(row.role, 1004);
    EXPECT_EQ(row.vipLevel, 2);
    // The item's VIP mark ends up in the row's value, apart from vipLevel: the item was made with
    // level 2 and mark 1.
    EXPECT_EQ(row.value, 1);
    EXPECT_EQ(row.level, 5);
    EXPECT_EQ(log.count("IGuiRoomControl", "addUserFront"), 1u) << hundred;
    EXPECT_EQ(intArgs("IGuiRoomControl", "setUserCount"), (std::vector<int>{1})) << hundred;
    EXPECT_EQ(intArgs("IGuiStage", "setRoomUserCount"), (std::vector<int>{1})) << hundred;
    // One add reaches two separate stores, the player list and the game information's room
    // players. Both are checked, as later lookups may go to either.
    ASSERT_NE(players.findPlayerById(30), nullptr) << hundred;
    EXPECT_EQ(players.findPlayerById(30)->nick, "Bob");
    ASSERT_NE(gameInfo.findRoomPlayer(30), nullptr) << hundred;
    EXPECT_EQ(gameInfo.findRoomPlayer(30)->nick, "Bob");
    EXPECT_EQ(gameInfo.findRoomPlayer(30)->vipLevel, 2u);

    // A player without a row gets none; a player with one has it replaced.
    ClientMachine::dispatch(&CStateGameNew::eventNetUpdateRoomUserListItem, item(31, "Cat", 1005));
    // The size is checked besides the missing row, so that a row added under another id would be
    // noticed as well.
    EXPECT_EQ(roomUsers.size(), 1u) << hundred;
    EXPECT_NE(roomUsers.getRow(31, row), 0) << hundred;
    ClientMachine::dispatch(&CStateGameNew::eventNetUpdateRoomUserListItem, item(30, "Bobby", 1004, 2, 1));
    ASSERT_EQ(roomUsers.getRow(30, row), 0);
    EXPECT_EQ(row.name, "Bobby");
    EXPECT_EQ(players.findPlayerById(30)->nick, "Bobby");

    // Without this the counts of the add would still be in the log and the lists below would hold
    // 1 before the 0.
    log.clear();
    ClientMachine::dispatch(&CStateGameNew::eventNetDeleteRoomUserListItem, 30);
    EXPECT_EQ(roomUsers.size(), 0u) << hundred;
    EXPECT_EQ(intArgs("IGuiRoomControl", "removeUser"), (std::vector<int>{30})) << hundred;
    EXPECT_EQ(intArgs("IGuiRoomControl", "setUserCount"), (std::vector<int>{0})) << hundred;
    EXPECT_EQ(intArgs("IGuiStage", "setRoomUserCount"), (std::vector<int>{0})) << hundred;
  }
}

// One name contains the search text and one doesn't, so both outcomes of the filter are seen with
// the same condition.
TEST_F(RoomPlayersTest, TheSearchFiltersTheUserRows) {
  enterKind(false);
  ClientMachine::dispatch(&CStateGameNew::eventNetAddRoomUserListItem, item(30, "Bob", 1005));
  ClientMachine::dispatch(&CStateGameNew::eventNetAddRoomUserListItem, item(31, "Cat", 1005));
  ClientMachine::dispatch(&CStateGameNew::eventGuiRoomControlOnSearchUser, std::string("Bo"));
  EXPECT_EQ(roomUsers.condition(), "Bo");
  EXPECT_TRUE(roomUsers.isVisible(30));
  EXPECT_FALSE(roomUsers.isVisible(31));
}

// ---- The manager list by kind ----------------------------------------------------------------

TEST_F(RoomPlayersTest, AManagerAddedIsRowedInBothStoresAndTheOwnRoleReachesTheOwnRecord) {
  for (bool hundred : {false, true}) {
    enterKind(hundred);
    roomUsers.clear();
    manageRows->clear();
    // The practice room finds the records it changes; the multi-user room makes them.
    Net::_tNetPlayerInfo other;
    other.idx = 40;
    other.nick = "Dan";
    // Both record stores are emptied, so a record of player 40 found later comes either from the
    // seeding below or from the event itself.
    gameInfo.clearRoomPlayers();
    players.clearPlayers();
    if (!hundred) {
      gameInfo.setRoomPlayer(other);
      players.updatePlayer(other);
    }
    // Two managers are added, the own player first. The different roles and VIP values, 1002 with
    // 100 and 1003 with 2, show if one item's values reach the other's record.
    ClientMachine::dispatch(&CStateGameNew::eventNetAddRoomManageListItem, item(kSelf, "Nick", 1002, 100, 1));
    ClientMachine::dispatch(&CStateGameNew::eventNetAddRoomManageListItem, item(40, "Dan", 1003, 2, 1));

    for (int id : {kSelf, 40}) {
      Gui::_tGuiRoomUserInfo row;
      EXPECT_EQ(manageRows->getRow(id, row), 0) << hundred << id;
      EXPECT_EQ(roomUsers.getRow(id, row), 0) << hundred << id;
    }
    Gui::_tGuiRoomUserInfo row;
    manageRows->getRow(40, row);
    EXPECT_EQ(row.role, 1003);
    // The own record: the item's role and VIP values, this room as the role room.
    const Net::_tNetPlayerInfo& own = *gameInfo.getSelfInfo();
    EXPECT_EQ(own.roleCode, 1002u) << hundred;
    EXPECT_EQ(own.vipLevel, 100u) << hundred;
    EXPECT_EQ(own.isVip, 1u) << hundred;
    EXPECT_EQ(own.memberRoomId, static_cast<uint32_t>(kRoom)) << hundred;
    // Two items were dispatched, but the own information is redrawn once: another player's item
    // must not trigger it.
    EXPECT_EQ(log.count("IGuiMyInfo", "setMyInfo"), 1u) << hundred;

    ASSERT_NE(players.findPlayerById(40), nullptr) << hundred;
    EXPECT_EQ(players.findPlayerById(40)->roleCode, 1003u) << hundred;
    EXPECT_EQ(players.findPlayerById(40)->vipLevel, 2u) << hundred;
    ASSERT_NE(gameInfo.findRoomPlayer(40), nullptr) << hundred;
    EXPECT_EQ(gameInfo.findRoomPlayer(40)->roleCode, 1003u) << hundred;
    EXPECT_EQ(gameInfo.findRoomPlayer(40)->isVip, 1u) << hundred;
    // Only the multi-user room keeps the room users.
    EXPECT_EQ(gameInfo.roomUsers().count(40), hundred ? 1u : 0u) << hundred;
  }
}

TEST_F(RoomPlayersTest, AManagerUpdatedOrDeletedChangesTheRowsByKind) {
  for (bool hundred : {false, true}) {
    enterKind(hundred);
    roomUsers.clear();
    manageRows->clear();
    Net::_tNetPlayerInfo other;
    other.idx = 40;
    other.nick = "Dan";
    // Both kinds get the records beforehand here, since this test is about changing and deleting
    // and not about who makes the records.
    gameInfo.setRoomPlayer(other);
    players.updatePlayer(other);
    ClientMachine::dispatch(&CStateGameNew::eventNetAddRoomManageListItem, item(40, "Dan", 1003));
    ClientMachine::dispatch(&CStateGameNew::eventNetAddRoomManageListItem, item(kSelf, "Nick", 1004));
    // Dropped so that the updateUser calls counted below come from the two updates and not from
    // the adds.
    log.clear();

    ClientMachine::dispatch(&CStateGameNew::eventNetUpdateRoomManageListItem, item(40, "Dan", 1002, 0, 1));
    ClientMachine::dispatch(&CStateGameNew::eventNetUpdateRoomManageListItem, item(kSelf, "Nick", 1001, 1, 1));
    Gui::_tGuiRoomUserInfo row;
    ASSERT_EQ(manageRows->getRow(40, row), 0);
    // The practice room changes the window's rows only; the multi-user room its manager rows.
    EXPECT_EQ(row.role, hundred ? 1002 : 1003) << hundred;
    const std::vector<kit::Call> updated = log.of("IGuiRoomControl", "updateUser");
    ASSERT_EQ(updated.size(), 2u) << hundred;
    // The calls are in dispatch order, so the first belongs to player 40 and carries the new role
    // 1002.
    EXPECT_EQ(updated[0].arg<Gui::_tGuiRoomUserInfo>(0).role, 1002) << hundred;
    if (!hundred) {
      EXPECT_EQ(log.count("IGuiRoomControl", "updateMember"), 2u);
    }
    EXPECT_EQ(gameInfo.getSelfInfo()->roleCode, 1001u) << hundred;
    EXPECT_EQ(gameInfo.getSelfInfo()->vipLevel, 1u) << hundred;
    EXPECT_EQ(gameInfo.findRoomPlayer(40)->roleCode, 1002u) << hundred;
    EXPECT_EQ(gameInfo.findRoomPlayer(40)->isVip, 1u) << hundred;
    EXPECT_EQ(players.findPlayerById(40)->roleCode, 1002u) << hundred;

    ClientMachine::dispatch(&CStateGameNew::eventNetDeleteRoomManageListItem, 40);
    // Deleting a manager takes the manager row away but leaves the user row: the player is no
    // longer a manager yet still in the room.
    EXPECT_NE(manageRows->getRow(40, row), 0) << hundred;
    EXPECT_EQ(roomUsers.getRow(40, row), 0) << hundred;
    EXPECT_EQ(gameInfo.roomUsers().count(40), 0u) << hundred;
    // The multi-user room still holds the own player, so the delete removed one entry and not the
    // whole map. The practice room never filled it.
    EXPECT_EQ(gameInfo.roomUsers().count(kSelf), hundred ? 1u : 0u) << hundred;
  }
}

// ---- Selecting players and the menus -------------------------------------------------------------

TEST_F(RoomPlayersTest, SelectingAPlayerMakesHimChatTargetUnlessOwnAndGiftTargetInTheRoom) {
  enterKind(false);
  gameInfo.setRoomPlayer(ann);
  Net::_tNetPlayerInfo stranger;
  stranger.idx = 50;
  stranger.nick = "Eve";
  Net::_tNetPlayerInfo own = *gameInfo.getSelfInfo();
  // The own player becomes gift target but not chat target. A player outside the room, Eve with id
  // 50, is chat target both ways, but gift target only through the video window's button.
  struct Case {
    bool video;  // the video window's gift button
    Net::_tNetPlayerInfo player;
    bool chatTarget, giftTarget;
  } const cases[] = {
      {false, own, false, true}, {false, ann, true, true},     {false, stranger, true, false},
      {true, own, false, true},  {true, stranger, true, true},
  };
  for (const Case& c : cases) {
    log.clear();
    if (c.video)
      ClientMachine::dispatch(&CStateGameNew::eventGuiVideoOnGiveGiftTo, c.player.idx);
    else
      ClientMachine::dispatch(&CStateGameNew::eventGuiRoomControlOnSelectPlayer, c.player.idx);
    // Selecting by itself sends only the question, with the id; the targets are set when the
    // answer brings the record.
    EXPECT_EQ(intArgs("INet", "queryPlayerInfo"), (std::vector<int>{c.player.idx}));
    answer(c.player);
    const std::string tag = std::to_string(c.video) + "/" + std::to_string(c.player.idx);
    EXPECT_EQ(intArgs("IGuiChat", "addAndSelectTarget"),
              c.chatTarget ? std::vector<int>{c.player.idx} : std::vector<int>{})
        << tag;
    EXPECT_EQ(intArgs("IGuiGifts", "addReceiver"), c.giftTarget ? std::vector<int>{c.player.idx} : std::vector<int>{})
        << tag;
    // Expected in all five cases, whoever was chosen and by whichever way.
    EXPECT_EQ(intArgs("IGuiStampBox", "setTarget"), (std::vector<int>{c.player.idx})) << tag;
  }
}

TEST_F(RoomPlayersTest, AChangedChatTargetBecomesTheGiftTarget) {
  enterKind(true);
  ClientMachine::dispatch(&CStateGameNew::eventChatTargetChanged, kAnn, std::string("Ann"));
  // The complete chat and gift lines are compared, so an extra call or the reverse order would
  // fail. The event brings the nickname along, and no answer to a query is needed.
  EXPECT_EQ(log.lines({"IGuiChat", "IGuiGifts"}),
            (Lines{"IGuiChat.addAndSelectTarget(20, Ann)", "IGuiGifts.addReceiver(20, Ann)"}));
}

TEST_F(RoomPlayersTest, TheMenusAskForThePlayerAndShowTheKindOfTheRoom) {
  // The menu events all take one player id, so a member pointer lets the table hold the event
  // itself.
  typedef void (CStateGameNew::*MenuEvent)(int);
  // The same event leads to different menus: the user menu is kind 5 in the practice room and 2 in
  // the multi-user room, the queue menu 6 and 3. The manager and video menus don't depend on the
  // room.
  struct Case {
    bool hundred;
    MenuEvent event;
    int kind;
  } const cases[] = {
      {false, &CStateGameNew::eventGuiRoomControlOnUserMenu, 5},
      {false, &CStateGameNew::eventGuiRoomControlOnMicOrderMenu, 6},
      {true, &CStateGameNew::eventGuiRoomControlOnUserMenu, 2},
      {true, &CStateGameNew::eventGuiRoomControlOnMicOrderMenu, 3},
      {false, &CStateGameNew::eventGuiRoomControlOnManagerMenu, 4},
      {true, &CStateGameNew::eventGuiRoomControlOnManagerMenu, 4},
      {false, &CStateGameNew::eventGuiVideoOnShowPlayerInfo, 8},
      {true, &CStateGameNew::eventGuiVideoOnShowPlayerInfo, 8},
  };
  for (const Case& c : cases) {
    enterKind(c.hundred);
    menu.shown.clear();
    ClientMachine::dispatch(c.event, kAnn);
    EXPECT_EQ(intArgs("INet", "queryPlayerInfo"), (std::vector<int>{kAnn}));
    answer(ann);
    // The whole list is compared, so a second menu opened by the same answer would fail too.
    EXPECT_EQ(menu.shown, (std::vector<std::pair<int, int>>{{c.kind, kAnn}})) << c.hundred << "/" << c.kind;
  }
}

TEST_F(RoomPlayersTest, TheRoomsRoleCountsReachTheTransactionsInOrder) {
  enterKind(true);
  // Four different numbers, so that two swapped counts would show in the comparison.
  ClientMachine::dispatch(&CStateGameNew::eventNetOnStatisticsRoomMember, 1, 12, 30, 4);
  const std::vector<EventWatch::Seen> counts = named("evt_net_onstatisticsroommember");
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_EQ(counts[0].ints, (std::vector<int>{1, 12, 30, 4}));
}

// ---- Management ------------------------------------------------------------------------------------

TEST_F(RoomPlayersTest, TheManageButtonOpensTheRoomManagerByEachKindsRoleTest) {
  // Role 1006 opens the window even with role room 0, and 1005 doesn't open it in this very room.
  // Roles 1000 and 1004 do, while a role held in another room, kRoom + 1, doesn't help. The kinds
  // part at 999: the practice room lets it through, the multi-user room refuses.
  struct Case {
    bool hundred;
    int role, roleRoom;
    bool opens;
  } const cases[] = {
      {false, 1006, 0, true},     {false, 1005, kRoom, false},     {false, 1004, kRoom, true},
      {false, 1000, kRoom, true}, {false, 1002, kRoom + 1, false}, {false, 999, kRoom, true},
      {true, 1006, 0, true},      {true, 1005, kRoom, false},      {true, 1004, kRoom, true},
      {true, 1000, kRoom, true},  {true, 1001, kRoom + 1, false},  {true, 999, kRoom, false},
  };
  for (const Case& c : cases) {
    Net::_tNetPlayerInfo own = self;
    own.roleCode = static_cast<uint32_t>(c.role);
    own.memberRoomId = static_cast<uint32_t>(c.roleRoom);
    // The own role is set before entering, so that the room is entered with it. It starts from a
    // fresh copy of self, which keeps one case's role out of the next.
    gameInfo.setSelfInfo(own);
    enterKind(c.hundred);
    ClientMachine::dispatch(&CStateGameNew::eventGuiRoomControlOnClickBtnManage);
    const std::string tag = std::to_string(c.hundred) + "/" + std::to_string(c.role);
    EXPECT_EQ(shown("您的权限不够，无法完成此操作！"), c.opens ? 0u : 1u) << tag;
    const size_t cleared = firstCall("IGuiRoomManager", "clear");
    const size_t opened = firstCall("IGuiRoomManager", "show");
    if (c.opens) {
      EXPECT_LT(cleared, opened) << tag;
      // Comparing the two indexes alone would not prove that show was called; an index below the
      // log's size does.
      EXPECT_LT(opened, log.calls.size()) << tag;
    } else {
      EXPECT_EQ(log.count("IGuiRoomManager"), 0u) << tag;
    }
  }
}

// Runs the management results through one table, with 0 as success and 3 as failure. The settings
// and black-list details that don't fit the table are checked after it.
TEST_F(RoomPlayersTest, ResultsShowTheirTextOnFailureAndOnlyThenSkipTheSuccessPath) {
  enterKind(true);
  Net::_tNetRoomInfo changed = room;
  changed.name = "Renamed";
  // The events differ in their arguments, so each case wraps its dispatch in a function that takes
  // just the result. Null fields switch the matching check off. The text E%s has to appear
  // unchanged, which shows that it isn't used as a format.
  struct Case {
    std::function<void(int)> raise;
    const char* success;  // the success prompt, if any
    const char* iface;    // a call only on success
    const char* op;
  } const cases[] = {
      {[&](int r) { ClientMachine::dispatch(&CStateGameNew::eventNetOnSetRoomInfo, r, std::string("E%s"), changed); },
       nullptr, nullptr, nullptr},
      {[&](int r) { ClientMachine::dispatch(&CStateGameNew::eventNetOnSetRoomMsg, r, std::string("E%s"), changed); },
       nullptr, nullptr, nullptr},
      {[](int r) { ClientMachine::dispatch(&CStateGameNew::eventNetOnGetRoomMemberList, r, std::string("E%s")); },
       nullptr, nullptr, nullptr},
      {[](int r) { ClientMachine::dispatch(&CStateGameNew::eventNetOnGetRoomMemberApplyList, r, std::string("E%s")); },
       nullptr, nullptr, nullptr},
      {[](int r) { ClientMachine::dispatch(&CStateGameNew::eventNetOnGetRoomBlackList, r, std::string("E%s")); },
       nullptr, nullptr, nullptr},
      {[](int r) { ClientMachine::dispatch(&CStateGameNew::eventNetOnApplyRoomMember, r, std::string("E%s")); },
       "已添加到会员申请列表", nullptr, nullptr},
      {[](int r) { ClientMachine::dispatch(&CStateGameNew::eventNetOnAddRoomBlackListItem, r, std::string("E%s")); },
       nullptr, "INet", "getRoomBlackList"},
      {[](int r) { ClientMachine::dispatch(&CStateGameNew::eventNetOnDeleteRoomBlackListItem, r, std::string("E%s")); },
       nullptr, "INet", "getRoomBlackList"},
      {[](int r) {
         ClientMachine::dispatch(&CStateGameNew::eventNetOnKickoutRoom, r, std::string("E%s"), 33, std::string());
       },
       "踢人成功", "IGuiRoomControl", "removeMicOrder"},
      {[](int r) {
         ClientMachine::dispatch(&CStateGameNew::eventNetOnForbidRoomChat, r, std::string("E%s"), 33, std::string());
       },
       nullptr, nullptr, nullptr},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    for (int result : {0, 3}) {
      // Reset before each dispatch, since a successful setRoomInfo puts "Renamed" into the same
      // record.
      gameInfo.getRoomInfo()->name = "Garden";
      log.clear();
      c.raise(result);
      EXPECT_EQ(shown("E%s"), result ? 1u : 0u) << i << "/" << result;
      if (c.success) {
        EXPECT_EQ(shown(c.success), result ? 0u : 1u) << i << "/" << result;
      }
      if (c.op) {
        EXPECT_EQ(log.count(c.iface, c.op), result ? 0u : 1u) << i << "/" << result;
      }
    }
  }
  // The settings results keep the room on success and refresh the window either way.
  for (int result : {3, 0}) {
    log.clear();
    ClientMachine::dispatch(&CStateGameNew::eventNetOnSetRoomInfo, result, std::string(), changed);
    EXPECT_EQ(gameInfo.getRoomInfo()->name, result ? "Garden" : "Renamed");
    EXPECT_EQ(log.count("IGuiRoomManager", "setRoomSet"), 1u);
    // Puts the name and then the notice back, so that what the second event leaves behind is
    // judged on its own.
    gameInfo.getRoomInfo()->name = "Garden";
    log.clear();
    changed.notice = "新公告";
    gameInfo.getRoomInfo()->notice.clear();
    ClientMachine::dispatch(&CStateGameNew::eventNetOnSetRoomMsg, result, std::string(), changed);
    EXPECT_EQ(gameInfo.getRoomInfo()->notice, result ? "" : "新公告");
    EXPECT_EQ(log.count("IGuiRoomManager", "setRoomTexts"), 1u);
    gameInfo.getRoomInfo()->notice.clear();
  }
  // A failed black-list change refreshes the window's list.
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetOnAddRoomBlackListItem, 1, std::string("x"));
  EXPECT_EQ(log.count("IGuiRoomManager", "refreshBlacks"), 1u);
}

// The kick table uses player 33, who is not the own one; here the kicked id is kSelf, and the own
// queue state has to go as well.
TEST_F(RoomPlayersTest, AKickOfTheOwnPlayerClearsTheOwnQueueState) {
  enterKind(false);
  gameInfo.setSelfInMicQueue(true);
  ClientMachine::dispatch(&CStateGameNew::eventNetOnKickoutRoom, 0, std::string(), kSelf, std::string());
  EXPECT_FALSE(gameInfo.isSelfInMicQueue());
  // kSelf prints as 7. at(0) throws if the call is missing, so the test fails cleanly instead of
  // reading past the end.
  EXPECT_EQ(log.of("IGuiRoomControl", "removeMicOrder").at(0).text(), "removeMicOrder(7, 0)");
  EXPECT_EQ(boolArgs("IGuiStage", "setMicOff"), (std::vector<bool>{false}));
  EXPECT_EQ(shown("踢人成功"), 1u);
}

TEST_F(RoomPlayersTest, RoomTextsFromOthersReachTheChatOnlyAsText) {
  enterKind(false);
  // The percent signs have to arrive as written: a text used as a format would read arguments that
  // don't exist.
  ClientMachine::dispatch(&CStateGameNew::eventNetOnRoomTmpMsg, 12, std::string("Tom"), std::string("a%sb%n"));
  EXPECT_EQ(shown("Tom(12):a%sb%n"), 1u);
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetOnRoomTmpMsg, 12, std::string("Tom"), std::string());
  // An empty text adds no row at all, not even one with just the name and id.
  EXPECT_EQ(log.count("IGuiChat", "insertBeginRow"), 0u);

  // The chat ban: the nickname as it stands; a long one is cut on a character boundary.
  ClientMachine::dispatch(&CStateGameNew::eventNetBroadcastForbidRoomChat, 12, std::string("%s%n"));
  EXPECT_EQ(shown("用户%s%n(12)被管理员禁言5分钟。"), 1u);
  // "xy" then GBK double bytes: 255 bytes would end inside a character.
  const std::string longName = "xy" + std::string(300, '\xB0');
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetBroadcastForbidRoomChat, 12, longName);
  const std::vector<std::string> bans = rows("IGuiChat", 2);
  ASSERT_FALSE(bans.empty());
  // The prefix 用户 takes four bytes in GBK and xy two, so 248 bytes of the name make 254 in total.
  // One more would be byte 255, the first half of a double byte.
  const std::string expected = "用户xy" + std::string(248, '\xB0');
  EXPECT_NE(bans.back().find(expected), std::string::npos);
  // Together with the check above this fixes the cut exactly: 248 of the 300 bytes are there, and
  // a 249th is not.
  EXPECT_EQ(bans.back().find(expected + '\xB0'), std::string::npos);
}

// Checks the window's actions by what they send, then the two that start transactions, then the
// black-list events coming back from the network.
TEST_F(RoomPlayersTest, TheRoomManagerWindowsActionsGoBackToTheRoomManager) {
  enterKind(false);
  Gui::_tGuiRoomSet settings;
  settings.name = "New";
  std::map<int, std::string> applies{{61, "Fay"}};
  // line is the beginning of the first network call expected. Where the arguments matter they are
  // part of it, while INet.setRoomInfo stops at the name.
  struct Case {
    std::function<void()> raise;
    const char* line;
  } const cases[] = {
      {[&] { ClientMachine::dispatch(&CStateGameNew::eventGuiRoomManagerOnAction1, settings); }, "INet.setRoomInfo"},
      {[] {
         ClientMachine::dispatch(&CStateGameNew::eventGuiRoomManagerOnAction2, std::string("N"), std::string("W"));
       },
       "INet.setRoomTexts(N, W)"},
      {[] { ClientMachine::dispatch(&CStateGameNew::eventGuiRoomManagerOnAction3, std::string("hi")); },
       "INet.sendRoomNotice(hi)"},
      {[] { ClientMachine::dispatch(&CStateGameNew::eventGuiRoomManagerOnAction5, 61); }, "INet.delRoomBlack(61)"},
      {[&] { ClientMachine::dispatch(&CStateGameNew::eventGuiRoomManagerOnAction12, applies, 1); },
       "INet.acceptApply(61, 300)"},
      {[&] { ClientMachine::dispatch(&CStateGameNew::eventGuiRoomManagerOnAction12, applies, 0); },
       "INet.refuseApply(61, 300)"},
  };
  for (const Case& c : cases) {
    log.clear();
    c.raise();
    const std::vector<std::string> sent = log.lines({"INet"});
    ASSERT_FALSE(sent.empty()) << c.line;
    // A find result of 0 means the sent line begins with the expected text. Further network calls
    // after the first are not looked at.
    EXPECT_EQ(sent[0].find(c.line), 0u) << sent[0];
  }
  // The black-list button and the member selection start the room manager's transactions.
  lines.lines().clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiRoomManagerOnAction4, 61);
  ClientMachine::dispatch(&CStateGameNew::eventGuiRoomManagerOnSelectMember, 61, 1004);
  EXPECT_LT(lineAt("add a black-list entry"), lines.lines().size());
  EXPECT_LT(lineAt("select a member"), lines.lines().size());

  // The room's black list is the room manager's.
  Net::_tNetRoomBlackItem black;
  black.idx = 62;
  black.nick = "Gus";
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventNetAddRoomBlackListItem, black);
  ClientMachine::dispatch(&CStateGameNew::eventNetUpdateRoomBlackListItem, black);
  ClientMachine::dispatch(&CStateGameNew::eventNetDeleteRoomBlackListItem, 62);
  // An update reaches the window as a second addBlack, not as a call of its own. The item prints
  // as {}, so this compares the calls and their order but not the item's content.
  EXPECT_EQ(log.lines({"IGuiRoomManager"}),
            (Lines{"IGuiRoomManager.addBlack({})", "IGuiRoomManager.addBlack({})", "IGuiRoomManager.removeBlack(62)"}));
}

}  // namespace roomtest
