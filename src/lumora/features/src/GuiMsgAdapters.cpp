// The five adapters that refresh their windows on the message centre's messages: 1 a
// player's record changed, 6 the own avatar's parts changed (pack: the record's address,
// valid during the call, and the own flag), 7 the bag changed (empty pack).
#include "gui/IGuiMgr.h"
#include "lumora/features/GuiAdapters.h"
#include "lumora/frame/ChannelLog.h"
#include "scene/ISceneBase.h"

namespace {

struct PlayerMsg {
  const Gui::_tGuiPlayerInfo* record = nullptr;
  bool self = false;
};

// The record of message 1 or 6, and the own flag when `withSelf`; false for a pack that
// does not hold them.
bool readPlayerMsg(CDataPack& pack, bool withSelf, PlayerMsg& msg, const char* handler) {
  try {
    msg.record = static_cast<const Gui::_tGuiPlayerInfo*>(pack.readPointer());
    if (withSelf) msg.self = pack.readBool();
  } catch (const CDataPack::Error&) {
    Frame::gameLog().error(std::string(handler) + " : the message's pack holds no player record.");
    return false;
  }
  return msg.record != nullptr;
}

IGuiMgr* guiOf(IGuiAdapterHost* mgr) { return mgr ? mgr->getGuiMgr() : nullptr; }

}  // namespace

// Every player's rows in the three lists.
void CGuiRoomControl::onMsg(int msgId, CDataPack& pack) {
  IGuiMgr* gui = guiOf(m_mgr);
  IGuiRoomControl* window = gui ? gui->getRoomControl() : nullptr;
  if (!window || msgId != MSG_PLAYER_INFO_CHANGED) return;
  PlayerMsg msg;
  if (!readPlayerMsg(pack, false, msg, "CGuiRoomControl::onMsg")) return;
  window->updateUserState(*msg.record);
  window->updateMemberState(*msg.record);
  window->updateMicOrderState(*msg.record);
}

// The own card, and the own avatar's parts on both previews. Nothing without a window
// manager.
void CGuiMyInfo::onMsg(int msgId, CDataPack& pack) {
  IGuiMgr* gui = guiOf(m_mgr);
  if (!gui || (msgId != MSG_PLAYER_INFO_CHANGED && msgId != MSG_SELF_LOOK_CHANGED)) return;
  PlayerMsg msg;
  if (!readPlayerMsg(pack, true, msg, "CGuiMyInfo::onMsg") || !msg.self) return;
  if (msgId == MSG_PLAYER_INFO_CHANGED) {
    if (IGuiMyInfo* window = gui->getMyInfo()) window->updatePlayerInfo(*msg.record);
    return;
  }
  ISceneBase* scene = m_mgr->getScene();
  if (!scene) return;
  for (const Gui::_tGuiAvatarPart& part : msg.record->avatar.parts) {
    scene->setPaperDollMePart(static_cast<uint32_t>(part.itemId));
    scene->setPaperDollMirrorPart(static_cast<uint32_t>(part.itemId));
  }
}

void CGuiGifts::onMsg(int msgId, CDataPack& pack) {
  if (msgId != MSG_PLAYER_INFO_CHANGED) return;
  PlayerMsg msg;
  if (!readPlayerMsg(pack, true, msg, "CGuiGifts::onMsg") || !msg.self) return;
  IGuiMgr* gui = guiOf(m_mgr);
  if (IGuiGifts* window = gui ? gui->getGifts() : nullptr) window->updatePlayerInfo(*msg.record);
}

// A player without VIP level keeps the loudspeaker's settings button disabled.
void CGuiSpeaker::onMsg(int msgId, CDataPack& pack) {
  if (msgId != MSG_PLAYER_INFO_CHANGED) return;
  PlayerMsg msg;
  if (!readPlayerMsg(pack, true, msg, "CGuiSpeaker::onMsg") || !msg.self) return;
  IGuiMgr* gui = guiOf(m_mgr);
  if (IGuiSpeaker* window = gui ? gui->getSpeaker() : nullptr) window->setSettingsDisabled(msg.record->vipLevel < 1);
}

// The bag window sends its last query to its listener again, so that what it shows is
// fetched anew.
void CGuiPack::onMsg(int msgId, CDataPack&) {
  if (msgId != MSG_BAG_CHANGED) return;
  IGuiMgr* gui = guiOf(m_mgr);
  if (IGuiPack* window = gui ? gui->getPack() : nullptr) window->requery();
}
