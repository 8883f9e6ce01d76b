/*
 * Drives the singing stage: it loads a set of sub-layouts, puts the lyric, wave, count-down,
 * judgement and notice windows into them, and forwards its callers' orders to those windows. What
 * is visible follows from a table of panel flags: a method changes flags, usually after a reset to
 * idle, and applyPanels then carries them to the windows. Lyric and wave data pass only while
 * m_waveReady is set, which showSongInfoAnimation does and every reset undoes. onTimer moves the
 * animations and time limits forward, and onButton turns clicks into listener calls, except for
 * the result panels' close buttons, which it handles itself.
 */
#include "vela_forms/forms/lobby_room_stage/FormStage.h"

#include <algorithm>
#include <cstdio>

#include "basekit/CUtility.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/GuiParticles.h"
#include "vela_forms/core/GuiWndLyric.h"
#include "vela_forms/core/GuiWndNotice.h"
#include "vela_forms/core/GuiWndWave.h"
#include "vela_forms/core/Log.h"

namespace {

namespace Compat = Ci::CeguiCompat;
using Ci::CUtility;

// Relative edges 0 and 1 on both axes with no pixel offset, so the window fills its parent and
// follows its size.
const char* const kFullArea = "{{0,0},{0,0},{1.0,0},{1.0,0}}";
const char* const kLyricKtv = "LyricCtrlKTV";
const char* const kLyricScore = "LyricCtrl";
const char* const kSentenceGrade = "SentenceGrade";
const char* const kNoticePanel = "FormStageNoticePanel";
// The order must match the counts array that showScoreResult builds, from perfect down to miss.
const char* const kCountNames[5] = {"Perfect", "Great", "Cool", "Poor", "Miss"};
// Worst first, the reverse of kCountNames: showJudgement takes kind 1 to 5 and reads entry kind -
// 1, so 1 gives the miss picture and 5 the perfect one.
const char* const kJudgements[5] = {"ImageMiss", "ImagePoor", "ImageGood", "ImageGreat", "ImagePerfect"};

// One state of a stage button: its four pictures (the pushed one also as pushed-off)
// and its tooltip.
struct ButtonLook {
  const char* images;  // the name the four pictures start with
  const char* tooltip;
};
// Each tooltip names what a click will ask for, not the present state: in the queue it offers to
// leave, outside it offers to join. The sound and voice track pairs below work the same way.
const ButtonLook kMicQueued = {"BtnOffMic", "离开麦序"}, kMicFree = {"BtnGetMic", "点歌上麦"};
const ButtonLook kMuted = {"BtnMute", "开启声音"}, kSound = {"BtnSound", "开启静音"};
const ButtonLook kVoiceTrack = {"BtnVoiceTrack", "开启伴奏"}, kMusic = {"BtnMusic", "开启原唱"};

// Picture names are built from the skin set, the look's base and a suffix, so BtnMute gives
// "set:Skin2 image:BtnMuteNormal" for the normal picture. A new look therefore needs its Normal,
// Hover, Pushed and Disabled pictures in Skin2.
void paint(CEGUI::Window* button, const ButtonLook& look) {
  if (!button) return;
  const std::string base = std::string("set:Skin2 image:") + look.images;
  const struct {
    const char* property;
    const char* suffix;
  } pictures[] = {{"NormalImage", "Normal"},
                  {"HoverImage", "Hover"},
                  {"PushedImage", "Pushed"},
                  {"DisabledImage", "Disabled"},
                  {"PushedOffImage", "Pushed"}};
  // Button types differ in which picture properties they have, so each one is tested before it is
  // set.
  for (const auto& p : pictures)
    if (button->isPropertyPresent(Compat::propertyName(p.property)))
      Compat::setProperty(button, p.property, CUtility::mbc2CeguiString(base + p.suffix));
  button->setTooltipText(CUtility::mbc2CeguiString(look.tooltip));
}

// A missing window, or one without an Image property, is passed over silently, so callers need not
// check their layouts first.
void setImageOf(const CEGUI::String& window, const CEGUI::String& image) {
  CEGUI::Window* w = Gui::Core::Window::findCeguiWindow(window);
  if (w && w->isPropertyPresent("Image")) Compat::setProperty(w, "Image", image);
}

CEGUI::String skinPicture(const char* format, int value) { return CUtility::fmtAsCeguiString(format, value); }

// The window of that name, made once with that type.
template <class T>
T* findOrCreate(const char* type, const char* name) {
  // CEGUI window names are unique, and creating a second window of the same name throws, so an
  // existing one is looked for first and used again.
  CEGUI::Window* window = Gui::Core::Window::findCeguiWindow(name);
  if (!window) {
    try {
      window = CEGUI::WindowManager::getSingleton().createWindow(type, name);
    } catch (const CEGUI::Exception&) {
      Gui::Core::guiLog(1, std::string("cannot create window ") + name);
      return nullptr;
    }
  }
  // Gives null when a window of that name exists but has another class, so callers must test the
  // result even when nothing failed to be created.
  return dynamic_cast<T*>(window);
}

// Adds the window to the parent over its whole area.
void place(CEGUI::Window* window, CEGUI::Window* parent) {
  if (!window || !parent) return;
  Compat::setProperty(window, "UnifiedAreaRect", kFullArea);
  // Adding only on a change of parent lets place be called again for a window that is already
  // there.
  if (window->getParent() != parent) parent->addChild(window);
}

// For display-only panels: clicks go through to what lies beneath, and the panel does not rise
// above its neighbours when clicked.
void passMouse(Gui::Core::Window& w) {
  w.setChildrenMousePassThrough();
  if (CEGUI::Window* window = w.getCeguiWindow()) {
    window->setMousePassThroughEnabled(true);
    window->setRiseOnClickEnabled(false);
  }
}

// Measured from the parent's bottom edge, so -266 puts the window's top 266 pixels above it.
void setY(const char* name, float offset) {
  if (CEGUI::Window* w = Gui::Core::Window::findCeguiWindow(name)) w->setYPosition(CEGUI::UDim(1.0f, offset));
}

void showWindow(const char* name, bool visible) {
  if (CEGUI::Window* w = Gui::Core::Window::findCeguiWindow(name)) w->setVisible(visible);
}

}  // namespace

