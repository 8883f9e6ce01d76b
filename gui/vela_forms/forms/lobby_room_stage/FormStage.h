#pragma once
// The singing stage (window 18, "FormStagePanel"): the room strip, the singer's card, the
// idle, loading, introduction, score and judgement-count panels, the lyric control with
// its pitch wave, the count-down, the judgement picture with its sparkles, the stage
// notice and the stage buttons. It loads its sub-layouts, creates the singing windows in
// them and switches panels, texts and pictures on the states' orders.
#include <cstdint>
#include <random>
#include <string>

#include "gui/IGuiStageWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/forms/lobby_room_stage/WaitMarks.h"

class CGuiAffectorSet;
class CGuiRender;
namespace Gui {
class CGuiWndLyric;
class CGuiWndWave;
class CSongBegin;
class CGuiWndStageNotice;
}  // namespace Gui

// The final score panel: a draggable form with the form's default behaviour.
class VELA_FORMS_API CGuiFormScore : public Gui::Core::Form {};
// The judgement-count panel, likewise.
class VELA_FORMS_API CGuiFormGetGift : public Gui::Core::Form {};

class VELA_FORMS_API CGuiFormStage : public Gui::Core::Form, public IGuiStage, public IGuiBase {
 public:
  CGuiFormStage();
  ~CGuiFormStage() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiStage::IListener* listener() const { return m_listener; }

  void onAttached() override;
  void onDetached() override;
  void onZOrderRefreshed() override;

  // Every frame, with the frame's seconds.
  virtual void onTimer(float seconds);
  // Back to idle: idle panel, song effect info, lyric control and notice panel on, the
  // lyric and wave windows emptied and closed to data. The two result panels stay.
  virtual void resetPanelFlags();
  // Shows and hides the panels by their flags.
  virtual void applyPanels();

  void onButton(int index) override;

  void setMode(int ktv, bool hideLyric) override;
  void showGrade(unsigned kind) override;
  void setSongProgress(float progress) override;
  void startCountdown(float seconds) override;
  void updateCountdown(float elapsed) override;
  void setTimeText(const std::string& text) override;
  void setVolumeLevel(float level) override;
  void setScore(int score) override;
  void setWaveSentenceLines(const std::vector<int>& xs, int ignored) override;
  void showIdlePanel() override;
  void setSongInfo(const std::string& singer, int unused, const std::string& modeText,
                   const std::string& song) override;
  void reserved(int value1, int value2) override;
  void showSongInfoAnimation(const std::string& text1, const std::string& text2, const std::string& text3,
                             const std::string& text4) override;
  void setPlayerCard(const Gui::_tGuiInitStage& info) override;
  void showScoreResult(const Gui::_tSingerScore& score) override;
  void showGiftResult(const std::string& text) override;
  void hideScoreResult() override;
  void hideGiftResult() override;
  float setFirstLyricLine(std::vector<Gui::_tGuiLyricInfo>& words, bool redraw) override;
  float setSecondLyricLine(std::vector<Gui::_tGuiLyricInfo>& words, bool redraw) override;
  void setWaveInfo(const std::vector<Gui::_tGuiWaveInfo>& notes, bool redraw) override;
  void setWaveCursor(const Gui::_tGuiLyricCursorInfo& cursor) override;
  void setWaveTime(float time) override;
  void setLyricTime(float leadIn) override;
  void setLyricCursor(float time) override;
  void setLyricState(bool firstLine) override;
  void clearWaveSentences() override;
  void setMicOff(bool queued) override;
  void setMuted(bool muted) override;
  void setMuteTipVisible(bool visible) override;
  void setVoiceTrack(bool on) override;
  void showJudgement(unsigned kind) override;
  void setRoomInfo(int users, int capacity, int roomId, const std::string& roomName) override;
  void setRoomUserCount(int users) override;
  void updateRoomInfo(int users, int capacity, int roomId, const std::string& roomName) override;
  void setInfoVisible(bool visible) override;
  void setRoomSetInfoVisible(bool visible) override;
  void startEffects() override;
  CGuiAffectorSet* stopEffects() override;
  void hideMemberButton() override;
  void showMemberButton(bool enabled) override;
  void setFirstLineProgress(float progress) override;
  void setSecondLineProgress(float progress) override;
  void setBusy(bool busy) override;
  void setWaiting(bool waiting) override;
  void setButtonEnabled(int n, bool enabled) override;
  void showStageNotice(std::string text, int seconds) override;
  void clearStageNotice() override;
  void enableCursorEffect(int value) override;
  void flashWaveSegment(int index, int value) override;

