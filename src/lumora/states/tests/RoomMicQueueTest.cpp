// The song queue and the performance microphone of both kinds of room: the join checks and
// the song selection, the queue list, the queue results, leaving, the end of a turn, the
// singer's record, the practice room's host video, the signals and the video buttons.
#include <CEGUI/Exceptions.h>

#include <fstream>

#include "RoomFixture.h"
#include "lumora/features/CPermissionManagerEx.h"
#include "scene/SceneTypes.h"
#include "stagecore/UiMgr.h"
#include "support/NullGui.h"
#include "support/TempDir.h"

namespace roomtest {
namespace {

// The state machine builds the probe itself from an alias, so no log can be handed to it; it
// reaches the running test's log through this pointer. SetUp points it at the fixture's log and
// TearDown sets it back to null.
kit::CallLog* g_stageLog = nullptr;

// A stage state that writes what the room hands the machine into the test's call log as
// "CStateStage" calls, then lets the top state run its own handling. The microphone-state
// record carries the singer the game information holds when the machine hears it.
class StageProbe : public StateMachine::Link<StageProbe, CStateStage> {
 public:
  // From here down to eventNetOnRoomUserAction the overrides note the call and stop there:
  // CStateStage's own handling does not run. A test that sees no network call after such an event
  // therefore learns what the room itself did, not what the real stage state would go on to do.
  void eventGuiOnClickBtnGetMic() override { note("eventGuiOnClickBtnGetMic", {}); }
  void eventGuiOnClickBtnGiveupMic() override { note("eventGuiOnClickBtnGiveupMic", {}); }
  void eventGuiMsgBoxLeaveMicOrderOnClickBtnOK() override { note("eventGuiMsgBoxLeaveMicOrderOnClickBtnOK", {}); }
  void eventGuiMsgBoxLeaveMicOrderOnClickBtnCancel() override {
    note("eventGuiMsgBoxLeaveMicOrderOnClickBtnCancel", {});
  }
  void eventNetOnKickMicOrder(int result, const std::string& text, int playerId) override {
    note("eventNetOnKickMicOrder", {result, text, playerId});
  }
  void eventNetOnRoomUserAction(int playerId, int type, int kind, const std::string& value) override {
    note("eventNetOnRoomUserAction", {playerId, type, kind, value});
  }
  // From here on the overrides note first and then call the base, so the probe's record stands in
  // the log before whatever CStateStage writes for the same event.
  void eventNetOnGetMic(int value, const std::string& text) override {
    note("eventNetOnGetMic", {value, text});
    CStateStage::eventNetOnGetMic(value, text);
  }
  void eventNetOnScore(int value, const std::string& text) override {
    note("eventNetOnScore", {value, text});
    CStateStage::eventNetOnScore(value, text);
  }
  // The score is left out of the record, and the singer's id takes its place as the fourth value.
  // It is read at the moment of the call, so a 0 there proves that the room had already emptied
  // the singer's entry.
  void eventNetGiveupMic(int playerId, int experience, int silver, const Net::_tNetSingScore& score) override {
    note("eventNetGiveupMic", {playerId, experience, silver, singer()});
    CStateStage::eventNetGiveupMic(playerId, experience, silver, score);
  }
  // Two ids are noted: the one the event delivers and the one already stored. They agree, as in
  // (33, 33), when the room stored the record first; after enterRoom, which empties the entry, the
  // second would otherwise be 0.
  void eventNetOnGetSingerMicState(const Net::_tNetSingerMicInfo& mic) override {
    note("eventNetOnGetSingerMicState", {mic.order.idx, singer()});
    CStateStage::eventNetOnGetSingerMicState(mic);
  }

 private:
  int singer() { return box()->mGameInfo->getSingerMicInfo()->idx; }
  // Writes into the same log as the faked interfaces, so one list shows how the stage machine's
  // calls fall between the window and network calls. The interface name "CStateStage" is what
  // heard() and trace() select by. Without a log the note is dropped.
  void note(const char* op, std::vector<std::any> args) {
    if (g_stageLog) g_stageLog->calls.push_back(kit::Call{"CStateStage", "Stage", op, std::move(args)});
  }
};

// The two rooms run through the same events but differ in checks, order and windows, so most tests
// loop over both kinds. enterRoom turns the kind into the room record's number and the matching
// way in.
enum Kind { kPractice, kMultiUser };

const char* kindName(Kind kind) { return kind == kPractice ? "practice" : "multi-user"; }

// Option 7 (joining the queue) for owners and members only.
const char* const kRights =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rights>"
    "<rightdetail type=\"1\" optionid=\"7\"><USER userid=\"1\" property=\"1\"/><USER userid=\"6\" property=\"1\"/>"
    "</rightdetail></rights>\n";

// "月亮" in GBK.
const char* const kMoonGbk = "\xD4\xC2\xC1\xC1";

class MicQueueTest : public RoomStateTest {
 protected:
  // Prepares what the queue code asks for: a rights file, two stages, the song levels and one
  // song. The base SetUp has to come first, as the lines after it fill in objects of the base
  // fixture. No room is entered here; the tests set their own record first and then call
  // enterRoom.
  void SetUp() override {
    RoomStateTest::SetUp();
    g_stageLog = &log;
    // The stream is a temporary, so it is flushed and closed at the end of this statement. The
    // load on the next line depends on that, since it reads the same directory.
    std::ofstream(rightsDir.path() + "/rightEx.xml", std::ios::binary) << kRights;
    ASSERT_TRUE(rights.load(rightsDir.path()));
    services->mPermissionMgr = &rights;
    _tSceneStageInfo first, second;
    first.id = 3;
    first.name = "Hall";
    first.imgName = "hall.png";
    second.id = 8;
    second.name = "Beach";
    second.imgName = "beach.png";
    stages = {first, second};
    // The answer is a pointer to the fixture's vector, not a list of its own, so stages has to be
    // a member that lives as long as the test. Ids 3 and 8 differ from the positions 0 and 1,
    // which shows up a mix-up of id and index.
    scene.answer("getStageList", static_cast<const std::vector<_tSceneStageInfo>*>(&stages));
    songs.config.songLevels = {{1, L"easy"}, {2, L"hard"}};
    // Song 55 is the one that queue entries refer to by id. Its name is held as a wide string,
    // while the queue row is expected to carry the GBK bytes of kMoonGbk, so the row test also
    // covers the conversion.
    Gui::_tUISongInfo moon;
    moon.id = 55;
    moon.name = L"月亮";
    songs.songs[55] = moon;
  }
  // The pointer is cleared before the base tears down, so a probe that is still running by then
  // notes nothing more.
  void TearDown() override {
    g_stageLog = nullptr;
    RoomStateTest::TearDown();
  }

