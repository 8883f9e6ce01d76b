// The song queue and the performance microphone of both kinds of room: the checks before
// joining and the song selection, the queue list of the room control, the results of
// joining, leaving, moving and kicking, the microphone events handed to the stage machine,
// the end of a turn, the signals and the video window's microphone buttons.
#include <string>
#include <type_traits>
#include <vector>

#include "av/IAv.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CPermissionManagerEx.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/states/CStateGameNew.h"
#include "lumora/states/stage/CStateStage.h"
#include "lumora/stores/CSongStorage.h"
#include "net/INet.h"
#include "oskit/Text.h"
#include "scene/ISceneBase.h"
#include "scene/SceneTypes.h"

namespace {

// Singing without a song.
const int kFreeMicSongId = 10000;
// The permission option of joining the queue.
const int kJoinMicOption = 7;
// The chat font whose glyphs go after a turn in the multi-user room.
const char* const kSingerFont = "simhei16";

template <class Self>
constexpr bool kMultiUser = std::is_same<Self, CStateRoomHundredNew>::value;

// A signal level of the windows: 1, 2 or 3, anything else none.
unsigned signalLevel(int value) { return value >= 1 && value <= 3 ? unsigned(value) : 0u; }

IGuiRoomControl* roomControl(CStateGameNew::Box* s) { return s && s->mGui ? s->mGui->getRoomControl() : nullptr; }

// The host video window of the practice room: the singer and the buttons on the singing;
// button 2 (give up) only for the own turn.
void showSingerVideo(CStateGameNew::Box* s, const std::string& name, int playerId, bool own, bool singing) {
  IGuiMasterVideo* video = s && s->mGui ? s->mGui->getMasterVideo() : nullptr;
  if (!video) return;
  video->setSinger(name, playerId);
  video->setButton2Enabled(singing && own);
  video->setButton6Enabled(singing);
  video->setButton7Enabled(singing);
  video->setButton3Enabled(singing);
}

void clearSingerVideo(CStateGameNew::Box* s) { showSingerVideo(s, std::string(), 0, false, false); }

// The multi-user room's join and leave results switch the player video's microphone button.
template <class Self>
void enablePlayerVideoMic(CStateGameNew::Box* s, bool enabled) {
  if constexpr (kMultiUser<Self>) {
    if (IGuiPlayerVideo* video = s && s->mGui ? s->mGui->getPlayerVideo() : nullptr) video->setGetMicEnabled(enabled);
  } else {
    (void)s;
    (void)enabled;
  }
}

// The checks of both ways from the song selection; false, with the reason shown, when the
// own player may not queue now.
bool mayQueueForMic(CStateGameNew::Box* s) {
  CGameInfo* info = s ? s->mGameInfo : nullptr;
  if (!info) return false;
  const int own = info->getSelfInfo()->idx;
  const Net::_tNetMicOrderItem* singer = info->getSingerMicInfo();
  const char* refusal = nullptr;
  if (own == info->getVjInfo()->idx)
    refusal = "本人正在主持人麦上，无法排表演麦";
  else if (info->isSelfInMicQueue())
    refusal = "本人已经在排表演麦上";
  else if (own == singer->idx || own == singer->partnerIdx)
    refusal = "本人正在表演麦上，无法再次排表演麦";
  if (refusal && s->mChat) s->mChat->showSystemPrompt(2, "%s", refusal);
  return refusal == nullptr;
}

// The own player is the singer on the performance microphone.
bool isOwnTurn(CStateGameNew::Box* s) {
  CGameInfo* info = s ? s->mGameInfo : nullptr;
  return info && info->getSelfInfo()->idx == info->getSingerMicInfo()->idx;
}

}  // namespace

// ---- Joining the queue ------------------------------------------------------------------------