// All sub-window objects are made here and live as long as the form, so sub() can always
// dereference its entry. They get their CEGUI windows only later, in onAttached.
CGuiFormStage::CGuiFormStage() : m_sparkles(new CGuiAffectorSet) {
  for (int i = 0; i < SubCount; ++i) {
    if (i == ScorePanel) {
      m_subs[i] = new CGuiFormScore;
    } else if (i == CountsPanel) {
      m_subs[i] = new CGuiFormGetGift;
    } else {
      m_subs[i] = new Gui::Core::Window;
    }
  }
  // The casts are valid because the loop above put Form subclasses at exactly these two places.
  static_cast<Gui::Core::Form*>(m_subs[ScorePanel])->setDraggable(true);
  static_cast<Gui::Core::Form*>(m_subs[CountsPanel])->setDraggable(true);
}

CGuiFormStage::~CGuiFormStage() {
  for (Gui::Core::Window*& w : m_subs) {
    delete w;
    w = nullptr;
  }
  delete m_sparkles;
}

// The pointer must have been an IGuiStage::IListener* before it became void*; a pointer to another
// base of the same object would give a wrong address here.
void CGuiFormStage::setListener(void* listener) { m_listener = static_cast<IGuiStage::IListener*>(listener); }

// The name depends on the mode, because each mode loads a different layout; ask again after
// setMode.
const CEGUI::String& CGuiFormStage::lyricControlName() const { return sub(LyricCtrl).getWindowName(); }

// Buttons are numbered from 1 and named after the stage window, as in "/Button1". The result is
// null while the form is detached or when the layout has no such button.
CEGUI::Window* CGuiFormStage::button(int number) const {
  return isAttached() ? findCeguiWindow(m_windowName + "/Button" + CEGUI::PropertyHelper<int>::toString(number))
                      : nullptr;
}

// ---- attaching -----------------------------------------------------------------------------

bool CGuiFormStage::loadSub(Sub which, const CEGUI::String& name) {
  Gui::Core::Window& w = sub(which);
  if (!w.loadLayout(name, "")) return false;
  // A sub-layout of its own file lies on the stage.
  CEGUI::Window* window = w.getCeguiWindow();
  CEGUI::Window* stage = getCeguiWindow();
  if (window && stage && !window->getParent()) stage->addChild(window);
  return true;
}

// The order matters: the sub-layouts come first because the singing windows are placed inside
// them, the particle window comes before buildSparkles, which hands it to the effect set, and the
// lyric control comes before the reset that empties its windows.
void CGuiFormStage::onAttached() {
  Gui::Core::Form::onAttached();
  static const struct {
    Sub sub;
    const char* layout;
  } layouts[] = {{SongEffect, "StageSongEffectInfoCtrl"},  {PlayerCard, "StageCurrentPlayerInfoCtrl"},
                 {ScorePanel, "FormSingerScoreInfoPanel"}, {CountsPanel, "FormGetGiftPanel"},
                 {IdlePanel, "FormStageIdlePanel"},        {LoadPanel, "FormStageLoadPanel"},
                 {SongIntro, "SongInfoAnimationCtrl"},     {GradeEffect, "SentenceGradeEffect"},
                 {RoomInfo, "FormRoomInfoPanel"},          {MuteTip, "FormMuteTipPanel"},
                 {RoomSetInfo, "FormRoomSetInfoPanel"}};
  // A layout that fails to load leaves its sub-window unattached, and the rest still load.
  for (const auto& l : layouts) loadSub(l.sub, l.layout);
  for (Sub s : {SongEffect, PlayerCard, IdlePanel, LoadPanel, SongIntro})
    if (sub(s).isAttached()) passMouse(sub(s));

  m_songBegin = findOrCreate<Gui::CSongBegin>("SongBegin", "SongBegin");
  if (m_songBegin) place(m_songBegin, findCeguiWindow(kSentenceGrade));
  // The judgement picture and the particle window share this parent, so setMode moves both by
  // moving SentenceGradeEffect alone.
  if (CEGUI::Window* effect = sub(GradeEffect).getCeguiWindow()) {
    m_gradeWindow = findOrCreate<CEGUI::Window>("Lumora/StaticImage", "VelaShowWnd");
    place(m_gradeWindow, effect);
    m_particle = findOrCreate<CGuiRender>("GuiRender", "Particle");
    place(m_particle, effect);
    if (m_particle) m_particle->setImage("Vela1");
  }
  buildSparkles();

  loadLyricControl();
  m_line = sub(LyricCtrl).isAttached() ? findCeguiWindow(lyricControlName() + "/Line") : nullptr;

  if (CEGUI::Window* panel = findCeguiWindow(kNoticePanel)) {
    Gui::Core::Window& notice = sub(NoticePanel);
    notice.attach(panel);
    m_notice = findOrCreate<Gui::CGuiWndStageNotice>("GuiWndStageNotic", "CGuiWndStageNotice");
    place(m_notice, panel);
    passMouse(notice);
  }

  resetPanelFlags();
  applyPanels();
  m_panels[PScore] = m_panels[PCounts] = false;
}

