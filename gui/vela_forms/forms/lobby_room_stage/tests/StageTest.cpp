// The singing stage made by the window manager over the staged layouts and the painted
// "Skin2": the panel walk, the lyric and wave data gate, the score and count pictures,
// the two lyric modes, the stage buttons, the judgement animation, the room strip and its
// splash picture, the count-down, notice, member button and card, the waiting marks, and
// what a missing window leaves. Frames go through the manager's update.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>

#include "RoomWindowsFixture.h"
#include "support/TempDir.h"
#include "vela_forms/core/GuiParticles.h"
#include "vela_forms/core/GuiWndLyric.h"
#include "vela_forms/core/GuiWndNotice.h"
#include "vela_forms/core/GuiWndWave.h"
#include "vela_forms/forms/lobby_room_stage/FormStage.h"

namespace formstest {
namespace {

const std::string kStage = "FormStagePanel";
const std::string kScore = "FormSingerScoreInfoPanel", kCounts = "FormGetGiftPanel";

// Button1 has two reports, btn1 for joining the queue and btn1Alt for leaving it, depending on the
// last setMicOff. The other numbered reports belong to the button of the same number.
struct StageHeard : IGuiStage::IListener, CallLog {
  void onClickedBtn1() override { add("btn1"); }
  void onClickedBtn2() override { add("btn2"); }
  void onClickedBtn3() override { add("btn3"); }
  void onClickedBtn4() override { add("btn4"); }
  void onClickedBtn5() override { add("btn5"); }
  void onClickedBtn1Alt() override { add("btn1Alt"); }
  void onClickedBtnQuitMember() override { add("quitMember"); }
};

// The text is filled in and the other fields keep their defaults, which is enough for checks on
// how many words a line holds and whether it has a width.
std::vector<Gui::_tGuiLyricInfo> words(const std::vector<std::string>& texts) {
  std::vector<Gui::_tGuiLyricInfo> out;
  for (const std::string& t : texts) {
    Gui::_tGuiLyricInfo w;
    w.text = t;
    out.push_back(w);
  }
  return out;
}

// SetUp stops at the skin and leaves the stage to open, because tests differ in which layouts they
// replace or leave out, and that has to be settled before the manager is made. A test that skips
// open has a null stage.
class Stage : public ShellMgr {
 protected:
  void SetUp() override {
    ShellMgr::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(useStagedSkin());
  }
  // The staged layouts, those named replaced or left out, then the stage in the room.
  void open(const std::map<std::string, Win>& replaced = {}, const std::set<std::string>& missing = {}) {
    ASSERT_NO_FATAL_FAILURE(writeLayoutsFrom(std::string(VELA_FORMS_ENGINE_GUI) + "layouts/", missing));
    // Replacements are written after the staged files, so a layout of the same name takes the
    // place of the staged one.
    for (const auto& layout : replaced) writeLayout(layout.first, layout.second);
    m_mgr = static_cast<CGuiFormMgr*>(createGui(reinterpret_cast<Ci::CUiMgr*>(&m_uiMgrToken)));
    ASSERT_NE(m_mgr, nullptr);
    m_mgr->switchFrame("FrameRoom");
    // The recorder is registered before the stage is asked for, so the stage can find it from the
    // start.
    m_mgr->registerListener(18, &heard);
    stage = dynamic_cast<CGuiFormStage*>(m_mgr->getStage());
    ASSERT_NE(stage, nullptr);
    ASSERT_TRUE(stage->isAttached());
  }
  // Each update is one frame, and the clocks under test are checked once a frame. Many short
  // frames therefore differ from one long one: a count-down would jump past the values the tests
  // look for.
  void frames(int count, float seconds) {
    for (int i = 0; i < count; ++i) m_mgr->update(seconds);
  }
  static std::string property(const std::string& window, const char* name) {
    CEGUI::Window* w = cegui(window);
    return w ? Ci::CUtility::CeguiString2mbc(w->getProperty(name)) : "<none>";
  }
  static std::string image(const std::string& window) { return property(window, "Image"); }
  static std::string tooltip(const std::string& window) {
    CEGUI::Window* w = cegui(window);
    return w ? Ci::CUtility::CeguiString2mbc(w->getTooltipText()) : "<none>";
  }
  static bool shown(const std::string& window) {
    CEGUI::Window* w = cegui(window);
    return w && w->isVisible();
  }
  // The panels shown, of the eight the stage switches.
  static std::set<std::string> panels() {
    // A missing panel counts as not shown. The whole set is compared, so a panel left on by
    // mistake fails a test as surely as one that did not appear.
    std::set<std::string> out;
    for (const char* p :
         {"FormStageIdlePanel", "FormStageLoadPanel", "SongInfoAnimationCtrl", "StageSongEffectInfoCtrl",
          "LyricCtrlKTV", "FormSingerScoreInfoPanel", "FormGetGiftPanel", "FormStageNoticePanel"})
      if (shown(p)) out.insert(p);
    return out;
  }
  // The result panels' close buttons shown, of Button8, Button9 and Button10.
  static std::set<std::string> closers() {
    std::set<std::string> out;
    for (const char* b : {"Button8", "Button9", "Button10"})
      if (shown(kStage + "/" + b)) out.insert(b);
    return out;
  }
  // The parent tells which control a window currently hangs in, which is how the move between the
  // two lyric controls is checked.
  static std::string parentName(CEGUI::Window* window) {
    return window && window->getParent()
               ? Ci::CUtility::CeguiString2mbc(Ci::CeguiCompat::windowName(window->getParent()))
               : "<none>";
  }