template <class Self>
void CStateRoom<Self>::eventGuiRoomControlOnClickedBtnJoinMic() {
  CStateGameNew::Box* s = this->box();
  CGameInfo* info = s ? s->mGameInfo : nullptr;
  if (!info) return;
  const Net::_tNetPlayerInfo self = *info->getSelfInfo();
  if (self.idx == info->getVjInfo()->idx) {
    showPrompt("本人正在主持人麦上，无法排表演麦！");
    return;
  }
  if constexpr (kMultiUser<Self>) {
    if (!info->hasRoomManagerPresent()) {
      showPrompt("本房间没有主持人、室主、副室主无法排麦！");
      return;
    }
    const Net::_tNetRoomInfo* room = info->getRoomInfo();
    if (room->panelFlag4 == 0 && s->mPermissionMgr &&
        !s->mPermissionMgr->checkPermission(info->getRoleInRoom(room->roomId, self), int(self.vipLevel),
                                            int(self.isVip), -1, -1, -1, kJoinMicOption)) {
      showPrompt("本房间设置了禁止排麦！");
      return;
    }
  }
  if (info->isSelfInMicQueue()) return;

  std::vector<Gui::_tStageInfo> stages;
  if (const std::vector<_tSceneStageInfo>* table = s->mScene ? s->mScene->getStageList() : nullptr)
    for (const _tSceneStageInfo& entry : *table) {
      Gui::_tStageInfo stage;
      stage.stageId = entry.id;
      stage.name = entry.name;
      stage.image = entry.imgName;
      if constexpr (kMultiUser<Self>)
        Frame::stateLine("stage_id=" + std::to_string(entry.id) + " stage_name" + entry.name + " image_name" +
                         entry.imgName);
      stages.push_back(stage);
    }
  const tSongStorageCfg::Names choices =
      s->mSongStorage ? s->mSongStorage->getSelectedSong() : tSongStorageCfg::Names();
  if (IGuiSongSelect* select = s->mGui ? s->mGui->getSongSelect() : nullptr) select->show(stages, choices);
}

// Singing without a song; the window flags go on now, the in-queue flag with the answer.
template <class Self>
void CStateRoom<Self>::eventGuiSongSelectOnOrderSong(int selection, int option) {
  CStateGameNew::Box* s = this->box();
  if (!mayQueueForMic(s)) return;
  if (IGuiRoomControl* control = roomControl(s)) control->setMicOrderFlag(true);
  if (IGuiStage* stage = s->mGui ? s->mGui->getStage() : nullptr) stage->setMicOff(true);
  if (s->mNet) s->mNet->waitMic(0, 0, kFreeMicSongId, selection, option);
}

// The song library checked the files and the own state of a chosen song.
template <class Self>
void CStateRoom<Self>::eventSongStorageOnMicPrecondition(int pk, int value, int songId, int selection, int option) {
  CStateGameNew::Box* s = this->box();
  if (s && s->mNet) s->mNet->waitMic(pk, value, songId, selection, option);
}

// ---- Leaving the queue ------------------------------------------------------------------------

// While the own turn runs the turn ends through the stage machine; otherwise the practice
// room leaves at once and the multi-user room asks first.
template <class Self>
void CStateRoom<Self>::eventGuiRoomControlOnLeaveMicOrder() {
  CStateGameNew::Box* s = this->box();
  if constexpr (kMultiUser<Self>) {
    if (isOwnTurn(s)) {
      this->eventGuiVideoPlayerOnClickBtnGiveupMic();
      return;
    }
    if (IGuiMsgBox* box = s && s->mGui ? s->mGui->getMsgBox() : nullptr)
      box->showWithTitle(1, "离开麦序", "是否确定离开麦序?", 10);
  } else {
    if (isOwnTurn(s)) {
      if (mStageMachine) (*mStageMachine)->eventGuiOnClickBtnGiveupMic();
      return;
    }
    if (s && s->mNet) s->mNet->cancelWaitMic();
  }
}

// The multi-user room leaves only while the own turn has still not begun.
template <class Self>
void CStateRoom<Self>::eventGuiMsgBoxLeaveMicOrderOnClickBtnOK() {
  if constexpr (kMultiUser<Self>) {
    CStateGameNew::Box* s = this->box();
    if (!isOwnTurn(s)) {
      if (s && s->mNet) s->mNet->cancelWaitMic();
      return;
    }
  }
  if (mStageMachine) (*mStageMachine)->eventGuiMsgBoxLeaveMicOrderOnClickBtnOK();
}

template <class Self>
void CStateRoom<Self>::eventGuiMsgBoxLeaveMicOrderOnClickBtnCancel() {
  if constexpr (kMultiUser<Self>)
    if (mStageMachine) (*mStageMachine)->eventGuiMsgBoxLeaveMicOrderOnClickBtnCancel();
}

// ---- The queue list ---------------------------------------------------------------------------

// The practice room appends an entry of position 0; the multi-user room places every entry.
template <class Self>
void CStateRoom<Self>::eventNetInsertRoomMicOrderListItem(int position, const Net::_tNetMicOrderItem& entry) {
  if (entry.idx == 0) return;
  CStateGameNew::Box* s = this->box();
  if (!s) return;
  Gui::_tGuiRoomMicInfo row;
  row.playerId = entry.idx;
  row.name = entry.nick;
  if (s->mSongStorage) row.songName = Os::wideToGbk(s->mSongStorage->getSongInfo(entry.songIdx).name);
  row.state = entry.songValue;
  if (IGuiRoomControl* control = roomControl(s)) {
    if (!kMultiUser<Self> && position == 0)
      control->addMicOrder(row);
    else
      control->insertMicOrder(position, row);
  }
  if (s->mGameInfo && s->mGameInfo->isSelf(entry.idx)) setOwnMicQueueState(true);
}