// Clears and stops the set before filling it, so attaching again does not pile up a second load of
// particles, affectors and emitters.
void CGuiFormStage::buildSparkles() {
  m_sparkles->clear();
  m_sparkles->m_running = 0;
  m_sparkles->m_render = m_particle;
  m_sparkles->createParticles(10);
  m_sparkles->getAffector("line");
  if (auto* texture = static_cast<CGuiAffectorTexture*>(m_sparkles->getAffector("texture"))) {
    texture->addImage("Vela1");
    texture->m_interval = 2.0f;
  }
  CGuiParticleEmitter* emitter = m_sparkles->createEmitter("Emmiter");
  // Twenty directions: five slopes, each in all four sign combinations, so they spread evenly
  // round the centre. In every pair the two sizes add up to 30.
  emitter->m_velocities = {{25, 5},    {20, 10},   {15, 15},  {10, 20},  {5, 25},   {-25, -5}, {-20, -10},
                           {-15, -15}, {-10, -20}, {-5, -25}, {-25, 5},  {-20, 10}, {-15, 15}, {-10, 20},
                           {-5, 25},   {25, -5},   {20, -10}, {15, -15}, {10, -20}, {5, -25}};
  emitter->m_positions = {{80, 5},  {100, 10}, {130, 15}, {150, 20}, {140, 25}, {120, 30}, {110, 35}, {100, 40},
                          {90, 45}, {80, 50},  {5, 5},    {10, 15},  {20, 15},  {10, 30},  {8, 5}};
}

// Swaps the lyric control for the layout of the current mode. The lyric and wave windows are made
// once and then moved from layout to layout, so their settings for the mode are written again on
// each load.
void CGuiFormStage::loadLyricControl() {
  Gui::Core::Window& control = sub(LyricCtrl);
  control.detach();
  if (!loadSub(LyricCtrl, m_ktvMode ? kLyricKtv : kLyricScore)) return;
  const CEGUI::String name = control.getWindowName();
  passMouse(control);
  if (CEGUI::Window* words = findCeguiWindow(name + "/SongWord")) {
    if (!m_lyric) m_lyric = findOrCreate<Gui::CGuiWndLyric>("GuiWndLyric", "CGuiWndLyric");
    place(m_lyric, words);
    if (m_lyric) {
      m_lyric->m_ktvLayout = m_ktvMode;
      m_lyric->m_firstProgress = m_ktvMode ? 0.0f : 0.2361111f;
      m_lyric->m_secondProgress = 0;
    }
  } else {
    Gui::Core::gameLog(1, "get window SongWord error.");
  }
  // The two layouts name the wave's parent differently, and the wave draws in bar mode only in the
  // KTV one.
  if (CEGUI::Window* parent = findCeguiWindow(name + (m_ktvMode ? "/SongFrequency" : "/BkgMiddle"))) {
    if (!m_wave) m_wave = findOrCreate<Gui::CGuiWndWave>("GuiWndWave", "CGuiWndWave");
    place(m_wave, parent);
    if (m_wave) m_wave->m_barMode = m_ktvMode;
  } else {
    Gui::Core::gameLog(1, "get window Wave Window Parent error.");
  }
  // Unlike the other buttons' tooltips, this one names the mode now in use.
  if (CEGUI::Window* b = button(4))
    b->setTooltipText(CUtility::mbc2CeguiString(m_ktvMode ? "KTV演唱模式" : "曲谱跟唱模式"));
}

// The sub-windows lie on the stage's window, so they are detached while the form is still attached
// to it.
void CGuiFormStage::onDetached() {
  for (Sub s : {RoomInfo, SongEffect, PlayerCard, LyricCtrl, ScorePanel, CountsPanel, IdlePanel, LoadPanel, SongIntro,
                MuteTip, RoomSetInfo})
    sub(s).detach();
  Gui::Core::Form::onDetached();
}

void CGuiFormStage::onZOrderRefreshed() {
  // Sent to the back and kept from rising on a click, so the render target does not cover the
  // panels.
  if (CEGUI::Window* target = findCeguiWindow("StageRenderTarget")) {
    target->moveToBack();
    target->setRiseOnClickEnabled(false);
    applyPanels();
  }
  // Also clears m_micQueued, so a caller whose user is in the queue has to call setMicOff(true)
  // again after a refresh.
  setMicOff(false);
  if (CEGUI::Window* idle = findCeguiWindow("FormStageIdlePanel")) {
    idle->moveToBack();
    idle->setRiseOnClickEnabled(false);
    applyPanels();
  }
}

// ---- panels ---------------------------------------------------------------------------------

