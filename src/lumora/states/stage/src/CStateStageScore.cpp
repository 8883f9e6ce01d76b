/*
 * Shows the result of a scored turn until the singer is gone. init hands the singer's data and
 * score to the shared result display, and the later events close the singer's video and return to
 * idle. There is no timer here: the state lasts until one of these events arrives.
 */
#include "lumora/states/stage/CStateStage.h"

#include "StageTurn.h"
#include "av/IAv.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/frame/ChannelLog.h"

void CStateStageScore::entry() { Frame::stateLine("CStateStageScore - entry()"); }
void CStateStageScore::exit() { Frame::stateLine("CStateStageScore - exit()"); }

void CStateStageScore::init(const Net::_tNetSingerMicInfo& mic, const Net::_tNetSingScore&, bool gift) {
  Frame::stateLine("CStateStageScore - init()");
  mMicInfo = mic;
  const Box& services = *box();
  // The score shown is the one inside the microphone info, and the two zeros stand in the places
  // of experience and silver, which are not known at this point.
  Stage::showTurnResult(services.mGui, services.mScene, services.mSongStorage, mMicInfo, mMicInfo.score, 0, 0, gift,
                        mGiftLines);
}

void CStateStageScore::eventStageAction17(const Net::_tNetSingerMicInfo& mic) {
  mMicInfo = mic;
  Av::IAv* av = box()->mAv;
  // Only a free turn is closed here, and without a look at the kind of room, unlike in
  // eventNetPlayerLeaveRoom.
  if (av && Stage::isFreeMic(mMicInfo.order)) av->closeVj(mMicInfo.player.idx);
  setState<CStateStageIdle>();
}

void CStateStageScore::eventNetOnKickMicOrder(int result, const std::string& text, int playerId) {
  // A successful kick takes the same way out as leaving the room. The text lands in a parameter
  // that is not read there.
  if (result == 0) eventNetPlayerLeaveRoom(playerId, text, std::string());
}

void CStateStageScore::eventNetPlayerLeaveRoom(int playerId, const std::string&, const std::string&) {
  // Other players come and go without touching the result.
  if (playerId != mMicInfo.player.idx) return;
  Box& services = *box();
  const Net::_tNetRoomInfo* room = services.mGameInfo ? services.mGameInfo->getRoomInfo() : nullptr;
  if (services.mAv && room) {
    const int singer = mMicInfo.player.idx;
    // Each close call answers the open call made for the same kind of room and turn when singing
    // began. Without voice or room info the closing is skipped, yet the state still goes to idle.
    if (room->roomKind == 0) {
      if (Stage::isFreeMic(mMicInfo.order))
        services.mAv->closeVj(singer);
      else
        services.mAv->singerCloseVideo(singer);
    } else if (room->roomKind == 2) {
      services.mAv->greenerCloseVideo(singer);
    }
  }
  setState<CStateStageIdle>();
}
