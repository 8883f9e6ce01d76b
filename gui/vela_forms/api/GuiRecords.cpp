/*
 * Defines the members of the records that pass between the main program and the windows. Most come
 * from the ContractMembers.h macro; the written ones are two constructors, some memberwise
 * assignments and the edits of the song and singer lists. The song list keeps its songs by id and,
 * beside them, the ids in order of arrival, so its edits touch both containers.
 */
#include "gui/GuiRecords.h"

#include <algorithm>

#include "ContractMembers.h"

namespace Gui {

VELA_GUI_DEFINE(_tGuiPlayerInfo);
VELA_GUI_DEFINE(_tGuiMyInfo);
VELA_GUI_DEFINE(_tGuiLobbyInfo);
VELA_GUI_DEFINE(_tGuiGroupInfo);
VELA_GUI_DEFINE(_tGuiRoomInfo);
VELA_GUI_DEFINE(_tGuiRoomMicInfo);
VELA_GUI_DEFINE(_tGuiRoomUserInfo);
VELA_GUI_DEFINE(_tGuiRoomMemberMgr);
VELA_GUI_DEFINE(_tGuiRoomMemberApply);
VELA_GUI_DEFINE(_tGuiRoomBlack);
VELA_GUI_DEFINE(_tGuiRoomShareLog);
VELA_GUI_DEFINE(_tGuiRoomSet);
VELA_GUI_DEFINE(_tGuiInitStage);
VELA_GUI_DEFINE(_tGuiUpdateStage);
VELA_GUI_DEFINE(_tStageInfo);
VELA_GUI_DEFINE(_tSingerScore);
VELA_GUI_DEFINE(_tGuiLyricInfo);
VELA_GUI_DEFINE(_tGuiLyricCursorInfo);
VELA_GUI_DEFINE(_tGuiRankingListGiftItem);
VELA_GUI_DEFINE(_tGuiAvatarPartInfo);
VELA_GUI_DEFINE(_tUISongInfo);
VELA_GUI_DEFINE(_tUISongInfoList);
VELA_GUI_DEFINE(_tUISingerInfoList);
VELA_GUI_DEFINE(_tChatFont);
VELA_GUI_DEFINE(_tGuiChatInfo);
VELA_GUI_DEFINE(_tGuiColor);
VELA_GUI_DEFINE(_tGuiFriendInfo);
VELA_GUI_DEFINE(_tGuiBlackInfo);
VELA_GUI_DEFINE(_tEmailMsg);
VELA_GUI_DEFINE(_tEmailList);
VELA_GUI_DEFINE(_tEmailSend);
VELA_GUI_DEFINE(_tShopItem);
VELA_GUI_DEFINE(_tPackItem);
VELA_GUI_DEFINE(_tItemInfo);
VELA_GUI_DEFINE(_tGuiRoomGift);
VELA_GUI_DEFINE(_GiftStatInfo);
VELA_GUI_DEFINE(_GiftStatItemInfo);
VELA_GUI_DEFINE(_tStampItem);
VELA_GUI_DEFINE(_tGuiUserStamp);
VELA_GUI_DEFINE(_tGuiMsgTipsStatus);
VELA_GUI_DEFINE(_tGuiAudioSet);
VELA_GUI_DEFINE(_tGuiVideoSet);
VELA_GUI_DEFINE(_tGuiFrameStats);

_tGuiLyricCursorInfo::_tGuiLyricCursorInfo(int x_, int y_, bool flag_, _eRank rank_)
    : x(x_), y(y_), flag(flag_), rank(rank_) {}

_tGuiAvatarPartInfo::_tGuiAvatarPartInfo(const std::string& name_, int id_) : name(name_), id(id_) {}

_tGuiWaveInfo& _tGuiWaveInfo::operator=(const _tGuiWaveInfo&) = default;
_tGuiStageSet& _tGuiStageSet::operator=(const _tGuiStageSet&) = default;
_tGuiSoundInfo& _tGuiSoundInfo::operator=(const _tGuiSoundInfo&) = default;
_tItemBuyInfo& _tItemBuyInfo::operator=(const _tItemBuyInfo&) = default;

void _tUISongInfoList::insert(const _tUISongInfo& song) {
  songs.insert(SongMap::value_type(song.id, song));
  order.push_back(song.id);
}

// An id that is not in the list leaves both containers as they were.
void _tUISongInfoList::erase(const int& id) {
  const int key = id;  // id may refer into the list itself
  // Erasing from order ends or changes the element that id may refer to. Without the copy in key,
  // the later songs.erase could look for another id.
  auto at = std::find(order.begin(), order.end(), key);
  if (at != order.end()) order.erase(at);
  songs.erase(key);
}

void _tUISongInfoList::erase(SongMap::iterator it) {
  if (it == songs.end()) return;
  // The id is read through the iterator while it is still valid; songs.erase must come last
  // because it invalidates it. The end iterator has been turned away above, as it must not be
  // dereferenced.
  auto at = std::find(order.begin(), order.end(), it->first);
  if (at != order.end()) order.erase(at);
  songs.erase(it);
}

void _tUISongInfoList::clear() {
  songs.clear();
  order.clear();
}

void _tUISingerInfoList::push_back(const std::wstring& singer) { singers.push_back(singer); }

}  // namespace Gui