template <class Self>
void CStateRoom<Self>::eventNetUpdateRoomMicOrderListItem(const Net::_tNetMicOrderItem& entry) {
  if constexpr (kMultiUser<Self>) {
    Gui::_tGuiPlayerInfo player;
    player.playerId = entry.idx;
    player.nickname = entry.nick;
    if (IGuiRoomControl* control = roomControl(this->box())) control->updateMicOrderState(player);
  } else {
    (void)entry;
  }
}

template <class Self>
void CStateRoom<Self>::eventNetDeleteRoomMicOrderListItem(int playerId) {
  CStateGameNew::Box* s = this->box();
  if (IGuiRoomControl* control = roomControl(s)) control->removeMicOrder(playerId, 0);
  if (s && s->mGameInfo && s->mGameInfo->isSelf(playerId)) setOwnMicQueueState(false);
}

// ---- Results of the queue requests ------------------------------------------------------------

template <class Self>
void CStateRoom<Self>::eventNetOnGetMicOrder(int result, const std::string& text) {
  if (result != 0) {
    showPrompt(text);
    return;
  }
  setOwnMicQueueState(true);
  enablePlayerVideoMic<Self>(this->box(), false);
  showPrompt("您加入点唱队伍成功");
}

template <class Self>
void CStateRoom<Self>::eventNetOnGiveupMicOrder(int result, const std::string& text) {
  if (result != 0) {
    showPrompt(text);
    return;
  }
  setOwnMicQueueState(false);
  enablePlayerVideoMic<Self>(this->box(), true);
  showPrompt("您已离开点唱队伍");
}

template <class Self>
void CStateRoom<Self>::eventNetOnChangeMicOrder(int result, const std::string& text, int, int) {
  showPrompt(result != 0 ? text : std::string("修改麦序成功！"));
}

template <class Self>
void CStateRoom<Self>::eventNetOnKickMicOrder(int result, const std::string& text, int playerId) {
  if (result != 0) {
    showPrompt(text);
    return;
  }
  CStateGameNew::Box* s = this->box();
  if (IGuiRoomControl* control = roomControl(s)) control->removeMicOrder(playerId, 0);
  if (s && s->mGameInfo && s->mGameInfo->isSelf(playerId)) setOwnMicQueueState(false);
  if (mStageMachine) (*mStageMachine)->eventNetOnKickMicOrder(0, text, playerId);
}

// ---- The performance microphone -----------------------------------------------------------------

template <class Self>
void CStateRoom<Self>::eventNetOnGetMic(int value, const std::string& text) {
  logoutAfterGiveupMic = false;
  if (mStageMachine) (*mStageMachine)->eventNetOnGetMic(value, text);
  CStateGameNew::Box* s = this->box();
  if (!s || !s->mGameInfo) return;
  const Net::_tNetMicOrderItem singer = *s->mGameInfo->getSingerMicInfo();
  if constexpr (!kMultiUser<Self>) showSingerVideo(s, singer.nick, singer.idx, s->mGameInfo->isSelf(singer.idx), true);
  if (s->mChat) s->mChat->showSystemPrompt(2, "用户%s(%d) 演唱开始！", singer.nick.c_str(), singer.idx);
}

template <class Self>
void CStateRoom<Self>::eventNetOnScore(int value, const std::string& text) {
  if (mStageMachine) (*mStageMachine)->eventNetOnScore(value, text);
  if constexpr (!kMultiUser<Self>) clearSingerVideo(this->box());
}

// The end of a turn, in its order.
template <class Self>
void CStateRoom<Self>::eventNetGiveupMic(int playerId, int experience, int silver, const Net::_tNetSingScore& score) {
  CStateGameNew::Box* s = this->box();
  CGameInfo* info = s ? s->mGameInfo : nullptr;
  const bool own = info && info->isSelf(playerId);
  if (IGuiRoomControl* control = roomControl(s)) control->removeMicOrder(playerId, 0);
  if (own) {
    setOwnMicQueueState(false);
    info->setSingerMicInfo(Net::_tNetMicOrderItem());
  }
  if (mStageMachine) (*mStageMachine)->eventNetGiveupMic(playerId, experience, silver, score);
  if (const Net::_tNetPlayerInfo* player = info ? info->findRoomPlayer(playerId) : nullptr) {
    if (s->mChat) {
      s->mChat->showSystemPrompt(2, "用户%s(%d) 演唱结束！", player->nick.c_str(), playerId);
      if constexpr (kMultiUser<Self>) s->mChat->freeChatFont(kSingerFont);
    }
  }
  if (own && s->mAv) s->mAv->singerStopSong();
  if (logoutAfterGiveupMic) {
    logoutAfterGiveupMic = false;
    if (s && s->mNet) s->mNet->logoutRoom();
  }
  if constexpr (!kMultiUser<Self>) clearSingerVideo(s);
  if (own && !info->getSelfInfo()->userFlag) showAntiAddictionNotice();
}

