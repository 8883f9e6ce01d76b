// The lobby's room lists: rows by room kind, groups, the stores' windows, searches, room
// pictures through the real download helper from a loopback web server onto CEGUI's null
// renderer, and the row stores of the room windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FastDownloads.h"
#include "LobbyRoomsFixture.h"
#include "http/ScriptedHttpPeer.h"
#include "lumora/features/SearchRows.h"
#include "lumora/stores/CDownloadUtil.h"
#include "support/NullGui.h"

namespace roomtest {
namespace {

// A 2x2 PNG.
const char kPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x02\x08\x06\x00"
    "\x00\x00\x72\xb6\x0d\x24\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x84\x19\x60\x0c\x00"
    "\x47\xca\x07\xf9\x67\x59\x6e\xb7\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
// The length is passed because the picture holds zero bytes, at which a plain C string would end.
// The 1 taken off is the literal's closing zero.
const std::string png() { return std::string(kPng, sizeof(kPng) - 1); }

class LobbyRoomsTest : public LobbyRoomsFixture {
 protected:
  // The row of a store, or null.
  template <class Store>
  static std::unique_ptr<Gui::_tGuiRoomInfo> rowOf(Store* store, int id) {
    auto row = std::make_unique<Gui::_tGuiRoomInfo>();
    // A store that was not made yet counts as "no row", like a getRow() result other than 0. The
    // first room of a test needs this, as the store of the other kind is still null then.
    if (!store || store->getRow(id, *row) != 0) return nullptr;
    return row;
  }
  // Room ids in the order the window was given them, repeats included, since the last log.clear().
  std::vector<int> shownRooms(const std::string& object) const {
    std::vector<int> ids;
    for (const kit::Call& call : windowCalls(object, "addRoom")) ids.push_back(call.arg<Gui::_tGuiRoomInfo>(0).roomId);
    return ids;
  }
};

// ---- Rows ----------------------------------------------------------------------------------

TEST_F(LobbyRoomsTest, EachKindGoesToItsStoreAndTheRoomMapAndDeletionsFollowTheMap) {
  // Room 31 carries a password, the closed flag and netB, and room 32 only the members flag, so
  // each of the four flags is seen both set and unset across the two rows.
  Net::_tNetRoomInfo counted = roomRecord(31, 0, "Pop", kPassword | kClosed);
  counted.netB = 1;
  struct Case {
    Net::_tNetRoomInfo room;
    bool inRooms, inGreen, inMap;
    int listKind;
  } const cases[] = {
      {counted, true, false, true, 2},
      {roomRecord(32, 2, "Duo", kMembersOnly), false, true, true, 4},
      {roomRecord(33, 1), false, false, false, 0},
  };
  // Kind 0 lands in the room store as list kind 2, kind 2 in the practice store as list kind 4.
  // Kind 1 reaches neither store nor the map.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room.roomId);
    addRoom(c.room);
    EXPECT_EQ(gameInfo.findRoom(c.room.roomId) != nullptr, c.inMap);
    const auto inRooms = rowOf(services->mRoomSearch, c.room.roomId);
    const auto inGreen = rowOf(services->mGreenRoomSearch, c.room.roomId);
    EXPECT_EQ(inRooms != nullptr, c.inRooms);
    EXPECT_EQ(inGreen != nullptr, c.inGreen);
    const Gui::_tGuiRoomInfo* row = inRooms ? inRooms.get() : inGreen.get();
    // Room 33 has no row, so there are no columns to compare.
    if (!row) continue;
    EXPECT_EQ(row->roomType, c.listKind);
    EXPECT_EQ(row->roomName, c.room.name);
    // roomRecord() leaves infoText empty, and without a picture path the row has no image.
    EXPECT_EQ(row->roomImage, "");
    // The numbers come from roomRecord(): connValue1 to connValue3 are 3, 1 and 2 for all, male
    // and female players, and listByte 50 is the capacity.
    EXPECT_EQ((std::vector<int>{row->playerCount, row->maleCount, row->femaleCount, row->capacity}),
              (std::vector<int>{3, 1, 2, 50}));
    EXPECT_EQ(row->entryBlockedB, c.room.netB != 0);
    EXPECT_EQ(row->hasPassword, c.room.hasPassword != 0);
    EXPECT_EQ(row->membersOnly, c.room.panelFlag2 != 0);
    EXPECT_EQ(row->closed, c.room.panelFlag1 != 0);
  }
  // The add asked for its list window.
  EXPECT_EQ(log.count("IGuiMgr", "getRoomList"), 1u);
  EXPECT_EQ(log.count("IGuiMgr", "getGreenRoomList"), 1u);

