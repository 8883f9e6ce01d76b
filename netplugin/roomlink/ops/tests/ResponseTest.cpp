/*
 * Checks how protocol callbacks become work for the thing engine: a CResponse call packs its
 * arguments into a byte record, and the thing parked at the matching wait id receives it. The
 * fixture parks a thing whose step copies that record into a Recorder, makes the call, pumps the
 * queue on the test's own thread and compares the bytes. The record format is checked alone first,
 * since the later expectations are written in it. Queue, link state and game data are
 * process-wide, so the fixture resets them before and after its cases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "PluginKit.h"
#include "RecordingListener.h"
#include "roomlink/app/GameApp.h"
#include "roomlink/data/MngData.h"
#include "roomlink/frame/LinkState.h"
#include "roomlink/frame/Log.h"
#include "roomlink/frame/Params.h"
#include "roomlink/frame/ThingQueue.h"
#include "roomlink/ops/ReplyRecord.h"
#include "roomlink/ops/Response.h"
#include "roomlink/steps/ThingList.h"

using ac::CReplyRecord;
using ac::CResponse;

namespace {

std::vector<uint8_t> bytesOf(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

// Steps that keep what they were given.
struct Recorder : ac::CThingList {
  std::vector<std::vector<uint8_t>> seen;
  std::vector<int32_t> codes;
  void keepCode(ac::CStepParams*) { codes.push_back(resultPtr()->code); }
  void keep(ac::CStepParams*) {
    ac::CStepParams* in = resultData();
    seen.emplace_back(in->data(), in->data() + in->length());
  }
};

// Runs every pending result and ready thing on the test's own list.
void pump(ac::CThingList& list) {
  ac::CThingQueue& q = ac::CThingQueue::instance();
  for (int guard = 0; guard < 1000; ++guard) {
    // Results go before ready things, since a result can make a parked thing ready. The loop ends
    // when both counts are zero, and 1000 rounds turn an engine that keeps feeding itself into a
    // failure instead of a hang.
    if (q.pendingResults())
      q.runNetResult(list);
    else if (q.readyCount())
      q.runReady(list);
    else
      return;
  }
  ADD_FAILURE() << "the engine did not settle";
}

class ResponseTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override {
    reset();
    CLog::instance().close();
  }
  static void reset() {
    // The singletons outlive a case. A parked thing, a link flag or an address page left from the
    // case before would change where the next record goes or whether a page counts as the first.
    ac::CThingQueue::instance().clearAll();
    ac::CLinkState::instance().reset();
    ac::CNetThings::resetAddressPage();
    ac::CMngData::instance().reset();
    ac::CMngData::instance().setDetectedNetType(0);
  }
  // Parks a thing whose only step keeps its result.
  void park(int32_t waitId) {
    ac::CThingsAdd* thing = ac::CThingsAdd::create();
    ASSERT_TRUE(thing);
    // The cast to the base step type is valid just because `list`, which runs the step, is a
    // Recorder. Run on another CThingList, keep() would write to members that are not there.
    ASSERT_TRUE(thing->pushWaitStep(nullptr, false, static_cast<ac::StepFn>(&Recorder::keep), waitId));
    ac::CThingsAdd::submit(thing);
    // submit() alone brings the thing to its wait, without a pump; the count proves that exactly
    // one thing is there to take the record.
    ASSERT_EQ(ac::CThingQueue::instance().parkedCount(waitId), 1u);
  }
  // A call and the one record it hands to the thing parked at its wait id.
  struct Delivery {
    const char* name;
    // A plain function pointer, so the lambdas in the tables can't capture; what they pass must be
    // a literal or a static.
    void (*call)(CResponse&);
    int32_t waitId;
    std::vector<uint8_t> record;
  };
  void expectDeliveries(const std::vector<Delivery>& cases) {
    for (const Delivery& c : cases) {
      SCOPED_TRACE(c.name);
      list.seen.clear();
      park(c.waitId);
      c.call(response);
      pump(list);
      ASSERT_EQ(list.seen.size(), 1u);
      EXPECT_EQ(list.seen[0], c.record);
      EXPECT_EQ(ac::CThingQueue::instance().parkedTotal(), 0u);
    }
  }

  Recorder list;
  CResponse response;
};

}  // namespace

// A text is stored as a four-byte count, low byte first, then its bytes and a 0, and the count
// includes the 0: "abc" gives 4. When the stated length passes the text's end the count stays as
// stated and the last byte becomes 0, so 'a' 'b' 0 'x' 'y' with 5 gives 5, not 6. A cap of 0 means
// no limit; a cap of 4 leaves three letters and the 0.
TEST(ReplyRecordTest, CountedTexts) {
  struct Case {
    const char* text;
    int32_t n;
    int32_t cap;
    std::vector<uint8_t> bytes;
  };
  const char padded[] = {'a', 'b', 0, 'x', 'y'};
  const Case cases[] = {
      {"abc", 3, 0, bytesOf({4, 0, 0, 0, 'a', 'b', 'c', 0})},
      {"abc", 2, 0, bytesOf({3, 0, 0, 0, 'a', 'b', 0})},           // a shorter stated length cuts
      {padded, 5, 0, bytesOf({5, 0, 0, 0, 'a', 'b', 0, 'x', 0})},  // a longer one is kept, last byte 0
      {"abcdef", 6, 4, bytesOf({4, 0, 0, 0, 'a', 'b', 'c', 0})},   // the cap cuts and terminates
      {"", 0, 0, bytesOf({1, 0, 0, 0, 0})},
      {nullptr, 0, 0, bytesOf({1, 0, 0, 0, 0})},
      {"abc", -5, 0, bytesOf({1, 0, 0, 0, 0})},  // a negative length reads nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "null");
    CReplyRecord record;
    record.putText(c.text, c.n, c.cap);
    EXPECT_EQ(record.bytes(), c.bytes);
  }
}

TEST(ReplyRecordTest, CountedArrays) {
  const int16_t ids[] = {7, -1};
  CReplyRecord record;
  record.putArray(2, ids, 2);
  EXPECT_EQ(record.bytes(), bytesOf({2, 0, 0, 0, 7, 0, 0xff, 0xff}));
  CReplyRecord none;
  none.putArray(3, nullptr, 4);
  EXPECT_EQ(none.size(), 0) << "a count without elements writes nothing at all";
  CReplyRecord empty;
  // A count of zero is a real empty list and still writes its four bytes, unlike a count with no
  // elements behind it.
  empty.putArray(0, nullptr, 4);
  EXPECT_EQ(empty.bytes(), bytesOf({0, 0, 0, 0}));
}

// The record is a four-byte event code, 1 connected, 2 timed out, 0 closed, and one byte with the
// close reason. The reason keeps its low byte, so 0x104 arrives as 4. The lobby's close goes to
// wait id 4 while its other two events go to 3; the other tunnels use one id for all three.
TEST_F(ResponseTest, LinkEventsByTunnel) {
  const std::vector<Delivery> cases = {
      {"auth connected", [](CResponse& r) { r.OnAuthConnected(); }, 1, bytesOf({1, 0, 0, 0, 0})},
      {"lobby connected", [](CResponse& r) { r.OnLobbyConnected(); }, 3, bytesOf({1, 0, 0, 0, 0})},
      {"room connected", [](CResponse& r) { r.OnRoomConnected(); }, 5, bytesOf({1, 0, 0, 0, 0})},
      {"channel list connected", [](CResponse& r) { r.OnChannellistConnected(); }, 2, bytesOf({1, 0, 0, 0, 0})},
      {"auth time-out", [](CResponse& r) { r.OnAuthConnectTimeout(); }, 1, bytesOf({2, 0, 0, 0, 0})},
      {"lobby time-out", [](CResponse& r) { r.OnLobbyConnectTimeout(); }, 3, bytesOf({2, 0, 0, 0, 0})},
      {"room time-out", [](CResponse& r) { r.OnRoomConnectTimeout(); }, 5, bytesOf({2, 0, 0, 0, 0})},
      {"channel list time-out", [](CResponse& r) { r.OnChannellistConnectTimeout(); }, 2, bytesOf({2, 0, 0, 0, 0})},
      {"auth closed", [](CResponse& r) { r.OnAuthClosed(2); }, 1, bytesOf({0, 0, 0, 0, 2})},
      {"lobby closed", [](CResponse& r) { r.OnLobbyClosed(1); }, 4, bytesOf({0, 0, 0, 0, 1})},
      {"room closed", [](CResponse& r) { r.OnRoomClosed(0x104); }, 5, bytesOf({0, 0, 0, 0, 4})},
      {"channel list closed", [](CResponse& r) { r.OnChannellistClosed(3); }, 2, bytesOf({0, 0, 0, 0, 3})},
  };
  expectDeliveries(cases);
}

TEST_F(ResponseTest, LogLinesCarryThePrefixAndAreCut) {
  rlkit::ClientFolder folder;
  CLog::instance().setFolder(folder.logFolder());
  response.OnLog("conn %s tunnel ok!", "lobby");
  const std::string longText(2000, 'x');
  response.OnLog(nullptr);
  response.OnLog("%s", longText.c_str());
  const std::vector<std::string> lines = folder.logLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(folder.logHas("\tNET_UTIL:conn lobby tunnel ok!"));
  EXPECT_TRUE(folder.logHas("\tNET_UTIL:")) << "a null format leaves the prefix";
  const size_t tab = lines[2].find('\t');
  ASSERT_NE(tab, std::string::npos);
  // The 9 bytes of the prefix count toward the limit, so 1014 of the 2000 letters are left.
  EXPECT_EQ(lines[2].size() - tab - 1, 1023u) << "prefix and text fit in 1023 bytes";
  EXPECT_EQ(lines[2].compare(tab + 1, 9, "NET_UTIL:"), 0);
}

TEST_F(ResponseTest, FirstAddressPageSetsTheDetectedNetworkType) {
  struct Case {
    const char* first;
    const char* second;
    int8_t type;
  };
  // "name=1" gives type 1, another or missing value after "name=" gives 2, and a page without
  // "name=" gives 0. That last page still uses up the first turn.
  const Case cases[] = {
      {"ip=1.2.3.4&name=1", "name=2", 1},
      {"name=2", "name=1", 2},
      {"name=", "name=1", 2},
      {"nothing here", "name=1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    reset();
    response.RecvWebPage(c.first, static_cast<int>(std::strlen(c.first)));
    pump(list);
    EXPECT_EQ(ac::CMngData::instance().detectedNetType(), c.type);
    response.RecvWebPage(c.second, static_cast<int>(std::strlen(c.second)));
    pump(list);
    EXPECT_EQ(ac::CMngData::instance().detectedNetType(), c.type) << "a later page changes nothing";
  }
  // A malformed page is an empty one.
  reset();
  response.RecvWebPage(nullptr, -5);
  pump(list);
  EXPECT_EQ(ac::CMngData::instance().detectedNetType(), 0);
  // A page that ends without its terminator is read no further than its length.
  reset();
  // Without a 0 at the end, a string function run on the raw page would read on past the array;
  // the six bytes must be enough to find type 1.
  const char unterminated[] = {'n', 'a', 'm', 'e', '=', '1'};
  response.RecvWebPage(unterminated, sizeof unterminated);
  pump(list);
  EXPECT_EQ(ac::CMngData::instance().detectedNetType(), 1);
}

TEST_F(ResponseTest, SlotsWithoutAFeatureDoNothing) {
  response.RecvChatToUser(0, 5, "hi", 2);
  response.RecvLuckMultiple(1, 2, 3, 4);
  response.RecvRoomReply1058(0, 1);
  response.RecvIdxAuth(0, 1000, "t", 1);
  pump(list);
  EXPECT_EQ(ac::CThingQueue::instance().pendingResults(), 0u);
  EXPECT_EQ(ac::CThingQueue::instance().readyCount(), 0u);
  EXPECT_TRUE(list.seen.empty());
}

TEST_F(ResponseTest, AGiftBroadcastThatCouldNotBeReadReportsNothing) {
  rlkit::RecordingListener calls;
  ac::setNetListener(&calls);
  response.RecvGiftInfo(-1, 0, 0, 0, 0, 0);
  EXPECT_EQ(ac::CThingQueue::instance().readyCount(), 0u);
  response.RecvGiftInfo(0, 3, 10, 20, 30, 40);
  pump(list);
  // `calls` is local and an ASSERT can return early, so the listener is detached before the checks
  // that follow the pump.
  ac::setNetListener(nullptr);
  const std::vector<rlkit::ListenerCall> seen = calls.calls();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].name, "_broadcastGift2");
  // The last two figures change places on the way: 30 and 40 reach the listener as 40 and 30.
  EXPECT_EQ(seen[0].args, (std::vector<std::string>{"3", "10", "20", "40", "30"}));
}

// The record starts with a four-byte code and an idx. A refusal carries the code from the call,
// 2019 = 0x07e3 as e3 07; success writes 0 whatever that code was, as with 2006. The notices have
// no code of their own, so a refused one gets -1.
TEST_F(ResponseTest, FriendRepliesGoToTheirWaitIds) {
  const std::vector<Delivery> cases = {
      // The own request's answer: a refusal to 34, a taken one to 35; the notice the other way round.
      {"add friend refused", [](CResponse& r) { r.RecvAddFriend(-1, 2019, 5); }, 34,
       bytesOf({0xe3, 0x07, 0, 0, 5, 0, 0, 0})},
      {"add friend taken", [](CResponse& r) { r.RecvAddFriend(0, 2006, 5); }, 35, bytesOf({0, 0, 0, 0, 5, 0, 0, 0})},
      {"add friend notice", [](CResponse& r) { r.RecvAddFriendNotice(0, 5); }, 34, bytesOf({0, 0, 0, 0, 5, 0, 0, 0})},
      {"add friend notice refused", [](CResponse& r) { r.RecvAddFriendNotice(1, 5); }, 35,
       bytesOf({0xff, 0xff, 0xff, 0xff, 5, 0, 0, 0})},
      {"add black", [](CResponse& r) { r.RecvAddBlack(0, 2021, 6); }, 36, bytesOf({0, 0, 0, 0, 6, 0, 0, 0})},
      {"add black refused", [](CResponse& r) { r.RecvAddBlack(-1, 2024, 6); }, 36,
       bytesOf({0xe8, 0x07, 0, 0, 6, 0, 0, 0})},
      {"del friend refused", [](CResponse& r) { r.RecvDelFriend(-1, 2020, 7); }, 37,
       bytesOf({0xe4, 0x07, 0, 0, 7, 0, 0, 0})},
      {"del black", [](CResponse& r) { r.RecvDelBlack(0, 2021, 8); }, 38, bytesOf({0, 0, 0, 0, 8, 0, 0, 0})},
      // The location: the friend when it worked, the request's context when it did not.
      {"friend location", [](CResponse& r) { r.RecvQueryFriendLocation(0, 0, 9, 11, 301, 44); }, 17,
       bytesOf({0, 0, 0, 0, 9, 0, 0, 0, 11, 0, 0, 0, 0x2d, 1, 0, 0})},
      {"friend location refused", [](CResponse& r) { r.RecvQueryFriendLocation(-1, 2005, 9, 0, 0, 44); }, 17,
       bytesOf({0xd5, 0x07, 0, 0, 44, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
  };
  ac::CLinkState::instance().lobbyLinkUp = true;
  expectDeliveries(cases);
}

TEST_F(ResponseTest, RoomListRepliesGoToTheirWaitIds) {
  static RoomEntryRecord entry{};
  entry.roomId = 300;
  static RoomSimpleRecord simple{};
  simple.roomId = 301;
  static const RoomEntryList entries{1, &entry};
  static const RoomSimpleList simples{1, &simple};
  static RoomInfoRecord info{};
  info.idx = 302;
  struct Case {
    const char* name;
    void (*call)(CResponse&);
    int32_t waitId;
    std::vector<uint8_t> head;
    size_t size;
  };
  // A refused list ends after its four-byte code, while a missing room information block is turned
  // into code -1 followed by a block of full size. The simple form has no mode in its reply and
  // writes 99 between code and count.
  const Case cases[] = {
      {"room list", [](CResponse& r) { r.RecvRoomListEx(0, &entries); }, 24, bytesOf({0, 0, 0, 0, 1, 0, 0, 0}),
       8 + sizeof(RoomEntryRecord)},
      {"room list refused", [](CResponse& r) { r.RecvRoomListEx(-1, nullptr); }, 24, bytesOf({0xff, 0xff, 0xff, 0xff}),
       4},
      {"simple information: mode 99", [](CResponse& r) { r.RecvGetRoomSimpleInfo(0, 2000, &simples); }, 25,
       bytesOf({0, 0, 0, 0, 99, 0, 0, 0, 1, 0, 0, 0, 0x2d, 1, 0, 0}), 12 + sizeof(RoomSimpleRecord)},
      {"simple information: the reply's mode", [](CResponse& r) { r.RecvGetRoomSimpleInfoEx(0, 2000, &simples, 2); },
       25, bytesOf({0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0}), 12 + sizeof(RoomSimpleRecord)},
      {"simple information refused", [](CResponse& r) { r.RecvGetRoomSimpleInfo(-1, 2005, nullptr); }, 25,
       bytesOf({0xd5, 0x07, 0, 0}), 4},
      {"online time", [](CResponse& r) { r.RecvGetOnlineTime(5, 6, 7); }, 48,
       bytesOf({5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0}), 12},
      {"creation refused", [](CResponse& r) { r.RecvCreateRoom(-1, 3049, nullptr); }, 32, bytesOf({0xe9, 0x0b, 0, 0}),
       4},
      {"creation", [](CResponse& r) { r.RecvCreateRoom(0, 0, &entry); }, 32, bytesOf({0, 0, 0, 0}),
       4 + sizeof(RoomEntryRecord)},
      {"room information", [](CResponse& r) { r.RecvGetRoomInfo(0, &info); }, 27, bytesOf({0, 0, 0, 0, 0x2e, 1, 0, 0}),
       4 + sizeof(RoomInfoRecord)},
      {"room information without a block", [](CResponse& r) { r.RecvGetRoomInfo(0, nullptr); }, 27,
       bytesOf({0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0}), 4 + sizeof(RoomInfoRecord)},
  };
  ac::CLinkState::instance().lobbyLinkUp = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list.seen.clear();
    park(c.waitId);
    c.call(response);
    pump(list);
    ASSERT_EQ(list.seen.size(), 1u);
    EXPECT_EQ(list.seen[0].size(), c.size);
    // A wrong size doesn't stop the case, so the shorter of the two lengths keeps the copy inside
    // the record.
    EXPECT_EQ(
        std::vector<uint8_t>(list.seen[0].begin(), list.seen[0].begin() + std::min(c.head.size(), list.seen[0].size())),
        c.head);
    EXPECT_EQ(ac::CThingQueue::instance().parkedTotal(), 0u);
  }
}

TEST_F(ResponseTest, TheRoomInformationWalkSkipsTemporaryRoomsAndStopsAtTheFirstRefusal) {
  // No protocol client runs: every request is refused.
  ac::CLinkState::instance().lobbyLinkUp = true;
  ac::CMngData& data = ac::CMngData::instance();
  const auto walk = [&] {
    ac::CThingsAdd* thing = ac::CThingsAdd::create();
    ASSERT_TRUE(thing);
    thing->pushRunStep(nullptr, static_cast<ac::StepFn>(&Recorder::keepCode));
    thing->pushRunStep(nullptr, static_cast<ac::StepFn>(&ac::CMngRequest::refreshRoomInfos));
    ac::CThingsAdd::submit(thing);
    pump(list);
  };
  // The first walk finds just the temporary room 301 (kind 2) and ends with 0. The second also
  // finds 302 and 303 of kind 1; the refusal of the first request gives -1, and the walk ends
  // without waiting.
  ac::RoomRecord room{};
  room.roomId = 301;
  room.kind = 2;
  data.setRoomInfo(room);
  walk();
  room.roomId = 302;
  room.kind = 1;
  data.setRoomInfo(room);
  room.roomId = 303;
  data.setRoomInfo(room);
  walk();
  EXPECT_EQ(list.codes, (std::vector<int32_t>{0, -1})) << "a temporary room asks nothing";
  EXPECT_EQ(ac::CThingQueue::instance().parkedTotal(), 0u) << "the refused room's thing is gone, the walk stopped";
  EXPECT_EQ(ac::CThingQueue::instance().readyCount(), 0u);
}

TEST_F(ResponseTest, TheRoomStateAlwaysCarriesTheSingersEntry) {
  static const int32_t users[] = {900};
  static const RoomManagerEntry managers[] = {{901, 4}};
  const MicQueueRecord singer{902, 7, 0, 3, 0, 0, 0, 0, 1};
  // With nobody singing the entry is still written, with idx 0, so the fields behind it keep their
  // offsets.
  for (const MicQueueRecord* current : {static_cast<const MicQueueRecord*>(nullptr), &singer}) {
    SCOPED_TRACE(current ? "a singer" : "nobody sings");
    RoomAllInfoRecord room{};
    room.userCount = 1;
    room.users = users;
    room.vjIdx = 5;
    room.current = current;
    room.managerCount = 1;
    room.managers = managers;
    room.text = "t";
    std::strcpy(room.telecomIp, "1.2.3.4");
    room.telecomPort = 8001;
    std::strcpy(room.netcomIp, "5.6.7.8");
    room.netcomPort = 8002;
    ac::CLinkState::instance().roomLinkUp = true;
    list.seen.clear();
    park(65);
    response.RecvGetRoomAllInfomation(0, 3000, &room, 0);
    pump(list);
    ASSERT_EQ(list.seen.size(), 1u);
    const std::vector<uint8_t>& got = list.seen[0];
    // R, one user, no queue, the VJ holder, then the singer's 24 bytes.
    ASSERT_EQ(got.size(), 4u + 8 + 4 + 4 + 24 + 12 + 6 + 12 + 2 + 12 + 2);
    // The code takes bytes 0 to 3, the user list 4 to 11, the empty queue's count 12 to 15, the VJ
    // 16 to 19 and the singer 20 to 43. The managers start at 44: count 1, then 901 = 0x385 as 85
    // 03. The text "t" takes 6 bytes and each address 12, count and 0 included, for 90 in total.
    EXPECT_EQ(std::vector<uint8_t>(got.begin() + 16, got.begin() + 20), bytesOf({5, 0, 0, 0}));
    int32_t singerIdx = -1;
    std::memcpy(&singerIdx, got.data() + 20, 4);
    EXPECT_EQ(singerIdx, current ? 902 : 0);
    // The manager list follows the entry.
    EXPECT_EQ(std::vector<uint8_t>(got.begin() + 44, got.begin() + 52), bytesOf({1, 0, 0, 0, 0x85, 3, 0, 0}));
  }
}