void CGuiFormStage::resetPanelFlags() {
  // Only flags change here; nothing is shown or hidden until applyPanels runs. Callers reset first
  // and then set their own flags, since the reset would overwrite them.
  m_panels[PIdle] = true;
  m_panels[PLoad] = false;
  m_panels[PIntro] = false;
  m_panels[PSongEffect] = true;
  m_panels[PLyric] = true;
  m_panels[PNotice] = true;
  // Shuts the gate for lyric and wave data. Until showSongInfoAnimation opens it again, the gated
  // setters do nothing and the two lyric line setters return 0.
  m_waveReady = false;
  if (m_lyric) m_lyric->clear();
  if (m_wave) m_wave->reset();
  if (m_songBegin) m_songBegin->clear();
}

void CGuiFormStage::applyPanels() {
  const struct {
    Sub sub;
    Panel panel;
  } shown[] = {{SongIntro, PIntro}, {LoadPanel, PLoad},   {IdlePanel, PIdle},     {SongEffect, PSongEffect},
               {LyricCtrl, PLyric}, {ScorePanel, PScore}, {CountsPanel, PCounts}, {NoticePanel, PNotice}};
  for (const auto& s : shown) sub(s.sub).setVisible(m_panels[s.panel]);
  // The result panels' close buttons lie on the stage itself: shown with their panel only.
  const struct {
    int button;
    Panel panel;
  } closers[] = {{8, PScore}, {9, PScore}, {10, PCounts}};
  for (const auto& c : closers)
    if (CEGUI::Window* b = button(c.button)) b->setVisible(m_panels[c.panel]);
  // Has to come last: the loop above shows the lyric control by PLyric alone, and this call hides
  // it again when setMode asked for hidden lyrics.
  applyLyricVisibility();
}

// The two layouts exclude each other through m_ktvMode, so at most one of them is visible.
void CGuiFormStage::applyLyricVisibility() {
  const bool on = m_panels[PLyric];
  showWindow(kLyricScore, on && !m_ktvMode && !m_lyricHidden);
  showWindow(kLyricKtv, on && m_ktvMode && !m_lyricHidden);
}

void CGuiFormStage::showIdlePanel() {
  resetPanelFlags();
  m_panels[PIdle] = true;
  applyPanels();
}

void CGuiFormStage::setSongInfo(const std::string& singer, int /*unused*/, const std::string& modeText,
                                const std::string& song) {
  // The reset turns the idle panel on, so the loading panel has to take its place afterwards.
  resetPanelFlags();
  Gui::Core::Window& load = sub(LoadPanel);
  load.setText(0, CUtility::mbc2CeguiString(singer));
  load.setText(1, CUtility::mbc2CeguiString(modeText));
  load.setText(2, CUtility::mbc2CeguiString(Co::CUtility::divideString(song, 0, 17, 3)));
  m_panels[PLoad] = true;
  m_panels[PIdle] = false;
  applyPanels();
}

void CGuiFormStage::reserved(int /*value1*/, int /*value2*/) {}

void CGuiFormStage::showSongInfoAnimation(const std::string& text1, const std::string& text2, const std::string& text3,
                                          const std::string& text4) {
  resetPanelFlags();
  int i = 0;
  for (const std::string* t : {&text1, &text2, &text3, &text4})
    sub(SongIntro).setText(i++, CUtility::mbc2CeguiString(*t));
  // Starts the introduction's time limit again; onTimer takes the panel away once more than 8
  // seconds have passed.
  m_introElapsed = 0;
  m_panels[PIntro] = true;
  m_panels[PIdle] = false;
  // Opens the gate the reset has just closed. Lyric and wave data sent before this call are
  // dropped, so a song's data must follow it.
  m_waveReady = true;
  applyPanels();
}

void CGuiFormStage::setPlayerCard(const Gui::_tGuiInitStage& info) {
  Gui::Core::Window& card = sub(PlayerCard);
  card.setText(0, CUtility::mbc2CeguiString(info.singer));
  card.setText(1, CUtility::fmtAsCeguiString("%d", info.level));
  card.setDynamicImage(0, info.flag ? 0 : 1);
  card.setText(2, CUtility::mbc2CeguiString(info.song));
  card.setText(3, CUtility::mbc2CeguiString(info.timeText));
  sub(LyricCtrl).setProgress(0, info.progress);
  // A new singer starts with empty lyric, wave and count-down windows. The panel flags and
  // m_waveReady stay as they are, so data may follow at once if the gate is open.
  if (m_lyric) m_lyric->clear();
  if (m_wave) m_wave->reset();
  if (m_songBegin) m_songBegin->clear();
}

// Num2 the units and Num1 the tens of each count, shown from 0 to 99.
void CGuiFormStage::showCounts(const CEGUI::String& panel, const int counts[5]) {
  for (int i = 0; i < 5; ++i) {
    // Two digit pictures are all there is, so -4 shows as 0 and 123 as 99.
    const int n = std::min(std::max(counts[i], 0), 99);
    const CEGUI::String base = panel + "/" + kCountNames[i];
    setImageOf(base + "/Num2", skinPicture("set:Skin2 image:ImageNumber%d", n % 10));
    // Below ten the tens picture is cleared, so 7 shows without a leading zero and without a digit
    // left from an earlier result.
    setImageOf(base + "/Num1", n >= 10 ? skinPicture("set:Skin2 image:ImageNumber%d", n / 10) : CEGUI::String());
  }
}