  // Room id 0 is refused with the event's line.
  ClientMachine::dispatch(&CStateGameNew::eventNetAddRoomListItem, roomRecord(0, 0));
  ClientMachine::dispatch(&CStateGameNew::eventNetUpdateRoomListItem, roomRecord(0, 2));
  EXPECT_TRUE(lines.contains(1, "Add room list error: Invalid room index."));
  EXPECT_TRUE(lines.contains(1, "Update room list error: Invalid room index."));
  EXPECT_EQ(gameInfo.findRoom(0), nullptr);
  // Still the rows of rooms 31 and 32; the two refused events added none.
  EXPECT_EQ(services->mRoomSearch->size() + services->mGreenRoomSearch->size(), 2u);

  // Deleting: an unknown room changes nothing, a room of kind 1 stays in the map.
  gameInfo.setRoom(roomRecord(34, 1));
  ClientMachine::dispatch(&CStateGameNew::eventNetDeleteRoomListItem, 99);
  // Room 34 was put straight into the map and has no row. The deletion takes the kind from the
  // map's record, and for kind 1 it leaves both the map and the stores alone.
  ClientMachine::dispatch(&CStateGameNew::eventNetDeleteRoomListItem, 34);
  EXPECT_NE(gameInfo.findRoom(34), nullptr);
  EXPECT_EQ(services->mRoomSearch->size() + services->mGreenRoomSearch->size(), 2u);
  // The event carries only an id, so the store to clear is found through the map: 31 is of kind 0
  // and leaves the room store, 32 is of kind 2 and leaves the practice store.
  ClientMachine::dispatch(&CStateGameNew::eventNetDeleteRoomListItem, 31);
  ClientMachine::dispatch(&CStateGameNew::eventNetDeleteRoomListItem, 32);
  EXPECT_EQ(gameInfo.findRoom(31), nullptr);
  EXPECT_EQ(gameInfo.findRoom(32), nullptr);
  EXPECT_EQ(services->mRoomSearch->size() + services->mGreenRoomSearch->size(), 0u);
}

TEST_F(LobbyRoomsTest, TheListWindowsAttachDetachAndKeepTheRows) {
  // A list event before any refresh makes the store on its window.
  addRoom(roomRecord(41, 0));
  ASSERT_NE(services->mRoomSearch, nullptr);
  EXPECT_EQ(services->mRoomSearch->view(), gui.getRoomList());
  // Kept to show below that a refresh attaches this same store again instead of making a new one,
  // which would lose the row.
  CRoomSearch* rooms = services->mRoomSearch;
  // Closing only takes the window away from the store; the row of room 41 stays.
  ClientMachine::dispatch(&CStateGameNew::eventGuiRoomListOnClose);
  EXPECT_EQ(rooms->view(), nullptr);
  EXPECT_EQ(rooms->size(), 1u);
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiRoomListOnRefresh);
  EXPECT_EQ(services->mRoomSearch, rooms);
  EXPECT_EQ(rooms->view(), gui.getRoomList());
  EXPECT_EQ(shownRooms("RoomList"), (std::vector<int>{41})) << "the stored rows go to the window again";

