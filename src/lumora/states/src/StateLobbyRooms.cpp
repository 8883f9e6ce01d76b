// The lobby's two room lists: rows by room kind in their stores and the room map, the room
// groups, the stores' windows, the searches, the room pictures and the row stores of the
// room windows.
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "lumora/features/CGameInfo.h"
#include "lumora/features/RoomImageset.h"
#include "lumora/features/SearchRows.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/states/CStateGameNew.h"
#include "lumora/stores/CDownloadUtil.h"
#include "lumora/stores/IStoreHost.h"
#include "oskit/Path.h"

namespace {

// List kinds of the rows: the room list and the practice-room list.
const int kRoomListKind = 2;
// List kinds are not room kinds: roomKind 0 becomes list kind 2 and roomKind 2 becomes list kind
// 4, so a bare 2 means different things on the two sides.
const int kGreenListKind = 4;
// The download flag of a room picture.
const unsigned char kPictureFlag = 1;

std::string imageText(const std::string& imageset) { return "set:" + imageset + " image:full_image"; }

// The picture is a separate argument because its source depends on the caller: empty for an added
// room, a looked-up image for a multi-user room, the raw infoText for a practice room. roomType
// takes the list kind, not room.roomKind.
Gui::_tGuiRoomInfo roomRow(const Net::_tNetRoomInfo& room, int listKind, const std::string& picture) {
  Gui::_tGuiRoomInfo row;
  row.roomId = room.roomId;
  row.roomName = room.name;
  row.roomImage = picture;
  row.roomType = listKind;
  row.playerCount = static_cast<int>(room.connValue1);
  row.maleCount = static_cast<int>(room.connValue2);
  row.femaleCount = static_cast<int>(room.connValue3);
  row.capacity = static_cast<int>(room.listByte);
  row.entryBlockedA = room.netA != 0;
  row.entryBlockedB = room.netB != 0;
  row.hasPassword = room.hasPassword != 0;
  row.membersOnly = room.panelFlag2 != 0;
  row.closed = room.panelFlag1 != 0;
  return row;
}

// The store on the window: attached when it exists, else made on it and emptied.
template <class Store, class View>
Store* attach(Store*& store, View* view) {
  // An existing store keeps its rows and only changes its window, so reopening a list does not
  // lose what arrived while it was closed. The view may be null when there is no gui.
  if (store) {
    store->setView(view);
  } else {
    store = new Store(view);
    store->clear();
  }
  return store;
}

// The store; made on the window first when it is missing.
template <class Store, class View>
Store* ensure(Store*& store, View* view) {
  // Unlike attach, this leaves the view of an existing store alone. A store detached on close
  // therefore still takes rows from network events without being tied to the window again.
  if (!store) {
    store = new Store(view);
    store->clear();
  }
  return store;
}

// Only the link to the window is cut; the store and its rows stay for the next attach. A store
// that was never made is skipped.
template <class Store>
void detach(Store* store) {
  if (store) store->setView(nullptr);
}

IGuiRoomList* roomList(IGuiMgr* gui) { return gui ? gui->getRoomList() : nullptr; }
IGuiGreenRoomList* greenRoomList(IGuiMgr* gui) { return gui ? gui->getGreenRoomList() : nullptr; }

// The picture of a multi-user room from the server's path: the local file in the picture
// folder as an image, its path when it is no image, or empty while it is fetched.
std::string roomPicture(const Net::_tNetRoomInfo& room) {
  if (room.infoText.empty()) return std::string();
  const CFrameMedia* media = StoreHost::media();
  if (!media) return std::string();
  const std::string file = CDownloadUtil::normalizePath(room.infoText);
  // The name comes from the server, so it is used only once resolveInside has placed it within the
  // picture folder. With no result the name is logged and the row goes without a picture.
  const std::optional<std::string> local = Os::resolveInside(media->path(CFrameMedia::DirRoomIcon), file);
  if (!local) {
    Frame::gameLog().error("refused the picture name \"" + file + "\" of room " + std::to_string(room.roomId));
    return std::string();
  }
  std::error_code failed;
  // The error_code overload does not throw; a check that fails returns false and is handled like a
  // missing file, which leads to a download.
  if (!std::filesystem::exists(*local, failed)) {
    if (CDownloadUtil* downloads = CDownloadUtil::getSingletonPtr())
      downloads->download(room.infoText, *local, kPictureFlag, std::string(), nullptr);
    // The row is shown without a picture for now. The download carries kPictureFlag, by which
    // eventDownloadFinished recognises it and fills the row in later.
    return std::string();
  }
  std::string imageset;
  // An empty result means that no imageset could be made from the file; otherwise imageset names
  // it and imageText turns that name into the window's image text.
  if (!loadImagesetFromFile(imageset, *local).empty()) return imageText(imageset);
  return *local;
}

}  // namespace

