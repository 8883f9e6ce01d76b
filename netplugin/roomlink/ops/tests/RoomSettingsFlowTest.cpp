// Room settings of the running plug-in in a room: the change sets with their one
// report, the texts, kicks and chat bans, the players who enter, the owner change,
// the room attribute notices and the panel's password, against the loopback lobby
// and room peers with the clock ticked by hand. Each case runs in a process of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "LobbyCommands.h"
#include "LobbyPeer.h"
#include "RecordingListener.h"
#include "RoomPeer.h"
#include "RoomSessionTest.h"
#include "roomlink/data/MngData.h"
#include "roomlink/frame/LinkState.h"
#include "roomlink/frame/ThingQueue.h"
#include "roomlink/room/RoomInfo.h"

using rlkit::Bytes;
using rlkit::LobbyRequest;
using rlkit::waitUntil;
using Args = std::vector<std::string>;

namespace {

using namespace lobbycmd;
using roomtest::kRoom;

// The expected rows spell these idxs out as text, such as "player:901" or "user901", so a new
// number here has to be carried into those rows as well.
constexpr uint32_t kOwn = 900;
constexpr uint32_t kOther = 901;
// A room that is put into the room list beside kRoom but not entered; notices about it show which
// ones reach beyond the room the player is in.
constexpr uint32_t kElsewhere = 777;

// Room commands of the settings.
constexpr uint16_t kUserEnter = 1005;
constexpr uint16_t kKickRequest = 1027;
constexpr uint16_t kKickNotice = 1028;
constexpr uint16_t kForbidRequest = 1029;
constexpr uint16_t kForbidNotice = 1030;
constexpr uint16_t kAffiche = 1047;
constexpr uint16_t kAfficheNotice = 1048;
constexpr uint16_t kNameNotice = 1078;
constexpr uint16_t kSalutatoryNotice = 1082;
constexpr uint16_t kPassword = 1067;
constexpr uint16_t kRoomSwitch = 1069;
constexpr uint16_t kRoomSwitchNotice = 1070;
constexpr uint16_t kPrivate = 1071;
constexpr uint16_t kInOut = 1073;
constexpr uint16_t kGetMic = 1075;
constexpr uint16_t kGetMicNotice = 1076;
constexpr uint16_t kName = 1077;
constexpr uint16_t kAllChat = 1079;
constexpr uint16_t kSalutatory = 1081;
constexpr uint16_t kUserInfoNotice = 1095;
constexpr uint16_t kRoomRemoved = 1100;
constexpr uint16_t kRoomLocked = 1101;
constexpr uint16_t kOwnerChange = 1103;
constexpr uint16_t kOnMic = 1126;
constexpr uint16_t kOnMicNotice = 1127;

// The filter of settingRequests(). Kick, ban and panel requests are left out so that they don't
// disturb the comparisons. A new setting has to be added here, or its request is dropped unseen
// and a check for "nothing sent" passes wrongly.
const std::set<uint16_t> kSettingCommands = {kAffiche, kPassword, kRoomSwitch, kPrivate,    kInOut,
                                             kGetMic,  kName,     kAllChat,    kSalutatory, kOnMic};

// Keeps the rooms of the change-set reports and the room-user items beside the calls.
class SettingsListener : public rlkit::RecordingListener {
 public:
  // The room is kept before the base records the call, so a case that waitCall has just released
  // finds it already in the list.
  void onSetRoomInfo(int failed, const std::string& text, const Net::_tNetRoomInfo& room) override {
    keep(room);
    RecordingListener::onSetRoomInfo(failed, text, room);
  }
  // Both kinds of report go into the one list. In a case that makes sets of both kinds, the index
  // for room() runs on across them.
  void onSetRoomMsg(int failed, const std::string& text, const Net::_tNetRoomInfo& room) override {
    keep(room);
    RecordingListener::onSetRoomMsg(failed, text, room);
  }
  void addRoomUserListItem(const Net::_tNetRoomUserItem& item) override {
    {
      // The inner block frees the lock before the base is called, so the recording never runs
      // while m_keptLock is held.
      std::lock_guard<std::mutex> lock(m_keptLock);
      m_users.push_back(item);
    }
    RecordingListener::addRoomUserListItem(item);
  }
  // Counts from zero, while argsOf counts from one: room(1) belongs to argsOf("onSetRoomInfo", 2).
  // An index past the end gives a default room instead of failing, and the comparison that follows
  // then shows the mismatch.
  Net::_tNetRoomInfo room(size_t n = 0) {
    std::lock_guard<std::mutex> lock(m_keptLock);
    return n < m_rooms.size() ? m_rooms[n] : Net::_tNetRoomInfo();
  }
  std::vector<Net::_tNetRoomUserItem> users() {
    // A copy is returned, so the case can walk through it while further items are still being
    // added.
    std::lock_guard<std::mutex> lock(m_keptLock);
    return m_users;
  }