// The score is shown divided by ten and capped at 130. A score of 873 becomes 87, with pictures 7
// and 8 and level A; 1045 becomes 104, with pictures 4, 0 and 1 and level S.
void CGuiFormStage::showScoreResult(const Gui::_tSingerScore& score) {
  resetPanelFlags();
  Gui::Core::Window& panel = sub(ScorePanel);
  panel.setText(0, CUtility::mbc2CeguiString(score.singer));
  panel.setText(1, CUtility::fmtAsCeguiString("%d", score.value1));
  panel.setText(2, CUtility::fmtAsCeguiString("%d", score.value2));
  // A score below 0 shows as 0, not as the last singer's digits.
  const int shown = score.score <= 0 ? 0 : score.score <= 1300 ? score.score / 10 : 130;
  // The layout's own name stands in while the panel is not attached; the picture calls then find
  // no window and do nothing.
  const CEGUI::String name = panel.isAttached() ? panel.getWindowName() : CEGUI::String("FormSingerScoreInfoPanel");
  CEGUI::String digits[3];
  if (shown == 0) {
    digits[0] = "set:Skin2 image:Grade0";
  } else if (shown < 100) {
    digits[0] = skinPicture("set:Skin2 image:Grade%d", shown % 10);
    if (shown > 9) digits[1] = skinPicture("set:Skin2 image:Grade%d", shown / 10);
  } else {
    // The cap of 130 means the hundreds digit can only be 1, so it is fixed and only the rest is
    // split: 104 leaves 4, which gives 4 and 0.
    digits[0] = skinPicture("set:Skin2 image:Grade%d", (shown - 100) % 10);
    digits[1] = skinPicture("set:Skin2 image:Grade%d", (shown - 100) / 10);
    digits[2] = "set:Skin2 image:Grade1";
  }
  // ImageScore1 holds the units and ImageScore3 the hundreds. All three are written every time, so
  // a shorter score does not keep digits of the previous one.
  for (int i = 0; i < 3; ++i) setImageOf(name + "/ImageScore" + CEGUI::PropertyHelper<int>::toString(i + 1), digits[i]);
  setImageOf(name + "/ImageScore4", "");
  // Graded on the shown value, not the raw score: 899 shows as 89 and gets A, while 900 gets S.
  const char* level = shown >= 90   ? "S"
                      : shown >= 80 ? "A"
                      : shown >= 70 ? "B"
                      : shown >= 60 ? "C"
                      : shown >= 50 ? "D"
                      : shown >= 40 ? "E"
                                    : "F";
  setImageOf(name + "/ImageLevel", CEGUI::String("set:Skin2 image:ImageBalanceLevel") + level);
  const int counts[5] = {score.perfect, score.great, score.cool, score.poor, score.miss};
  showCounts(name, counts);
  // countDown closes the panel when 1 is reached, so it stays up for about nine seconds.
  m_scoreLeft = 10;
  // The reset has just turned these three on; a result is shown without them.
  m_panels[PIdle] = m_panels[PSongEffect] = m_panels[PLyric] = false;
  m_panels[PScore] = true;
  applyPanels();
}

void CGuiFormStage::showGiftResult(const std::string& /*text*/) {
  resetPanelFlags();
  Gui::Core::Window& panel = sub(CountsPanel);
  const int zero[5] = {0, 0, 0, 0, 0};
  showCounts(panel.isAttached() ? panel.getWindowName() : CEGUI::String("FormGetGiftPanel"), zero);
  panel.setText(1, "0");
  panel.setText(2, "0");
  // The same limit as the score panel's, counted separately.
  m_countsLeft = 10;
  m_panels[PIdle] = m_panels[PSongEffect] = m_panels[PLyric] = false;
  m_panels[PCounts] = true;
  applyPanels();
}

// Goes back to idle as a whole, so this also empties the lyric and wave windows and closes them to
// data. The judgement-count panel keeps its flag.
void CGuiFormStage::hideScoreResult() {
  resetPanelFlags();
  m_panels[PScore] = false;
  applyPanels();
}

void CGuiFormStage::hideGiftResult() {
  resetPanelFlags();
  m_panels[PCounts] = false;
  applyPanels();
}

// ---- lyric control -----------------------------------------------------------------------------

void CGuiFormStage::setMode(int ktv, bool hideLyric) {
  m_lyricHidden = hideLyric;
  // Hiding leaves the mode and the loaded layout alone and ignores ktv. A later call with
  // hideLyric false loads the control anew and shows it if its panel flag is on.
  if (hideLyric) {
    if (CEGUI::Window* control = sub(LyricCtrl).getCeguiWindow()) control->hide();
    return;
  }
  m_ktvMode = ktv != 0;
  // The old mode's lines and notes are emptied directly on the windows, past the m_waveReady gate,
  // so they are gone even when the stage is closed to data.
  if (m_lyric) {
    std::vector<Gui::_tGuiLyricInfo> none;
    m_lyric->setFirstLine(none, false);
    m_lyric->setSecondLine(none, false);
  }
  if (m_wave) {
    m_wave->m_sentenceLines.clear();
    m_wave->setWaveInfo(std::vector<Gui::_tGuiWaveInfo>(), false);
  }
  loadLyricControl();
  // The newly loaded layout still has to obey the panel flag, or changing the mode during a result
  // panel would bring the lyrics up.
  applyLyricVisibility();
  // The KTV layout needs the judgement higher up: the effect moves by 56 pixels and the sentence
  // grade window by 63.
  setY("SentenceGradeEffect", m_ktvMode ? -266.0f : -210.0f);
  setY(kSentenceGrade, m_ktvMode ? -290.0f : -227.0f);
}