  StageHeard heard;
  CGuiFormStage* stage = nullptr;
};

// The KTV lyric control belongs here because the stage starts in KTV mode with the lyric visible;
// hiding the lyric or switching the mode would change this set.
const std::set<std::string> kIdle = {"FormStageIdlePanel", "StageSongEffectInfoCtrl", "LyricCtrlKTV",
                                     "FormStageNoticePanel"};

// The steps run in order on one stage, so each expected set is the result of all calls so far.
// Both result panels push out the lyric and effect controls, and hiding them leads back to the
// idle set, not to the panel shown before.
TEST_F(Stage, PanelWalk) {
  ASSERT_NO_FATAL_FAILURE(open());
  Gui::_tSingerScore score;
  score.score = 850;
  const struct Step {
    const char* what;
    std::function<void(CGuiFormStage&)> call;
    std::set<std::string> panels;
    std::set<std::string> closers;
  } steps[] = {
      {"idle", [](CGuiFormStage&) {}, kIdle, {}},
      {"setSongInfo",
       [](CGuiFormStage& s) { s.setSongInfo("歌手", 0, "KTV", "abcdefghijklmnopqrstu"); },
       {"FormStageLoadPanel", "StageSongEffectInfoCtrl", "LyricCtrlKTV", "FormStageNoticePanel"},
       {}},
      {"showSongInfoAnimation",
       [](CGuiFormStage& s) { s.showSongInfoAnimation("1", "2", "3", "4"); },
       {"SongInfoAnimationCtrl", "StageSongEffectInfoCtrl", "LyricCtrlKTV", "FormStageNoticePanel"},
       {}},
      {"showScoreResult",
       [&](CGuiFormStage& s) { s.showScoreResult(score); },
       {"FormSingerScoreInfoPanel", "FormStageNoticePanel"},
       {"Button8", "Button9"}},
      {"hideScoreResult", [](CGuiFormStage& s) { s.hideScoreResult(); }, kIdle, {}},
      {"showGiftResult",
       [](CGuiFormStage& s) { s.showGiftResult("x"); },
       {"FormGetGiftPanel", "FormStageNoticePanel"},
       {"Button10"}},
      {"hideGiftResult", [](CGuiFormStage& s) { s.hideGiftResult(); }, kIdle, {}},
      {"showIdlePanel", [](CGuiFormStage& s) { s.showIdlePanel(); }, kIdle, {}},
  };
  for (const Step& s : steps) {
    s.call(*stage);
    EXPECT_EQ(panels(), s.panels) << s.what;
    EXPECT_EQ(closers(), s.closers) << s.what;
  }
  // The load panel's song cut to 17 bytes.
  stage->setSongInfo("歌手", 0, "KTV", "abcdefghijklmnopqrstu");
  // Of the 21 letters, 14 are kept and the three dots bring the text to 17. The two shorter texts
  // are not touched.
  EXPECT_EQ(text("FormStageLoadPanel/Text1"), "歌手");
  EXPECT_EQ(text("FormStageLoadPanel/Text2"), "KTV");
  EXPECT_EQ(text("FormStageLoadPanel/Text3"), "abcdefghijklmn...");

  // The introduction stays 8 seconds and goes at the first frame after.
  stage->showSongInfoAnimation("t1", "t2", "t3", "t4");
  EXPECT_EQ(text("SongInfoAnimationCtrl/Text4"), "t4");
  // Sixteen frames add up to exactly 8.0 seconds and the panel is still there, so reaching the
  // limit is not enough; the next frame at 8.5 takes it away.
  frames(16, 0.5f);
  EXPECT_TRUE(shown("SongInfoAnimationCtrl"));
  frames(1, 0.5f);
  EXPECT_FALSE(shown("SongInfoAnimationCtrl"));

  // The score panel counts 9 down to 1 and goes at one second or less.
  stage->showScoreResult(score);
  std::vector<std::string> counted;
  int framesShown = 0;
  // The label shows the whole seconds left of ten: 9.5 and 9.0 both read 9, and so on down to 1.5,
  // which reads 1. The bound of 30 frames ends the loop if the panel fails to close.
  for (int i = 0; i < 30 && shown(kScore); ++i) {
    frames(1, 0.5f);
    // The frame that closes the panel is not counted and its text is not read, which is why 17
    // frames are counted and not 18.
    if (!shown(kScore)) break;
    ++framesShown;
    if (counted.empty() || counted.back() != text(kScore + "/Text4")) counted.push_back(text(kScore + "/Text4"));
  }
  EXPECT_EQ(counted, (std::vector<std::string>{"9", "8", "7", "6", "5", "4", "3", "2", "1"}));
  EXPECT_EQ(framesShown, 17);  // 9.5 .. 1.5 left; gone at 1.0
  // Button8 closes it at once, Button9 as well.
  for (const char* button : {"/Button8", "/Button9"}) {
    stage->showScoreResult(score);
    ASSERT_TRUE(shown(kScore));
    press(kStage + button);
    EXPECT_FALSE(shown(kScore)) << button;
  }

  // The judgement counts at zero for ten seconds; Button10 closes them.
  stage->showGiftResult("unused");
  // Num2 holds the units and Num1 the tens. A zero count shows a single 0, with the tens picture
  // empty rather than a leading zero.
  for (const char* n : {"Perfect", "Great", "Cool", "Poor", "Miss"}) {
    EXPECT_EQ(image(kCounts + "/" + n + "/Num2"), "Skin2/ImageNumber0") << n;
    EXPECT_EQ(image(kCounts + "/" + n + "/Num1"), "") << n;
  }
  EXPECT_EQ(text(kCounts + "/Text2"), "0");
  EXPECT_EQ(text(kCounts + "/Text3"), "0");
  // After 17 frames 10 - 8.5 = 1.5 seconds are left, read as 1. The next frame reaches 1.0 and
  // closes the panel, the same limit as for the score.
  frames(17, 0.5f);
  EXPECT_TRUE(shown(kCounts));
  EXPECT_EQ(text(kCounts + "/Text4"), "1");
  frames(1, 0.5f);
  EXPECT_FALSE(shown(kCounts));
  stage->showGiftResult("unused");
  press(kStage + "/Button10");
  EXPECT_FALSE(shown(kCounts));
  // None of the closings is reported: neither running out of time nor the close buttons call the
  // listener.
  EXPECT_TRUE(heard.calls.empty());
}

// Lyric and wave data are dropped until showSongInfoAnimation opens the stage to them, and dropped
// again after showIdlePanel. A client that sends its lines too early loses them, and the returned
// width of 0 is the sign of it.
TEST_F(Stage, LyricAndWaveDataOnlyWhileSinging) {
  ASSERT_NO_FATAL_FAILURE(open());
  Gui::CGuiWndLyric* lyric = stage->lyricWindow();
  Gui::CGuiWndWave* wave = stage->waveWindow();
  ASSERT_TRUE(lyric && wave);
  std::vector<Gui::_tGuiWaveInfo> notes(2);
  // One call feeds each kind of data at once and hands back the width of the first line.
  // setLyricTime shows up as leadIn, and setLyricState(false) as a cursor no longer on the first
  // line.
  auto feed = [&]() {
    std::vector<Gui::_tGuiLyricInfo> first = words({"你好", "ab"}), second = words({"cd"});
    const float width = stage->setFirstLyricLine(first, true);
    stage->setSecondLyricLine(second, true);
    stage->setWaveInfo(notes, true);
    stage->setLyricTime(0.5f);
    stage->setLyricState(false);
    return width;
  };
  // Nothing may get through while the stage is idle: no width, no words, no notes, and the lead-in
  // and the cursor line stay at their starting values.
  EXPECT_EQ(feed(), 0.0f);
  EXPECT_TRUE(lyric->firstLine().empty());
  EXPECT_TRUE(lyric->secondLine().empty());
  EXPECT_TRUE(wave->notes().empty());
  EXPECT_EQ(lyric->leadIn(), 0.0f);
  EXPECT_TRUE(lyric->cursorOnFirstLine());

  stage->showSongInfoAnimation("1", "2", "3", "4");
  EXPECT_TRUE(stage->waveReady());
  EXPECT_GT(feed(), 0.0f);
  EXPECT_EQ(lyric->firstLine().size(), 2u);
  EXPECT_EQ(lyric->secondLine().size(), 1u);
  EXPECT_EQ(wave->notes().size(), 2u);
  EXPECT_EQ(lyric->leadIn(), 0.5f);
  EXPECT_FALSE(lyric->cursorOnFirstLine());

  // A reset empties the windows and closes them to data again.
  stage->showIdlePanel();
  EXPECT_TRUE(lyric->firstLine().empty());
  EXPECT_TRUE(wave->notes().empty());
  EXPECT_EQ(feed(), 0.0f);
  EXPECT_TRUE(lyric->firstLine().empty());
  EXPECT_TRUE(wave->notes().empty());
}

TEST_F(Stage, ScoreAndCountPictures) {
  ASSERT_NO_FATAL_FAILURE(open());
  // Scores arrive in tenths and are shown as whole points: 95 shows 9 and 1005 shows 100. More
  // than 130 points is cut, so 1400 gives the pictures of 1300. The grade goes by the shown
  // points: F below 40, E from 40, D from 50, B from 70, S from 90.
  const struct Case {
    int tenths;
    const char* units;
    const char* tens;
    const char* hundreds;
    const char* level;
  } cases[] = {
      {1400, "Skin2/Grade0", "Skin2/Grade3", "Skin2/Grade1", "S"},
      {1300, "Skin2/Grade0", "Skin2/Grade3", "Skin2/Grade1", "S"},
      {0, "Skin2/Grade0", "", "", "F"},
      {95, "Skin2/Grade9", "", "", "F"},
      {100, "Skin2/Grade0", "Skin2/Grade1", "", "F"},
      {390, "Skin2/Grade9", "Skin2/Grade3", "", "F"},
      {400, "Skin2/Grade0", "Skin2/Grade4", "", "E"},
      {500, "Skin2/Grade0", "Skin2/Grade5", "", "D"},
      {690, "Skin2/Grade9", "Skin2/Grade6", "", "C"},
      {700, "Skin2/Grade0", "Skin2/Grade7", "", "B"},
      {890, "Skin2/Grade9", "Skin2/Grade8", "", "A"},
      {900, "Skin2/Grade0", "Skin2/Grade9", "", "S"},
      {1005, "Skin2/Grade0", "Skin2/Grade0", "Skin2/Grade1", "S"},
      // Below zero reads as zero, not as the last singer's digits.
      {-50, "Skin2/Grade0", "", "", "F"},
  };
  Gui::_tSingerScore score;
  score.singer = "歌手";
  score.value1 = 3;
  score.value2 = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tenths);
    // A score of 1234 first fills three digit pictures with 3, 2 and 1. An empty picture
    // afterwards thus proves that the next score cleared it, where a fresh panel would pass
    // without clearing anything.
    score.score = 1234;
    stage->showScoreResult(score);
    score.score = c.tenths;
    stage->showScoreResult(score);
    EXPECT_EQ(image(kScore + "/ImageScore1"), c.units);
    EXPECT_EQ(image(kScore + "/ImageScore2"), c.tens);
    EXPECT_EQ(image(kScore + "/ImageScore3"), c.hundreds);
    EXPECT_EQ(image(kScore + "/ImageScore4"), "");
    EXPECT_EQ(image(kScore + "/ImageLevel"), std::string("Skin2/ImageBalanceLevel") + c.level);
  }
  EXPECT_EQ(text(kScore + "/Text1"), "歌手");
  EXPECT_EQ(text(kScore + "/Text2"), "3");
  EXPECT_EQ(text(kScore + "/Text3"), "4");