 private:
  void keep(const Net::_tNetRoomInfo& room) {
    std::lock_guard<std::mutex> lock(m_keptLock);
    m_rooms.push_back(room);
  }
  // Guards m_rooms and m_users, which the callbacks fill while the test thread reads them.
  std::mutex m_keptLock;
  std::vector<Net::_tNetRoomInfo> m_rooms;
  std::vector<Net::_tNetRoomUserItem> m_users;
};

// Fixture for a player already in the room. A typical case takes stored() as its base, alters
// fields, calls setRoom(), collects the requests with settingRequests(), replies with answer() and
// waits for the one report. State read directly from the singletons needs a quiet() first, because
// the logic thread changes it.
class RoomSettingsFlowTest : public RoomSessionTest<SettingsListener> {
 protected:
  // In the room with the other player's record held.
  void inRoomWithOther(const std::vector<int32_t>& users = {int32_t(kOwn), int32_t(kOther)}) {
    rlkit::RoomState state;
    state.users = users;
    inRoom(state);
    // Supplies the players' records. The clear after it drops the calls made by the entry, so the
    // counts in a case start from its own actions.
    answerUserInfos();
    listener.clear();
  }
  // The same after a lobby login whose two room groups are cached.
  void inRoomWithGroups() {
    accountLogin();
    rlkit::LobbyLogin login;
    login.groupVersion = 5;
    login.rooms = {{int32_t(kRoom), "127.0.0.1", roomPeer.port(), 0, "127.0.0.1"}};
    // Both groups contain the same room, which is why the group rows expected later show a list of
    // one entry for each.
    groupsLogin(login, {{1, "Pop", 0}, {2, "Rock", 1}}, {{kRoom}, {kRoom}});
    ASSERT_TRUE(lobbyPeer.answerPartInfo(login.idx));
    ASSERT_TRUE(listener.waitCall("onLoginLobby"));
    // The report of the login alone isn't enough to go on: the case also waits until one thing is
    // parked under number 4 before the lists are dealt with.
    ASSERT_TRUE(waitUntil([] { return ac::CThingQueue::instance().parkedCount(4) == 1; }));
    rlkit::LobbyLists lists;
    lists.ownIdx = login.idx;
    quietLists(lists);
    listener.clear();
    rlkit::RoomState state;
    state.users = {int32_t(kOwn), int32_t(kOther)};
    // The logins were made by hand above to get the groups in, so just the entry into the room is
    // left to do.
    enterRoom(state);
    answerUserInfos();
    listener.clear();
  }
  // The expected text is built from the code through the same text() helper, so the cases fix
  // which code is chosen and not its wording.
  static std::string settingsText(int32_t code) { return text(code, ""); }
  // The held room as the client sees it; read while the logic thread is quiet.
  Net::_tNetRoomInfo stored(uint32_t roomId = kRoom) {
    // Without this wait the record could be read while a change already queued for the logic
    // thread is still to be made.
    quiet();
    ac::CMngData& data = ac::CMngData::instance();
    ac::RoomRecord room;
    data.getRoomRecord(room, roomId);
    Net::_tNetRoomInfo info;
    data.makeRoomInfo(info, room);
    return info;
  }
  void setRoom(const Net::_tNetRoomInfo& r) {
    // The panel flags are passed in the order 5, 4, 3, 2, 1, 6, not ascending. The notice and the
    // welcome text aren't part of this call; they go through setRoomTexts.
    net->setRoomInfo(r.roomId, r.name, r.hasPassword, r.password, r.panelFlag5, r.panelFlag4, r.panelFlag3,
                     r.panelFlag2, r.panelFlag1, r.panelFlag6);
  }
  // The settings requests until the room is quiet for `quietMs`.
  std::vector<LobbyRequest> settingRequests(int quietMs = 500) {
    std::vector<LobbyRequest> out;
    LobbyRequest request;
    // The time limit applies to the gap before the next request, not to the whole collection, so a
    // call lasts at least one full gap. Requests with other commands are taken from the peer and
    // dropped here; a later expect() can't find them any more.
    while (roomPeer.next(request, quietMs))
      if (kSettingCommands.count(request.command)) out.push_back(request);
    return out;
  }
  // The order of arrival is kept, so comparing with a vector also fixes the order in which the
  // settings are sent.
  static std::vector<uint16_t> commandsOf(const std::vector<LobbyRequest>& requests) {
    std::vector<uint16_t> out;
    for (const LobbyRequest& r : requests) out.push_back(r.command);
    return out;
  }
  // The answer to a settings request with its server code.
  void answer(const LobbyRequest& request, uint32_t code) {
    Bytes fields;
    peer::PutU32(fields, code);
    // Name, password, bulletin and welcome replies consist of the code alone. The other settings
    // carry one more byte: a reply to kName is 4 bytes long, one to kAllChat 5.
    if (request.command != kName && request.command != kPassword && request.command != kAffiche &&
        request.command != kSalutatory)
      peer::PutU8(fields, 1);
    // The request's own sequence goes back with the reply, which ties the two together; the
    // notices below are sent with sequence 0.
    ASSERT_TRUE(roomPeer.send(request.command, request.sequence, fields));
  }
  void sendNotice(uint16_t command, std::initializer_list<uint32_t> values, int byte = -1) {
    Bytes fields;
    for (uint32_t v : values) peer::PutU32(fields, v);
    // A byte of 0 is sent, the default of -1 leaves it out. For example {0, kOwn} with 1 gives two
    // 32-bit values and one byte, 9 bytes in all.
    if (byte >= 0) peer::PutU8(fields, uint8_t(byte));
    ASSERT_TRUE(roomPeer.send(command, 0, fields));
  }
  // Counts matching lines, not matches: a line that holds the part twice still counts once.
  int logCount(const std::string& part) {
    int n = 0;
    for (const std::string& line : folder.logLines())
      if (line.find(part) != std::string::npos) ++n;
    return n;
  }
  // Answers the lobby's GetUserInfo requests with the texts of `special` for its idxs.
  void answerUsers(const std::map<uint32_t, peer::UserTexts>& special) {
    LobbyRequest request;
    // Goes on until no request has come for 500 ms, since the records may be asked for in several
    // requests. Requests with other commands are dropped on the way.
    while (lobbyPeer.next(request, 500)) {
      if (request.command != kUserInfo) continue;
      // One request can name several idxs, and each gets an answer of its own. An idx missing from
      // `special` gets the peer's default texts.
      for (uint32_t idx : rlkit::RequestedIdxs(request)) {
        const auto found = special.find(idx);
        ASSERT_TRUE(found == special.end() ? lobbyPeer.answerUserInfo(int32_t(idx))
                                           : lobbyPeer.answerUserInfo(int32_t(idx), found->second));
      }
    }
  }
  static peer::UserTexts member(const std::string& room, const std::string& role) {
    peer::UserTexts texts;
    // The room goes into i and the role into j; the owner change case reads them back from the
    // record as textI and textJ.
    texts.i = room;
    texts.j = role;
    return texts;
  }
  // The room link's logout after a kick or a closed room: the own departure, then the report.
  void leaveWithReason(int32_t reason) {
    // The logout has to be parked under number 67 before the departure is sent. Otherwise the
    // departure could arrive before anything is waiting for it.
    ASSERT_TRUE(waitUntil([] { return ac::CThingQueue::instance().parkedCount(67) == 1; }));
    ASSERT_TRUE(roomPeer.sendUserLeave(int32_t(kOwn)));
    ASSERT_TRUE(listener.waitCall("onLogoutRoom"));
    // The logout is reported as failed, "1", with the text of the reason that caused it. The text
    // comes from roomText, not settingsText.
    EXPECT_EQ(argsOf("onLogoutRoom"), (Args{"1", roomText(reason)}));
  }

