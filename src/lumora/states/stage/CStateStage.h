#pragma once
// The stage machine of a room: follows the performance microphone through idle, load,
// sing and score. The room creates it in its top state, starts it with eventStart and the
// ten services, forwards the microphone, stage-window, audio/video and scene events to it
// through its guard, calls eventRelease before it deletes it. Main thread.
#include <string>
#include <utility>
#include <vector>

#include "gui/GuiRecords.h"
#include "lumora/frame/StateMachine.h"
#include "lumora/states/stage/StageEvents.h"

class CStateStage : public StateMachine::TopBase<CStateStage> {
 public:
  // The machine's services, filled by eventStart; not owned (the top game state's).
  struct Box {
    Net::INet* mNet = nullptr;
    IGuiMgr* mGui = nullptr;
    ISceneBase* mScene = nullptr;
    CGameInfo* mGameInfo = nullptr;
    CPlayerMgr* mPlayerMgr = nullptr;
    CSongStorage* mSongStorage = nullptr;
    Av::IAv* mAv = nullptr;
    CChat* mChat = nullptr;
    CGiftEffect* mGiftEffect = nullptr;
    CPermissionManagerEx* mPermission = nullptr;
  };

#define VELA_STAGE_DECLARE_EVENT(result, name, params, body) virtual result name params body
  VELA_STAGE_EVENTS(VELA_STAGE_DECLARE_EVENT)
#undef VELA_STAGE_DECLARE_EVENT

 protected:
  void entry() override;
  void exit() override;
  void init() override;

  // Asks the plug-in for the singer-microphone state; the answer comes back as the
  // microphone-state event of the kind (0 start, 1 prepare, 2 get, 3 score).
  void askMicState(int kind);
  // Kind 4, the give-up, with what the turn earned.
  void askMicStateGiveup(int experience, int silver, const Net::_tNetSingScore& score);
};

// Nobody sings, or the last turn's result is on show.
class CStateStageIdle : public StateMachine::Link<CStateStageIdle, CStateStage> {
 public:
  // Seconds the result has been on show; one for the process, 0 whenever a display ends.
  static float resultTimer;
  // Seconds a result stays on show.
  static constexpr float kResultSeconds = 4.0f;

  void eventFrameUpdate(float seconds) override;
  void eventSingerMicStateOnPrepareGetMic(const Net::_tNetSingerMicInfo& mic) override;

  using Link::init;
  // The end of a turn: the record, experience and silver gained, the final score and the
  // gift flag (the gift lines are shown in place of the score).
  void init(const Net::_tNetSingerMicInfo& mic, int experience, int silver, const Net::_tNetSingScore& score,
            bool gift);

  const Net::_tNetSingerMicInfo& micInfo() const { return mMicInfo; }
  bool isShowingResult() const { return mShowingResult; }
  const std::vector<Gui::_GiftStatItemInfo>& giftLines() const { return mGiftLines; }

 protected:
  void entry() override;
  void exit() override;
  // Clears the panels, leaves the stage and hides the singer video.
  void init() override;

 private:
  Net::_tNetSingerMicInfo mMicInfo;
  bool mShowingResult = false;
  std::vector<Gui::_GiftStatItemInfo> mGiftLines;
};

// A singer prepares: the stage and the singer's avatar are loaded.
class CStateStageLoad : public StateMachine::Link<CStateStageLoad, CStateStage> {
 public:
  void eventSingerMicStateOnGetMic(const Net::_tNetSingerMicInfo& mic) override;
  void eventStageAction17(const Net::_tNetSingerMicInfo& mic) override;
  void eventNetOnKickMicOrder(int result, const std::string& text, int playerId) override;
  void eventNetPlayerLeaveRoom(int playerId, const std::string& value1, const std::string& value2) override;

  using Link::init;
  void init(const Net::_tNetSingerMicInfo& mic);

  const Net::_tNetSingerMicInfo& micInfo() const { return mMicInfo; }