  // Enters a room of the kind, the own record as it stands, with the probe as the stage.
  void enterRoom(Kind kind) {
    // The room kind has to be in the room record before entering. The check below then confirms
    // that the machine really stands in the state class of that kind, which stageMachine() relies
    // on.
    room.roomKind = kind == kPractice ? 2 : 0;
    if (kind == kPractice)
      enter();
    else
      enterHundred();
    ASSERT_TRUE(kind == kPractice ? machine->isCurrent<CStateRoomGreenNew>()
                                  : machine->isCurrent<CStateRoomHundredNew>());
    // Puts the probe in place of the stage state that entering the room started. The host, the
    // singer and the in-queue flag are then reset, because a loop enters several rooms with one
    // fixture. The logs are cleared last, so that neither the entry nor these resets count in a
    // test. Anything a case needs in those fields must be set after this call.
    stageMachine()->start(StateMachine::makeAlias<StageProbe>());
    gameInfo.setVjInfo(Net::_tNetPlayerInfo());
    gameInfo.setSingerMicInfo(Net::_tNetMicOrderItem());
    gameInfo.setSelfInMicQueue(false);
    log.clear();
    lines.lines().clear();
  }
  // Finds the stage machine of whichever room is current. The second cast is not tested, so the
  // current state must be one of the two rooms; enterRoom asserts this before its first use.
  CStateRoomGreenNew::StageMachine* stageMachine() {
    StateMachine::_StateBase* state = machine->current()->stateObject();
    if (auto* green = dynamic_cast<CStateRoomGreenNew*>(state)) return green->stageMachine();
    return dynamic_cast<CStateRoomHundredNew*>(state)->stageMachine();
  }
  // Changes a copy of the fixture's own record and leaves self as it was, so each call starts from
  // the same values. A role counts for the room named in roleRoom: the tests pass kRoom for a role
  // here and 0 for none. Call it before enterRoom, which works with the record as it stands.
  void setOwn(int role, uint32_t roleRoom, uint8_t certified = 1) {
    Net::_tNetPlayerInfo own = self;
    own.roleCode = static_cast<uint32_t>(role);
    own.memberRoomId = roleRoom;
    own.userFlag = certified;
    gameInfo.setSelfInfo(own);
  }
  // The owner as a room user with the role in this room.
  void ownerPresent() {
    // Two records are needed: the entry in the list of room users and the player record that
    // carries the role. The join test uses this to have a manager in the room.
    Net::_tNetRoomUserItem item;
    item.idx = kOwner;
    gameInfo.addRoomUser(item);
    Net::_tNetPlayerInfo owner;
    owner.idx = kOwner;
    owner.nick = "Boss";
    owner.roleCode = 1000;
    owner.memberRoomId = kRoom;
    gameInfo.setRoomPlayer(owner);
  }
  // Fills the singer's entry directly, without an event, so nothing is heard by the stage machine.
  // The nicks are the ones the expected chat lines name: Nick for the own player, Sam for anybody
  // else. A partner of 0 means a turn without a second singer.
  void singer(int playerId, int partner = 0) {
    Net::_tNetMicOrderItem turn;
    turn.idx = playerId;
    turn.nick = playerId == kSelf ? "Nick" : "Sam";
    turn.partnerIdx = partner;
    gameInfo.setSingerMicInfo(turn);
  }
  // The calls of the interfaces and the rows of chat channel 2 ("chat: text"), in order.
  std::vector<std::string> trace(const std::vector<std::string>& ifaces) const {
    // A chat row arrives as several calls: insertBeginRow opens an entry "chat: " and the texts
    // and links after it are appended to that entry. Its index is kept, because a call of a listed
    // interface may be pushed between the start of the row and its text. The row thus stands where
    // it was begun.
    std::vector<std::string> out;
    size_t row = 0;
    bool inRow = false;
    for (const kit::Call& call : log.calls) {
      if (call.iface == "IGuiChat") {
        // Chat calls that do not begin with an integer channel, or that name another channel, are
        // skipped. The type is tested before the value is read, as the arguments are held as
        // std::any.
        if (call.args.empty() || call.args[0].type() != typeid(int) || call.arg<int>(0) != 2) continue;
        if (call.op == "insertBeginRow") {
          out.push_back("chat: ");
          row = out.size() - 1;
          inRow = true;
        } else if (inRow && call.op == "insertText") {
          out[row] += call.arg<std::string>(1);
        } else if (inRow && call.op == "insertLink") {
          out[row] += call.arg<std::string>(5);
        }
        continue;
      }
      for (const std::string& iface : ifaces)
        if (call.iface == iface) out.push_back(call.iface + "." + call.text());
    }
    return out;
  }
  std::vector<std::string> heard() const { return log.lines({"CStateStage"}); }
  // The own in-queue flag and the two window flags, as the last values set.
  std::string ownQueueState() const {
    // Gives three parts, "flag/control/stage". A dash means the window was not told anything since
    // the log was last cleared, which differs from being told off. For example "on/-/-" is a
    // player still in the queue with no window call made, and "off/off/off" one who was taken out
    // of it.
    const std::vector<bool> control = boolArgs("IGuiRoomControl", "setMicOrderFlag");
    const std::vector<bool> stage = boolArgs("IGuiStage", "setMicOff");
    auto last = [](const std::vector<bool>& v) { return v.empty() ? "-" : v.back() ? "on" : "off"; };
    return std::string(gameInfo.isSelfInMicQueue() ? "on" : "off") + "/" + last(control) + "/" + last(stage);
  }