void CGuiFormStage::setSongProgress(float progress) { sub(LyricCtrl).setProgress(0, progress); }

// Returns 0 when the stage is closed to data or has no lyric window, so 0 does not prove that the
// line was taken.
float CGuiFormStage::setFirstLyricLine(std::vector<Gui::_tGuiLyricInfo>& words, bool redraw) {
  return m_waveReady && m_lyric ? m_lyric->setFirstLine(words, redraw) : 0.0f;
}

float CGuiFormStage::setSecondLyricLine(std::vector<Gui::_tGuiLyricInfo>& words, bool redraw) {
  return m_waveReady && m_lyric ? m_lyric->setSecondLine(words, redraw) : 0.0f;
}

void CGuiFormStage::setWaveInfo(const std::vector<Gui::_tGuiWaveInfo>& notes, bool redraw) {
  if (m_waveReady && m_wave) m_wave->setWaveInfo(notes, redraw);
}

void CGuiFormStage::setWaveCursor(const Gui::_tGuiLyricCursorInfo& cursor) {
  if (m_waveReady && m_wave) m_wave->setCursorRect(cursor);
}

void CGuiFormStage::setWaveTime(float time) {
  if (!m_waveReady || !m_wave) return;
  // The time is written straight into the window's field, so the redraw has to be asked for here.
  m_wave->m_curTime = time;
  m_wave->invalidate();
}

void CGuiFormStage::setLyricTime(float leadIn) {
  if (m_waveReady && m_lyric) m_lyric->setLeadIn(leadIn);
}

void CGuiFormStage::setLyricCursor(float time) {
  if (m_waveReady && m_lyric) m_lyric->setCursorTime(time);
}

void CGuiFormStage::setLyricState(bool firstLine) {
  if (m_waveReady && m_lyric) m_lyric->setCursorLine(firstLine);
}

// This and the sentence lines below are not held back by m_waveReady, so they also work before the
// introduction starts.
void CGuiFormStage::clearWaveSentences() {
  if (m_wave) m_wave->clearTrail();
}

void CGuiFormStage::setWaveSentenceLines(const std::vector<int>& xs, int /*ignored*/) {
  if (m_wave) m_wave->m_sentenceLines = xs;
}

// Only one of the two lines has progress at a time: setting either puts the other back to 0.
void CGuiFormStage::setFirstLineProgress(float progress) {
  if (!m_lyric) return;
  m_lyric->m_firstProgress = progress;
  m_lyric->m_secondProgress = 0;
  m_lyric->invalidate();
}

void CGuiFormStage::setSecondLineProgress(float progress) {
  if (!m_lyric) return;
  m_lyric->m_firstProgress = 0;
  m_lyric->m_secondProgress = progress;
  m_lyric->invalidate();
}

void CGuiFormStage::enableCursorEffect(int value) {
  if (m_wave) m_wave->startHighlight(value);
}

void CGuiFormStage::flashWaveSegment(int index, int value) {
  if (m_wave) m_wave->addHitEffect(index, value);
}

// ---- count-down, score, judgement ----------------------------------------------------------------

void CGuiFormStage::startCountdown(float seconds) {
  // Reset even without a count-down window, so that updateCountdown always adds up from the latest
  // start.
  m_countdownTime = 0;
  if (!m_songBegin) return;
  m_songBegin->m_duration = seconds;
  m_songBegin->m_stepsLeft = 3;
  m_songBegin->m_lastStep = 0;
  m_songBegin->invalidate();
}

// Callers pass the time since their last call, while the window gets the total since
// startCountdown. onTimer does not advance this count, so the caller has to.
void CGuiFormStage::updateCountdown(float elapsed) {
  m_countdownTime += elapsed;
  if (m_songBegin) m_songBegin->updateCountDown(m_countdownTime);
}

void CGuiFormStage::setScore(int score) {
  // A negative score blanks the text, but the number window below still receives the raw value.
  sub(SongEffect).setText(2, score < 0 ? CEGUI::String() : CUtility::fmtAsCeguiString("%d", score));
  if (m_songBegin) m_songBegin->setNumber(score);
}

void CGuiFormStage::setVolumeLevel(float level) { sub(SongEffect).setProgress(0, level); }

void CGuiFormStage::setTimeText(const std::string& text) {
  sub(PlayerCard).setText(3, CUtility::mbc2CeguiString(text));
}

void CGuiFormStage::showGrade(unsigned kind) { showJudgement(kind); }

// Picks the picture and raises the flag; runJudgement, called from onTimer, puts it on the screen.
// Kinds outside 1 to 5 are ignored, and a negative value turned unsigned is far above 5, so it is
// ignored too.
void CGuiFormStage::showJudgement(unsigned kind) {
  if (kind < 1 || kind > 5) return;
  m_gradeImageName = kJudgements[kind - 1];
  m_gradeImage = CEGUI::String("set:Skin2 image:") + m_gradeImageName;
  m_gradeShowing = true;
}

void CGuiFormStage::endJudgement() {
  if (m_gradeWindow) Compat::setProperty(m_gradeWindow, "Image", "");
  setImageOf("SentenceGradeEffect", "");
  // A fresh state also clears started and makes scaleSpeed positive again; without it the next
  // judgement would begin at the end of this one.
  m_judgement = Judgement();
  m_gradeShowing = false;
}