  // Counts: Num2 the units, Num1 the tens; at most 99 is shown.
  const struct Count {
    // Counts are held to 0 to 99: 100 shows two nines and -3 shows a single 0. The tens picture is
    // filled from 10 on and stays empty below.
    int n;
    const char* num2;
    const char* num1;
  } counts[] = {{7, "Skin2/ImageNumber7", ""},
                {12, "Skin2/ImageNumber2", "Skin2/ImageNumber1"},
                {0, "Skin2/ImageNumber0", ""},
                {99, "Skin2/ImageNumber9", "Skin2/ImageNumber9"},
                {100, "Skin2/ImageNumber9", "Skin2/ImageNumber9"},
                {-3, "Skin2/ImageNumber0", ""},
                {10, "Skin2/ImageNumber0", "Skin2/ImageNumber1"}};
  const char* const names[] = {"Perfect", "Great", "Cool", "Poor", "Miss"};
  for (const Count& c : counts) {
    SCOPED_TRACE(c.n);
    // Every row gets 55 before the real count, so that both pictures hold a digit which the next
    // call has to replace or clear.
    score.perfect = score.great = score.cool = score.poor = score.miss = 55;
    stage->showScoreResult(score);
    score.perfect = score.great = score.cool = score.poor = score.miss = c.n;
    ASSERT_NO_THROW(stage->showScoreResult(score));
    for (const char* n : names) {
      EXPECT_EQ(image(kScore + "/" + n + "/Num2"), c.num2) << n;
      EXPECT_EQ(image(kScore + "/" + n + "/Num1"), c.num1) << n;
    }
  }
  // Each count goes to its own row.
  score.perfect = 1, score.great = 2, score.cool = 3, score.poor = 4, score.miss = 5;
  stage->showScoreResult(score);
  // Five different counts, 1 to 5, would show any two rows swapped, which equal counts cannot do.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(image(kScore + "/" + names[i] + "/Num2"), "Skin2/ImageNumber" + std::to_string(i + 1));
  EXPECT_TRUE(shown(kScore));
}