  testsupport::TempDir rightsDir{"lumora_mic_queue_rights"};
  CPermissionManagerEx rights;
  std::vector<_tSceneStageInfo> stages;
};

// ---- Joining the queue ------------------------------------------------------------------------

TEST_F(MicQueueTest, TheJoinChecksByRoomKindAndOwnSituation) {
  // Each row is one situation and its outcome: a prompt, the opened song selection, or silence
  // when already queued. The last row shows the difference between the rooms: role 1005, queueing
  // not free and no owner present, yet the practice room opens the selection. The multi-user room
  // refuses the same role with option 7 even when the owner is there, and refuses role 1004 under
  // free queueing when no manager is.
  struct Case {
    const char* what;
    Kind kind;
    int role;
    uint8_t freeQueue;
    bool ownerIn, hostMic, queued;
    const char* prompt;  // null: none
    bool opens;          // the song selection
  } const cases[] = {
      {"practice host", kPractice, 1005, 1, false, true, false, "本人正在主持人麦上，无法排表演麦！", false},
      {"multi-user host", kMultiUser, 1005, 1, true, true, false, "本人正在主持人麦上，无法排表演麦！", false},
      {"no manager, free queueing", kMultiUser, 1004, 1, false, false, false,
       "本房间没有主持人、室主、副室主无法排麦！", false},
      {"free queueing, option 7 not asked", kMultiUser, 1005, 1, true, false, false, nullptr, true},
      {"option 7 refused", kMultiUser, 1005, 0, true, false, false, "本房间设置了禁止排麦！", false},
      {"option 7 granted", kMultiUser, 1004, 0, true, false, false, nullptr, true},
      {"practice queued", kPractice, 1005, 1, false, false, true, nullptr, false},
      {"multi-user queued", kMultiUser, 1004, 1, true, false, true, nullptr, false},
      {"practice, nobody else", kPractice, 1005, 0, false, false, false, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setOwn(c.role, kRoom);
    room.panelFlag4 = c.freeQueue;
    enterRoom(c.kind);
    // enterRoom does not empty the list of room users, so the owner is taken out first and put
    // back just for the rows that want a manager present. The host is set after entering for a
    // similar reason: enterRoom resets it.
    gameInfo.removeRoomUserId(kOwner);
    if (c.ownerIn) ownerPresent();
    if (c.hostMic) {
      Net::_tNetPlayerInfo vj = self;
      gameInfo.setVjInfo(vj);
    }
    gameInfo.setSelfInMicQueue(c.queued);
    // Cleared again, so that what follows comes from the click alone. For the lines this matters
    // in the last row: it is a practice room after multi-user rows that logged their stages, and
    // it expects no such line.
    log.clear();
    lines.lines().clear();
    ClientMachine::dispatch(&CStateGameNew::eventGuiRoomControlOnClickedBtnJoinMic);
    const std::vector<std::string> prompts = rows("IGuiChat", 2);
    if (c.prompt) {
      EXPECT_EQ(prompts, std::vector<std::string>{std::string("[系统提示] ") + c.prompt});
    } else {
      EXPECT_TRUE(prompts.empty());
    }
    const std::vector<kit::Call> shows = log.of("IGuiSongSelect", "show");
    // The count must be asserted, as the code below reads shows[0]. Opening the selection sends
    // nothing to the server; the request follows when a song or a stage is chosen there.
    ASSERT_EQ(shows.size(), c.opens ? 1u : 0u);
    EXPECT_EQ(log.count("INet"), 0u);
    // A refused or already queued player is turned away before the stage list is even asked for.
    if (!c.opens) {
      EXPECT_EQ(log.count("ISceneBase", "getStageList"), 0u);
      continue;
    }
    const auto& entries = shows[0].arg<std::vector<Gui::_tStageInfo>>(0);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].stageId, 8);
    EXPECT_EQ(entries[1].name, "Beach");
    EXPECT_EQ(entries[1].image, "beach.png");
    EXPECT_EQ(entries[0].stageId, 3);
    EXPECT_EQ((shows[0].arg<std::map<int, std::wstring>>(1)),
              (std::map<int, std::wstring>{{1, L"easy"}, {2, L"hard"}}));
    // The multi-user room logs each stage.
    const bool logged = lines.contains(0, "stage_id=8 stage_nameBeach image_namebeach.png");
    EXPECT_EQ(logged, c.kind == kMultiUser);
  }
}

// Being the host gives a prompt that is easy to recognise, so one refusal is enough to show that
// the stage's button runs the same checks as the room control's.
TEST_F(MicQueueTest, TheStagesButtonJoinsAsTheRoomControlsButton) {
  enterRoom(kPractice);
  gameInfo.setVjInfo(self);
  ClientMachine::dispatch(&CStateGameNew::eventGuiStageOnClickBtnGetMic);
  EXPECT_EQ(shown("本人正在主持人麦上，无法排表演麦！"), 1u);
}

TEST_F(MicQueueTest, SingingWithoutASongChecksTheOwnStateAndSetsTheWindowFlagsBeforeTheAnswer) {
  struct Case {
    const char* what;
    // A function rather than plain values, because it has to run after enterRoom, which resets the
    // host, the singer and the in-queue flag.
    std::function<void()> situation;
    const char* prompt;  // null: the request goes
  } const cases[] = {
      {"host", [this] { gameInfo.setVjInfo(self); }, "本人正在主持人麦上，无法排表演麦"},
      {"queued", [this] { gameInfo.setSelfInMicQueue(true); }, "本人已经在排表演麦上"},
      {"singer", [this] { singer(kSelf); }, "本人正在表演麦上，无法再次排表演麦"},
      {"second singer", [this] { singer(20, kSelf); }, "本人正在表演麦上，无法再次排表演麦"},
      {"another's turn", [this] { singer(20, 21); }, nullptr},
  };
  for (Kind kind : {kPractice, kMultiUser})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kindName(kind)) + ": " + c.what);
      enterRoom(kind);
      c.situation();
      const bool queued = gameInfo.isSelfInMicQueue();
      ClientMachine::dispatch(&CStateGameNew::eventGuiSongSelectOnOrderSong, 3, 2);
      if (c.prompt) {
        EXPECT_EQ(rows("IGuiChat", 2), std::vector<std::string>{std::string("[系统提示] ") + c.prompt});
        // The trace includes the chat rows, so a size of 1 is the prompt and nothing else: no
        // request and no window flag. The in-queue flag is compared with its earlier value, since
        // the "queued" case starts with it on.
        EXPECT_EQ(trace({"INet", "IGuiRoomControl", "IGuiStage"}).size(), 1u);
        EXPECT_EQ(gameInfo.isSelfInMicQueue(), queued);
        continue;
      }
      // The order is what counts here: both windows are switched before the request leaves, so
      // they already show the queue state while the answer is pending. The stage 3 and the 2 are
      // passed on as the last two values, and 10000 stands where the library's request carries a
      // song id.
      EXPECT_EQ(trace({"INet", "IGuiRoomControl", "IGuiStage"}),
                (std::vector<std::string>{"IGuiRoomControl.setMicOrderFlag(true)", "IGuiStage.setMicOff(true)",
                                          "INet.waitMic(0, 0, 10000, 3, 2)"}));
      // The in-queue flag waits for the server.
      EXPECT_FALSE(gameInfo.isSelfInMicQueue());
      // Result 0 is the server's consent, and it is this event that turns the in-queue flag on.
      ClientMachine::dispatch(&CStateGameNew::eventNetOnGetMicOrder, 0, std::string());
      EXPECT_TRUE(gameInfo.isSelfInMicQueue());
    }
}