// ---- Room-list rows ------------------------------------------------------------------------

void CStateLobbyNew::keepRoomListItem(const Net::_tNetRoomInfo& room, bool update) {
  // Id 0 is refused for adds and updates alike, before a store or the room map is touched.
  if (room.roomId == 0) {
    Frame::gameLog().error(update ? "Update room list error: Invalid room index."
                                  : "Add room list error: Invalid room index.");
    return;
  }
  Box* s = box();
  if (!s) return;
  IGuiMgr* gui = s->mGui;
  if (room.roomKind == 0) {
    // Only an update looks for a picture, which may start a download; an add puts the row in with
    // an empty one.
    const std::string picture = update ? roomPicture(room) : std::string();
    IGuiRoomList* view = roomList(gui);
    ensure(s->mRoomSearch, view)->addRow(room.roomId, roomRow(room, kRoomListKind, picture));
  } else if (room.roomKind == 2) {
    IGuiGreenRoomList* view = greenRoomList(gui);
    // A practice room's infoText goes into the row as it came, without the file lookup or download
    // of roomPicture.
    ensure(s->mGreenRoomSearch, view)
        ->addRow(room.roomId, roomRow(room, kGreenListKind, update ? room.infoText : std::string()));
  } else {
    return;
  }
  // Reached only for room kinds 0 and 2. The room has to be kept here because the delete event
  // brings just an id and finds the kind, and so the store, through this map.
  if (s->mGameInfo) s->mGameInfo->setRoom(room);
}

void CStateLobbyNew::eventNetAddRoomListItem(const Net::_tNetRoomInfo& room) { keepRoomListItem(room, false); }

void CStateLobbyNew::eventNetUpdateRoomListItem(const Net::_tNetRoomInfo& room) { keepRoomListItem(room, true); }

void CStateLobbyNew::eventNetDeleteRoomListItem(int roomId) {
  Box* s = box();
  if (!s || !s->mGameInfo) return;
  // The kind decides which store holds the row, and the event does not carry it. A room missing
  // from the map is left alone.
  const Net::_tNetRoomInfo* room = s->mGameInfo->findRoom(roomId);
  if (!room) return;
  if (room->roomKind == 0) {
    ensure(s->mRoomSearch, roomList(s->mGui))->removeRow(roomId);
  } else if (room->roomKind == 2) {
    ensure(s->mGreenRoomSearch, greenRoomList(s->mGui))->removeRow(roomId);
  } else {
    return;
  }
  // Comes last: room points to the record found in the map, and its kind has to be read before the
  // entry goes.
  s->mGameInfo->removeRoom(roomId);
}

// A finished room picture "<id>_..." or "<id>.<ext>" refreshes that room's row.
void CStateLobbyNew::eventDownloadFinished(unsigned char state, unsigned char flag, const std::string& path,
                                           const std::string&) {
  // Downloads of other kinds end here too, so both the finished state and the picture flag must
  // match.
  if (state != CDownloadUtil::kFinished || flag != kPictureFlag) return;
  Box* s = box();
  if (!s || !s->mGameInfo) return;
  std::string name = CDownloadUtil::normalizePath(path);
  name = name.substr(0, name.find('_'));
  name = name.substr(0, name.find('.'));
  // Cutting at the first underscore and then at the first dot leaves the id: "1024_3.png" and
  // "1024.png" both give 1024. A name without leading digits gives 0, an id that keepRoomListItem
  // never stores.
  const int roomId = std::atoi(name.c_str());
  const Net::_tNetRoomInfo* found = s->mGameInfo->findRoom(roomId);
  // Only multi-user rooms have pictures in their rows.
  if (!found || found->roomKind != 0) return;
  // A copy, because found points to the map's own record and setRoom below writes to that map.
  const Net::_tNetRoomInfo room = *found;
  std::string imageset;
  // A file that cannot be loaded as an image leaves the row as it was.
  if (loadImagesetFromFile(imageset, path).empty()) return;
  const std::string picture = imageText(imageset);
  IGuiMgr* gui = s->mGui;
  if (IGuiRoomManager* manager = gui ? gui->getRoomManager() : nullptr) manager->setRoomIcon(picture);
  ensure(s->mRoomSearch, roomList(gui))->addRow(roomId, roomRow(room, kRoomListKind, picture));
  s->mGameInfo->setRoom(room);
}

// ---- Groups --------------------------------------------------------------------------------