TEST_F(Stage, LyricModes) {
  ASSERT_NO_FATAL_FAILURE(open());
  Gui::CGuiWndLyric* lyric = stage->lyricWindow();
  Gui::CGuiWndWave* wave = stage->waveWindow();
  ASSERT_TRUE(lyric && wave);
  EXPECT_EQ(parentName(lyric), "LyricCtrlKTV/SongWord");
  EXPECT_EQ(parentName(wave), "LyricCtrlKTV/SongFrequency");
  EXPECT_EQ(tooltip(kStage + "/Button4"), "KTV演唱模式");
  // The two starting heights are kept because hiding the lyric must leave the grade windows where
  // they are; just a change of mode moves them.
  const float effectY = cegui("SentenceGradeEffect")->getYPosition().d_offset;
  const float gradeY = cegui("SentenceGrade")->getYPosition().d_offset;

  // Hiding the lyric only hides it.
  stage->setMode(true, true);
  // The first argument picks the KTV control and the second hides the lyric. Hiding leaves the
  // mode as it was, and the other control has not even been created yet.
  EXPECT_FALSE(shown("LyricCtrlKTV"));
  EXPECT_EQ(cegui("LyricCtrl"), nullptr);
  EXPECT_EQ(cegui("SentenceGradeEffect")->getYPosition().d_offset, effectY);
  EXPECT_EQ(cegui("SentenceGrade")->getYPosition().d_offset, gradeY);
  EXPECT_EQ(tooltip(kStage + "/Button4"), "KTV演唱模式");
  // It stays hidden through the panels.
  stage->showIdlePanel();
  EXPECT_FALSE(shown("LyricCtrlKTV"));

  // The stage is opened to data and given a line and sentence marks first, so that finding both
  // empty after the switch means the switch emptied them.
  stage->showSongInfoAnimation("1", "2", "3", "4");
  std::vector<Gui::_tGuiLyricInfo> line = words({"ab"});
  stage->setFirstLyricLine(line, false);
  stage->setWaveSentenceLines({10, 20}, 0);
  stage->setMode(false, false);
  EXPECT_TRUE(shown("LyricCtrl"));
  EXPECT_FALSE(shown("LyricCtrlKTV"));
  // A scale of 1 with a negative offset measures from the parent's bottom edge: 210 pixels above
  // it here, 266 in KTV mode.
  EXPECT_EQ(cegui("SentenceGradeEffect")->getYPosition(), CEGUI::UDim(1.0f, -210));
  EXPECT_EQ(cegui("SentenceGrade")->getYPosition(), CEGUI::UDim(1.0f, -227));
  EXPECT_EQ(tooltip(kStage + "/Button4"), "曲谱跟唱模式");
  // The same windows, in the other control and told the mode; the lines emptied.
  EXPECT_EQ(stage->lyricWindow(), lyric);
  EXPECT_EQ(stage->waveWindow(), wave);
  EXPECT_EQ(parentName(lyric), "LyricCtrl/SongWord");
  EXPECT_EQ(parentName(wave), "LyricCtrl/BkgMiddle");
  EXPECT_FALSE(lyric->m_ktvLayout);
  EXPECT_FALSE(wave->m_barMode);
  // This mode starts the first line at 17/72 of its width, about 0.236, where KTV mode starts at
  // 0. The switch back has to reset it.
  EXPECT_FLOAT_EQ(lyric->m_firstProgress, 17.0f / 72);
  EXPECT_TRUE(lyric->firstLine().empty());
  EXPECT_TRUE(wave->m_sentenceLines.empty());

  stage->setMode(true, false);
  EXPECT_TRUE(shown("LyricCtrlKTV"));
  EXPECT_FALSE(shown("LyricCtrl"));
  EXPECT_EQ(cegui("SentenceGradeEffect")->getYPosition(), CEGUI::UDim(1.0f, -266));
  EXPECT_EQ(cegui("SentenceGrade")->getYPosition(), CEGUI::UDim(1.0f, -290));
  EXPECT_EQ(tooltip(kStage + "/Button4"), "KTV演唱模式");
  EXPECT_EQ(parentName(lyric), "LyricCtrlKTV/SongWord");
  EXPECT_TRUE(wave->m_barMode);
  EXPECT_EQ(lyric->m_firstProgress, 0.0f);
}