// The values go out in the order they came in, with the song id 55 third. No other network call
// goes with them in either room.
TEST_F(MicQueueTest, TheLibrarysPreconditionSendsItsFiveValues) {
  for (Kind kind : {kPractice, kMultiUser}) {
    enterRoom(kind);
    ClientMachine::dispatch(&CStateGameNew::eventSongStorageOnMicPrecondition, 0, 0, 55, 3, 2);
    EXPECT_EQ(log.lines({"INet"}), std::vector<std::string>{"INet.waitMic(0, 0, 55, 3, 2)"}) << kindName(kind);
  }
}

// ---- The queue list ---------------------------------------------------------------------------

TEST_F(MicQueueTest, QueueEntriesArePlacedByKindAndTheOwnEntryTurnsTheOwnStateOn) {
  // The practice room treats position 0 as "append" and uses addMicOrder, while the multi-user
  // room inserts at 0 as at any other position. An entry with player 0 is ignored by both. The own
  // entry also switches the flag and both windows on, so the state goes from "off/-/-" to
  // "on/on/on".
  struct Case {
    Kind kind;
    int position, player;
    const char* op;  // null: nothing
    const char* state;
  } const cases[] = {
      {kPractice, 0, 20, "addMicOrder", "off/-/-"},
      {kPractice, 5, 20, "insertMicOrder", "off/-/-"},
      {kMultiUser, 0, 20, "insertMicOrder", "off/-/-"},
      {kMultiUser, 5, 20, "insertMicOrder", "off/-/-"},
      {kPractice, 0, 0, nullptr, "off/-/-"},
      {kMultiUser, 5, 0, nullptr, "off/-/-"},
      {kPractice, 0, kSelf, "addMicOrder", "on/on/on"},
      {kMultiUser, 5, kSelf, "insertMicOrder", "on/on/on"},
  };
  for (const Case& c : cases) {
    const std::string what =
        std::string(kindName(c.kind)) + " " + std::to_string(c.position) + "/" + std::to_string(c.player);
    SCOPED_TRACE(what);
    enterRoom(c.kind);
    Net::_tNetMicOrderItem entry;
    entry.idx = c.player;
    entry.nick = "Sam";
    entry.songIdx = 55;
    entry.songValue = 4;
    ClientMachine::dispatch(&CStateGameNew::eventNetInsertRoomMicOrderListItem, c.position, entry);
    EXPECT_EQ(ownQueueState(), c.state);
    // An entry without a player is dropped before the song is looked up, hence no call to the song
    // storage either.
    if (!c.op) {
      EXPECT_EQ(log.count("IGuiRoomControl"), 0u);
      EXPECT_EQ(log.count("CSongStorage"), 0u);
      continue;
    }
    const std::vector<kit::Call> placed = log.of("IGuiRoomControl", c.op);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(log.count("IGuiRoomControl", "addMicOrder") + log.count("IGuiRoomControl", "insertMicOrder"), 1u);
    // addMicOrder takes just the row, insertMicOrder the position and then the row, so the row is
    // argument 0 or 1. songIdx 55 becomes the song's name and songValue 4 the row's state.
    const bool appended = std::string(c.op) == "addMicOrder";
    if (!appended) {
      EXPECT_EQ(placed[0].arg<int>(0), c.position);
    }
    const auto& row = placed[0].arg<Gui::_tGuiRoomMicInfo>(appended ? 0 : 1);
    EXPECT_EQ(row.playerId, c.player);
    EXPECT_EQ(row.name, "Sam");
    EXPECT_EQ(row.songName, kMoonGbk);
    EXPECT_EQ(row.state, 4);
  }
}

TEST_F(MicQueueTest, DeletionsRemoveTheRowAndTheOwnOneTurnsTheOwnStateOff) {
  for (Kind kind : {kPractice, kMultiUser}) {
    SCOPED_TRACE(kindName(kind));
    enterRoom(kind);
    // enterRoom leaves the flag off, so it is switched on first; otherwise the check after
    // removing player 20 could not tell whether the flag had been left alone.
    gameInfo.setSelfInMicQueue(true);
    ClientMachine::dispatch(&CStateGameNew::eventNetDeleteRoomMicOrderListItem, 20);
    EXPECT_EQ(trace({"IGuiRoomControl", "IGuiStage"}),
              std::vector<std::string>{"IGuiRoomControl.removeMicOrder(20, 0)"});
    EXPECT_TRUE(gameInfo.isSelfInMicQueue());
    // Cleared so that the first removeMicOrder below is the own one, for player 7, and the window
    // flags are those of this deletion.
    log.clear();
    ClientMachine::dispatch(&CStateGameNew::eventNetDeleteRoomMicOrderListItem, kSelf);
    EXPECT_EQ(log.of("IGuiRoomControl", "removeMicOrder")[0].text(), "removeMicOrder(7, 0)");
    EXPECT_EQ(ownQueueState(), "off/off/off");
  }
}

