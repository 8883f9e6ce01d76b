#pragma once
// Stage, song and video windows: the singing stage, the song window, the song
// selection, the host and singer video panels and the volume panel.
#include <map>
#include <string>
#include <vector>

#include "gui/GuiRecords.h"

class VELA_FORMS_API IGuiStage {
  VELA_GUI_INTERFACE(IGuiStage);
  virtual void setMode(int mode, bool flag) = 0;
  virtual void showGrade(unsigned kind) = 0;
  // progress 0..1.
  virtual void setSongProgress(float progress) = 0;
  // The song-begin count-down: seconds in three steps.
  virtual void startCountdown(float seconds) = 0;
  // elapsed: seconds since the previous call.
  virtual void updateCountdown(float elapsed) = 0;
  virtual void setTimeText(const std::string& text) = 0;
  // level 0..1.
  virtual void setVolumeLevel(float level) = 0;
  virtual void setScore(int score) = 0;
  virtual void setWaveSentenceLines(const std::vector<int>& xs, int ignored) = 0;
  virtual void showIdlePanel() = 0;
  virtual void setSongInfo(const std::string& song, int unused, const std::string& singer,
                           const std::string& album) = 0;
  virtual void reserved(int value1, int value2) = 0;
  virtual void showSongInfoAnimation(const std::string& text1, const std::string& text2, const std::string& text3,
                                     const std::string& text4) = 0;
  virtual void setPlayerCard(const Gui::_tGuiInitStage& info) = 0;
  virtual void showScoreResult(const Gui::_tSingerScore& score) = 0;
  virtual void showGiftResult(const std::string& text) = 0;
  virtual void hideScoreResult() = 0;
  virtual void hideGiftResult() = 0;
  // Fills in each word's width and x; the line's width, or 0 while the lines are off.
  virtual float setFirstLyricLine(std::vector<Gui::_tGuiLyricInfo>& words, bool redraw) = 0;
  virtual float setSecondLyricLine(std::vector<Gui::_tGuiLyricInfo>& words, bool redraw) = 0;
  virtual void setWaveInfo(const std::vector<Gui::_tGuiWaveInfo>& notes, bool redraw) = 0;
  virtual void setWaveCursor(const Gui::_tGuiLyricCursorInfo& cursor) = 0;
  // The pitch wave's current time, kept as the singing state hands it over; not drawn.
  virtual void setWaveTime(float time) = 0;
  // leadIn 0..1: the cursor approaches the line from 100 pixels before it.
  virtual void setLyricTime(float leadIn) = 0;
  virtual void setLyricCursor(float time) = 0;
  virtual void setLyricState(bool firstLine) = 0;
  virtual void clearWaveSentences() = 0;
  virtual void setMicOff(bool off) = 0;
  virtual void setMuted(bool muted) = 0;
  virtual void setMuteTipVisible(bool visible) = 0;
  virtual void setVoiceTrack(bool on) = 0;
  virtual void showJudgement(unsigned kind) = 0;
  virtual void setRoomInfo(int users, int capacity, int roomId, const std::string& roomName) = 0;
  virtual void setRoomUserCount(int users) = 0;
  virtual void updateRoomInfo(int users, int capacity, int roomId, const std::string& roomName) = 0;
  virtual void setInfoVisible(bool visible) = 0;
  virtual void setRoomSetInfoVisible(bool visible) = 0;
  virtual void startEffects() = 0;
  // Stops the sparkles; the set stays the window's.
  virtual CGuiAffectorSet* stopEffects() = 0;
  virtual void hideMemberButton() = 0;
  virtual void showMemberButton(bool enabled) = 0;
  // The sung part of a lyric line, 0..1; the other line's becomes 0.
  virtual void setFirstLineProgress(float progress) = 0;
  virtual void setSecondLineProgress(float progress) = 0;
  virtual void setBusy(bool busy) = 0;
  virtual void setWaiting(bool waiting) = 0;
  virtual void setButtonEnabled(int n, bool enabled) = 0;
  // Shown for seconds.
  virtual void showStageNotice(std::string text, int seconds) = 0;
  virtual void clearStageNotice() = 0;
  virtual void enableCursorEffect(int value) = 0;
  virtual void flashWaveSegment(int index, int value) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    // Button1 while not queued: join the microphone queue.
    virtual void onClickedBtn1() = 0;
    // Button2: guide vocal or accompaniment.
    virtual void onClickedBtn2() = 0;
    virtual void onClickedBtn3() = 0;
    // Button4: singing settings.
    virtual void onClickedBtn4() = 0;
    // Button5: room management.
    virtual void onClickedBtn5() = 0;
    // Button1 while queued: leave the queue.
    virtual void onClickedBtn1Alt() = 0;
    virtual void onClickedBtnQuitMember() = 0;
  };
};