TEST_F(Stage, ButtonsPicturesAndReports) {
  ASSERT_NO_FATAL_FAILURE(open());
  // Each setter changes both the pictures and the tooltip, and the tooltip names what a press will
  // do next: with the sound muted the button shows BtnMute and offers to turn the sound on.
  const struct Look {
    const char* what;
    std::function<void(CGuiFormStage&)> call;
    int button;
    const char* images;
    const char* tooltip;
  } looks[] = {
      {"setMicOff true", [](CGuiFormStage& s) { s.setMicOff(true); }, 1, "BtnOffMic", "离开麦序"},
      {"setMicOff false", [](CGuiFormStage& s) { s.setMicOff(false); }, 1, "BtnGetMic", "点歌上麦"},
      {"setMuted true", [](CGuiFormStage& s) { s.setMuted(true); }, 3, "BtnMute", "开启声音"},
      {"setMuted false", [](CGuiFormStage& s) { s.setMuted(false); }, 3, "BtnSound", "开启静音"},
      {"setVoiceTrack true", [](CGuiFormStage& s) { s.setVoiceTrack(true); }, 2, "BtnVoiceTrack", "开启伴奏"},
      {"setVoiceTrack false", [](CGuiFormStage& s) { s.setVoiceTrack(false); }, 2, "BtnMusic", "开启原唱"},
  };
  for (const Look& l : looks) {
    SCOPED_TRACE(l.what);
    l.call(*stage);
    const std::string b = kStage + "/Button" + std::to_string(l.button);
    for (const char* state : {"Normal", "Hover", "Pushed", "Disabled"})
      EXPECT_EQ(property(b, (std::string(state) + "Image").c_str()), std::string("Skin2/") + l.images + state);
    EXPECT_EQ(tooltip(b), l.tooltip);
  }

  // The member button has to be shown and enabled here, or the press on Button6 in the table below
  // would report nothing.
  stage->showMemberButton(true);
  // An empty before means that the shared starting state is enough. The rows for 7 to 10 expect
  // silence: these buttons have no report of their own.
  const struct Click {
    int button;
    std::function<void(CGuiFormStage&)> before;
    std::vector<std::string> calls;
  } clicks[] = {
      {1, [](CGuiFormStage& s) { s.setMicOff(false); }, {"btn1"}},
      {1, [](CGuiFormStage& s) { s.setMicOff(true); }, {"btn1Alt"}},
      // A z-order refresh puts Button1 back to joining the queue.
      {1, [](CGuiFormStage& s) { s.refreshZOrder(); }, {"btn1"}},
      {2, nullptr, {"btn2"}},
      {3, nullptr, {"btn3"}},
      {4, nullptr, {"btn4"}},
      {5, nullptr, {"btn5"}},
      {6, nullptr, {"quitMember"}},
      {7, nullptr, {}},
      {8, nullptr, {}},
      {9, nullptr, {}},
      {10, nullptr, {}},
  };
  for (const Click& c : clicks) {
    SCOPED_TRACE(c.button);
    // Each case starts with Button1 set to leave the queue. The btn1 after refreshZOrder therefore
    // comes from that call and not from an earlier row.
    stage->setMicOff(true);
    if (c.before) c.before(*stage);
    heard.calls.clear();
    press(kStage + "/Button" + std::to_string(c.button));
    EXPECT_EQ(heard.calls, c.calls);
  }
  stage->setMicOff(true);
  stage->refreshZOrder();
  EXPECT_EQ(tooltip(kStage + "/Button1"), "点歌上麦");
  EXPECT_EQ(property(kStage + "/Button1", "NormalImage"), "Skin2/BtnGetMicNormal");

  // Enabling by number, and the member button.
  stage->setButtonEnabled(3, false);
  EXPECT_TRUE(cegui(kStage + "/Button3")->isDisabled());
  heard.calls.clear();
  press(kStage + "/Button3");
  EXPECT_TRUE(heard.calls.empty());
  stage->setButtonEnabled(3, true);
  EXPECT_FALSE(cegui(kStage + "/Button3")->isDisabled());
  // A number without a button is ignored.
  stage->setButtonEnabled(99, false);
  stage->hideMemberButton();
  EXPECT_FALSE(shown(kStage + "/Button6"));
  // Passing false still shows the button, just disabled; taking it off the screen needs
  // hideMemberButton.
  stage->showMemberButton(false);
  EXPECT_TRUE(shown(kStage + "/Button6"));
  EXPECT_EQ(text(kStage + "/Button6"), "退出会员");
  EXPECT_TRUE(cegui(kStage + "/Button6")->isDisabled());

  // Without a listener the buttons report nothing and the close buttons still close.
  stage->setListener(nullptr);
  heard.calls.clear();
  for (int b : {1, 2, 4}) press(kStage + "/Button" + std::to_string(b));
  EXPECT_TRUE(heard.calls.empty());
  // Closing a result panel is the stage's own work and does not go through the listener, so it has
  // to work without one.
  stage->showScoreResult(Gui::_tSingerScore());
  press(kStage + "/Button8");
  EXPECT_FALSE(shown(kScore));
}

// The picture's width and alpha after each frame of 0.1 s, until it goes.
struct Sample {
  float width;
  float alpha;
  std::string image;
};

TEST_F(Stage, JudgementAnimation) {
  ASSERT_NO_FATAL_FAILURE(open());
  CEGUI::Window* picture = cegui("VelaShowWnd");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(parentName(picture), "SentenceGradeEffect");
  // One sample is taken after each frame until the animation ends, with at most 40 frames in case
  // it does not. The callback runs after frame i and before that frame's sample, so a call made in
  // it would show at once.
  auto run = [&](std::function<void(int)> during) {
    std::vector<Sample> samples;
    for (int i = 0; i < 40 && stage->judgementShowing(); ++i) {
      frames(1, 0.1f);
      if (during) during(i);
      samples.push_back({picture->getArea().getWidth().d_offset, picture->getAlpha(), image("VelaShowWnd")});
    }
    return samples;
  };
  // Kinds outside 1..5 do nothing.
  for (unsigned kind : {0u, 6u, 100u}) {
    stage->showJudgement(kind);
    EXPECT_FALSE(stage->judgementShowing()) << kind;
  }
  stage->showJudgement(5);
  ASSERT_TRUE(stage->judgementShowing());
  const std::vector<Sample> single = run(nullptr);
  ASSERT_GT(single.size(), 20u);
  EXPECT_FALSE(stage->judgementShowing());
  // ImagePerfect is 160 wide: from 0.3 it grows past 1.3 and back, holds at 1, fades.
  EXPECT_EQ(single[0].image, "Skin2/ImagePerfect");
  // After one frame of 0.1 s the width is 160 * (0.3 + 0.1625) = 74, and the alpha is 0.1 / 0.8 =
  // 0.125.
  EXPECT_NEAR(single[0].width, 160 * (0.3f + 0.1f * 1.625f), 0.01f);
  EXPECT_NEAR(single[0].alpha, 0.125f, 1e-4f);
  float widest = 0;
  // Samples 0 to 7 cover the first 0.8 seconds. The width has to pass 208, that is 160 * 1.3, and
  // be on its way back by the last of them.
  for (size_t i = 0; i < 8; ++i) widest = std::max(widest, single[i].width);
  EXPECT_GT(widest, 160 * 1.3f);
  EXPECT_LT(single[7].width, widest);
  // Samples 8 to 17 are 0.9 to 1.8 seconds, where the picture rests. Width and alpha are compared
  // exactly because the values are set and not still being worked out.
  for (size_t i = 8; i < 18; ++i) {
    EXPECT_EQ(single[i].width, 160.0f) << i;
    EXPECT_EQ(single[i].alpha, 1.0f) << i;
  }
  EXPECT_LT(single[20].alpha, single[18].alpha);
  EXPECT_LT(single[18].alpha, 1.0f);
  EXPECT_EQ(single[22].alpha, 0.0f);
  // Past 2.2 s the pictures are emptied.
  EXPECT_EQ(single.back().image, "");
  EXPECT_EQ(image("SentenceGradeEffect"), "");
  // Tenths added up as floats are not exact, so the closing frame may fall one to either side of
  // 24.
  EXPECT_NEAR(static_cast<float>(single.size()), 24.0f, 1.0f);

  // A second call while one runs keeps its clock, size and picture.
  stage->showJudgement(5);
  const std::vector<Sample> twice = run([&](int i) {
    // This call comes half a second into the running animation with another kind. It is dropped,
    // not queued: the samples have to match the undisturbed run in length, size, alpha and
    // picture.
    if (i == 4) stage->showJudgement(1);
  });
  ASSERT_EQ(twice.size(), single.size());
  // The last sample is left out, since by then the picture has been emptied and no longer names
  // ImagePerfect.
  for (size_t i = 0; i + 1 < twice.size(); ++i) {
    EXPECT_EQ(twice[i].image, "Skin2/ImagePerfect") << i;
    EXPECT_EQ(twice[i].width, single[i].width) << i;
    EXPECT_EQ(twice[i].alpha, single[i].alpha) << i;
  }
  // The next one starts over with its own picture.
  stage->showGrade(2);
  // showGrade starts the same animation as showJudgement, and kind 2 is ImagePoor. Its first width
  // equals that of the first run, so the clock started again from zero.
  const std::vector<Sample> poor = run(nullptr);
  ASSERT_FALSE(poor.empty());
  EXPECT_EQ(poor[0].image, "Skin2/ImagePoor");
  EXPECT_EQ(poor[0].width, single[0].width);
}