 protected:
  void entry() override;
  void exit() override;

 private:
  // Back to idle when the player is the singer of a turn that runs.
  void singerLeft(int playerId);

  Net::_tNetSingerMicInfo mMicInfo;
};

// A result shown without a timer; left when the singer goes.
class CStateStageScore : public StateMachine::Link<CStateStageScore, CStateStage> {
 public:
  void eventStageAction17(const Net::_tNetSingerMicInfo& mic) override;
  void eventNetOnKickMicOrder(int result, const std::string& text, int playerId) override;
  void eventNetPlayerLeaveRoom(int playerId, const std::string& value1, const std::string& value2) override;

  using Link::init;
  // The score shown is the record's own; the separate score is not read.
  void init(const Net::_tNetSingerMicInfo& mic, const Net::_tNetSingScore& score, bool gift);

  const Net::_tNetSingerMicInfo& micInfo() const { return mMicInfo; }
  const std::vector<Gui::_GiftStatItemInfo>& giftLines() const { return mGiftLines; }

 protected:
  void entry() override;
  void exit() override;

 private:
  Net::_tNetSingerMicInfo mMicInfo;
  std::vector<Gui::_GiftStatItemInfo> mGiftLines;
};

// A song runs: the singer's video, the song's data and lyric layout, the player card
// and the buttons; on the singer's own client the accompaniment and the score. Song id
// 10000 is free singing: no song, a count-down of 300 seconds kept by the singer's client.
class CStateStageSing : public StateMachine::Link<CStateStageSing, CStateStage> {
 public:
  // A sentence: start and end ms, its words and notes (zeros when none).
  typedef _tAvSentence Sentence;
  // A sentence after a pause of at least 500 ms: its index and the count-down in ms.
  typedef std::pair<int, int> Pause;

  // Seconds of a free-singing turn, in ms.
  static constexpr int kFreeMicMs = 300000;
  // Downloads of the song data asked for in one turn before it gives up.
  static constexpr int kMaxDataDownloads = 3;
  // Judged sentences of one kind in a row, for the process: whether they were good and
  // how many followed the first.
  static bool streakGood;
  static int streakCount;

  void eventFrameUpdate(float seconds) override;
  void eventSingerMicStateOnScore(const Net::_tNetSingerMicInfo& mic, const Net::_tNetSingScore& score) override;
  void eventSingerMicStateOnGiveupMic(const Net::_tNetSingerMicInfo& mic, int experience, int silver,
                                      const Net::_tNetSingScore& score) override;
  void eventStageAction17(const Net::_tNetSingerMicInfo& mic) override;
  void eventSongDownloadFinished(const std::string& path) override;
  void eventGuiOnClickBtnGetMic() override;
  void eventGuiOnClickBtnGiveupMic() override;
  void eventGuiOnClickBtnMute() override;
  void eventGuiOnClickBtnVideo() override;
  void eventGuiOnClickBtnOrigin() override;
  void eventGuiStageAction3() override;
  void eventGuiOnClickBtnSingSetting() override;
  void eventNetOnKickMicOrder(int result, const std::string& text, int playerId) override;
  void eventNetPlayerLeaveRoom(int playerId, const std::string& value1, const std::string& value2) override;
  void eventNetOnRoomUserAction(int playerId, int signalKind, int kind, const std::string& value) override;
  void eventAvOnRecvData(const char* data, int length) override;
  void eventAvOnRealTimeGrade(float seconds, const Av::_tRealTimeGrade* grade, bool fresh) override;
  void eventAvOnSentenceGrade(const Av::_tSentenceGrade* grade) override;
  void eventAvOnTotalGrade(const Net::_tNetSingScore* score) override;
  void eventSceneOnLoaded() override;
  void eventGuiMsgBoxLeaveMicOrderOnClickBtnOK() override;
  // No fresh grade came while the song time moved on by `seconds`.
  virtual void eventCannotGrade(float seconds, const Av::_tRealTimeGrade& grade);