  // The splash picture is drawn from this source.
  void seedRandom(uint32_t seed) { m_random.seed(seed); }

  // What the stage holds, for its callers' checks.
  Gui::CGuiWndLyric* lyricWindow() const { return m_lyric; }
  Gui::CGuiWndWave* waveWindow() const { return m_wave; }
  Gui::CSongBegin* songBeginWindow() const { return m_songBegin; }
  Gui::CGuiWndStageNotice* noticeWindow() const { return m_notice; }
  CGuiAffectorSet* sparkles() const { return m_sparkles; }
  const CEGUI::String& lyricControlName() const;
  bool waveReady() const { return m_waveReady; }
  float introElapsed() const { return m_introElapsed; }
  bool judgementShowing() const { return m_gradeShowing; }

 private:
  // The sub-windows, in the order the form detaches them.
  enum Sub {
    RoomInfo,
    SongEffect,
    PlayerCard,
    LyricCtrl,
    ScorePanel,
    CountsPanel,
    IdlePanel,
    LoadPanel,
    SongIntro,
    MuteTip,
    RoomSetInfo,
    GradeEffect,
    NoticePanel,
    SubCount
  };
  // The panel flags.
  enum Panel { PSongEffect, PLyric, PScore, PCounts, PIdle, PLoad, PIntro, PNotice, PanelCount };

  Gui::Core::Window& sub(Sub which) const { return *m_subs[which]; }
  CEGUI::Window* button(int number) const;
  bool loadSub(Sub which, const CEGUI::String& name);
  void loadLyricControl();
  void applyLyricVisibility();
  void buildSparkles();
  void writeRoomTexts(int users, int capacity, int roomId, const std::string& roomName);
  void showCounts(const CEGUI::String& panel, const int counts[5]);
  void runJudgement(float seconds);
  void endJudgement();
  void countDown(Panel panel, float& left, float seconds);

  IGuiMgr* m_mgr = nullptr;
  IGuiStage::IListener* m_listener = nullptr;
  Gui::Core::Window* m_subs[SubCount] = {};

  // The CEGUI windows the stage creates; the CEGUI window manager owns them.
  Gui::CGuiWndLyric* m_lyric = nullptr;
  Gui::CGuiWndWave* m_wave = nullptr;
  Gui::CSongBegin* m_songBegin = nullptr;
  CEGUI::Window* m_gradeWindow = nullptr;
  CGuiRender* m_particle = nullptr;
  Gui::CGuiWndStageNotice* m_notice = nullptr;
  CEGUI::Window* m_line = nullptr;
  CGuiAffectorSet* m_sparkles = nullptr;

  bool m_panels[PanelCount] = {};
  float m_introElapsed = 0;
  float m_scoreLeft = 0;
  float m_countsLeft = 0;
  float m_countdownTime = 0;
  bool m_waveReady = false;
  bool m_micQueued = false;
  bool m_gradeShowing = false;
  CEGUI::String m_gradeImageName;
  CEGUI::String m_gradeImage;
  int m_roomCapacity = 0;
  int m_roomUsers = 0;
  bool m_ktvMode = true;
  bool m_lyricHidden = false;
  Gui::CWaitMarks m_marks;
  std::mt19937 m_random;

  // The judgement animation.
  struct Judgement {
    float time = 0;
    float scale = 0.3f;
    float opacity = 0;
    float scaleSpeed = 1.625f;
    float opacitySpeed = 1.25f;
    float fadeSpeed = 2.5f;
    float width = 0;
    float height = 0;
    bool started = false;
  } m_judgement;
};