TEST_F(Stage, RoomStripAndSplash) {
  ASSERT_NO_FATAL_FAILURE(open());
  // Counting a Chinese character as two, a name with its id may be 13 wide; beyond that 10 are
  // kept and dots added. The text 一二三四五(7) is 13 and fits. With an a in front it is 14, and 10
  // would split a character, so just 9 are kept before the dots.
  const struct Case {
    std::string name;
    int id;
    const char* shown;
  } cases[] = {
      {"abcdefgh", 12345, "abcdefgh(1..."},
      {"一二三四五", 7, "一二三四五(7)"},
      {"ab一二三四五", 7, "ab一二三四..."},
      {"a一二三四五", 7, "a一二三四..."},
      // A name that reads as markup is shown as the text it is.
      {"[font='NoSuch']A", 4, "[font='NoS..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    stage->updateRoomInfo(3, 100, c.id, c.name);
    EXPECT_EQ(text("FormRoomInfoPanel/Text2"), c.shown);
    // The tooltip carries the full name and id, so nothing is lost by the cut in the strip.
    EXPECT_EQ(tooltip("FormRoomInfoPanel/Text2"), c.name + "(" + std::to_string(c.id) + ")");
    EXPECT_EQ(text("FormRoomInfoPanel/Text1"), "3/100");
    // With parsing on, CEGUI would read the bracketed font tag in a room name as markup. Names
    // come from outside the form, so the label has parsing turned off.
    EXPECT_FALSE(cegui("FormRoomInfoPanel/Text2")->isTextParsingEnabled());
  }
  stage->setRoomUserCount(4);
  EXPECT_EQ(text("FormRoomInfoPanel/Text1"), "4/100");

  // Without the pictures the splash stays as it is.
  stage->setInfoVisible(false);
  stage->setMuteTipVisible(true);
  // Setting the room info also brings the strip back and hides the mute tip, which were both set
  // the other way just before.
  stage->setRoomInfo(5, 50, 9, "room");
  EXPECT_TRUE(shown("FormRoomInfoPanel"));
  EXPECT_FALSE(shown("FormMuteTipPanel"));
  EXPECT_EQ(image("FormStageIdlePanel/SplashImage"), "");
  // The staged pictures: the seeded source picks one.
  for (int n = 1; n <= 3; ++n) {
    const std::string file = "Skin2_AD" + std::to_string(n) + ".png";
    // The pictures are copied now and not at the start, so that the call above met a room without
    // them.
    writeFile(file, testsupport::readFile(std::string(VELA_FORMS_ENGINE_GUI) + "imagesets/" + file));
  }
  for (uint32_t seed : {1u, 7u, 42u, 2024u}) {
    SCOPED_TRACE(seed);
    // The expected picture is drawn here with the same engine, seed and range as the stage uses.
    // Fixed numbers would tie the test to one library, because the standard leaves the algorithm
    // of uniform_int_distribution open.
    std::mt19937 same(seed);
    const int n = std::uniform_int_distribution<int>(1, 3)(same);
    // The stage is seeded again before each room info, as its source would otherwise have moved on
    // from the earlier draw and no longer match the fresh one here.
    stage->seedRandom(seed);
    stage->setRoomInfo(5, 50, 9, "room");
    EXPECT_EQ(image("FormStageIdlePanel/SplashImage"), "Skin2_AD" + std::to_string(n) + ".png/full_image");
    EXPECT_EQ(text("FormRoomInfoPanel/Text1"), "5/50");
  }
  stage->setRoomSetInfoVisible(true);
  EXPECT_TRUE(shown("FormRoomSetInfoPanel"));
  stage->setRoomSetInfoVisible(false);
  EXPECT_FALSE(shown("FormRoomSetInfoPanel"));
}

TEST_F(Stage, ScoreCountDownNoticeAndCard) {
  ASSERT_NO_FATAL_FAILURE(open());
  Gui::CSongBegin* begin = stage->songBeginWindow();
  ASSERT_NE(begin, nullptr);
  EXPECT_EQ(parentName(begin), "SentenceGrade");
  stage->setScore(57);
  EXPECT_EQ(text("StageSongEffectInfoCtrl/Text3"), "57");
  // The digits are listed with the units first, so 57 gives 7 and then 5.
  EXPECT_EQ(begin->digits(), (std::vector<std::string>{"Grade7", "Grade5"}));
  stage->setScore(-1);
  // A score below zero means none: the label is emptied and does not show -1 or 0.
  EXPECT_EQ(text("StageSongEffectInfoCtrl/Text3"), "");
  stage->setVolumeLevel(0.5f);
  EXPECT_FLOAT_EQ(dynamic_cast<CEGUI::ProgressBar*>(cegui("StageSongEffectInfoCtrl/Progress1"))->getProgress(), 0.5f);

  // Three steps over the count-down's length.
  stage->startCountdown(4);
  EXPECT_EQ(begin->m_stepsLeft, 3);
  std::vector<int> steps;
  // Ten updates of half a second make 5 seconds, more than the 4 asked for, so the run reaches 0
  // and stays there. Just changes are stored, which gives each step once.
  for (int i = 0; i < 10; ++i) {
    stage->updateCountdown(0.5f);
    if (steps.empty() || steps.back() != begin->m_stepsLeft) steps.push_back(begin->m_stepsLeft);
  }
  EXPECT_EQ(steps, (std::vector<int>{3, 2, 1, 0}));
  // A new count-down starts again from its own time.
  stage->startCountdown(2);
  EXPECT_EQ(begin->m_stepsLeft, 3);
  // With a length of 2 the first step goes between 0.4 and 0.6 seconds, sooner than in the run of
  // 4, so the steps follow the new length and a clock started afresh.
  stage->updateCountdown(0.4f);
  EXPECT_EQ(begin->m_stepsLeft, 3);
  stage->updateCountdown(0.2f);
  EXPECT_EQ(begin->m_stepsLeft, 2);

  Gui::CGuiWndStageNotice* notice = stage->noticeWindow();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(parentName(notice), "FormStageNoticePanel");
  stage->showStageNotice("排队", 0);
  EXPECT_EQ(notice->queue().size(), 1u);
  stage->showStageNotice("通知", 30);
  EXPECT_TRUE(notice->showing());
  EXPECT_TRUE(notice->isVisible());
  frames(2, 0.5f);
  EXPECT_GT(notice->position(), 0);
  // Clearing drops the waiting notices as well as the one on screen, and hides the window.
  stage->clearStageNotice();
  EXPECT_TRUE(notice->queue().empty());
  EXPECT_FALSE(notice->showing());
  EXPECT_FALSE(notice->isVisible());

  // The card; the singing windows emptied.
  stage->showSongInfoAnimation("1", "2", "3", "4");
  std::vector<Gui::_tGuiLyricInfo> line = words({"ab"});
  stage->setFirstLyricLine(line, false);
  stage->setWaveInfo(std::vector<Gui::_tGuiWaveInfo>(3), false);
  // Lyric, notes and score are all filled before the card is set, so the empty windows checked
  // below are the work of setPlayerCard.
  stage->setScore(12);
  Gui::_tGuiInitStage card;
  card.singer = "歌手";
  card.level = 8;
  card.song = "歌";
  card.timeText = "00:00";
  card.progress = 0.25f;
  stage->setPlayerCard(card);
  EXPECT_EQ(text("StageCurrentPlayerInfoCtrl/Text1"), "歌手");
  EXPECT_EQ(text("StageCurrentPlayerInfoCtrl/Text2"), "8");
  EXPECT_EQ(text("StageCurrentPlayerInfoCtrl/Text3"), "歌");
  EXPECT_EQ(text("StageCurrentPlayerInfoCtrl/Text4"), "00:00");
  // The card's progress goes to the bar in the lyric control, not to the card itself, the same bar
  // setSongProgress moves later.
  EXPECT_FLOAT_EQ(dynamic_cast<CEGUI::ProgressBar*>(cegui("LyricCtrlKTV/Progress1"))->getProgress(), 0.25f);
  EXPECT_TRUE(stage->lyricWindow()->firstLine().empty());
  EXPECT_TRUE(stage->waveWindow()->notes().empty());
  EXPECT_TRUE(begin->digits().empty());
  stage->setTimeText("01:02");
  EXPECT_EQ(text("StageCurrentPlayerInfoCtrl/Text4"), "01:02");
  stage->setSongProgress(0.75f);
  EXPECT_FLOAT_EQ(dynamic_cast<CEGUI::ProgressBar*>(cegui("LyricCtrlKTV/Progress1"))->getProgress(), 0.75f);
  stage->setFirstLineProgress(0.4f);
  // The two lines exclude each other: giving one a progress puts the other back to 0.
  EXPECT_EQ(stage->lyricWindow()->m_firstProgress, 0.4f);
  EXPECT_EQ(stage->lyricWindow()->m_secondProgress, 0.0f);
  stage->setSecondLineProgress(0.6f);
  EXPECT_EQ(stage->lyricWindow()->m_firstProgress, 0.0f);
  EXPECT_EQ(stage->lyricWindow()->m_secondProgress, 0.6f);

  // The sparkles run between start and stop.
  CGuiAffectorSet* set = stage->sparkles();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->particles().size(), 20u);
  EXPECT_EQ(set->m_render, cegui("Particle"));
  EXPECT_FALSE(set->m_running);
  stage->startEffects();
  EXPECT_TRUE(set->m_running);
  // Stopping hands back the sparkle set itself, the same object sparkles() gives, and leaves it in
  // place but not running.
  EXPECT_EQ(stage->stopEffects(), set);
  EXPECT_FALSE(set->m_running);
}