TEST_F(MicQueueTest, OnlyTheMultiUserRoomRefreshesAQueueRowsState) {
  Net::_tNetMicOrderItem entry;
  entry.idx = 20;
  entry.nick = "Sam";
  for (Kind kind : {kPractice, kMultiUser}) {
    enterRoom(kind);
    ClientMachine::dispatch(&CStateGameNew::eventNetUpdateRoomMicOrderListItem, entry);
    const std::vector<kit::Call> updates = log.of("IGuiRoomControl", "updateMicOrderState");
    ASSERT_EQ(updates.size(), kind == kMultiUser ? 1u : 0u) << kindName(kind);
    if (updates.empty()) continue;
    EXPECT_EQ(updates[0].arg<Gui::_tGuiPlayerInfo>(0).playerId, 20);
    EXPECT_EQ(updates[0].arg<Gui::_tGuiPlayerInfo>(0).nickname, "Sam");
  }
}

// ---- Results of the queue requests ------------------------------------------------------------

TEST_F(MicQueueTest, QueueResultsByKind) {
  // Every case starts in the queue, with the state "on/-/-". A result other than 0 shows the
  // server's text and changes nothing. Result 0 shows a fixed text instead, which is why the
  // successful answers carry a mere "x". A successful kick shows no prompt from the room: the row
  // is removed and the stage machine is told.
  struct Case {
    const char* what;
    std::function<void()> raise;
    const char* prompt;
    const char* state;                 // the own queue state afterwards
    std::vector<bool> videoButton;     // the multi-user room's player video microphone button
    std::vector<std::string> stage;    // what the stage machine heard
    std::vector<std::string> control;  // the room control's other calls
  } const cases[] = {
      {"join refused",
       [] { ClientMachine::dispatch(&CStateGameNew::eventNetOnGetMicOrder, 3, std::string("满了")); },
       "满了",
       "on/-/-",
       {},
       {},
       {}},
      {"joined",
       [] { ClientMachine::dispatch(&CStateGameNew::eventNetOnGetMicOrder, 0, std::string("x")); },
       "您加入点唱队伍成功",
       "on/on/on",
       {false},
       {},
       {}},
      {"leave refused",
       [] { ClientMachine::dispatch(&CStateGameNew::eventNetOnGiveupMicOrder, 1, std::string("不行")); },
       "不行",
       "on/-/-",
       {},
       {},
       {}},
      {"left",
       [] { ClientMachine::dispatch(&CStateGameNew::eventNetOnGiveupMicOrder, 0, std::string("x")); },
       "您已离开点唱队伍",
       "off/off/off",
       {true},
       {},
       {}},
      {"moved",
       [] { ClientMachine::dispatch(&CStateGameNew::eventNetOnChangeMicOrder, 0, std::string("x"), 20, 1); },
       "修改麦序成功！",
       "on/-/-",
       {},
       {},
       {}},
      {"move refused",
       [] { ClientMachine::dispatch(&CStateGameNew::eventNetOnChangeMicOrder, 2, std::string("无权"), 20, 1); },
       "无权",
       "on/-/-",
       {},
       {},
       {}},
      {"kick refused",
       [] { ClientMachine::dispatch(&CStateGameNew::eventNetOnKickMicOrder, 4, std::string("踢不了"), 20); },
       "踢不了",
       "on/-/-",
       {},
       {},
       {}},
      {"another kicked",
       [] { ClientMachine::dispatch(&CStateGameNew::eventNetOnKickMicOrder, 0, std::string("请下"), 20); },
       nullptr,
       "on/-/-",
       {},
       {"CStateStage.eventNetOnKickMicOrder(0, 请下, 20)"},
       {"IGuiRoomControl.removeMicOrder(20, 0)"}},
      {"own kick",
       [] { ClientMachine::dispatch(&CStateGameNew::eventNetOnKickMicOrder, 0, std::string("请下"), kSelf); },
       nullptr,
       "off/off/off",
       {},
       {"CStateStage.eventNetOnKickMicOrder(0, 请下, 7)"},
       {"IGuiRoomControl.removeMicOrder(7, 0)"}},
  };
  for (Kind kind : {kPractice, kMultiUser})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kindName(kind)) + ": " + c.what);
      enterRoom(kind);
      // Set after enterRoom, which switches the flag off. The setter goes to the game information
      // and not to a window, so the two window parts still read "-" when the event is raised.
      gameInfo.setSelfInMicQueue(true);
      c.raise();
      const std::vector<std::string> prompts = rows("IGuiChat", 2);
      if (c.prompt) {
        EXPECT_EQ(prompts, std::vector<std::string>{std::string("[系统提示] ") + c.prompt});
      } else {
        EXPECT_TRUE(prompts.empty());
      }
      EXPECT_EQ(ownQueueState(), c.state);
      // The player video's button follows the queue in the multi-user room: joining disables it
      // and leaving enables it again. The practice room makes no such call, whatever the case
      // lists.
      EXPECT_EQ(boolArgs("IGuiPlayerVideo", "setGetMicEnabled"),
                kind == kMultiUser ? c.videoButton : std::vector<bool>{});
      EXPECT_EQ(heard(), c.stage);
      std::vector<std::string> others;
      // The flag calls are left out because ownQueueState() has already covered them. What remains
      // is the removal of rows, expected just for the two successful kicks.
      for (const std::string& line : log.lines({"IGuiRoomControl"}))
        if (line.find("setMicOrderFlag") == std::string::npos) others.push_back(line);
      EXPECT_EQ(others, c.control);
    }
}

// ---- Leaving the queue ------------------------------------------------------------------------