template <class Self>
void CStateRoom<Self>::eventNetOnGetSingerMicState(const Net::_tNetSingerMicInfo& mic) {
  CStateGameNew::Box* s = this->box();
  if (s && s->mGameInfo) s->mGameInfo->setSingerMicInfo(mic.order);
  if (mStageMachine) (*mStageMachine)->eventNetOnGetSingerMicState(mic);
}

// ---- Signals and the video window's buttons ---------------------------------------------------

template <class Self>
void CStateRoom<Self>::eventNetOnRoomUserAction(int playerId, int type, int kind, const std::string& value) {
  CStateGameNew::Box* s = this->box();
  IGuiMgr* gui = s ? s->mGui : nullptr;
  if (type == 0 && gui)
    if (IGuiSystemMenu* menu = gui->getSystemMenu()) menu->setSignal(int(signalLevel(kind)), value);
  if (mStageMachine) (*mStageMachine)->eventNetOnRoomUserAction(playerId, type, kind, value);
  if constexpr (kMultiUser<Self>)
    if (IGuiMasterVideo* video = gui ? gui->getMasterVideo() : nullptr)
      video->setSignal(playerId, signalLevel(type), value);
}

template <class Self>
void CStateRoom<Self>::eventGuiVideoPlayerOnClickBtnGetMic() {
  if constexpr (kMultiUser<Self>)
    if (mStageMachine) (*mStageMachine)->eventGuiOnClickBtnGetMic();
}

// The practice room ends the own turn without a score first.
template <class Self>
void CStateRoom<Self>::eventGuiVideoPlayerOnClickBtnGiveupMic() {
  if constexpr (!kMultiUser<Self>) {
    CStateGameNew::Box* s = this->box();
    const Net::_tNetSingScore none{};
    if (s && s->mNet) s->mNet->roomScore(&none);
  }
  if (mStageMachine) (*mStageMachine)->eventGuiOnClickBtnGiveupMic();
}

// Member by member: the rest of the class is instantiated with its life cycle.
#define VELA_INSTANTIATE_MIC_QUEUE(Room)                                                                  \
  template void CStateRoom<Room>::eventGuiRoomControlOnClickedBtnJoinMic();                               \
  template void CStateRoom<Room>::eventGuiSongSelectOnOrderSong(int, int);                                \
  template void CStateRoom<Room>::eventSongStorageOnMicPrecondition(int, int, int, int, int);             \
  template void CStateRoom<Room>::eventGuiRoomControlOnLeaveMicOrder();                                   \
  template void CStateRoom<Room>::eventGuiMsgBoxLeaveMicOrderOnClickBtnOK();                              \
  template void CStateRoom<Room>::eventGuiMsgBoxLeaveMicOrderOnClickBtnCancel();                          \
  template void CStateRoom<Room>::eventNetInsertRoomMicOrderListItem(int, const Net::_tNetMicOrderItem&); \
  template void CStateRoom<Room>::eventNetUpdateRoomMicOrderListItem(const Net::_tNetMicOrderItem&);      \
  template void CStateRoom<Room>::eventNetDeleteRoomMicOrderListItem(int);                                \
  template void CStateRoom<Room>::eventNetOnGetMicOrder(int, const std::string&);                         \
  template void CStateRoom<Room>::eventNetOnGiveupMicOrder(int, const std::string&);                      \
  template void CStateRoom<Room>::eventNetOnChangeMicOrder(int, const std::string&, int, int);            \
  template void CStateRoom<Room>::eventNetOnKickMicOrder(int, const std::string&, int);                   \
  template void CStateRoom<Room>::eventNetOnGetMic(int, const std::string&);                              \
  template void CStateRoom<Room>::eventNetOnScore(int, const std::string&);                               \
  template void CStateRoom<Room>::eventNetGiveupMic(int, int, int, const Net::_tNetSingScore&);           \
  template void CStateRoom<Room>::eventNetOnGetSingerMicState(const Net::_tNetSingerMicInfo&);            \
  template void CStateRoom<Room>::eventNetOnRoomUserAction(int, int, int, const std::string&);            \
  template void CStateRoom<Room>::eventGuiVideoPlayerOnClickBtnGetMic();                                  \
  template void CStateRoom<Room>::eventGuiVideoPlayerOnClickBtnGiveupMic();

VELA_INSTANTIATE_MIC_QUEUE(CStateRoomGreenNew)
VELA_INSTANTIATE_MIC_QUEUE(CStateRoomHundredNew)