  using Link::init;
  void init(const Net::_tNetSingerMicInfo& mic);

  // The lists of the scrolling display, rebuilt from the facade's song information.
  void buildLyricLayout();

  const Net::_tNetSingerMicInfo& micInfo() const { return mMicInfo; }
  bool isSinger() const { return mIsSinger; }
  bool isFreeMic() const { return mFreeMic; }
  bool isKtvMode() const { return mKtvMode; }
  bool isModeChanged() const { return mModeChanged; }
  bool isInterpolated() const { return mInterpolate; }
  int tempo() const { return mTempo; }
  int freeRemainingMs() const { return mFreeRemainingMs; }
  // The displayed song time in ms.
  int songTime() const { return mGrade.time; }
  int phase() const { return mPhase; }
  int currentLine() const { return mCurLineNo; }
  float sweep() const { return mSweep; }
  float lineProgress() const { return mLineProgress; }
  const std::vector<Gui::_tGuiLyricInfo>& allWords() const { return mAllWords; }
  const std::vector<Gui::_tGuiWaveInfo>& notes() const { return mNotes; }
  const std::vector<int>& lineEnds() const { return mLineEnds; }
  const std::vector<Pause>& pauses() const { return mPauses; }

 protected:
  void entry() override;
  void exit() override;

 private:
  // Loads the song data file when it has the record's size; false when it does not load.
  bool loadSongData(const std::string& path, double size);
  // Asks the library for the song's data, at most kMaxDataDownloads times a turn.
  void askSongData();
  // The singer left (left the room, was kicked from the queue, ended): back to idle.
  void singerLeft(int playerId);
  void freeMicFrame(float seconds);
  // The song's displays at song time t, dt ms after the previous update.
  void scrollDisplay(const _tSongInfo& song, int t);
  void lineDisplay(const _tSongInfo& song, int t, int dt);
  void rebuildLines(const _tSongInfo& song);
  // The two-line display between grades: the count-down after a pause, the sweep and the
  // progress through the current sentence.
  void lineFrame();
  // "%02d:%02d" of the ms on the stage's time text.
  void showTime(int ms);
  void prompt(const char* text);

  Net::_tNetSingerMicInfo mMicInfo;
  bool mIsSinger = false;
  bool mFreeMic = false;
  bool mInterpolate = false;
  bool mKtvMode = true;
  bool mModeChanged = false;
  Av::_tRealTimeGrade mGrade;
  bool mFreshGrade = false;
  float mTimeF = 0.0f;
  int mAccumMs = 0;
  float mAccumTime = 0.0f;
  int mNoGradeMs = 0;
  int mPhase = 0;
  float mPhaseLimit = 0.0f;
  Sentence mCurSentence{};
  Sentence mNextSentence{};
  int mCurLineNo = 0;
  std::vector<Gui::_tGuiLyricInfo> mLine1Words;
  std::vector<Gui::_tGuiLyricInfo> mLine2Words;
  float mLineWidth1 = 0.0f;
  float mLineWidth2 = 0.0f;
  float mSweep = 0.0f;
  float mLineProgress = 0.0f;
  float mNoteScore = 0.0f;
  std::vector<Gui::_tGuiLyricInfo> mAllWords;
  std::vector<Gui::_tGuiWaveInfo> mNotes;
  std::vector<int> mLineEnds;
  std::vector<Pause> mPauses;
  int mTempo = 0;
  int mFreeRemainingMs = kFreeMicMs;
  float mFreeElapsed = 0.0f;
  bool mExited = false;
  // The turn's song data file (GBK), the downloads asked for it and whether it loaded.
  std::string mDataPath;
  int mDataDownloads = 0;
  bool mLoaded = false;
  // The zero score of a free-singing turn that ran out has been sent.
  bool mFreeScoreSent = false;
};