TEST_F(MicQueueTest, LeavingWhileSingingEndsTheTurnThroughTheStageMachine) {
  // While the own turn runs, leaving the queue means giving up the microphone. The room neither
  // asks nor sends anything itself but hands the click to the stage machine; the probe stops it
  // there, so the network stays silent.
  for (Kind kind : {kPractice, kMultiUser}) {
    SCOPED_TRACE(kindName(kind));
    enterRoom(kind);
    singer(kSelf);
    ClientMachine::dispatch(&CStateGameNew::eventGuiRoomControlOnLeaveMicOrder);
    EXPECT_EQ(heard(), std::vector<std::string>{"CStateStage.eventGuiOnClickBtnGiveupMic()"});
    EXPECT_EQ(log.count("INet"), 0u);
    EXPECT_EQ(log.count("IGuiMsgBox"), 0u);
    // The stage's button in its second state is the same.
    log.clear();
    ClientMachine::dispatch(&CStateGameNew::eventGuiStageOnClickBtnLeaveMicOrder);
    EXPECT_EQ(heard(), std::vector<std::string>{"CStateStage.eventGuiOnClickBtnGiveupMic()"});
  }
}

TEST_F(MicQueueTest, LeavingTheQueueThePracticeRoomCancelsAtOnceTheMultiUserRoomAsksFirst) {
  enterRoom(kPractice);
  ClientMachine::dispatch(&CStateGameNew::eventGuiRoomControlOnLeaveMicOrder);
  EXPECT_EQ(log.lines({"INet", "IGuiMsgBox"}), std::vector<std::string>{"INet.cancelWaitMic()"});
  // Its box answers go to the stage machine; a Cancel is not its own.
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiMsgBoxLeaveMicOrderOnClickBtnOK);
  ClientMachine::dispatch(&CStateGameNew::eventGuiMsgBoxLeaveMicOrderOnClickBtnCancel);
  EXPECT_EQ(heard(), std::vector<std::string>{"CStateStage.eventGuiMsgBoxLeaveMicOrderOnClickBtnOK()"});
  EXPECT_EQ(log.count("INet"), 0u);

  // Entering again also swaps the stage machine, so a new probe listens. Here the first click
  // brings up the box and sends nothing; cancelWaitMic goes out with the OK.
  enterRoom(kMultiUser);
  ClientMachine::dispatch(&CStateGameNew::eventGuiRoomControlOnLeaveMicOrder);
  EXPECT_EQ(log.lines({"INet", "IGuiMsgBox"}),
            std::vector<std::string>{"IGuiMsgBox.showWithTitle(1, 离开麦序, 是否确定离开麦序?, 10)"});
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiMsgBoxLeaveMicOrderOnClickBtnOK);
  EXPECT_EQ(log.lines({"INet", "CStateStage"}), std::vector<std::string>{"INet.cancelWaitMic()"});
  // The own turn began before the OK: the stage machine ends it instead.
  singer(kSelf);
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiMsgBoxLeaveMicOrderOnClickBtnOK);
  EXPECT_EQ(log.lines({"INet", "CStateStage"}),
            std::vector<std::string>{"CStateStage.eventGuiMsgBoxLeaveMicOrderOnClickBtnOK()"});
  log.clear();
  // The own player is still the singer at this point, so Cancel goes the same way as OK and
  // reaches the stage machine.
  ClientMachine::dispatch(&CStateGameNew::eventGuiMsgBoxLeaveMicOrderOnClickBtnCancel);
  EXPECT_EQ(log.lines({"INet", "CStateStage"}),
            std::vector<std::string>{"CStateStage.eventGuiMsgBoxLeaveMicOrderOnClickBtnCancel()"});
}

// ---- The performance microphone -----------------------------------------------------------------