TEST_F(Stage, BusyBlinksTheEightMarks) {
  ASSERT_NO_FATAL_FAILURE(open());
  auto marks = [&]() {
    std::string out;
    for (int n = 1; n <= 8; ++n) out += shown(kStage + "/Button1/Image" + std::to_string(n)) ? "1" : "0";
    return out;
  };
  stage->setWaiting(true);
  // Waiting shows all the marks at once and steadily; the blinking begins with setBusy.
  EXPECT_EQ(marks(), "11111111");
  stage->setBusy(true);
  std::vector<std::string> seen;
  for (int i = 0; i < 6; ++i) {
    // Frames of 0.15 s make the marks flip on every second frame, at 0.30. The clock then starts
    // from zero: if the extra 0.10 were carried over, frame 3 would already flip.
    frames(1, 0.15f);
    seen.push_back(marks());
  }
  // Every 0.2 s or more: hidden, shown, hidden.
  EXPECT_EQ(seen, (std::vector<std::string>{"11111111", "00000000", "00000000", "11111111", "11111111", "00000000"}));
  // Two more frames bring the marks back to shown, so that setBusy(false) has to hide them. The
  // four frames after it would have been enough for two flips.
  frames(2, 0.15f);
  EXPECT_EQ(marks(), "11111111");
  stage->setBusy(false);
  EXPECT_EQ(marks(), "00000000");
  frames(4, 0.15f);
  EXPECT_EQ(marks(), "00000000");
}