// Song window; category tables map a category id to its name.
class VELA_FORMS_API IGuiSong {
  VELA_GUI_INTERFACE(IGuiSong);
  typedef std::map<int, std::wstring> CategoryTable;
  typedef std::map<int, int> CategoryCounts;
  // The song and name lists copy the caller's records; total counts every page.
  virtual void loadSongList(int mode, int total, const Gui::_tUISongInfoList* songs) = 0;
  virtual void setNameList(int unused, int total, const Gui::_tUISingerInfoList* singers) = 0;
  virtual int refreshSong(int unused, const Gui::_tUISongInfo* song) = 0;
  virtual void removeSong(int mode, int songId) = 0;
  virtual void addOrUpdateSong(int mode, const Gui::_tUISongInfo* song) = 0;
  virtual void setCategoryNames(const CategoryTable& table1, const CategoryTable& table2, const CategoryTable& table3,
                                const CategoryTable& table4) = 0;
  virtual void setCategoryCounts(const CategoryCounts& counts1, const CategoryCounts& counts2,
                                 const CategoryCounts& counts3, const CategoryCounts& counts4) = 0;
  virtual int getCurrentTab() = 0;
  virtual void setOrderDisabled(bool disabled) = 0;
  virtual void showModal(int mode) = 0;
  virtual void hide() = 0;
  virtual void setBusy(bool busy) = 0;
  virtual void setWaiting(bool waiting) = 0;
  virtual void disableAll() = 0;
  virtual void enableAll() = 0;
  virtual void reserved(int value1, int value2) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onRequestSongPage(int mode, int first, int end) = 0;
    virtual void onSearchSong(int kind, const std::wstring& name, const std::wstring& singer, int categoryKind,
                              int category3, int category2, int category6, int first, int end) = 0;
    virtual void onRequestNamePage(int kind, int first, int end) = 0;
    virtual void onSelectInitial(int kind, const std::wstring& letter, int first, int end) = 0;
    virtual void onSelectTab(int kind) = 0;
    // 1 makes the window show that the file is missing or broken.
    virtual int onOrderSong(int songId) = 0;
    virtual void onSaveSong(int songId) = 0;
    virtual void onCancelSave(int songId) = 0;
    virtual void onDeleteSong(int songId) = 0;
    virtual void onDragStart() = 0;
    virtual void onDragEnd() = 0;
  };
};

class VELA_FORMS_API IGuiSongSelect {
  VELA_GUI_INTERFACE(IGuiSongSelect);
  virtual void show(const std::vector<Gui::_tStageInfo>& entries, const std::map<int, std::wstring>& choices) = 0;
  virtual void hide() = 0;
  virtual void setTitle(int unused, const std::wstring& title) = 0;
  virtual void setBusy(bool busy) = 0;
  virtual void setWaiting(bool waiting) = 0;
  virtual void setCloseEnabled(bool enabled) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onSelectSong(int entryId, int choice) = 0;
    virtual void onOrderSong(int entryId, int choice) = 0;
    virtual void onDragStart() = 0;
    virtual void onDragEnd() = 0;
  };
};

// Host video panel.
class VELA_FORMS_API IGuiMasterVideo {
  VELA_GUI_INTERFACE(IGuiMasterVideo);
  virtual void setMuted(bool muted) = 0;
  // remember: the user's choice becomes on.
  virtual void setVideoOn(bool on, bool remember) = 0;
  // The video switch back on as the user's choice; the result is not used.
  virtual std::string resetVideo() = 0;
  virtual bool isVideoOn() = 0;
  virtual void setSinger(const std::string& name, int id) = 0;
  virtual void clearImage() = 0;
  virtual void reserved(int value) = 0;
  virtual void setButtonsEnabled(bool b1, bool b2, bool b3, bool b4, bool b5, bool b6) = 0;
  virtual void setButton1Enabled(bool enabled) = 0;
  virtual void setButton2Enabled(bool enabled) = 0;
  virtual void setButton6Enabled(bool enabled) = 0;
  virtual void setButton7Enabled(bool enabled) = 0;
  virtual void setButton3Enabled(bool enabled) = 0;
  virtual void hideButton1() = 0;
  virtual void showButton1() = 0;
  virtual void setBusy(bool busy) = 0;
  virtual void setWaiting(bool waiting) = 0;
  virtual void setButtonEnabled(int n, bool enabled) = 0;
  virtual void setSignal(int playerId, unsigned level, const std::string& tooltip) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onClickedBtnGetVjMic() = 0;
    virtual void onClickedBtnGiveupVjMic() = 0;
    virtual void onClickedBtnMute() = 0;
    virtual void onClickedBtnTakePic() = 0;
    virtual void onClickedBtnVideo() = 0;
    // The name button of the person shown, and the player menu button.
    virtual void onSelectPlayer(int playerId) = 0;
    virtual void onPlayerMenu(int playerId) = 0;
  };
};

// Singer video panel.
class VELA_FORMS_API IGuiPlayerVideo {
  VELA_GUI_INTERFACE(IGuiPlayerVideo);
  virtual void setMuted(bool muted) = 0;
  virtual void setVideoOn(bool on, bool remember) = 0;
  virtual std::string resetVideo() = 0;
  virtual bool isVideoOn() = 0;
  virtual void setPlayer(const std::string& name, int id) = 0;
  virtual void clearImage() = 0;
  virtual void reserved(int value) = 0;
  virtual void setButtonsEnabled(bool b1, bool b2, bool b3, bool b4, bool b5, bool b6) = 0;
  virtual void setGetMicEnabled(bool enabled) = 0;
  virtual void setPlayer2(const std::string& name, int id) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void refreshZOrder() = 0;
  // level 0 hides the signal picture, 1 to 3 pick it.
  virtual void setSignal(unsigned level, const std::string& tooltip) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onClickedBtnGetMic() = 0;
    virtual void onClickedBtnGiveupMic() = 0;
    virtual void onClickedBtnMute() = 0;
    virtual void onClickedBtnTakePic() = 0;
    virtual void onClickedBtnVideo() = 0;
    virtual void onSelectPlayer(int playerId) = 0;
    virtual void onPlayerMenu(int playerId) = 0;
  };
};

class VELA_FORMS_API IGuiSetSound {
  VELA_GUI_INTERFACE(IGuiSetSound);
  virtual void show(const Gui::_tGuiSoundInfo& sound) = 0;
  virtual void hide() = 0;
  virtual bool isVisible() = 0;
  virtual void reserved(int value) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    // The panel's own record of the six levels (0..1), valid during the call.
    virtual void onVolumeChanged(const Gui::_tGuiSoundInfo* sound) = 0;
    virtual void onClose() = 0;
  };
};
