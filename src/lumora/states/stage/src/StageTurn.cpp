/*
 * Shared steps around a performance turn: looking up the song name, hiding the singer's video and
 * showing the result at the end. showTurnResult works in a fixed order: buttons off, then the
 * score or gift panel, then the closing animation. Windows, scene or song library that are null
 * are passed over, so the remaining steps still run.
 */
#include "StageTurn.h"

#include "basekit/CUtility.h"
#include "gui/IGuiMgr.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/stores/CSongStorage.h"
#include "scene/ISceneBase.h"

namespace Stage {

void logSceneError(const std::string& text) {
  // Made on the first call and kept for later ones.
  static const Frame::CChannelLog log("scene");
  log.error(text);
}

std::string songName(CSongStorage* songs, int songId) {
  if (!songs) return std::string();
  const Gui::_tUISongInfo song = songs->getSongInfo(songId);
  std::string name;
  Co::CUtility::wc2mbc(song.name.c_str(), name);
  return name;
}

void hideSingerVideo(IGuiMgr* gui) {
  IGuiPlayerVideo* video = gui ? gui->getPlayerVideo() : nullptr;
  if (!video) return;
  // The empty name and id 0 take the singer out of the window before it hides, so the old name
  // does not stay in it.
  video->setPlayer2("", 0);
  video->hide();
}

void showTurnResult(IGuiMgr* gui, ISceneBase* scene, CSongStorage* songs, const Net::_tNetSingerMicInfo& mic,
                    const Net::_tNetSingScore& score, int experience, int silver, bool gift,
                    std::vector<Gui::_GiftStatItemInfo>& giftLines) {
  if (IGuiPlayerVideo* video = gui ? gui->getPlayerVideo() : nullptr)
    video->setButtonsEnabled(false, false, false, false, false, false);

  // Score values: total, combo (not shown), Perfect, Great, Cool, Poor, Miss.
  Gui::_tSingerScore result;
  result.text = songName(songs, mic.order.songIdx);
  result.singer = mic.order.nick;
  result.perfect = score.values[2];
  result.great = score.values[3];
  result.cool = score.values[4];
  result.poor = score.values[5];
  result.miss = score.values[6];
  result.score = score.values[0];
  result.value1 = experience;
  result.value2 = silver;

  IGuiStage* stage = gui ? gui->getStage() : nullptr;
  if (gift) {
    giftLines.clear();
    if (IGuiGiftStat* stat = gui ? gui->getGiftStat() : nullptr) {
      // The lines are read out before the statistics are cleared; the other order would lose them.
      stat->getStatItems(giftLines);
      stat->clearStatItems();
    }
    if (stage) stage->showGiftResult(std::string());
  } else if (stage) {
    stage->showScoreResult(result);
  }

  // The closing animation plays on the stage and outfit the turn entered.
  if (!scene) return;
  const int stageId = stageIdOf(mic.order);
  // The animation needs a stage that the scene knows; for an unknown id a line is logged and
  // nothing plays.
  if (!scene->getStageInfo(stageId)) {
    Frame::gameLog().error("stage result : no stage " + std::to_string(stageId) + " for the closing animation");
    return;
  }
  scene->playMark(0, 0, 0, 0);
}

}  // namespace Stage