  // The practice list's refresh makes its store, empty.
  ASSERT_EQ(services->mGreenRoomSearch, nullptr);
  ClientMachine::dispatch(&CStateGameNew::eventGuiGreenRoomListOnRefresh);
  ASSERT_NE(services->mGreenRoomSearch, nullptr);
  EXPECT_EQ(services->mGreenRoomSearch->view(), gui.getGreenRoomList());
  ClientMachine::dispatch(&CStateGameNew::eventGuiGreenRoomListOnClose);
  EXPECT_EQ(services->mGreenRoomSearch->view(), nullptr);
}

TEST_F(LobbyRoomsTest, GroupEventsReachTheRoomListWithTheirArguments) {
  ClientMachine::dispatch(&CStateGameNew::eventNetAddRoomGroup, 3, std::string("三组"), true, std::vector<int>{31, 32});
  ClientMachine::dispatch(&CStateGameNew::eventNetUpdataRoomGroup, 3, std::string("新三组"), false,
                          std::vector<int>{33});
  ClientMachine::dispatch(&CStateGameNew::eventNetDeleteRoomGroup, 3);
  // The log prints a vector argument as "{}", so these lines cannot show the room ids. They are
  // read from the recorded argument below.
  EXPECT_EQ(log.lines({"IGuiRoomList"}), (std::vector<std::string>{"IGuiRoomList.addGroup(3, 三组, true, {})",
                                                                   "IGuiRoomList.updateGroup(3, 新三组, false, {})",
                                                                   "IGuiRoomList.removeGroup(3)"}));
  ASSERT_EQ(log.count("IGuiRoomList", "addGroup"), 1u);
  EXPECT_EQ(log.of("IGuiRoomList", "addGroup")[0].arg<std::vector<int>>(3), (std::vector<int>{31, 32}));
}

// ---- Searches ------------------------------------------------------------------------------

TEST_F(LobbyRoomsTest, SearchesMatchNamesIdsGroupsAndKinds) {
  // The refreshes make both stores on their windows before any room is added.
  ClientMachine::dispatch(&CStateGameNew::eventGuiRoomListOnRefresh);
  ClientMachine::dispatch(&CStateGameNew::eventGuiGreenRoomListOnRefresh);
  // Keyword "12" matches 3120 by its id and 500 by its name "Pop12", but not 600 "Rock". Room 812
  // would match too, yet it is a practice room and must stay out of the room list's results.
  for (const Net::_tNetRoomInfo& room :
       {roomRecord(3120, 0, "Jazz"), roomRecord(500, 0, "Pop12"), roomRecord(600, 0, "Rock"), roomRecord(700, 2, "Duo"),
        roomRecord(812, 2, "Solo")})
    addRoom(room);
  IGuiRoomList::GroupMap groups;
  // Holds 500 and 600 but not 3120, so the keyword search within the group drops 3120 and finds
  // 500 alone.
  groups[1].roomIds = {500, 600};
  const std::vector<std::string> twelve{"12"};
  // With keywords the groups narrow the result; without them only the kind counts, so 3120 is
  // found although it is in no group. Kind 4 finds nothing, because the room store holds only rows
  // of list kind 2.
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    IGuiRoomList::GroupMap groups;
    int kind;
    std::vector<int> found;
  } const cases[] = {
      {"by id or name", twelve, {}, 2, {500, 3120}},
      {"only the group's rooms", twelve, groups, 2, {500}},
      {"by kind, the groups ignored", {}, groups, 2, {500, 600, 3120}},
      {"by another kind", {}, {}, 4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the rows shown by the adds or by the previous search, so shownRooms() sees this search
    // alone.
    log.clear();
    ClientMachine::dispatch(&CStateGameNew::eventGuiRoomListOnSearch, c.kind, c.keys, c.groups);
    ASSERT_FALSE(log.calls.empty());
    EXPECT_EQ(log.of("IGuiRoomList", "clearRooms").size(), 1u);
    std::vector<int> found = shownRooms("RoomList");
    // The order in which a store hands out its rows is not part of the check.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, c.found);
    // showSearchResult is called only for an empty result; otherwise the added rows are the
    // answer.
    EXPECT_EQ(log.count("IGuiRoomList", "showSearchResult"), c.found.empty() ? 1u : 0u);
  }
  // The practice list: its one keyword, or its kind.
  struct GreenCase {
    std::vector<std::string> keys;
    int kind;
    std::vector<int> found;
  } const greens[] = {{{"12"}, 0, {812}}, {{"Du"}, 0, {700}}, {{}, 4, {700, 812}}, {{"zz"}, 4, {}}};
  // A keyword decides alone: "12" finds 812 although kind 0 is asked for, and "zz" finds nothing
  // although kind 4 fits both rooms. Only without a keyword does the kind select, giving 700 and
  // 812.
  for (const GreenCase& c : greens) {
    log.clear();
    ClientMachine::dispatch(&CStateGameNew::eventGuiGreenRoomListOnSearch, c.kind, c.keys);
    EXPECT_EQ(log.count("IGuiGreenRoomList", "clearRooms"), 1u);
    std::vector<int> found = shownRooms("GreenRoomList");
    std::sort(found.begin(), found.end());
    // The search by kind has no keyword to name in the message, and keys[0] of an empty vector
    // must not be read.
    EXPECT_EQ(found, c.found) << (c.keys.empty() ? "" : c.keys[0]);
    EXPECT_EQ(log.count("IGuiGreenRoomList", "showSearchResult"), c.found.empty() ? 1u : 0u);
  }
}

