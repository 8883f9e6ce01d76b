/*
 * Prepares the stage for a turn: it checks the singer's state, looks up the stage, gathers the
 * avatar's outfit and has the scene enter the stage. The player's own client then reports that it
 * is ready and waits for the microphone, while a client that finds another singer already singing
 * goes straight on to the singing state. A bad state, an unknown stage or the singer's leaving
 * leads back to idle.
 */
#include "lumora/states/stage/CStateStage.h"

#include <cstdio>

#include "StageTurn.h"
#include "gui/IGuiMgr.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/frame/ChannelLog.h"
#include "net/INet.h"
#include "scene/ISceneBase.h"

namespace {

void logError(const std::string& text) { Frame::gameLog().error(text); }

// Only these two states belong to a running turn; init refuses the others, and singerLeft ignores
// them.
bool turnRuns(const Net::_tNetSingerMicInfo& mic) { return mic.state == 1 || mic.state == 2; }

std::vector<uint32_t> ids(const std::vector<int>& from) { return std::vector<uint32_t>(from.begin(), from.end()); }

void logOutfit(const std::string& stage, const std::string& avatar, const std::vector<int>& parts,
               const std::vector<int>& decorations) {
  char line[256];
  std::snprintf(line, sizeof(line), "scene stage load:stage_strid(%s) avatar_name(%s) part(%d) deco(%d)", stage.c_str(),
                avatar.c_str(), int(parts.size()), int(decorations.size()));
  Frame::stateLine(line);
  // The second line reads six parts and one decoration by index, so lists of other sizes must stop
  // here.
  if (parts.size() != 6 || decorations.size() != 1) return;
  std::snprintf(line, sizeof(line), "part1=%d part2=%d part3=%d part4=%d part5=%d part6=%d deco1=%d", parts[0],
                parts[1], parts[2], parts[3], parts[4], parts[5], decorations[0]);
  Frame::stateLine(line);
}

}  // namespace

void CStateStageLoad::entry() { Frame::stateLine("CStateStageLoad - entry()"); }
void CStateStageLoad::exit() { Frame::stateLine("CStateStageLoad - exit()"); }

void CStateStageLoad::init(const Net::_tNetSingerMicInfo& mic) {
  // Checked before mMicInfo is written, so a refused turn leaves the former singer's data
  // untouched.
  if (!turnRuns(mic)) {
    logError("CStateStageLoad init error:singer state invalid.");
    setState<CStateStageIdle>();
    return;
  }
  mMicInfo = mic;
  Box& services = *box();
  if (IGuiStage* stage = services.mGui ? services.mGui->getStage() : nullptr)
    stage->setSongInfo(mMicInfo.order.nick, 0, "标准", Stage::songName(services.mSongStorage, mMicInfo.order.songIdx));

  const int stageId = Stage::stageIdOf(mMicInfo.order);
  const _tSceneStageInfo* description = services.mScene ? services.mScene->getStageInfo(stageId) : nullptr;
  // A missing scene ends here too, since it gives no description. The calls on mScene further down
  // have no check of their own and rely on this return.
  if (!description) {
    logError("CStateStageLoad init error:get stage info error. stage id " + std::to_string(stageId));
    setState<CStateStageIdle>();
    return;
  }
  const std::string stageName = description->name;

  std::vector<int> parts;
  std::vector<int> decorations;
  // Without game info both lists stay empty and the load still goes on.
  if (services.mGameInfo) services.mGameInfo->getAvatarPartIds(mMicInfo.player, parts, decorations);
  logOutfit(stageName, mMicInfo.player.avatarModel, parts, decorations);
  int kind = 0;
  const std::string avatar = Stage::avatarNameOf(mMicInfo.player, kind);
  // The outfit check has to come before enterStage, which gets the same avatar and lists.
  Stage::checkOutfit(services.mScene->getResMgr(), services.mPlayerMgr, avatar, kind, parts, decorations);
  services.mScene->enterStage(stageName, avatar, ids(parts), ids(decorations));

  // State 1 for the own player reports ready, and the move to singing waits for
  // eventSingerMicStateOnGetMic. State 2 for another player means the song is already running, so
  // singing starts at once. In the remaining combinations the state stays loaded and waits for an
  // event.
  const bool own = services.mGameInfo && services.mGameInfo->isSelf(mMicInfo.player.idx);
  if (mMicInfo.state == 1 && own) {
    if (services.mNet) services.mNet->onMicReadyOK();
    Frame::stateLine("CStateStageLoad init : readyOK. singer " + std::to_string(mMicInfo.player.idx));
  } else if (mMicInfo.state == 2 && !own) {
    setState<CStateStageSing>(mMicInfo);
  }
}

void CStateStageLoad::eventSingerMicStateOnGetMic(const Net::_tNetSingerMicInfo& mic) {
  // By now the microphone must have been given, so state 1, which init accepts, is an error here.
  if (mic.state != 2) {
    logError("singer state invalid!");
    setState<CStateStageIdle>();
    return;
  }
  mMicInfo = mic;
  setState<CStateStageSing>(mMicInfo);
}

void CStateStageLoad::singerLeft(int playerId) {
  if (turnRuns(mMicInfo) && playerId == mMicInfo.player.idx) setState<CStateStageIdle>();
}

void CStateStageLoad::eventStageAction17(const Net::_tNetSingerMicInfo& mic) {
  // Stored first, so the id compared in singerLeft matches by itself and only the new microphone
  // state decides whether idle follows.
  mMicInfo = mic;
  singerLeft(mMicInfo.player.idx);
}

void CStateStageLoad::eventNetOnKickMicOrder(int result, const std::string&, int playerId) {
  // Result 0 is taken as a kick that succeeded; other results change nothing.
  if (result == 0) singerLeft(playerId);
}

void CStateStageLoad::eventNetPlayerLeaveRoom(int playerId, const std::string&, const std::string&) {
  singerLeft(playerId);
}