// Plays one judgement over 2.2 seconds: it grows in until 0.8, holds until 1.8 and fades out after
// that. The phase is chosen by the time before this frame, which is added at the very end.
void CGuiFormStage::runJudgement(float seconds) {
  Judgement& j = m_judgement;
  if (!j.started) {
    j.started = true;
    if (m_gradeWindow) Compat::setProperty(m_gradeWindow, "Image", m_gradeImage);
    // The size is read once per judgement, in the first frame. An unknown image leaves it at 0,
    // which gives an empty area.
    if (const CEGUI::Image* image = Compat::findImage(m_gradeImage)) {
      const CEGUI::Sizef size = Compat::imageAreaSize(*image);
      j.width = size.d_width;
      j.height = size.d_height;
    }
  }
  if (j.time > 2.2f) {
    endJudgement();
    return;
  }
  if (j.time <= 0.8f) {
    // The scale grows from 0.3 by 1.625 a second, reaches 1.3 after about 0.62 seconds, then turns
    // and is back near 1 at 0.8. The opacity rises by 1.25 a second and reaches 1 at the same
    // moment.
    if (j.scale >= 1.3f) j.scaleSpeed = -j.scaleSpeed;
    j.scale += seconds * j.scaleSpeed;
    j.opacity += seconds * j.opacitySpeed;
  } else if (j.time <= 1.8f) {
    // Exact values replace what the uneven frame steps of the first phase added up to.
    j.scale = 1;
    j.opacity = 1;
  } else {
    j.scale = 1;
    // At 2.5 a second the picture is gone after 0.4 seconds, just when the 2.2 second limit ends
    // the judgement.
    j.opacity -= seconds * j.fadeSpeed;
  }
  if (m_gradeWindow) {
    // Half sizes, because the area is laid out from the parent's centre: a picture 200 wide at
    // scale 1.3 reaches from -130 to +130 around it.
    const float w = j.width * j.scale / 2, h = j.height * j.scale / 2;
    char area[128];
    std::snprintf(area, sizeof area, "{{0.5,-%0.2f},{0.5,-%0.2f},{0.5,%0.2f},{0.5,%0.2f}}", w, h, w, h);
    Compat::setProperty(m_gradeWindow, "UnifiedAreaRect", area);
    // Frame steps can carry the opacity a little past 1 or below 0, so it is clamped for the
    // window.
    m_gradeWindow->setAlpha(std::min(std::max(j.opacity, 0.0f), 1.0f));
  }
  j.time += seconds;
}

// ---- frames ------------------------------------------------------------------------------------

void CGuiFormStage::countDown(Panel panel, float& left, float seconds) {
  // Runs on even while the panel is hidden; showing a result sets the time to 10 again.
  left -= seconds;
  if (!m_panels[panel]) return;
  Gui::Core::Window& w = sub(panel == PScore ? ScorePanel : CountsPanel);
  // Ends at 1, not at 0, so the last number seen is 1: 1.4 seconds left is cut to "1", and the
  // next step to 1 or below closes the panel.
  if (left <= 1) {
    // The flag goes together with the window, or the next applyPanels would show the panel again.
    m_panels[panel] = false;
    w.setVisible(false);
  } else {
    w.setText(3, CUtility::fmtAsCeguiString("%d", static_cast<int>(left)));
  }
}

void CGuiFormStage::onTimer(float seconds) {
  if (m_notice) m_notice->updateNotice(seconds);
  m_sparkles->update(seconds);
  if (m_panels[PIntro]) {
    m_introElapsed += seconds;
    if (m_introElapsed > 8) {
      m_introElapsed = 0;
      // Only the introduction goes; m_waveReady stays set, so the song's lyric and wave data keep
      // coming in.
      m_panels[PIntro] = false;
      applyPanels();
    }
  }
  if (m_gradeShowing) runJudgement(seconds);
  if (m_wave) m_wave->update(seconds);
  bool marks = false;
  // The marks on the microphone button are changed only in frames where tick returns true, to the
  // state it wrote into marks.
  if (m_marks.tick(seconds, marks)) setWaiting(marks);
  countDown(PScore, m_scoreLeft, seconds);
  countDown(PCounts, m_countsLeft, seconds);
}

// ---- buttons ------------------------------------------------------------------------------------

void CGuiFormStage::setMicOff(bool queued) {
  // Remembered because it decides which of two listener calls a click on button 1 makes. Despite
  // the method's name, true means the user is in the queue.
  m_micQueued = queued;
  paint(button(1), queued ? kMicQueued : kMicFree);
}

// Changes the button's look only: no state is kept here and no sound is switched. The voice track
// setter below does the same.
void CGuiFormStage::setMuted(bool muted) { paint(button(3), muted ? kMuted : kSound); }

void CGuiFormStage::setVoiceTrack(bool on) { paint(button(2), on ? kVoiceTrack : kMusic); }

void CGuiFormStage::hideMemberButton() {
  if (CEGUI::Window* b = button(6)) b->hide();
}

void CGuiFormStage::showMemberButton(bool enabled) {
  CEGUI::Window* b = button(6);
  if (!b) return;
  b->setText(CUtility::mbc2CeguiString("退出会员"));
  b->setEnabled(enabled);
  b->show();
}

