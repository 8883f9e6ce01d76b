// The stage machine driven through its guard: the transitions as one table, asking the
// microphone state through the real transaction, the result display and its timer, the
// load's avatar checks and the animation blocks.
#include <zlib.h>

#include <cstdlib>
#include <functional>

#include "StageFixture.h"
#include "lumora/transactions/TransactionKit.h"

namespace stagetest {
namespace {

using StateMachine::makeAlias;

// What the stage states show and load, with the network's ready message and the
// facade's video calls; the look-ups are left out.
const std::vector<std::string> kShown = {"IGuiStage", "IGuiPlayerVideo", "ISceneBase", "INet", "IAv"};

// Adds to the fixture a filtered view of the recorded calls and typed access to the current state.
// The usual pattern is to bring the machine into a state, call clear(), send one event and compare
// shown() with the complete expected list, so an extra, missing or reordered call fails the test.
class StageTest : public MachineTest {
 protected:
  // The visible calls since the last clear.
  Lines shown() const {
    Lines out;
    // rfind(prefix, 0) can match only at position 0, which makes it a starts-with test. The two
    // look-ups are dropped because they change nothing on screen, and the expected lists would
    // otherwise depend on how often a state asks.
    for (const std::string& line : lines(kShown))
      if (line.rfind("ISceneBase.getStageInfo", 0) != 0 && line.rfind("ISceneBase.getResMgr", 0) != 0)
        out.push_back(line);
    return out;
  }
  template <class S>
  S& state() {
    // The cast is unchecked, so S must be the class of the state the machine is in at that moment.
    // The reference belongs to the state object and is meant for use before the next transition.
    return *static_cast<S*>(stage.current()->stateObject());
  }
  void clear() {
    // Both logs are emptied together; clearing the calls alone would leave the log lines of the
    // setup in logged(), and the error checks would see them.
    calls.clear();
    log.lines().clear();
  }
};

// These four calls mark an idle state without a result. Where a transition ends in idle they come
// last, after whatever the state being left has to close.
const Lines kIdlePlain = {"IGuiStage.showIdlePanel()", "ISceneBase.leaveStage()", "IGuiPlayerVideo.setPlayer2(, 0)",
                          "IGuiPlayerVideo.hide()"};
// The two empty braces stand for the part and decoration lists. The call log prints them the same
// way even though the turn carries six parts, so the ids themselves are checked by LoadTest from
// the recorded arguments.
const Lines kLoad = {std::string("IGuiStage.setSongInfo(Singer, 0, 标准, ") + kSongName + ")",
                     std::string("ISceneBase.enterStage(") + kStageName + ", yadang, {}, {})"};

// Takes the first list by value and appends to that copy, so the shared constants stay unchanged.
// The order of the arguments is the expected call order: plus(kSingOtherEnd, kLoad) means that the
// old video closes before the new stage is entered.
Lines plus(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Another player's song starts in the multi-user room (the song data is not there).
const Lines kSingOther = {"IGuiStage.setMode(1, false)",
                          "IGuiStage.setPlayerCard({})",
                          "ISceneBase.startSingAt(1, 0, 0)",
                          "IAv.clearSongInfo()",
                          "IAv.singerOpenVideo(20)",
                          "IGuiPlayerVideo.show()",
                          "IGuiPlayerVideo.setButtonsEnabled(true, true, true, false, true, true)",
                          "IGuiPlayerVideo.setPlayer2(Singer, 20)"};
// Its end.
const Lines kSingOtherEnd = {"IAv.singerCloseVideo(20)"};

// Starting points of the table. Top is the machine just after eventStart with its question still
// unanswered; Idle, Load, OwnLoad and Sing are reached by answering that question, while
// IdleResult and Score are entered directly with their constructor arguments.
enum class From { Top, Idle, IdleResult, Load, OwnLoad, Sing, Score };

// One row: the event is sent from the state given by `from`, then the state name, the visible
// calls and the error log are compared. A null error means that the error log must stay empty, not
// that errors are ignored.
struct Step {
  const char* what;
  From from;
  std::function<void(StageMachine&)> event;
  const char* after;  // the state's name
  Lines shown;
  const char* error;  // a line of the error log, or null
};

// Rows that end in the state they began in are of two kinds. An empty call list means the event
// was ignored; kIdlePlain from idle means that idle was entered anew and its entry calls ran
// again. A load that fails its own checks shows up as a transition to idle with one error line.
TEST_F(StageTest, TransitionsAsOneTable) {
  const Net::_tNetSingScore score;
  const std::vector<Step> steps = {
      {"start, nobody sings", From::Top, [](StageMachine& m) { m->eventSingerMicStateOnStart(turn(0, kOther)); },
       "CStateStageIdle", kIdlePlain, nullptr},
      {"start, a singer prepares", From::Top, [](StageMachine& m) { m->eventSingerMicStateOnStart(turn(1, kOther)); },
       "CStateStageLoad", kLoad, nullptr},
      {"start, another player sings", From::Top,
       [](StageMachine& m) { m->eventSingerMicStateOnStart(turn(2, kOther)); }, "CStateStageSing",
       plus(kLoad, kSingOther), nullptr},
      {"start, the own song runs", From::Top, [](StageMachine& m) { m->eventSingerMicStateOnStart(turn(2, kSelf)); },
       "CStateStageLoad", kLoad, nullptr},
      {"start, an unknown state",
       From::Top,
       [](StageMachine& m) { m->eventSingerMicStateOnStart(turn(3, kOther)); },
       "CStateStage",
       {},
       nullptr},
      {"start again in idle", From::Idle, [](StageMachine& m) { m->eventSingerMicStateOnStart(turn(0, kOther)); },
       "CStateStageIdle", kIdlePlain, nullptr},
      {"start while a song runs", From::Sing, [](StageMachine& m) { m->eventSingerMicStateOnStart(turn(1, kOther)); },
       "CStateStageLoad", plus(kSingOtherEnd, kLoad), nullptr},
      {"idle: the next singer", From::Idle,
       [](StageMachine& m) { m->eventSingerMicStateOnPrepareGetMic(turn(1, kOther)); }, "CStateStageLoad", kLoad,
       nullptr},
      {"idle: the next singer with state 0", From::Idle,
       [](StageMachine& m) { m->eventSingerMicStateOnPrepareGetMic(turn(0, kOther)); }, "CStateStageIdle", kIdlePlain,
       "CStateStageLoad init error:singer state invalid."},
      {"idle: the next singer with state 3", From::Idle,
       [](StageMachine& m) { m->eventSingerMicStateOnPrepareGetMic(turn(3, kOther)); }, "CStateStageIdle", kIdlePlain,
       "CStateStageLoad init error:singer state invalid."},
      {"idle: the next singer on a stage without description", From::Idle,
       [](StageMachine& m) {
         // Stage id 99 is not in the scene, whose one stage has id 4. The song information is set
         // before the stage is looked up, so its call still appears ahead of the idle calls; a
         // turn with an invalid state fails earlier and shows no such call.
         Net::_tNetSingerMicInfo mic = turn(1, kOther);
         mic.order.songValue = 99;
         m->eventSingerMicStateOnPrepareGetMic(mic);
       },
       "CStateStageIdle", plus({kLoad[0]}, kIdlePlain), "CStateStageLoad init error:get stage info error. stage id 99"},
      {"prepare is nothing outside idle",
       From::Top,
       [](StageMachine& m) { m->eventSingerMicStateOnPrepareGetMic(turn(1, kOther)); },
       "CStateStage",
       {},
       nullptr},
      {"load: the song starts", From::Load, [](StageMachine& m) { m->eventSingerMicStateOnGetMic(turn(2, kOther)); },
       "CStateStageSing", kSingOther, nullptr},
      {"load: the song starts with state 1", From::Load,
       [](StageMachine& m) { m->eventSingerMicStateOnGetMic(turn(1, kOther)); }, "CStateStageIdle", kIdlePlain,
       "singer state invalid!"},
      {"own preparation: the song starts",
       From::OwnLoad,
       [](StageMachine& m) { m->eventSingerMicStateOnGetMic(turn(2, kSelf)); },
       "CStateStageSing",
       {"IGuiStage.setMode(1, false)", "IGuiStage.setPlayerCard({})",
        std::string("IGuiStage.showSongInfoAnimation(") + kSongName + ", , 词作者, 曲作者)",
        "ISceneBase.startSingAt(0, 0, 0)", "IAv.clearSongInfo()", "IAv.enableAutoTone(true)", "IAv.singerPlaySong(, 0)",
        "IAv.singerOpenVideo(10)", "IGuiPlayerVideo.show()",
        "IGuiPlayerVideo.setButtonsEnabled(true, true, false, true, true, true)",
        "IGuiPlayerVideo.setPlayer2(Singer, 10)"},
       nullptr},
      {"get-mic is nothing in idle",
       From::Idle,
       [](StageMachine& m) { m->eventSingerMicStateOnGetMic(turn(2, kOther)); },
       "CStateStageIdle",
       {},
       nullptr},
      {"load: the singer leaves the room", From::Load,
       [](StageMachine& m) { m->eventNetPlayerLeaveRoom(kOther, "", ""); }, "CStateStageIdle", kIdlePlain, nullptr},
      {"load: another player leaves",
       From::Load,
       [](StageMachine& m) { m->eventNetPlayerLeaveRoom(kSelf, "", ""); },
       "CStateStageLoad",
       {},
       nullptr},
      {"load: the singer is kicked from the order", From::Load,
       [](StageMachine& m) { m->eventNetOnKickMicOrder(0, "", kOther); }, "CStateStageIdle", kIdlePlain, nullptr},
      {"load: a kick that failed",
       From::Load,
       [](StageMachine& m) { m->eventNetOnKickMicOrder(1, "no", kOther); },
       "CStateStageLoad",
       {},
       nullptr},
      {"load: action 17", From::Load, [](StageMachine& m) { m->eventStageAction17(turn(1, kOther)); },
       "CStateStageIdle", kIdlePlain, nullptr},
      {"load: action 17 without a turn",
       From::Load,
       [](StageMachine& m) { m->eventStageAction17(turn(0, kOther)); },
       "CStateStageLoad",
       {},
       nullptr},
      {"idle ignores the leaving singer",
       From::Idle,
       [](StageMachine& m) { m->eventNetPlayerLeaveRoom(kOther, "", ""); },
       "CStateStageIdle",
       {},
       nullptr},
      {"score: the singer leaves a multi-user room", From::Score,
       [](StageMachine& m) { m->eventNetPlayerLeaveRoom(kOther, "", ""); }, "CStateStageIdle",
       plus({"IAv.singerCloseVideo(20)"}, kIdlePlain), nullptr},
      {"score: another player leaves",
       From::Score,
       [](StageMachine& m) { m->eventNetPlayerLeaveRoom(kSelf, "", ""); },
       "CStateStageScore",
       {},
       nullptr},
      {"score: the singer is kicked", From::Score, [](StageMachine& m) { m->eventNetOnKickMicOrder(0, "", kOther); },
       "CStateStageIdle", plus({"IAv.singerCloseVideo(20)"}, kIdlePlain), nullptr},
      {"score: action 17 with a song", From::Score, [](StageMachine& m) { m->eventStageAction17(turn(2, kOther)); },
       "CStateStageIdle", kIdlePlain, nullptr},
      {"score: action 17 of a free turn", From::Score,
       [](StageMachine& m) {
         // Song index 10000 marks the free turn here, and the score state then closes with closeVj
         // instead of singerCloseVideo. The row before it, with an ordinary song, closes nothing
         // on the same event.
         Net::_tNetSingerMicInfo mic = turn(2, kOther);
         mic.order.songIdx = 10000;
         m->eventStageAction17(mic);
       },
       "CStateStageIdle", plus({"IAv.closeVj(20)"}, kIdlePlain), nullptr},
      {"release at the top", From::Top, [](StageMachine& m) { m->eventRelease(); }, "CStateStageIdle", kIdlePlain,
       nullptr},
      {"release in idle", From::Idle, [](StageMachine& m) { m->eventRelease(); }, "CStateStageIdle", kIdlePlain,
       nullptr},
      {"release while a result shows", From::IdleResult, [](StageMachine& m) { m->eventRelease(); }, "CStateStageIdle",
       kIdlePlain, nullptr},
      {"release in load", From::Load, [](StageMachine& m) { m->eventRelease(); }, "CStateStageIdle", kIdlePlain,
       nullptr},
      {"release in sing", From::Sing, [](StageMachine& m) { m->eventRelease(); }, "CStateStageIdle",
       plus(kSingOtherEnd, kIdlePlain), nullptr},
      {"release in score", From::Score, [](StageMachine& m) { m->eventRelease(); }, "CStateStageIdle", kIdlePlain,
       nullptr},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Restarting in the top state makes the rows independent: without it a row would begin in the
    // state the previous one ended in.
    stage.start(makeAlias<CStateStage>());
    startStage();
    switch (step.from) {
      case From::Top: break;
      case From::Idle: answerMic(turn(0, kOther)); break;
      // Entered directly because a result needs the two numbers and the score as arguments, which
      // a plain answer with state 0 does not bring; that answer leads to idle without a result.
      case From::IdleResult: stage.start(makeAlias<CStateStageIdle>(turn(0, kOther), 1, 2, score, false)); break;
      case From::Load: answerMic(turn(1, kOther)); break;
      case From::OwnLoad: answerMic(turn(1, kSelf)); break;
      case From::Sing: answerMic(turn(2, kOther)); break;
      case From::Score: stage.start(makeAlias<CStateStageScore>(turn(2, kOther), score, false)); break;
    }
    // Drops the calls and log lines of the setup, so that what follows belongs to the row's event
    // alone.
    clear();
    step.event(stage);
    EXPECT_STREQ(stage.currentName(), step.after);
    EXPECT_EQ(shown(), step.shown);
    // The whole error list is compared, so a second error line fails the row just as a missing one
    // does.
    if (step.error)
      EXPECT_EQ(logged(1), Lines{std::string("game  ：") + step.error});
    else
      EXPECT_EQ(logged(1), Lines{});
  }
}

// The box is the data shared by the states of the machine, and eventStart has to fill it before a
// state uses a service. The start itself only asks: the machine stays in CStateStage until the
// answer has gone through the transaction and the room port, and comes back as
// eventSingerMicStateOnStart.
TEST_F(StageTest, TheStartFillsTheBoxAndAsksWithKindZero) {
  startStage();
  const CStateStage::Box& box = *stage.box();
  EXPECT_EQ(box.mNet, &net);
  EXPECT_EQ(box.mGui, &gui);
  EXPECT_EQ(box.mScene, &scene);
  EXPECT_EQ(box.mGameInfo, &info);
  EXPECT_EQ(box.mPlayerMgr, &players);
  EXPECT_EQ(box.mSongStorage, &songs);
  EXPECT_EQ(box.mAv, &av);
  EXPECT_EQ(box.mChat, &chat);
  EXPECT_EQ(box.mGiftEffect, &gifts);
  EXPECT_EQ(box.mPermission, &permission);
  EXPECT_EQ(lines({"INet"}), Lines{"INet.checkMicUserInfo()"});
  EXPECT_STREQ(stage.currentName(), "CStateStage");
  answerMic(turn(0, kOther));
  EXPECT_EQ(lines({"room"}), Lines{"room.micStateOnStart(0)"});
  EXPECT_STREQ(stage.currentName(), "CStateStageIdle");
}

// Each network event asks the plug-in once and gets its answer as the event of its kind.
TEST_F(StageTest, TheNetworkEventsAskTheMicrophoneStateByKind) {
  struct Case {
    const char* what;
    std::function<void(StageMachine&)> event;
    Lines answered;
  };
  // The values 100 to 106 are all different, so the give-up row can tell which entries arrived:
  // values[0] is 100 and values[6] is 106.
  Net::_tNetSingScore score;
  for (int i = 0; i < 7; ++i) score.values[i] = 100 + i;
  const std::vector<Case> cases = {
      {"prepare", [](StageMachine& m) { m->eventNetPrepareGetMic(); }, {"room.micStateOnPrepareGetMic(1)"}},
      {"get", [](StageMachine& m) { m->eventNetOnGetMic(7, "x"); }, {"room.micStateOnGetMic(1)"}},
      {"score", [](StageMachine& m) { m->eventNetOnScore(7, "x"); }, {"room.micStateOnScore(1)"}},
      {"give up",
       [&score](StageMachine& m) {
         // The record is changed straight after the event, while the question is still open. The
         // answer must nevertheless report 100 and 106; a transaction that kept a reference would
         // report -1 twice.
         Net::_tNetSingScore given = score;
         m->eventNetGiveupMic(kOther, 35, 12, given);
         given.values[0] = given.values[6] = -1;  // the transaction holds its own copy
       },
       {"room.micStateOnGiveupMic(1, 35, 12, 100, 106)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stage.start(makeAlias<CStateStage>());
    startStage();
    // The start's own question has to be answered first. Otherwise it would still be in flight
    // when the event under test asks, and the answer below could not be assigned to one question.
    answerMic(turn(0, kOther));
    clear();
    c.event(stage);
    EXPECT_EQ(lines({"INet"}), Lines{"INet.checkMicUserInfo()"});
    EXPECT_EQ(lines({"room"}), Lines{});
    // The same turn with state 1 answers every case, so the difference in the event raised comes
    // from the kind of question asked and not from the answer.
    answerMic(turn(1, kOther));
    EXPECT_EQ(lines({"room"}), c.answered);
    // The question is answered once.
    calls.clear();
    answerMic(turn(1, kOther));
    EXPECT_EQ(lines({"room"}), Lines{});
  }
}

// The first half shows that sequence number 5 after a plain reset counts as the first one, giving
// 0 percent loss. The second half repeats the same steps with the get-mic event in between, so the
// 80 percent can be put down to the event: one number received out of five expected.
TEST_F(StageTest, TheGetMicEventRestartsTheReceiveStatistic) {
  startStage();
  // Not counting: the first number starts the count.
  info.resetRecvSeqStat();
  info.addRecvSeq(5);
  EXPECT_EQ(info.getRecvLossPercent(), 0);
  // Restarted: counting from 0, so four of five are lost.
  info.resetRecvSeqStat();
  stage->eventNetOnGetMic(0, "");
  info.addRecvSeq(5);
  EXPECT_EQ(info.getRecvLossPercent(), 80);
}

// A handle that keeps what the answer event carries.
class AnswerProbe : public CTransactionHandle {
 public:
  explicit AnswerProbe(std::vector<std::string>* seen) : m_seen(seen) { m_name = "probe"; }
  void onEvent(CTransactionEvent& event) override {
    // The answer event carries an address in its data pack, not the record itself; the probe keeps
    // the address for comparison and does not read through it.
    const void* address = event.getDataPack().readPointer();
    m_seen->push_back(event.getName());
    address_ = address;
  }
  // Reporting false keeps the probe from counting as finished, so it goes on receiving events.
  bool isFinished() override { return false; }
  // Static, so the test can read it through the class without holding a pointer to the probe it
  // handed to the transaction manager. It keeps the address from the latest event seen.
  static const void* address_;

 private:
  std::vector<std::string>* m_seen;
};
const void* AnswerProbe::address_ = nullptr;

// Because the answer holds the address of the caller's own record, that record has to stay alive
// until the handlers have run. Here mic is a local that outlives the call.
TEST_F(StageTest, TheAnswerCarriesTheRecordAddress) {
  std::vector<std::string> seen;
  transactions.addHandle(new AnswerProbe(&seen));
  const Net::_tNetSingerMicInfo mic = turn(2, kOther);
  stage->eventNetOnGetSingerMicState(mic);
  EXPECT_EQ(seen, (std::vector<std::string>{"evt_net_ongetsingermicstate"}));
  EXPECT_EQ(AnswerProbe::address_, &mic);
}

// The answer is left out on purpose of the setup, so the events meet the top state's own handlers.
// Taking a picture reaches the facade and applying the settings prompts on channel 2; the mute
// button and a ten-second frame leave no facade or chat call and no change of state.
TEST_F(StageTest, TopStateDefaults) {
  startStage();
  clear();
  stage->eventGuiOnClickBtnTakePic();
  stage->eventApplySingSetting();
  stage->eventGuiOnClickBtnMute();
  stage->eventFrameUpdate(10.0f);
  EXPECT_EQ(lines({"IAv", "CChat"}),
            (Lines{"IAv.clickBtnSingerTakePic()", "CChat.showSystemPrompt(2, 设置已成功,本设置从下首歌曲开始生效)"}));
  EXPECT_STREQ(stage.currentName(), "CStateStage");
}

// ---- the result --------------------------------------------------------------------

Net::_tNetSingScore scoreOf(std::initializer_list<int> values) {
  Net::_tNetSingScore score;
  int i = 0;
  // Fills from index 0 without a bound check, so a list must not be longer than the score's array.
  // A shorter one, such as scoreOf({900}), leaves the remaining entries at the record's defaults.
  for (int v : values) score.values[i++] = v;
  return score;
}

// Flattens the panel's fields in a fixed order for comparison. From scoreOf({900, 7, 11, 12, 13,
// 14, 15}) the panel gets entries 2 to 6 as its five grades and entry 0 as the score; entry 1, the
// 7, appears in none of these fields.
std::vector<int> shownValues(const Gui::_tSingerScore& s) {
  return {s.perfect, s.great, s.cool, s.poor, s.miss, s.score, s.value1, s.value2};
}

// The last two calls of kIdlePlain. Idle with a result makes them at once, but holds back the idle
// panel and leaving the stage until the timer has run out.
const Lines kResultEnd = {"IGuiPlayerVideo.setPlayer2(, 0)", "IGuiPlayerVideo.hide()"};

TEST_F(StageTest, TheResultPanelShowsTheTurn) {
  startStage();
  answerMic(turn(0, kOther));
  clear();
  stage.start(makeAlias<CStateStageIdle>(turn(0, kOther), 35, 12, scoreOf({900, 7, 11, 12, 13, 14, 15}), false));
  EXPECT_EQ(shown(), plus({"IGuiPlayerVideo.setButtonsEnabled(false, false, false, false, false, false)",
                           "IGuiStage.showScoreResult({})", "ISceneBase.playMark(0, 0, 0, 0)"},
                          kResultEnd));
  const Gui::_tSingerScore s = calls.of("IGuiStage", "showScoreResult").at(0).arg<Gui::_tSingerScore>(0);
  EXPECT_EQ(s.text, kSongName);
  EXPECT_EQ(s.singer, "Singer");
  EXPECT_EQ(shownValues(s), (std::vector<int>{11, 12, 13, 14, 15, 900, 35, 12}));
  EXPECT_TRUE(state<CStateStageIdle>().isShowingResult());
  EXPECT_EQ(logged(0).back(), "game  ：CStateStageIdle - init()");
}

// The lines have to be read before the statistic is emptied, or the result would have nothing to
// keep. Afterwards the idle state owns its copies: the window's list is empty while both keys,
// 200001 and 200002, are still found in giftLines().
TEST_F(StageTest, WithTheGiftFlagTheGiftLinesMoveToTheGiftResult) {
  startStage();
  Gui::_GiftStatItemInfo line;
  line.text1 = "Fan";
  line.key = 200001;
  line.amount = 9;
  gui.giftStat.lines = {line, line};
  gui.giftStat.lines[1].key = 200002;
  clear();
  stage.start(makeAlias<CStateStageIdle>(turn(0, kOther), 0, 0, scoreOf({900}), true));
  EXPECT_EQ(lines({"IGuiGiftStat", "IGuiStage"}),
            (Lines{"IGuiGiftStat.getStatItems({})", "IGuiGiftStat.clearStatItems()", "IGuiStage.showGiftResult()"}));
  EXPECT_TRUE(gui.giftStat.lines.empty());
  const std::vector<Gui::_GiftStatItemInfo>& kept = state<CStateStageIdle>().giftLines();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].key, 200001);
  EXPECT_EQ(kept[1].key, 200002);
  EXPECT_EQ(kept[1].amount, 9);
}

TEST_F(StageTest, TheScoreStateShowsTheRecordsOwnScoreWithoutTimer) {
  startStage();
  Net::_tNetSingerMicInfo mic = turn(2, kOther);
  mic.score = scoreOf({800, 1, 2, 3, 4, 5, 6});
  clear();
  // The separate score of all ones differs from the one stored in the turn, so the values below
  // prove which is shown: 800 and the grades 2 to 6 come from mic.score. The last two numbers are
  // 0, as this state is given no values for them.
  stage.start(makeAlias<CStateStageScore>(mic, scoreOf({1, 1, 1, 1, 1, 1, 1}), false));
  EXPECT_EQ(shown(), (Lines{"IGuiPlayerVideo.setButtonsEnabled(false, false, false, false, false, false)",
                            "IGuiStage.showScoreResult({})", "ISceneBase.playMark(0, 0, 0, 0)"}));
  const Gui::_tSingerScore s = calls.of("IGuiStage", "showScoreResult").at(0).arg<Gui::_tSingerScore>(0);
  EXPECT_EQ(shownValues(s), (std::vector<int>{2, 3, 4, 5, 6, 800, 0, 0}));
  EXPECT_TRUE(loggedHas(0, "CStateStageScore - init()"));
  calls.clear();
  // A hundred seconds is far beyond the four after which idle ends its result. The score state has
  // no such limit and waits for an event.
  stage->eventFrameUpdate(100.0f);
  EXPECT_STREQ(stage.currentName(), "CStateStageScore");
  EXPECT_EQ(shown(), Lines{});
}

TEST_F(StageTest, ScoreClosesTheSingersVideoByRoomKind) {
  struct Case {
    unsigned roomKind;
    int song;
    Lines closed;
  };
  const std::vector<Case> cases = {
      {0, kSong, {"IAv.singerCloseVideo(20)"}},
      {0, 10000, {"IAv.closeVj(20)"}},
      {2, kSong, {"IAv.greenerCloseVideo(20)"}},
      {2, 10000, {"IAv.greenerCloseVideo(20)"}},
      {1, kSong, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.roomKind) + " song " + std::to_string(c.song));
    // Written through the pointer into the game information the machine uses, and set in every
    // case because the object is shared by the whole loop. With kind 0 the song index decides
    // between the two calls, with kind 2 it makes no difference, and with kind 1 nothing is
    // closed.
    info.getRoomInfo()->roomKind = c.roomKind;
    stage.start(makeAlias<CStateStage>());
    startStage();
    Net::_tNetSingerMicInfo mic = turn(2, kOther);
    mic.order.songIdx = c.song;
    stage.start(makeAlias<CStateStageScore>(mic, mic.score, false));
    clear();
    stage->eventNetPlayerLeaveRoom(kOther, "", "");
    EXPECT_EQ(lines({"IAv"}), c.closed);
    EXPECT_STREQ(stage.currentName(), "CStateStageIdle");
  }
}

// The result stays until the accumulated frame time exceeds four seconds.
TEST_F(StageTest, TheResultTimer) {
  struct Case {
    std::vector<float> frames;
    bool ended;
  };
  // The limit is strict: 2.5 + 1.5 is exactly 4.0 and the result stays, while 2.5 + 1.6 ends it.
  // The sums that have to hit 4.0 use values a float stores exactly, so rounding cannot tip them
  // over the limit.
  const std::vector<Case> cases = {
      {{1.0f, 1.0f, 1.0f, 1.0f}, false},
      {{1.0f, 1.0f, 1.0f, 1.0f, 0.01f}, true},
      {{2.5f, 1.5f}, false},
      {{2.5f, 1.6f}, true},
      {{4.5f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.frames));
    stage.start(makeAlias<CStateStage>());
    startStage();
    stage.start(makeAlias<CStateStageIdle>(turn(0, kOther), 1, 2, scoreOf({900}), false));
    clear();
    for (float seconds : c.frames) stage->eventFrameUpdate(seconds);
    EXPECT_EQ(shown(), c.ended ? kIdlePlain : Lines{});
    EXPECT_EQ(state<CStateStageIdle>().isShowingResult(), !c.ended);
    if (c.ended) {
      EXPECT_EQ(CStateStageIdle::resultTimer, 0.0f);
    }
    // Once ended the timer stands still.
    calls.clear();
    if (c.ended) stage->eventFrameUpdate(10.0f);
    EXPECT_EQ(shown(), Lines{});
  }
}

// The idle object takes over the new turn and drops its result before the load begins, yet the
// calls for the idle panel and for leaving the stage must not appear, as the stage is entered
// again right away.
TEST_F(StageTest, ANewSingerDuringTheResultLoadsWithoutTheIdleInit) {
  startStage();
  stage.start(makeAlias<CStateStageIdle>(turn(0, kOther), 1, 2, scoreOf({900}), false));
  stage->eventFrameUpdate(3.0f);
  clear();
  stage->eventSingerMicStateOnPrepareGetMic(turn(1, kOther));
  EXPECT_STREQ(stage.currentName(), "CStateStageLoad");
  EXPECT_EQ(shown(), kLoad);
  EXPECT_EQ(CStateStageIdle::resultTimer, 0.0f);
  // The machine is already in the load state, so the idle object is fetched through getInstance
  // instead of state<>(), which would return the current state under the wrong type.
  const auto& idle = *static_cast<CStateStageIdle*>(CStateStageIdle::getInstance(stage).stateObject());
  EXPECT_FALSE(idle.isShowingResult());
  EXPECT_EQ(idle.micInfo().state, 1u);
  // The next result gets its full four seconds.
  stage.start(makeAlias<CStateStageIdle>(turn(0, kOther), 1, 2, scoreOf({900}), false));
  clear();
  // If the earlier 3.0 seconds had been kept, this frame would bring the timer to 6.0 and end the
  // result. Starting from zero it reaches 3.0, and the next frame brings it to 4.5, past the
  // limit.
  stage->eventFrameUpdate(3.0f);
  EXPECT_EQ(shown(), Lines{});
  stage->eventFrameUpdate(1.5f);
  EXPECT_EQ(shown(), kIdlePlain);
}

// ---- the load's checks -------------------------------------------------------------

struct Outfit {
  std::vector<uint32_t> parts;
  std::vector<uint32_t> decorations;
};

// Checks what the load passes to the scene after comparing a player's avatar, parts and
// decorations with the avatar files. load() returns the two id lists and leaves the avatar's name
// in the member `avatar`.
class LoadTest : public StageTest {
 protected:
  // Loads the turn from idle; what the scene was given.
  Outfit load(const Net::_tNetSingerMicInfo& mic) {
    startStage();
    answerMic(turn(0, kOther));
    clear();
    stage->eventSingerMicStateOnPrepareGetMic(mic);
    const std::vector<kit::Call> entered = calls.of("ISceneBase", "enterStage");
    // A failure is added by hand because gtest's ASSERT macros need a function that returns void.
    // The empty outfit then lets the caller's comparisons go on without reading a call that was
    // not made.
    if (entered.size() != 1) {
      ADD_FAILURE() << "enterStage called " << entered.size() << " times";
      return {};
    }
    EXPECT_EQ(entered[0].arg<std::string>(0), kStageName);
    avatar = entered[0].arg<std::string>(1);
    return {entered[0].arg<std::vector<uint32_t>>(2), entered[0].arg<std::vector<uint32_t>>(3)};
  }
  // The "scene" errors.
  Lines sceneErrors() {
    Lines found;
    // Lines of other categories, such as the "game" error about an invalid avatar name, are
    // skipped. The prefix length is taken from the string itself because the full-width colon
    // takes more than one byte.
    for (const std::string& line : logged(1))
      if (line.rfind("scene ：", 0) == 0) found.push_back(line.substr(std::string("scene ：").size()));
    return found;
  }
  std::string avatar;
};

typedef std::vector<uint32_t> Ids;
// Both lists visit the slots in the same order. Taking each id modulo 6, yadang's 5, 2, 1, 3, 6, 4
// and xiawa's 11, 8, 7, 9, 12, 10 both give 5, 2, 1, 3, 0, 4.
const Ids kYadangDefaults = {5, 2, 1, 3, 6, 4};
const Ids kXiawaDefaults = {11, 8, 7, 9, 12, 10};

// Replaces the turn's six parts. Kinds count up from 1 for parts and from 101 for decorations, so
// withParts({}, {3001, 3002}) yields kinds 101 and 102, which the load hands to the scene as
// decorations.
Net::_tNetSingerMicInfo withParts(const std::vector<int>& parts, const std::vector<int>& decorations) {
  Net::_tNetSingerMicInfo mic = turn(1, kOther);
  mic.player.avatarParts.clear();
  int kind = 1;
  for (int id : parts) mic.player.avatarParts.push_back(part(kind++, id));
  kind = 101;
  for (int id : decorations) mic.player.avatarParts.push_back(part(kind++, id));
  return mic;
}

// The sex decides when the name is of no use: 0 gives xiawa. Her file contains decoration 100, so
// the body id passes its check and the name is the only error logged.
TEST_F(LoadTest, AnEmptyAvatarNameWithSexZeroLoadsXiawaWithItsDefaults) {
  Net::_tNetSingerMicInfo mic = turn(1, kOther);
  mic.player.avatarModel.clear();
  mic.player.male = 0;
  mic.player.avatarParts.clear();
  const Outfit outfit = load(mic);
  EXPECT_EQ(avatar, "xiawa");
  EXPECT_EQ(outfit.parts, kXiawaDefaults);
  EXPECT_EQ(outfit.decorations, Ids{100});
  EXPECT_EQ(logged(1), Lines{"game  ：avatar name invalid!"});
}

// The turn's sex is left at 1, which selects yadang. His file has the decorations 201, 3001 and
// 3002, so the body id 100 is reported as invalid and replaced by 201.
TEST_F(LoadTest, AnUnknownAvatarNameOfAManLoadsYadang) {
  Net::_tNetSingerMicInfo mic = withParts({}, {});
  mic.player.avatarModel = "robot";
  const Outfit outfit = load(mic);
  EXPECT_EQ(avatar, "yadang");
  EXPECT_EQ(outfit.parts, kYadangDefaults);
  // The body id of an avatar name other than "yadang" is not one of yadang's.
  EXPECT_EQ(outfit.decorations, Ids{201});
  EXPECT_EQ(sceneErrors(), Lines{"avatar name:yadang invalid decoration_id:100"});
}

// The ids are looked up just when there are exactly six. Fewer are replaced silently, and seven
// pass through even with unknown ids among them. One unknown id among six discards the whole
// outfit, and the check stops there: 9999 is logged but 8888 is not.
TEST_F(LoadTest, PartChecks) {
  struct Case {
    const char* what;
    Net::_tNetSingerMicInfo mic;
    Ids parts;
    Lines errors;
  };
  const std::vector<Case> cases = {
      {"six known parts stay",
       withParts({1001, 1002, 1003, 1004, 1005, 1006}, {}),
       {1001, 1002, 1003, 1004, 1005, 1006},
       {}},
      {"five parts become the defaults without a line",
       withParts({1001, 1002, 1003, 1004, 1005}, {}),
       kYadangDefaults,
       {}},
      {"no parts become the defaults", withParts({}, {}), kYadangDefaults, {}},
      {"one unknown among six",
       withParts({1001, 1002, 9999, 1004, 8888, 1006}, {}),
       kYadangDefaults,
       {"avatar name:yadang invalid part_id:9999"}},
      {"seven go unchecked",
       withParts({1001, 9999, 1003, 1004, 1005, 1006, 7777}, {}),
       {1001, 9999, 1003, 1004, 1005, 1006, 7777},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case left the machine in the load state; load() has to begin in the top state
    // again.
    stage.start(makeAlias<CStateStage>());
    const Outfit outfit = load(c.mic);
    EXPECT_EQ(outfit.parts, c.parts);
    EXPECT_EQ(outfit.decorations, Ids{201});
    EXPECT_EQ(sceneErrors(), c.errors);
  }
}

// The body id goes last, after the player's own decorations: {3001, 3002} becomes {3001, 3002,
// 201}. A single unknown id removes the valid ones too, and just the first is logged, so 6666 in
// the last case leaves no line.
TEST_F(LoadTest, OneUnknownDecorationLeavesOnlyTheBodyId) {
  struct Case {
    const char* model;
    bool male;
    std::vector<int> decorations;
    Ids given;
    Lines errors;
  };
  const std::vector<Case> cases = {
      {"yadang", true, {3001, 3002}, {3001, 3002, 201}, {}},
      {"yadang", true, {3001, 5555, 3002}, {201}, {"avatar name:yadang invalid decoration_id:5555"}},
      {"xiawa", false, {4001, 5555, 6666}, {100}, {"avatar name:xiawa invalid decoration_id:5555"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    stage.start(makeAlias<CStateStage>());
    Net::_tNetSingerMicInfo mic = withParts({}, c.decorations);
    mic.player.avatarModel = c.model;
    mic.player.male = c.male;
    const Outfit outfit = load(mic);
    EXPECT_EQ(avatar, c.model);
    EXPECT_EQ(outfit.decorations, c.given);
    EXPECT_EQ(sceneErrors(), c.errors);
  }
}

TEST_F(LoadTest, TheLoadLogsTheOutfit) {
  // No decorations are passed, yet the log says deco(1), because the count is taken after the body
  // id 201 has been added. The log thus shows what the scene received, not what the player's
  // record held.
  load(withParts({1001, 1002, 1003, 1004, 1005, 1006}, {}));
  const Lines info = logged(0);
  EXPECT_NE(std::find(info.begin(), info.end(),
                      std::string("game  ：scene stage load:stage_strid(") + kStageName +
                          ") avatar_name(yadang) part(6) deco(1)"),
            info.end());
  EXPECT_NE(std::find(info.begin(), info.end(),
                      "game  ：part1=1001 part2=1002 part3=1003 part4=1004 part5=1005 part6=1006 deco1=201"),
            info.end());
}

TEST_F(LoadTest, TheOwnPlayerPreparingSendsReadyOnce) {
  // load() clears the call log after the start, so the question asked by eventStart is gone and
  // the ready message must be the one network call left.
  load(turn(1, kSelf));
  EXPECT_EQ(lines({"INet"}), Lines{"INet.onMicReadyOK()"});
  EXPECT_TRUE(loggedHas(0, "CStateStageLoad init : readyOK."));
  EXPECT_STREQ(stage.currentName(), "CStateStageLoad");
  // Another player's preparation sends nothing.
  stage.start(makeAlias<CStateStage>());
  load(turn(1, kOther));
  EXPECT_EQ(lines({"INet"}), Lines{});
  EXPECT_FALSE(loggedHas(0, "readyOK"));
}

// The load still enters the stage, which load() checks, and then moves on within the same event.
// With the own player the same state 2 stops in the load state, as the transition table shows.
TEST_F(LoadTest, AnotherPlayersSongGoesOnToSingAtOnce) {
  load(turn(2, kOther));
  EXPECT_STREQ(stage.currentName(), "CStateStageSing");
  EXPECT_EQ(state<CStateStageSing>().micInfo().player.idx, kOther);
  EXPECT_EQ(lines({"INet"}), Lines{});
}

// ---- the animation data ------------------------------------------------------------

std::string bytes(size_t count, unsigned seed) {
  std::string data(count, '\0');
  unsigned value = seed;
  for (char& c : data) {
    // A linear congruential generator: unsigned arithmetic wraps by definition, so a seed gives
    // the same bytes on every run. The byte is taken from bit 16 upwards because the low bits of
    // such a generator repeat after short periods, which would make the data easier to pack.
    value = value * 1103515245u + 12345u;
    c = char(value >> 16);
  }
  return data;
}

// The length is stored low byte first and counts its own two bytes. Bytes 0x2C and 0x01 mean 44 +
// 256 = 300, that is 298 bytes of payload. The block must hold at least two bytes.
int lengthField(const std::vector<unsigned char>& block) { return block[0] | (block[1] << 8); }

// Empty data is still sent, as a block of two bytes whose length field says 2. At the upper limit
// 142 bytes make a block of 144.
TEST_F(StageTest, AnimationDataUpTo142BytesGoesOutAsItIs) {
  startStage();
  for (size_t size : {size_t(0), size_t(1), size_t(142)}) {
    SCOPED_TRACE(size);
    av.blocks.clear();
    const std::string data = bytes(size, 7);
    stage->eventSceneOnSendAnim(data.data(), int(data.size()));
    ASSERT_EQ(av.blocks.size(), 1u);
    const std::vector<unsigned char>& block = av.blocks[0];
    EXPECT_EQ(lengthField(block), int(size) + 2);
    EXPECT_EQ(block.size(), size + 2);
    EXPECT_EQ(std::string(block.begin() + 2, block.end()), data);
  }
}

TEST_F(StageTest, AnimationDataAbove142BytesGoesOutPacked) {
  startStage();
  // The run of one letter shrinks a great deal, while the generated noise hardly packs at all;
  // both are sent packed, so the choice depends on the size of the input and not on what packing
  // saves.
  for (const std::string& data : {std::string(143, 'a'), bytes(143, 3), bytes(900, 5)}) {
    SCOPED_TRACE(data.size());
    av.blocks.clear();
    stage->eventSceneOnSendAnim(data.data(), int(data.size()));
    ASSERT_EQ(av.blocks.size(), 1u);
    const std::vector<unsigned char>& block = av.blocks[0];
    EXPECT_EQ(size_t(lengthField(block)), block.size());
    std::string unpacked(data.size(), '\0');
    // uncompress reads this as the room available and overwrites it with the number of bytes
    // written, which is why it is compared with the original size afterwards. Comparing unpacked
    // data keeps the test independent of the exact bytes zlib produces.
    uLongf size = uLongf(unpacked.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&unpacked[0]), &size, block.data() + 2, uLong(block.size() - 2)),
              Z_OK);
    EXPECT_EQ(size, data.size());
    EXPECT_EQ(unpacked, data);
  }
}

// A payload that does not pack into the buffer, and data that is not there, send nothing.
TEST_F(StageTest, AnimationDataThatCannotBeSentSendsNothing) {
  startStage();
  // Noise is needed here: 1500 equal bytes would pack into a small block and be sent. The -5 in
  // the log is zlib's Z_BUF_ERROR, its answer when the output does not fit.
  const std::string noise = bytes(1500, 11);
  stage->eventSceneOnSendAnim(noise.data(), int(noise.size()));
  stage->eventSceneOnSendAnim(nullptr, 20);
  stage->eventSceneOnSendAnim(noise.data(), -4);
  EXPECT_TRUE(av.blocks.empty());
  EXPECT_EQ(calls.count("IAv", "sendUserData"), 0u);
  const Lines errors = logged(1);
  // One error for each refused call, including the null pointer and the negative length.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0], "game  ：sendAnim compress error -5, nothing sent");
}

}  // namespace
}  // namespace stagetest