// ---- The room windows' stores --------------------------------------------------------------

TEST_F(LobbyRoomsTest, TheRoomWindowsGetTheirStoresAndHidingKeepsTheRows) {
  // One show event makes both the player store and the manage store.
  ClientMachine::dispatch(&CStateGameNew::eventGuiRoomControlOnShow);
  ASSERT_NE(services->mRoomPlayerSearch, nullptr);
  ASSERT_NE(services->mRoomManageSearch, nullptr);
  for (int id : {1, 2, 3}) {
    Gui::_tGuiRoomUserInfo user;
    user.userId = id;
    // The rows go straight into the store, without a network event.
    services->mRoomPlayerSearch->addRow(id, user);
  }
  // Hiding detaches both stores from the window but keeps the three players for the next show.
  ClientMachine::dispatch(&CStateGameNew::eventGuiRoomControlOnHide);
  EXPECT_EQ(services->mRoomPlayerSearch->view(), nullptr);
  EXPECT_EQ(services->mRoomManageSearch->view(), nullptr);
  EXPECT_EQ(services->mRoomPlayerSearch->size(), 3u);
  log.clear();
  ClientMachine::dispatch(&CStateGameNew::eventGuiRoomControlOnShow);
  EXPECT_EQ(services->mRoomPlayerSearch->view(), gui.getRoomControl());
  EXPECT_EQ(services->mRoomManageSearch->view(), gui.getRoomControl());
  // The second show announces the kept rows: the count 3 goes to the room window and to the stage.
  // at(0) throws if no such call was recorded, which fails the test instead of reading past the
  // end.
  EXPECT_EQ(windowCalls("RoomControl", "setUserCount").at(0).arg<int>(0), 3);
  EXPECT_EQ(windowCalls("Stage", "setRoomUserCount").at(0).arg<int>(0), 3);

  // The manager window has its own pair of stores, for members and for applicants to check, and
  // follows the same rule: hiding detaches both and keeps the row of member 9.
  ClientMachine::dispatch(&CStateGameNew::eventGuiRoomManagerOnShow);
  ASSERT_NE(services->mMemberManageSearch, nullptr);
  ASSERT_NE(services->mMemberCheckSearch, nullptr);
  EXPECT_EQ(services->mMemberCheckSearch->view(), gui.getRoomManager());
  Gui::_tGuiRoomMemberMgr member;
  member.playerId = 9;
  services->mMemberManageSearch->addRow(9, member);
  ClientMachine::dispatch(&CStateGameNew::eventGuiRoomManagerOnHide);
  EXPECT_EQ(services->mMemberManageSearch->view(), nullptr);
  EXPECT_EQ(services->mMemberCheckSearch->view(), nullptr);
  EXPECT_EQ(services->mMemberManageSearch->size(), 1u);
}