// n is the number in the button's name, counted from 1, not the index onButton receives.
void CGuiFormStage::setButtonEnabled(int n, bool enabled) {
  if (CEGUI::Window* b = button(n)) b->setEnabled(enabled);
}

void CGuiFormStage::setBusy(bool busy) {
  m_marks.setBusy(busy);
  // A mark may be showing at the moment the wait ends, so it is taken away at once.
  if (!busy) setWaiting(false);
}

void CGuiFormStage::setWaiting(bool waiting) {
  if (isAttached()) Gui::CWaitMarks::show(m_windowName + "/Button1", waiting);
}

void CGuiFormStage::onButton(int index) {
  // Clicks arrive with an index from 0, while the layout names its buttons from 1: index 0 is
  // Button1.
  const int number = index + 1;
  // Handled before the listener is looked at, so the result panels can be closed without one. Only
  // the panel's own flag is cleared, unlike the hide methods, which go back to idle.
  if (number == 8 || number == 9 || number == 10) {
    m_panels[number == 10 ? PCounts : PScore] = false;
    applyPanels();
    return;
  }
  if (!m_listener) return;
  switch (number) {
    case 1: m_micQueued ? m_listener->onClickedBtn1Alt() : m_listener->onClickedBtn1(); break;
    case 2: m_listener->onClickedBtn2(); break;
    case 3: m_listener->onClickedBtn3(); break;
    case 4: m_listener->onClickedBtn4(); break;
    case 5: m_listener->onClickedBtn5(); break;
    case 6: m_listener->onClickedBtnQuitMember(); break;
    default: break;
  }
}

// ---- room strip, tips, notice, effects -------------------------------------------------------------

void CGuiFormStage::writeRoomTexts(int users, int capacity, int roomId, const std::string& roomName) {
  // Sixteen characters hold any 32-bit id: the longest, "(-2147483648)", takes 13 and the closing
  // null.
  char id[16];
  std::snprintf(id, sizeof id, "(%d)", roomId);
  const std::string label = roomName + id;
  Gui::Core::Window& strip = sub(RoomInfo);
  // The tooltip carries the whole label, because the text on the strip is cut down below.
  if (strip.isAttached()) {
    if (CEGUI::Window* text = findCeguiWindow(strip.getWindowName() + "/Text2"))
      text->setTooltipText(CUtility::mbc2CeguiString(label));
  }
  strip.setText(1, CUtility::mbc2CeguiString(Co::CUtility::divideString(label, 0, 13, 3)));
  // Kept for setRoomUserCount, which is given only the users and writes the "users/capacity" text
  // again.
  m_roomCapacity = capacity;
  m_roomUsers = users;
  strip.setText(0, CUtility::fmtAsCeguiString("%d/%d", users, capacity));
}

// Beyond the texts that updateRoomInfo also writes, this shows the strip, hides the mute tip and
// draws a new splash picture for the idle panel.
void CGuiFormStage::setRoomInfo(int users, int capacity, int roomId, const std::string& roomName) {
  writeRoomTexts(users, capacity, roomId, roomName);
  sub(RoomInfo).setVisible(true);
  sub(MuteTip).setVisible(false);
  if (!sub(IdlePanel).isAttached()) return;
  CEGUI::Window* splash = findCeguiWindow(sub(IdlePanel).getWindowName() + "/SplashImage");
  if (!splash) return;
  // Both ends are included, so the files run from Skin2_AD1.png to Skin2_AD3.png. The same seed
  // given to seedRandom repeats the same choices.
  const int n = std::uniform_int_distribution<int>(1, 3)(m_random);
  char file[32];
  std::snprintf(file, sizeof file, "Skin2_AD%d.png", n);
  std::string name;
  // An empty result leaves the earlier splash picture in place.
  if (Gui::Core::Window::createImagesetFromFile(file, name).empty()) return;
  Compat::setProperty(splash, "Image", CUtility::fmtAsCeguiString("set:%s image:full_image", name.c_str()));
}

// The capacity comes from the last room texts, so room data must have been set before; until then
// it reads 0.
void CGuiFormStage::setRoomUserCount(int users) {
  m_roomUsers = users;
  sub(RoomInfo).setText(0, CUtility::fmtAsCeguiString("%d/%d", users, m_roomCapacity));
}

void CGuiFormStage::updateRoomInfo(int users, int capacity, int roomId, const std::string& roomName) {
  writeRoomTexts(users, capacity, roomId, roomName);
}

void CGuiFormStage::setInfoVisible(bool visible) { sub(RoomInfo).setVisible(visible); }

void CGuiFormStage::setRoomSetInfoVisible(bool visible) { sub(RoomSetInfo).setVisible(visible); }

void CGuiFormStage::setMuteTipVisible(bool visible) { sub(MuteTip).setVisible(visible); }

void CGuiFormStage::startEffects() { m_sparkles->start(); }

// The stage still owns the returned set and deletes it in its destructor, so the caller must not
// delete it.
CGuiAffectorSet* CGuiFormStage::stopEffects() {
  m_sparkles->m_running = 0;
  return m_sparkles;
}

void CGuiFormStage::showStageNotice(std::string text, int seconds) {
  // Does nothing when the layout has no notice panel, since the notice window is created only
  // inside one. onTimer passes the time on to it.
  if (m_notice) m_notice->showNotice(text, seconds);
}

void CGuiFormStage::clearStageNotice() {
  if (m_notice) m_notice->clear();
}