TEST_F(Stage, LyricControlWithoutSongWord) {
  // This control keeps SongFrequency but has no SongWord, so the wave window finds its place and
  // the lyric window does not.
  const Win control{"TaharezLook/StaticImage",
                    "LyricCtrlKTV",
                    {{"Area", area(0, 500, 800, 160)}},
                    {{"TaharezLook/ProgressBar", "Progress1"}, {"DefaultWindow", "SongFrequency"}}};
  ASSERT_NO_FATAL_FAILURE(open({{"LyricCtrlKTV", control}}));
  EXPECT_TRUE(logged("game  ：get window SongWord error."));
  EXPECT_EQ(stage->lyricWindow(), nullptr);
  ASSERT_NE(stage->waveWindow(), nullptr);
  // The stage is opened to data first. The zero widths and quiet calls below then come from the
  // absent lyric window and not from the idle stage refusing data.
  stage->showSongInfoAnimation("1", "2", "3", "4");
  std::vector<Gui::_tGuiLyricInfo> line = words({"ab"});
  EXPECT_EQ(stage->setFirstLyricLine(line, true), 0.0f);
  EXPECT_EQ(stage->setSecondLyricLine(line, true), 0.0f);
  stage->setLyricTime(0.5f);
  stage->setLyricCursor(0.5f);
  stage->setLyricState(false);
  stage->setFirstLineProgress(0.5f);
  stage->setSecondLineProgress(0.5f);
  EXPECT_EQ(cegui("CGuiWndLyric"), nullptr);
}

TEST_F(Stage, MissingSubLayoutsAreSkipped) {
  ASSERT_NO_FATAL_FAILURE(open({}, {"FormGetGiftPanel", "SentenceGradeEffect", "LyricCtrlKTV"}));
  EXPECT_TRUE(logged("FormGetGiftPanel.layout"));
  EXPECT_EQ(stage->lyricWindow(), nullptr);
  EXPECT_EQ(stage->waveWindow(), nullptr);
  EXPECT_EQ(cegui("VelaShowWnd"), nullptr);
  stage->showGiftResult("x");
  // At 12.5 seconds this runs past the ten-second count-down of the result panel, so its closing
  // is also tried without the panel.
  frames(25, 0.5f);
  stage->hideGiftResult();
  // Without SentenceGradeEffect there is no picture to animate. The frames after it cover 3
  // seconds, longer than a full animation.
  stage->showJudgement(5);
  frames(30, 0.1f);
  EXPECT_FALSE(stage->judgementShowing());
  // Both directions of the switch are tried while the KTV control is missing, so there are no
  // lyric or wave windows to move.
  stage->setMode(false, false);
  stage->setMode(true, true);
  stage->setWaveSentenceLines({1}, 0);
  stage->clearWaveSentences();
  stage->enableCursorEffect(1);
  stage->flashWaveSegment(0, 1);
  stage->setWaveTime(1);
  stage->startEffects();
  frames(3, 0.1f);
  // The rest still works.
  stage->setSongInfo("a", 0, "b", "c");
  EXPECT_EQ(text("FormStageLoadPanel/Text3"), "c");
  EXPECT_TRUE(shown("FormStageLoadPanel"));
}

TEST_F(Stage, EveryOperationOnAnUnboundStageDoesNothing) {
  CGuiFormStage form;
  // The calls go through the interface, as a client would make them, on a form that was built
  // directly and has no windows. Each has to come back without touching one, since there is
  // nothing behind it.
  IGuiStage& s = form;
  std::vector<Gui::_tGuiLyricInfo> line = words({"ab"});
  s.setMode(0, false);
  s.setMode(1, true);
  s.showGrade(5);
  s.setSongProgress(0.5f);
  s.startCountdown(3);
  s.updateCountdown(1);
  s.setTimeText("t");
  s.setVolumeLevel(1);
  s.setScore(5);
  s.setWaveSentenceLines({1, 2}, 0);
  s.showIdlePanel();
  s.setSongInfo("a", 0, "b", "c");
  s.reserved(1, 2);
  s.showSongInfoAnimation("a", "b", "c", "d");
  EXPECT_EQ(s.setFirstLyricLine(line, true), 0.0f);
  EXPECT_EQ(s.setSecondLyricLine(line, true), 0.0f);
  s.setWaveInfo({}, true);
  s.setWaveCursor(Gui::_tGuiLyricCursorInfo());
  s.setWaveTime(1);
  s.setLyricTime(0.5f);
  s.setLyricCursor(0.5f);
  s.setLyricState(true);
  s.clearWaveSentences();
  s.setPlayerCard(Gui::_tGuiInitStage());
  s.showScoreResult(Gui::_tSingerScore());
  s.showGiftResult("x");
  s.hideScoreResult();
  s.hideGiftResult();
  s.setMicOff(true);
  s.setMuted(true);
  s.setMuteTipVisible(true);
  s.setVoiceTrack(true);
  s.setRoomInfo(1, 2, 3, "r");
  s.setRoomUserCount(2);
  s.updateRoomInfo(1, 2, 3, "r");
  s.setInfoVisible(true);
  s.setRoomSetInfoVisible(true);
  s.startEffects();
  // The sparkle set belongs to the form and not to its windows, so there is a set to return even
  // here.
  EXPECT_NE(s.stopEffects(), nullptr);
  s.hideMemberButton();
  s.showMemberButton(true);
  s.setFirstLineProgress(0.5f);
  s.setSecondLineProgress(0.5f);
  s.setBusy(true);
  s.setWaiting(true);
  s.setButtonEnabled(1, false);
  s.showStageNotice("n", 3);
  s.clearStageNotice();
  s.enableCursorEffect(1);
  s.flashWaveSegment(1, 1);
  // The timer and button entries are called on the form itself, the way the window side reaches
  // it, and have to cope with no windows too.
  form.onTimer(0.5f);
  form.onButton(0);
  EXPECT_FALSE(form.isAttached());
}

}  // namespace
}  // namespace formstest