  // Waits until the logic thread ran everything queued before (each wait its own number).
  void quiet() { settle(++m_settled); }

  // Counted up before use, so the first quiet() waits with 101 and the next with 102.
  int m_settled = 100;
};

// ---- change sets

TEST_F(RoomSettingsFlowTest, UnchangedValuesSendNothingAndReportTheStoredRoom) {
  inRoomWithOther();
  // Starting from the held room makes every field equal, so a request can come only from a field
  // the case alters.
  Net::_tNetRoomInfo same = stored();
  ASSERT_EQ(same.hasPassword, 0);
  const std::string heldPassword = same.password;
  // The password flag clear while the room has none: no password request either.
  same.password = "typed-but-off";
  setRoom(same);
  ASSERT_TRUE(listener.waitCall("onSetRoomInfo"));
  // Having nothing to change is reported as a failure with code 86. The reported room carries the
  // held password, not the one typed with the flag off.
  EXPECT_EQ(argsOf("onSetRoomInfo"), (Args{"1", settingsText(86), "room:501"}));
  EXPECT_EQ(listener.room().name, "room");
  EXPECT_EQ(listener.room().password, heldPassword);
  EXPECT_TRUE(settingRequests().empty());
  EXPECT_EQ(ac::CRoomInfo::instance().outstanding(), 0);
}

TEST_F(RoomSettingsFlowTest, ANewNameAndPasswordAreSentAndThePasswordIsNeverLogged) {
  inRoomWithOther();
  Net::_tNetRoomInfo wanted = stored();
  wanted.name = "renamed";
  wanted.hasPassword = 1;
  wanted.password = "s3cret-pw";
  setRoom(wanted);
  const std::vector<LobbyRequest> requests = settingRequests();
  ASSERT_EQ(commandsOf(requests), (std::vector<uint16_t>{kName, kPassword}));
  // Both answers are successes, which closes the set with "0"; the room in the report then already
  // has the new name.
  for (const LobbyRequest& r : requests) answer(r, 0);
  ASSERT_TRUE(listener.waitCall("onSetRoomInfo"));
  EXPECT_EQ(argsOf("onSetRoomInfo"), (Args{"0", settingsText(0), "room:501"}));
  EXPECT_EQ(listener.room().name, "renamed");
  // The log is read after the logic thread has gone quiet, so the lines of this set are in it. A
  // search made too early would find no password simply because nothing had been written yet.
  quiet();
  EXPECT_TRUE(logContains("set name(renamed) of room:501"));
  for (const std::string& line : folder.logLines()) EXPECT_EQ(line.find("s3cret-pw"), std::string::npos) << line;
}

TEST_F(RoomSettingsFlowTest, OneReportClosesASetWhoseAnswersFailedOnceAndABusySetKeepsThePending) {
  inRoomWithOther();
  Net::_tNetRoomInfo wanted = stored();
  wanted.name = "renamed";
  wanted.hasPassword = 1;
  wanted.password = "pw2";
  // Toggled rather than set, so that it differs from the held value whichever that is and the
  // third request is certain to be made.
  wanted.panelFlag6 = wanted.panelFlag6 ? 0 : 1;
  setRoom(wanted);
  const std::vector<LobbyRequest> requests = settingRequests();
  ASSERT_EQ(commandsOf(requests), (std::vector<uint16_t>{kName, kPassword, kAllChat}));
  // Two of three requests are answered, so one stays outstanding and the set is still open when
  // the next one arrives.
  answer(requests[0], 0);
  answer(requests[1], 3029);
  // A second change set while this one is open is refused and keeps nothing.
  Net::_tNetRoomInfo other = wanted;
  other.name = "second";
  setRoom(other);
  ASSERT_TRUE(listener.waitCall("onSetRoomInfo"));
  EXPECT_EQ(argsOf("onSetRoomInfo"), (Args{"1", settingsText(84), "room:501"}));
  // The refused set was named "second"; the pending room still says "renamed", so the refusal came
  // before anything was overwritten.
  EXPECT_EQ(ac::CRoomInfo::instance().pendingRoom().name, "renamed");
  EXPECT_TRUE(settingRequests(300).empty());
  // This last answer is a success, but the 3029 before it keeps the set failed. That is why the
  // report has "1" next to the text of code 0.
  answer(requests[2], 0);
  ASSERT_TRUE(listener.waitCall("onSetRoomInfo", 2));
  quiet();
  EXPECT_EQ(listener.count("onSetRoomInfo"), 2);
  // The failed set reports the room as it is held, with the text of the last answer.
  EXPECT_EQ(argsOf("onSetRoomInfo", 2), (Args{"1", settingsText(0), "room:501"}));
  // The name request itself was answered with 0, yet the report shows the old name: a set with one
  // failed part doesn't show the parts that succeeded.
  EXPECT_EQ(listener.room(1).name, "room");
}

TEST_F(RoomSettingsFlowTest, ASetWhoseRequestsAreAllRefusedEndsAtOnceAndLeavesNothingOpen) {
  inRoomWithOther();
  Net::_tNetRoomInfo wanted = stored();
  roomPeer.close();
  // Closing the peer isn't noticed at once. The set is made after the logout is reported, so that
  // its requests are refused and not queued on a link still believed to be up.
  ASSERT_TRUE(listener.waitCall("onLogoutRoom"));
  wanted.name = "renamed";
  wanted.panelFlag1 = 1;
  const struct {
    const char* report;
    std::function<void()> set;
  } sets[] = {
      {"onSetRoomInfo", [&] { setRoom(wanted); }},
      {"onSetRoomMsg", [&] { net->setRoomTexts("new notice", "new welcome"); }},
  };
  // Runs on over both kinds of report, from 0 to 3, because the listener keeps their rooms in one
  // list.
  size_t reports = 0;
  for (const auto& s : sets) {
    SCOPED_TRACE(s.report);
    // Twice: the first refused set leaves nothing that makes the next one busy.
    for (int n = 1; n <= 2; ++n) {
      s.set();
      ASSERT_TRUE(listener.waitCall(s.report, n)) << n;
      // No request went out, so no server code exists and the report carries the text of -1.
      EXPECT_EQ(argsOf(s.report, n), (Args{"1", settingsText(-1), "room:501"})) << n;
      const Net::_tNetRoomInfo shown = listener.room(reports++);
      EXPECT_EQ(shown.name, "room") << n;
      EXPECT_EQ(shown.notice, "notice") << n;
    }
    EXPECT_EQ(ac::CRoomInfo::instance().outstanding(), 0);
  }
}

TEST_F(RoomSettingsFlowTest, ARefusedRequestBesideAQueuedOneFailsTheSet) {
  inRoomWithOther();
  Net::_tNetRoomInfo wanted = stored();
  wanted.name = "renamed";
  wanted.hasPassword = 1;
  // The password and the welcome text are longer than the protocol client takes:
  // refused without a request, beside a queued one.
  wanted.password = std::string(40, 'p');
  // Each set has two changed parts, and `queued` names the one that does go out. The other is
  // refused locally, so one answer is enough to close the set.
  const struct {
    const char* report;
    std::function<void()> set;
    uint16_t queued;
  } sets[] = {
      {"onSetRoomInfo", [&] { setRoom(wanted); }, kName},
      {"onSetRoomMsg", [&] { net->setRoomTexts("new notice", std::string(1024, 'w')); }, kAffiche},
  };
  size_t reports = 0;
  for (const auto& s : sets) {
    SCOPED_TRACE(s.report);
    s.set();
    const std::vector<LobbyRequest> requests = settingRequests();
    ASSERT_EQ(commandsOf(requests), (std::vector<uint16_t>{s.queued}));
    answer(requests[0], 0);
    ASSERT_TRUE(listener.waitCall(s.report));
    // The only answer was a success, so the text is that of code 0, and the "1" comes from the
    // part refused before it was sent.
    EXPECT_EQ(argsOf(s.report), (Args{"1", settingsText(0), "room:501"}));
    const Net::_tNetRoomInfo shown = listener.room(reports++);
    EXPECT_EQ(shown.name, "room");
    EXPECT_EQ(shown.notice, "notice");
    EXPECT_EQ(ac::CRoomInfo::instance().outstanding(), 0);
  }
}

TEST_F(RoomSettingsFlowTest, AnEmptyAfficheIsKeptAndTheSalutatoryStillCompared) {
  inRoomWithOther();
  // The cases build on each other in one room. After the first the welcome text held is "new
  // welcome", so the empty one in the second would count as a change if it were compared; instead
  // nothing is sent and code 86 is reported.
  const struct {
    std::string affiche, salutatory;
    std::vector<uint16_t> sent;
  } cases[] = {
      {"", "new welcome", {kSalutatory}},
      {"", "", {}},
      {"new notice", "", {kAffiche}},
  };
  int reports = 0;
  for (const auto& c : cases) {
    net->setRoomTexts(c.affiche, c.salutatory);
    const std::vector<LobbyRequest> requests = settingRequests();
    EXPECT_EQ(commandsOf(requests), c.sent) << c.affiche << "/" << c.salutatory;
    for (const LobbyRequest& r : requests) answer(r, 0);
    ASSERT_TRUE(listener.waitCall("onSetRoomMsg", ++reports));
    EXPECT_EQ(argsOf("onSetRoomMsg", reports),
              (Args{c.sent.empty() ? "1" : "0", settingsText(c.sent.empty() ? 86 : 0), "room:501"}));
  }
  EXPECT_EQ(listener.room(0).salutatory, "new welcome");
  // The first case passed an empty bulletin, and the room still reports the earlier one: empty
  // means unchanged, not cleared.
  EXPECT_EQ(listener.room(0).notice, "notice");
}

// ---- kicks and bans

TEST_F(RoomSettingsFlowTest, TheLogoAnswerKeepsOnlyTheRightsCodeAndTheIgnoredSlotReportsNothing) {
  // Code 10001 keeps its own text, the other two failures share 91, and 0 becomes 92. The results
  // are posted directly, so no room or login is needed.
  const struct {
    int32_t code;
    std::string failed;
    int32_t text;
  } cases[] = {{10001, "1", 10001}, {3005, "1", 91}, {9999, "1", 91}, {0, "0", 92}};
  int n = 0;
  for (const auto& c : cases) {
    ASSERT_TRUE(ac::CRoomInfo::post(ac::kRoomLogoResult, &c.code));
    ASSERT_TRUE(listener.waitCall("onUploadRoomPic", ++n));
    EXPECT_EQ(argsOf("onUploadRoomPic", n), (Args{c.failed, settingsText(c.text)})) << c.code;
  }
  net->roomIgnored46(1, 2, 3);
  quiet();
  // One name for each of the four results. The whole call list is compared, so a call caused by
  // the ignored slot would show up as a fifth entry.
  EXPECT_EQ(names(), (std::vector<std::string>(4, "onUploadRoomPic")));
}

TEST_F(RoomSettingsFlowTest, AFailedBanNoticePassesItsCodeAndBroadcastsNothing) {
  // The code fills the first four bytes and the rest stays zero; the idx in the report is then
  // "0".
  uint8_t block[9] = {};
  const int32_t code = 10001;
  std::memcpy(block, &code, 4);
  ASSERT_TRUE(ac::CRoomInfo::post(ac::kRoomForbidden, block));
  ASSERT_TRUE(listener.waitCall("onForbidRoomChat"));
  EXPECT_EQ(argsOf("onForbidRoomChat"), (Args{"1", settingsText(10001), "0", ""}));
  // A count of zero means something only once the logic thread has run everything queued.
  quiet();
  EXPECT_EQ(listener.count("broadcastForbidRoomChat"), 0);
}

TEST_F(RoomSettingsFlowTest, KickAndBanNoticesNobodyHereAskedFor) {
  inRoomWithOther();
  // The first value is the player kicked, the second the one who kicked him. Here that is 902, so
  // no onKickoutRoom is due.
  sendNotice(kKickNotice, {kOther, 902});
  sendNotice(kForbidNotice, {kOther}, 1);
  ASSERT_TRUE(listener.waitCall("broadcastForbidRoomChat"));
  quiet();
  EXPECT_EQ(argsOf("broadcastForbidRoomChat"), (Args{"901", "user901"}));
  EXPECT_EQ(listener.count("onKickoutRoom"), 0);
  EXPECT_EQ(listener.count("onForbidRoomChat"), 0);
}

TEST_F(RoomSettingsFlowTest, TheOwnKickAndBanAreConfirmedByTheirNotices) {
  inRoomWithOther();
  net->kickFromRoom(int(kOther));
  LobbyRequest request;
  ASSERT_TRUE(roomPeer.expect(kKickRequest, request));
  // The peer having the request doesn't mean that the logic thread has finished its own part; the
  // list of pending kicks is read after it has.
  quiet();
  EXPECT_EQ(ac::CRoomInfo::instance().pendingKicks(), (std::vector<int32_t>{int32_t(kOther)}));
  sendNotice(kKickNotice, {kOther, kOwn});
  ASSERT_TRUE(listener.waitCall("onKickoutRoom"));
  EXPECT_EQ(argsOf("onKickoutRoom"), (Args{"0", settingsText(94), "901", ""}));

  net->forbidRoomChat(int(kOther));
  ASSERT_TRUE(roomPeer.expect(kForbidRequest, request));
  // This notice doesn't say who asked. The same values in the case before gave just the broadcast,
  // so it is the ban requested here that adds onForbidRoomChat, and that report comes first.
  sendNotice(kForbidNotice, {kOther}, 1);
  ASSERT_TRUE(listener.waitCall("broadcastForbidRoomChat"));
  EXPECT_EQ(
      rowsOf({"onForbidRoomChat", "broadcastForbidRoomChat"}),
      (Rows{{"onForbidRoomChat", "0", settingsText(107), "901", ""}, {"broadcastForbidRoomChat", "901", "user901"}}));
  EXPECT_TRUE(ac::CRoomInfo::instance().pendingKicks().empty());
}

TEST_F(RoomSettingsFlowTest, KicksAndBansRefusedWithTheLinkDownAreReportedAtOnce) {
  inRoomWithOther();
  roomPeer.close();
  ASSERT_TRUE(listener.waitCall("onLogoutRoom"));
  net->kickFromRoom(int(kOther));
  net->forbidRoomChat(int(kOther));
  // The kick was called first, so waiting for the later ban's report covers both.
  ASSERT_TRUE(listener.waitCall("onForbidRoomChat"));
  EXPECT_EQ(argsOf("onKickoutRoom"), (Args{"1", settingsText(93), "901", ""}));
  EXPECT_EQ(argsOf("onForbidRoomChat"), (Args{"1", settingsText(106), "901", ""}));
  EXPECT_TRUE(ac::CRoomInfo::instance().pendingKicks().empty());
}

// ---- players

TEST_F(RoomSettingsFlowTest, AnEnteringPlayerIsReportedWithTheRoleHeHoldsHere) {
  inRoomWithOther();
  // Role "1" counts as owner only together with room 501: it gives 1000 there but 1005 with room
  // 77. Only the rows marked as manager also reach the manage list.
  const struct {
    uint32_t idx;
    std::string memberRoom, role;
    int32_t roleCode;
    bool manager;
  } cases[] = {
      {903, "501", "1", 1000, true},    // the owner
      {904, "501", "6", 1004, false},   // a member
      {905, "77", "1", 1005, false},    // the owner of another room
      {906, "10000", "7", 1006, true},  // a game manager
  };
  std::map<uint32_t, peer::UserTexts> texts;
  for (const auto& c : cases) texts[c.idx] = member(c.memberRoom, c.role);
  int entered = 0;
  for (const auto& c : cases) {
    sendNotice(kUserEnter, {c.idx}, 0);
    // The player is reported after his record has come, so the answers must precede the wait.
    // Taking the players one by one keeps the order of the rows fixed.
    answerUsers(texts);
    ASSERT_TRUE(listener.waitCall("addRoomUserListItem", ++entered)) << c.idx;
  }
  quiet();
  Rows expected;
  for (const auto& c : cases) {
    const std::string user = "user:" + std::to_string(c.idx);
    expected.push_back({"playerEnterRoom", "player:" + std::to_string(c.idx)});
    expected.push_back({"updateRoomUserListItem", user});
    expected.push_back({"addRoomUserListItem", user});
    if (c.manager) expected.push_back({"addRoomManageListItem", user});
  }
  EXPECT_EQ(rowsOf({"playerEnterRoom", "updateRoomUserListItem", "addRoomUserListItem", "addRoomManageListItem"}),
            expected);
  // The last four items are those of the entering players.
  const std::vector<Net::_tNetRoomUserItem> users = listener.users();
  ASSERT_GE(users.size(), 4u);
  // SettingsListener keeps its items through listener.clear(), so those of the entry into the room
  // stand in front. The offset from the end skips them.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(users[users.size() - 4 + i].roleCode, cases[i].roleCode) << cases[i].idx;
}

TEST_F(RoomSettingsFlowTest, TheOwnEntryNoticeChangesNothing) {
  inRoomWithOther();
  sendNotice(kUserEnter, {kOwn}, 0);
  EXPECT_TRUE(askedIdxs(500).empty());
  quiet();
  EXPECT_EQ(listener.count("playerEnterRoom"), 0);
  EXPECT_EQ(listener.count("addRoomUserListItem"), 0);
}

TEST_F(RoomSettingsFlowTest, AnotherPlayersUserInfoNoticeAsksForHisRecordAgain) {
  inRoomWithOther();
  // The notice about the own player goes first; were it followed, 900 would appear in the set
  // beside 901.
  sendNotice(kUserInfoNotice, {kOwn});
  sendNotice(kUserInfoNotice, {kOther});
  EXPECT_EQ(askedIdxs(), (std::set<uint32_t>{kOther}));
}

TEST_F(RoomSettingsFlowTest, AnOwnerChangeMovesTheRoleOnlyToAHeldNewOwner) {
  rlkit::RoomState state;
  state.users = {int32_t(kOwn), int32_t(kOther), 902};
  inRoom(state);
  // Makes 901 the owner, while 902 gets default texts and so starts without the role.
  answerUsers({{kOther, member("501", "1")}});
  listener.clear();
  // Nobody holds a record of 999: only the old owner loses the role.
  sendNotice(kOwnerChange, {999});
  ASSERT_TRUE(listener.waitCall("deleteRoomManageListItem"));
  quiet();
  EXPECT_EQ(rowsOf({"onGetPlayerInfo", "deleteRoomManageListItem", "addRoomManageListItem"}),
            (Rows{{"onGetPlayerInfo", "player:901"}, {"deleteRoomManageListItem", "901"}}));
  ac::PlayerRecord record;
  ac::CMngData::instance().getPlayerRecord(kOther, record);
  EXPECT_STREQ(record.user.textJ, "0");
  EXPECT_STREQ(record.user.textK, "");

  listener.clear();
  sendNotice(kOwnerChange, {902});
  ASSERT_TRUE(listener.waitCall("addRoomManageListItem"));
  // No removal is expected this time: 901 lost the role in the step before, so there is no old
  // owner left to take off the list.
  EXPECT_EQ(rowsOf({"onGetPlayerInfo", "deleteRoomManageListItem", "addRoomManageListItem"}),
            (Rows{{"onGetPlayerInfo", "player:902"}, {"addRoomManageListItem", "user:902"}}));
  quiet();
  ac::CMngData::instance().getPlayerRecord(902, record);
  EXPECT_STREQ(record.user.textJ, "1");
  EXPECT_STREQ(record.user.textI, "501");
  EXPECT_STREQ(record.user.textK, "room");
}

// ---- room attributes

TEST_F(RoomSettingsFlowTest, TheTwoMicrophoneSwitchesLogTheSameText) {
  inRoomWithOther();
  sendNotice(kOnMicNotice, {0, kOwn}, 1);
  sendNotice(kGetMicNotice, {0, kOwn}, 1);
  ASSERT_TRUE(listener.waitCall("updateRoomListItem", 2));
  const Net::_tNetRoomInfo room = stored();
  EXPECT_EQ(room.panelFlag4, 1);
  EXPECT_EQ(room.panelFlag5, 1);
  // Both switches write the same line, so the log alone can't tell them apart; the two panel flags
  // above do.
  EXPECT_EQ(logCount("update room get mic flag(1) of room:501"), 2);
  EXPECT_EQ(listener.count("onLogoutRoom"), 0);
}

TEST_F(RoomSettingsFlowTest, TheNameNoticeRenamesTheWelcomeNoticeAsksForThePanelAndTheBulletinIsDropped) {
  inRoomWithOther();
  // Built by hand because sendNotice writes numbers and one byte but no text.
  Bytes name;
  peer::PutU32(name, 0);
  peer::PutU32(name, kRoom);
  peer::PutText(name, "New");
  ASSERT_TRUE(roomPeer.send(kNameNotice, 0, name));
  ASSERT_TRUE(listener.waitCall("updateRoomListItem"));
  EXPECT_EQ(stored().name, "New");
  EXPECT_TRUE(logContains("update room name(3) of room:501"));
  sendNotice(kAfficheNotice, {2});
  // The bulletin notice has no visible effect to wait for. Once the queue is quiet, the count
  // still being 1 shows that it changed nothing.
  quiet();
  EXPECT_EQ(listener.count("updateRoomListItem"), 1);
  sendNotice(kSalutatoryNotice, {1, kOwn});
  LobbyRequest request;
  EXPECT_TRUE(roomPeer.expect(rlkit::kRoomPanelInfo, request));
}

TEST_F(RoomSettingsFlowTest, AClosedRoomStateLogsOutWith97) {
  inRoomWithOther();
  sendNotice(kRoomSwitchNotice, {0, kOwn}, 1);
  leaveWithReason(97);
  EXPECT_TRUE(logContains("update room room state(1) of room:501"));
}

TEST_F(RoomSettingsFlowTest, ALockNoticeForAnyHeldRoomLogsOutWith98) {
  // Has to be set before the login, which is what brings the room list to the plug-in.
  otherRooms = {{int32_t(kElsewhere), "127.0.0.1", 1, 0, "127.0.0.1"}};
  inRoomWithOther();
  // The notice names 777 while the player is in 501, and he is logged out all the same. The record
  // marked with kind 2 is that of 777.
  sendNotice(kRoomLocked, {kElsewhere});
  leaveWithReason(98);
  ac::RoomRecord room;
  ASSERT_TRUE(ac::CMngData::instance().getRoomInfo(room, kElsewhere));
  EXPECT_EQ(room.kind, 2);
}

TEST_F(RoomSettingsFlowTest, ARemovedRoomLogsOutOnlyForTheOwnRoom) {
  otherRooms = {{int32_t(kElsewhere), "127.0.0.1", 1, 0, "127.0.0.1"}};
  inRoomWithOther();
  sendNotice(kRoomRemoved, {kElsewhere});
  ASSERT_TRUE(listener.waitCall("deleteRoomListItem"));
  EXPECT_EQ(argsOf("deleteRoomListItem"), (Args{"777"}));
  quiet();
  // Removing another room drops its record and its list entry but parks no logout; the same notice
  // for the own room does, with reason 96.
  EXPECT_EQ(ac::CThingQueue::instance().parkedCount(67), 0u);
  EXPECT_EQ(listener.count("onLogoutRoom"), 0);
  ac::RoomRecord room;
  EXPECT_FALSE(ac::CMngData::instance().getRoomInfo(room, kElsewhere));

  sendNotice(kRoomRemoved, {kRoom});
  leaveWithReason(96);
}

// ---- the panel's password

TEST_F(RoomSettingsFlowTest, ThePanelReportsTheRoomPassword) {
  inRoomWithOther();
  net->getRoomPanelInfo();
  ASSERT_TRUE(roomPeer.answerPanel("room", "pw9"));
  ASSERT_TRUE(listener.waitCall("onFeedbackGetRoomPassword"));
  EXPECT_EQ(argsOf("onFeedbackGetRoomPassword"), (Args{"pw9"}));
}

TEST_F(RoomSettingsFlowTest, AFailedPanelOutsideARoomReportsAnEmptyPassword) {
  inLobby();
  net->getRoomPanelInfo();
  // No answer is given by the peer here: outside a room the request fails by itself, and the empty
  // password is its report.
  ASSERT_TRUE(listener.waitCall("onFeedbackGetRoomPassword"));
  EXPECT_EQ(argsOf("onFeedbackGetRoomPassword"), (Args{""}));
}

TEST_F(RoomSettingsFlowTest, AnUnansweredPanelInARoomIsAskedAgainEveryFiveTicks) {
  inRoomWithOther();
  net->getRoomPanelInfo();
  LobbyRequest request;
  ASSERT_TRUE(roomPeer.expect(rlkit::kRoomPanelInfo, request));
  tick(30);
  ASSERT_TRUE(roomPeer.expect(rlkit::kRoomPanelInfo, request));
  // Four ticks bring no request and the fifth does, which fixes the interval from both sides. The
  // first repeat above is given 30 ticks.
  tick(4);
  EXPECT_FALSE(roomPeer.expect(rlkit::kRoomPanelInfo, request, 500));
  tick(1);
  ASSERT_TRUE(roomPeer.expect(rlkit::kRoomPanelInfo, request));
  EXPECT_EQ(listener.count("onFeedbackGetRoomPassword"), 0);
}

// ---- the room data clear

TEST_F(RoomSettingsFlowTest, ClearingTheRoomDataEndsTheOpenSetAndForgetsThePendingKicks) {
  inRoomWithGroups();
  Net::_tNetRoomInfo wanted = stored();
  wanted.name = "renamed";
  setRoom(wanted);
  // Left unanswered so that the set stays open. The collection also has to end before the kick is
  // made, as it would swallow the kick's request.
  ASSERT_EQ(commandsOf(settingRequests()), (std::vector<uint16_t>{kName}));
  net->kickFromRoom(int(kOther));
  LobbyRequest request;
  ASSERT_TRUE(roomPeer.expect(kKickRequest, request));
  // Just the name request is counted; the kick is tracked in its own list.
  ASSERT_EQ(ac::CRoomInfo::instance().outstanding(), 1);
  net->clearRoomData();
  ASSERT_TRUE(waitUntil([&] { return logContains("clear room data!"); }));
  quiet();
  EXPECT_EQ(ac::CRoomInfo::instance().outstanding(), 0);
  EXPECT_TRUE(ac::CRoomInfo::instance().pendingKicks().empty());
  // The open set ends silently: clearing makes no report for it.
  EXPECT_EQ(listener.count("onSetRoomInfo"), 0);
  ASSERT_TRUE(listener.waitCall("addRoomGroup", 2));
  EXPECT_EQ(rowsOf({"addRoomGroup"}),
            (Rows{{"addRoomGroup", "1", "Pop", "true", "list:1"}, {"addRoomGroup", "2", "Rock", "false", "list:1"}}));
  // The next set is not refused as busy.
  setRoom(stored());
  ASSERT_TRUE(listener.waitCall("onSetRoomInfo"));
  EXPECT_EQ(argsOf("onSetRoomInfo"), (Args{"1", settingsText(86), "room:501"}));
}

}  // namespace
