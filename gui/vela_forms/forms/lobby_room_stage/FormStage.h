#pragma once
// Stand-in of window 18 ("FormStagePanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiStageWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormStage : public Gui::Core::Form,
                                     public IGuiBase,
                                     public IGuiStage,
                                     public Gui::CStandInLog {
 public:
  CGuiFormStage();
  ~CGuiFormStage() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiStage::IListener* listener() const { return m_listener; }
  virtual void onTimer(float elapsed);

  void setMode(int mode, bool flag) override;
  void showGrade(unsigned kind) override;
  void setSongProgress(float progress) override;
  void startCountdown(float seconds) override;
  void updateCountdown(float elapsed) override;
  void setTimeText(const std::string& name) override;
  void setVolumeLevel(float level) override;
  void setScore(int score) override;
  void setWaveSentenceLines(const std::vector<int>& xs, int ignored) override;
  void showIdlePanel() override;
  void setSongInfo(const std::string& song, int unused, const std::string& singer, const std::string& album) override;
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
  void setLyricTime(float seconds) override;
  void setLyricCursor(float time) override;
  void setLyricState(bool first) override;
  void clearWaveSentences() override;
  void setMicOff(bool off) override;
  void setMuted(bool muted) override;
  void setMuteTipVisible(bool visible) override;
  void setVoiceTrack(bool on) override;
  void showJudgement(unsigned kind) override;
  void setRoomInfo(int value, int total, int playerId, const std::string& name) override;
  void setRoomUserCount(int value) override;
  void updateRoomInfo(int value, int total, int playerId, const std::string& name) override;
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
  void flashWaveSegment(int noteIndex, int value) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiStage::IListener* m_listener = nullptr;
};