// ---- Pictures ------------------------------------------------------------------------------

class LobbyPictureTest : public LobbyRoomsTest {
 protected:
  void SetUp() override {
    LobbyRoomsTest::SetUp();
    ASSERT_TRUE(peer.running());
  }
  void update(const Net::_tNetRoomInfo& room) {
    ClientMachine::dispatch(&CStateGameNew::eventNetUpdateRoomListItem, room);
  }
  // "<no row>" keeps a room that is not listed apart from a listed one without a picture, whose
  // image is empty.
  std::string rowImage(int id) {
    const auto row = rowOf(services->mRoomSearch, id);
    return row ? row->roomImage : "<no row>";
  }
  // Frames of the download helper until `done` holds (bounded).
  bool framesUntil(const std::function<bool()>& done) {
    // 5000 rounds with a 2 ms pause allow at least ten seconds before the wait gives up.
    for (int i = 0; i < 5000; ++i) {
      // The helper reports a finished file from its update(), so the row can change only while
      // this loop runs.
      downloads.update();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  std::vector<std::string> icons() const {
    std::vector<std::string> out;
    for (const kit::Call& call : log.of("IGuiRoomManager", "setRoomIcon")) out.push_back(call.arg<std::string>(0));
    return out;
  }

  // Members are destroyed in reverse order: the download helper goes first, then the web server,
  // and the null renderer last.
  testsupport::NullGui cegui{"lobby_rooms_cegui.log"};
  storetest::FastDownloads managers;
  peer::ScriptedHttpPeer peer;
  CDownloadUtil downloads;
};

TEST_F(LobbyPictureTest, APresentPictureIsTheRowsImageAndAMissingOneIsFetchedAndThenShown) {
  writeFile(host.pictureFolder() + "/55.png", png());
  writeFile(host.pictureFolder() + "/56.png", "not a picture");
  Net::_tNetRoomInfo present = roomRecord(55, 0), unreadable = roomRecord(56, 0), practice = roomRecord(57, 2);
  // The backslash before the file name counts as a separator too, so the name looked up is
  // "55.png".
  present.infoText = "http://pictures.example/rooms\\55.png";
  unreadable.infoText = "http://pictures.example/rooms/56.png";
  practice.infoText = "http://pictures.example/rooms/57.png";
  update(present);
  update(unreadable);
  update(practice);
  // The image name is built from the file name, as an image set with one full image.
  EXPECT_EQ(rowImage(55), "set:55.png image:full_image");
  EXPECT_EQ(rowImage(56), host.pictureFolder() + "/56.png");
  const auto green = rowOf(services->mGreenRoomSearch, 57);
  ASSERT_NE(green, nullptr);
  EXPECT_EQ(green->roomImage, practice.infoText) << "a practice room keeps the path as it came";
  // None of the three rooms started a download: two files are present, and a practice room's path
  // is not looked at.
  EXPECT_EQ(downloads.pendingCount(), 0u);

  // Missing: fetched into the picture folder, the row without a picture meanwhile.
  peer::HttpReply reply;
  reply.body = png();
  // The reply must be in place before update(), which starts the download.
  peer.script("/pics/123_large.png", reply);
  Net::_tNetRoomInfo missing = roomRecord(123, 0);
  missing.infoText = peer.url("/pics/123_large.png");
  update(missing);
  EXPECT_EQ(rowImage(123), "");
  EXPECT_EQ(downloads.pendingCount(), 1u);
  // setRoomIcon is the last visible effect of the chain: the helper stores the file, reports it
  // finished, and the lobby loads the picture and passes it on.
  ASSERT_TRUE(framesUntil([&] { return !icons().empty(); }));
  EXPECT_EQ(peer.requests("/pics/123_large.png").size(), 1u);
  EXPECT_EQ(testsupport::readFile(host.pictureFolder() + "/123_large.png"), png());
  EXPECT_EQ(icons(), (std::vector<std::string>{"set:123_large.png image:full_image"}));
  EXPECT_EQ(rowImage(123), "set:123_large.png image:full_image");
  // Only the row gets the loaded image; the map's record keeps the address the server sent.
  EXPECT_EQ(gameInfo.findRoom(123)->infoText, missing.infoText);
}

// A row is refreshed only when state is 2, flag is 1 and the file name begins with the id of a
// listed room of kind 0. Each case breaks one of these conditions.
TEST_F(LobbyPictureTest, OnlyAFinishedRoomPictureNamedByItsRoomRefreshesARow) {
  update(roomRecord(123, 0));
  update(roomRecord(124, 2));
  const std::string folder = host.pictureFolder();
  // All four files exist and are readable, so a case that changes nothing was refused for its
  // state, flag or name and not for a missing picture.
  for (const char* name : {"room123.png", "123_large.png", "124.png", "999_x.png"})
    writeFile(folder + "/" + name, png());
  struct Case {
    unsigned char state, flag;
    const char* file;
  } const cases[] = {
      {2, 1, "room123.png"},                                                // room id 0
      {3, 1, "123_large.png"}, {2, 0, "123_large.png"}, {2, 1, "124.png"},  // a practice room
      {2, 1, "999_x.png"},                                                  // not listed
  };
  for (const Case& c : cases) {
    ClientMachine::dispatch(&CStateGameNew::eventDownloadFinished, c.state, c.flag, folder + "/" + c.file,
                            std::string("文件下载成功！"));
    // The log is not cleared between the cases, so an icon set by an earlier one would show here
    // as well.
    EXPECT_TRUE(icons().empty()) << c.file;
    // Room 123 is checked after every case, also where the file names another room, to show that
    // no foreign picture lands in its row.
    EXPECT_EQ(rowImage(123), "") << c.file;
  }
  // The same file that was refused with state 3 and with flag 0 is taken with 2 and 1. The casts
  // give the literals the type of the table's fields.
  ClientMachine::dispatch(&CStateGameNew::eventDownloadFinished, static_cast<unsigned char>(2),
                          static_cast<unsigned char>(1), folder + "/123_large.png", std::string("文件下载成功！"));
  EXPECT_EQ(rowImage(123), "set:123_large.png image:full_image");
}

// The name is what follows the last slash or backslash: "..", an empty name, and ".." again. None
// of them names a file inside the picture folder.
TEST_F(LobbyPictureTest, APictureNameThatWouldLeaveTheFolderIsLoggedAndNotFetched) {
  for (const char* path : {"http://pictures.example/a/..", "http://pictures.example/a/", "..\\..\\x\\.."}) {
    Net::_tNetRoomInfo room = roomRecord(66, 0);
    room.infoText = path;
    // Each pass must log its own refusal; a line left from the pass before would satisfy the check
    // below.
    lines.lines().clear();
    update(room);
    EXPECT_EQ(downloads.pendingCount(), 0u) << path;
    // The refusal concerns the picture only: room 66 is still listed, with an empty image and not
    // "<no row>".
    EXPECT_EQ(rowImage(66), "") << path;
    EXPECT_TRUE(lines.contains(1, "refused the picture name")) << path;
  }
  EXPECT_TRUE(peer.requests().empty());
}

}  // namespace
}  // namespace roomtest