void CStateLobbyNew::eventNetAddRoomGroup(int groupId, const std::string& name, bool disabled,
                                          const std::vector<int>& roomIds) {
  Box* s = box();
  // Groups go straight to the window and no store here keeps them, so without a gui or a room list
  // the event has no effect.
  if (IGuiRoomList* view = roomList(s ? s->mGui : nullptr)) view->addGroup(groupId, name, disabled, roomIds);
}

void CStateLobbyNew::eventNetUpdataRoomGroup(int groupId, const std::string& name, bool disabled,
                                             const std::vector<int>& roomIds) {
  Box* s = box();
  if (IGuiRoomList* view = roomList(s ? s->mGui : nullptr)) view->updateGroup(groupId, name, disabled, roomIds);
}

// The window takes the group's id as its decimal text.
void CStateLobbyNew::eventNetDeleteRoomGroup(int groupId) {
  Box* s = box();
  if (IGuiRoomList* view = roomList(s ? s->mGui : nullptr)) view->removeGroup(std::to_string(groupId));
}

// ---- The lists' windows and searches -------------------------------------------------------

void CStateLobbyNew::eventGuiRoomListOnRefresh() {
  Box* s = box();
  // Ties the store to the window again after a close, which had set its view to null.
  if (s) attach(s->mRoomSearch, roomList(s->mGui));
}

void CStateLobbyNew::eventGuiGreenRoomListOnRefresh() {
  Box* s = box();
  if (s) attach(s->mGreenRoomSearch, greenRoomList(s->mGui));
}

void CStateLobbyNew::eventGuiRoomListOnClose() {
  Box* s = box();
  if (s) detach(s->mRoomSearch);
}

void CStateLobbyNew::eventGuiGreenRoomListOnClose() {
  Box* s = box();
  if (s) detach(s->mGreenRoomSearch);
}

void CStateLobbyNew::eventGuiRoomListOnSearch(const int& kind, const std::vector<std::string>& keys,
                                              const IGuiRoomList::GroupMap& groups) {
  Box* s = box();
  if (!s) return;
  IGuiRoomList* view = roomList(s->mGui);
  // The old rows leave the window before the search runs, so they cannot mix with its results.
  if (view) view->clearRooms();
  _tRoomSearchCondition condition;
  condition.lobby = kind;
  // The groups count only together with keywords. With no keys the condition holds the lobby
  // alone, and the groups passed in are ignored.
  if (!keys.empty()) {
    condition.keys = keys;
    condition.groups = groups;
  }
  ensure(s->mRoomSearch, view)->search(condition);
}

// The window sends its one keyword as a list.
void CStateLobbyNew::eventGuiGreenRoomListOnSearch(const int& kind, const std::vector<std::string>& keys) {
  Box* s = box();
  if (!s) return;
  IGuiGreenRoomList* view = greenRoomList(s->mGui);
  if (view) view->clearRooms();
  _tGreenRoomSearchCondition condition;
  condition.lobby = kind;
  // Only the first entry is used; with an empty list the condition keeps its default key and the
  // search goes by lobby.
  if (!keys.empty()) condition.key = keys.front();
  ensure(s->mGreenRoomSearch, view)->search(condition);
}

// ---- The room windows' stores --------------------------------------------------------------

void CStateLobbyNew::eventGuiRoomControlOnShow() {
  Box* s = box();
  if (!s) return;
  IGuiRoomControl* view = s->mGui ? s->mGui->getRoomControl() : nullptr;
  // The count is read after attach, since attach may have to make the store first. The window and
  // the stage then get the same number.
  const int count = static_cast<int>(attach(s->mRoomPlayerSearch, view)->size());
  if (view) view->setUserCount(count);
  if (IGuiStage* stage = s->mGui ? s->mGui->getStage() : nullptr) stage->setRoomUserCount(count);
  attach(s->mRoomManageSearch, view);
}

// Both stores were attached to the one room control window, so both must let go of it when it
// hides.
void CStateLobbyNew::eventGuiRoomControlOnHide() {
  Box* s = box();
  if (!s) return;
  detach(s->mRoomPlayerSearch);
  detach(s->mRoomManageSearch);
}

void CStateLobbyNew::eventGuiRoomManagerOnShow() {
  Box* s = box();
  if (!s) return;
  IGuiRoomManager* view = s->mGui ? s->mGui->getRoomManager() : nullptr;
  // Two stores share this one window, each with its own rows; the hide event detaches the pair.
  attach(s->mMemberManageSearch, view);
  attach(s->mMemberCheckSearch, view);
}

void CStateLobbyNew::eventGuiRoomManagerOnHide() {
  Box* s = box();
  if (!s) return;
  detach(s->mMemberManageSearch);
  detach(s->mMemberCheckSearch);
}
