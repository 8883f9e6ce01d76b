#pragma once
// The stage machine of a room: follows the performance microphone through idle, load,
// sing and score. The room creates it in its top state, starts it with eventStart and the
// ten services, forwards the microphone, stage-window, audio/video and scene events to it
// through its guard, calls eventRelease before it deletes it. Main thread.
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

// A song runs.
class CStateStageSing : public StateMachine::Link<CStateStageSing, CStateStage> {
 public:
  using Link::init;
  void init(const Net::_tNetSingerMicInfo& mic);

  const Net::_tNetSingerMicInfo& micInfo() const { return mMicInfo; }

 protected:
  void exit() override;

 private:
  Net::_tNetSingerMicInfo mMicInfo;
};