TEST_F(MicQueueTest, TheOwnGiveUpRunsItsStepsInOrder) {
  // Declared before the CUiMgr and the loop, so the CEGUI system is there for the font access in
  // the multi-user room's give-up and outlives the manager below it.
  testsupport::NullGui cegui("mic_queue_cegui.log");
  // The missing fonts are expected: no copies of CEGUI's exceptions on the error output.
  CEGUI::Exception::setStdErrEnabled(false);
  Ci::CUiMgr ui(nullptr);
  chat.loadConfig(&ui, dir.path(), dir.path() + "/none.xml", std::string(), std::string());
  // The notice names the time left: with 150 minutes online it reads 0 hours 30 minutes, which
  // means the count runs to 180 minutes.
  services->mOnlineMinutes = 150;
  for (Kind kind : {kPractice, kMultiUser}) {
    SCOPED_TRACE(kindName(kind));
    setOwn(1005, 0, 0);
    enterRoom(kind);
    // The line that announces the end of the song is written for a singer who is known as a room
    // player, so the own record is entered as one. The test for another singer leaves this out and
    // gets no line.
    gameInfo.setRoomPlayer(*gameInfo.getSelfInfo());
    gameInfo.setSelfInMicQueue(true);
    singer(kSelf);
    (kind == kPractice ? CStateRoomGreenNew::logoutAfterGiveupMic : CStateRoomHundredNew::logoutAfterGiveupMic) = true;
    Net::_tNetSingScore score;
    score.values[0] = 90;
    ClientMachine::dispatch(&CStateGameNew::eventNetGiveupMic, kSelf, 12, 34, score);
    // The steps form one fixed chain: the own queue state goes first, then the stage machine is
    // told, the end is announced, the song stopped, and the pending logout sent. The practice room
    // then clears its host video. The notice comes last, after the logout request.
    std::vector<std::string> expected = {
        "IGuiRoomControl.removeMicOrder(7, 0)",
        "IGuiRoomControl.setMicOrderFlag(false)",
        "IGuiStage.setMicOff(false)",
        // The stage machine hears it after the singer's entry is emptied.
        "CStateStage.eventNetGiveupMic(7, 12, 34, 0)",
        "chat: [系统提示] 用户Nick(7) 演唱结束！",
        "IAv.singerStopSong()",
        "INet.logoutRoom()",
    };
    if (kind == kPractice)
      for (const char* step : {"IGuiMasterVideo.setSinger(, 0)", "IGuiMasterVideo.setButton2Enabled(false)",
                               "IGuiMasterVideo.setButton6Enabled(false)", "IGuiMasterVideo.setButton7Enabled(false)",
                               "IGuiMasterVideo.setButton3Enabled(false)"})
        expected.push_back(step);
    expected.push_back("chat: notice");
    std::vector<std::string> got;
    for (const std::string& line :
         trace({"IGuiRoomControl", "IGuiStage", "CStateStage", "IAv", "INet", "IGuiMasterVideo"})) {
      // This request has no place in the expected list, so it is dropped here; the test for
      // another singer's give-up checks for it.
      if (line == "INet.checkMicUserInfo()") continue;
      // The notice is recognised by the part that matters and replaced by a short name, so that
      // the list can be compared as a whole and still fixes the notice's position.
      const bool notice = line.find(
                              "您的正常游戏时间剩余0小时30分，届时您的经验和银币将被减半，请登录http://"
                              "pi.example/a 进行防沉迷认证！") != std::string::npos;
      got.push_back(notice ? "chat: notice" : line);
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(gameInfo.getSingerMicInfo()->idx, 0);
    // The flags are static members and outlive the room state. If the give-up left one set, it
    // would carry over into the next room that is entered.
    EXPECT_FALSE(CStateRoomGreenNew::logoutAfterGiveupMic);
    EXPECT_FALSE(CStateRoomHundredNew::logoutAfterGiveupMic);
    // Only the multi-user room frees the singer font's glyphs (CEGUI has no such font here).
    EXPECT_EQ(lines.contains(1, "cannot free the glyphs of the font simhei16"), kind == kMultiUser);
  }
  // The chat was given a pointer to the local ui, so it has to let go of it before ui goes out of
  // scope. The CEGUI setting is process-wide and is restored for the tests that follow.
  chat.loadConfig(nullptr, dir.path(), dir.path() + "/none.xml", std::string(), std::string());
  CEGUI::Exception::setStdErrEnabled(true);
}

// The own player waits in the queue while player 20 gives up. The row goes and the user check is
// sent, but no singerStopSong follows, the in-queue flag stays on, and the singer's entry still
// names 20, as it is not emptied here.
TEST_F(MicQueueTest, AnothersGiveUpLeavesTheOwnStateAndSongAndNeedsNoNotice) {
  setOwn(1005, 0, 0);
  services->mOnlineMinutes = 400;
  enterRoom(kPractice);
  gameInfo.setSelfInMicQueue(true);
  singer(20);
  ClientMachine::dispatch(&CStateGameNew::eventNetGiveupMic, 20, 1, 2, Net::_tNetSingScore());
  EXPECT_EQ(log.lines({"IGuiRoomControl", "IAv", "INet"}),
            (std::vector<std::string>{"IGuiRoomControl.removeMicOrder(20, 0)", "INet.checkMicUserInfo()"}));
  EXPECT_TRUE(gameInfo.isSelfInMicQueue());
  EXPECT_EQ(gameInfo.getSingerMicInfo()->idx, 20);
  // Not a room player: no end line; not the own turn: no notice.
  EXPECT_TRUE(rows("IGuiChat", 2).empty());
}

TEST_F(MicQueueTest, TheSingersRecordIsStoredBeforeTheStageMachineHearsIt) {
  for (Kind kind : {kPractice, kMultiUser}) {
    enterRoom(kind);
    // Id 33 is new to the game information, as enterRoom left the entry empty. The second value of
    // the probe's record can be 33 only if the room stored the entry before passing the event on.
    Net::_tNetSingerMicInfo mic;
    mic.state = 2;
    mic.order.idx = 33;
    mic.order.nick = "Sam";
    mic.order.partnerIdx = 34;
    ClientMachine::dispatch(&CStateGameNew::eventNetOnGetSingerMicState, mic);
    EXPECT_EQ(heard(), std::vector<std::string>{"CStateStage.eventNetOnGetSingerMicState(33, 33)"}) << kindName(kind);
    EXPECT_EQ(gameInfo.getSingerMicInfo()->nick, "Sam");
    EXPECT_EQ(gameInfo.getSingerMicInfo()->partnerIdx, 34);
  }
}

TEST_F(MicQueueTest, AGetMicDropsThePendingLogoutThenTheMachineHearsItThenTheStartIsShown) {
  for (Kind kind : {kPractice, kMultiUser}) {
    SCOPED_TRACE(kindName(kind));
    enterRoom(kind);
    singer(20);
    // Just the flag of the room being tested is set, yet both are checked afterwards, so one
    // iteration cannot leave a logout pending for the next.
    CStateRoomGreenNew::logoutAfterGiveupMic = kind == kPractice;
    CStateRoomHundredNew::logoutAfterGiveupMic = kind == kMultiUser;
    ClientMachine::dispatch(&CStateGameNew::eventNetOnGetMic, 1, std::string("v"));
    EXPECT_FALSE(CStateRoomGreenNew::logoutAfterGiveupMic);
    EXPECT_FALSE(CStateRoomHundredNew::logoutAfterGiveupMic);
    // The practice room's host video is updated between the stage machine's handling and the chat
    // line. Button 2 stays disabled because the singer is player 20; the next test has the own
    // player sing and expects it enabled. The start line takes Sam from the singer's entry, so it
    // needs no room player.
    std::vector<std::string> expected = {"CStateStage.eventNetOnGetMic(1, v)"};
    if (kind == kPractice)
      for (const char* step : {"IGuiMasterVideo.setSinger(Sam, 20)", "IGuiMasterVideo.setButton2Enabled(false)",
                               "IGuiMasterVideo.setButton6Enabled(true)", "IGuiMasterVideo.setButton7Enabled(true)",
                               "IGuiMasterVideo.setButton3Enabled(true)"})
        expected.push_back(step);
    expected.push_back("chat: [系统提示] 用户Sam(20) 演唱开始！");
    EXPECT_EQ(trace({"CStateStage", "IGuiMasterVideo"}), expected);
  }
}

TEST_F(MicQueueTest, ThePracticeRoomsHostVideoFollowsTheSinger) {
  enterRoom(kPractice);
  singer(kSelf);
  ClientMachine::dispatch(&CStateGameNew::eventNetOnGetMic, 0, std::string());
  EXPECT_EQ(log.of("IGuiMasterVideo", "setSinger")[0].text(), "setSinger(Nick, 7)");
  EXPECT_EQ(boolArgs("IGuiMasterVideo", "setButton2Enabled"), std::vector<bool>{true});
  // The score clears it; the stage machine hears the score first.
  log.clear();
  // The score resets the host video to an empty name and player 0 and disables all four buttons,
  // the same five calls that follow a give-up in the practice room.
  ClientMachine::dispatch(&CStateGameNew::eventNetOnScore, 0, std::string("s"));
  EXPECT_EQ(trace({"CStateStage", "IGuiMasterVideo"}),
            (std::vector<std::string>{
                "CStateStage.eventNetOnScore(0, s)", "IGuiMasterVideo.setSinger(, 0)",
                "IGuiMasterVideo.setButton2Enabled(false)", "IGuiMasterVideo.setButton6Enabled(false)",
                "IGuiMasterVideo.setButton7Enabled(false)", "IGuiMasterVideo.setButton3Enabled(false)"}));
  // The multi-user room's host video shows the host, not the singer.
  enterRoom(kMultiUser);
  singer(kSelf);
  ClientMachine::dispatch(&CStateGameNew::eventNetOnGetMic, 0, std::string());
  // Neither event was followed by a clear, so the checks below cover both: two records from the
  // stage machine and not one call to the host video.
  ClientMachine::dispatch(&CStateGameNew::eventNetOnScore, 0, std::string());
  EXPECT_EQ(log.count("IGuiMasterVideo"), 0u);
  EXPECT_EQ(heard().size(), 2u);
}

// ---- Signals and the video buttons ------------------------------------------------------------

TEST_F(MicQueueTest, SignalsOnTheSystemMenuAndInTheMultiUserRoomOnTheHostVideo) {
  // Type 0 reaches the system menu with the kind as the signal, and a kind of 7 is shown as 0. In
  // the multi-user room the host video gets the player, the type and the value instead: type 2
  // passes as it is, type 5 becomes 0.
  struct Case {
    Kind kind;
    int type, kind2;
    std::vector<std::string> expect;
  } const cases[] = {
      {kPractice, 0, 2, {"IGuiSystemMenu.setSignal(2, v)"}},
      {kPractice, 0, 7, {"IGuiSystemMenu.setSignal(0, v)"}},
      {kPractice, 1, 2, {}},
      {kMultiUser, 0, 3, {"IGuiSystemMenu.setSignal(3, v)", "IGuiMasterVideo.setSignal(20, 0, v)"}},
      {kMultiUser, 2, 1, {"IGuiMasterVideo.setSignal(20, 2, v)"}},
      {kMultiUser, 5, 1, {"IGuiMasterVideo.setSignal(20, 0, v)"}},
  };
  for (const Case& c : cases) {
    const std::string what =
        std::string(kindName(c.kind)) + " " + std::to_string(c.type) + "/" + std::to_string(c.kind2);
    SCOPED_TRACE(what);
    enterRoom(c.kind);
    ClientMachine::dispatch(&CStateGameNew::eventNetOnRoomUserAction, 20, c.type, c.kind2, std::string("v"));
    std::vector<std::string> signals;
    // Other calls to these two windows are dropped, so that just the signals and the stage
    // machine's records are put in order.
    for (const std::string& line : trace({"IGuiSystemMenu", "IGuiMasterVideo", "CStateStage"}))
      if (line.find("setSignal") != std::string::npos || line.find("CStateStage") != std::string::npos)
        signals.push_back(line);
    std::vector<std::string> expected = c.expect;
    // The stage machine hears all four after the system menu, before the host video.
    const std::string stage =
        "CStateStage.eventNetOnRoomUserAction(20, " + std::to_string(c.type) + ", " + std::to_string(c.kind2) + ", v)";
    // The stage machine's record belongs after the system menu's line if there is one, and in
    // front otherwise. For multi-user 0/3 this gives menu, stage machine, host video; for
    // multi-user 2/1 stage machine, host video.
    const bool menu = !expected.empty() && expected[0].rfind("IGuiSystemMenu", 0) == 0;
    expected.insert(expected.begin() + (menu ? 1 : 0), stage);
    EXPECT_EQ(signals, expected);
  }
}

TEST_F(MicQueueTest, ThePlayerVideosMicrophoneButtons) {
  enterRoom(kPractice);
  // In the practice room the get-microphone button does nothing. The log is not cleared before the
  // next click, so the comparison after it also shows that this one sent nothing.
  ClientMachine::dispatch(&CStateGameNew::eventGuiVideoPlayerOnClickBtnGetMic);
  EXPECT_TRUE(heard().empty());
  ClientMachine::dispatch(&CStateGameNew::eventGuiVideoPlayerOnClickBtnGiveupMic);
  EXPECT_EQ(log.lines({"INet", "CStateStage"}),
            (std::vector<std::string>{"INet.roomScore({})", "CStateStage.eventGuiOnClickBtnGiveupMic()"}));
  // The log prints the score without its numbers, so they are checked in the network's own list: a
  // score of zeros is sent before the stage machine is told to give up.
  ASSERT_EQ(network.scores.size(), 1u);
  for (int value : network.scores[0].values) EXPECT_EQ(value, 0);

  enterRoom(kMultiUser);
  ClientMachine::dispatch(&CStateGameNew::eventGuiVideoPlayerOnClickBtnGetMic);
  ClientMachine::dispatch(&CStateGameNew::eventGuiVideoPlayerOnClickBtnGiveupMic);
  EXPECT_EQ(log.lines({"INet", "CStateStage"}),
            (std::vector<std::string>{"CStateStage.eventGuiOnClickBtnGetMic()",
                                      "CStateStage.eventGuiOnClickBtnGiveupMic()"}));
  // The list of sent scores is not cleared by entering another room. It still holds the one from
  // the practice room, so the multi-user give-up added none.
  EXPECT_EQ(network.scores.size(), 1u);
}

}  // namespace
}  // namespace roomtest
