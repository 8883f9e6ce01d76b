// The queue between the plug-in's thread and the main thread: order, drains, the pool,
// the logged-in-elsewhere flag and failing handlers.
#include <stdexcept>
#include <thread>

#include "BridgeFixture.h"

namespace nbtest {
namespace {

// The ids are deliberately out of numeric order, so a queue sorted or grouped by id would fail
// here.
TEST_F(BridgeTest, CallsFromAnotherThreadArriveInCallOrderWhateverTheirIds) {
  std::thread plugin([this] {
    bridge.deleteRoomGroup(7);                  // 136
    bridge.onLogin(0, "ok");                    // 0
    bridge.systemSpeak("hello");                // 18
    bridge.onStatisticsRoomMember(1, 2, 3, 4);  // 107
    bridge.deleteLobbyListItem(3);              // 3
    bridge.prepareGetMic();                     // 48
  });
  // Joining first makes sure that all six calls have been queued before the main thread looks.
  plugin.join();
  // waitingIds only looks into the queue; the messages are still there for dispatch.
  EXPECT_EQ(bridge.waitingIds(), (std::vector<int>{136, 0, 18, 107, 3, 48}));
  EXPECT_EQ(dispatch(),
            (std::vector<std::string>{"eventNetDeleteRoomGroup(7)", "eventNetOnLogin(0,ok)",
                                      "eventNetSystemSpeak(hello)", "eventNetOnStatisticsRoomMember(1,2,3,4)",
                                      "eventNetDeleteLobbyListItem(3)", "eventNetPrepareGetMic()"}));
  EXPECT_EQ(bridge.waitingCount(), 0u);
}

// The new message must land behind "second" and still be handled before processMsgQueue returns.
// The expected list has a single "during", so it also relies on the callback running for one event
// only; otherwise each event would post another.
TEST_F(BridgeTest, ACallMadeDuringTheDrainIsHandledInTheSameCall) {
  bridge.onLogin(0, "first");
  bridge.onLogin(0, "second");
  // The first event makes a call as the plug-in would; it goes behind "second".
  NetRecorder::onEvent = [this](NetRecorder&, const std::string&) { bridge.systemSpeak("during"); };
  EXPECT_EQ(dispatch(), (std::vector<std::string>{"eventNetOnLogin(0,first)", "eventNetOnLogin(0,second)",
                                                  "eventNetSystemSpeak(during)"}));
  EXPECT_EQ(bridge.waitingCount(), 0u);
}

TEST_F(BridgeTest, AStreamOfCallsWhileDrainingEndsOnceTheQueueIsEmpty) {
  // Written by the plug-in thread and read by the main thread, hence atomic.
  std::atomic<bool> done{false};
  std::thread plugin([&] {
    // The running number ends up in the event text, so a lost, repeated or swapped message shows.
    for (int i = 0; i < 2000; ++i) bridge.deleteFriendListItem(i);
    done = true;
  });
  std::vector<std::string> seen;
  // The order of the two checks matters. done is set after the last post, so once it reads true
  // the count covers everything. Asked the other way round, the last call could slip in between an
  // empty count and a true flag.
  while (!done || bridge.waitingCount() > 0) {
    // dispatch clears the recorder on each call, so the events are collected in seen.
    std::vector<std::string> frame = dispatch();
    seen.insert(seen.end(), frame.begin(), frame.end());
  }
  plugin.join();
  // ASSERT rather than EXPECT, because the loop below indexes seen up to 1999.
  ASSERT_EQ(seen.size(), 2000u);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(seen[i], "eventNetDeleteFriendListItem(" + std::to_string(i) + ")");
}

TEST_F(BridgeTest, AfterUnloadAWaitingMessageIsDroppedWithoutAHandler) {
  bridge.onLogin(1, "late");
  // Taken while the message's pack is in flight, so the pack is not in this count and must add one
  // when it returns.
  const size_t pool = bridge.poolSize();
  bridge.unloadPlugin();
  EXPECT_FALSE(bridge.isLoaded());
  EXPECT_EQ(bridge.handlerCount(), 0u);
  EXPECT_EQ(bridge.waitingCount(), 1u) << "unloading keeps what waits";
  EXPECT_TRUE(dispatch().empty());
  EXPECT_EQ(bridge.waitingCount(), 0u);
  EXPECT_EQ(bridge.poolSize(), pool + 1) << "the dropped message's pack went back to the pool";
  // The handler logs its name before anything else, so a missing line shows that it never ran.
  EXPECT_FALSE(logged(netLine("onLogin")));
}

// Records travel as heap copies the message owns: a message dropped after the unload, or
// still waiting when the bridge goes, frees them (the leak check of the sanitizer build).
TEST_F(BridgeTest, DroppedMessagesFreeTheRecordsTheyCarry) {
  Net::_tNetLobbyInfo lobby;
  Net::_tNetPlayerInfo player;
  // Beyond the usual small-string buffer, so the record owns a further allocation that has to go
  // with it.
  player.nick = "a nickname long enough to live on the heap";
  bridge.onLoginLobby(0, "dropped", lobby, player);
  {
    // A second bridge without a plug-in, whose scope ends while its message still waits; this
    // covers the destructor, the code below covers the drain.
    Net::CNetMgr gone;
    gone.onLoginLobby(0, "still waiting", lobby, player);
    EXPECT_EQ(gone.waitingCount(), 1u);
  }
  bridge.unloadPlugin();
  EXPECT_TRUE(dispatch().empty());
  EXPECT_EQ(bridge.waitingCount(), 0u);
}

// The release state unloads the plug-in from inside an event: the running handler
// survives its map being emptied, and what still waits is dropped.
TEST_F(BridgeTest, UnloadingFromInsideAnEventDropsWhatStillWaits) {
  Net::_tNetLobbyInfo l;
  Net::_tNetPlayerInfo p;
  // A message with two records, so the running handler still has something to free after the event
  // has emptied the map.
  bridge.onLoginLobby(0, "first", l, p);
  bridge.onLogin(0, "second");
  NetRecorder::onEvent = [this](NetRecorder&, const std::string&) { bridge.unloadPlugin(); };
  EXPECT_EQ(dispatch(), std::vector<std::string>{"eventNetOnLoginLobby(0,first,lobby:0:::0,player:0::1005:[])"});
  EXPECT_FALSE(bridge.isLoaded());
  EXPECT_EQ(bridge.waitingCount(), 0u);
  // One pack from the handler that was running and one from the dropped message.
  EXPECT_EQ(bridge.poolSize(), 2u);
}

TEST_F(BridgeTest, ARecycledPackIsEmptyWhenHandedOutAgain) {
  CDataPack* pack = bridge._getPack();
  // An int that gets read and a string that doesn't leave both old content and a moved read
  // position, and both have to be reset.
  pack->writeInt(5);
  pack->writeString("stale");
  (void)pack->readInt();
  bridge._freePack(pack);
  CDataPack* again = bridge._getPack();
  EXPECT_EQ(again, pack) << "the pool hands its packs out again";
  EXPECT_EQ(again->size(), 0);
  EXPECT_EQ(again->readPosition(), 0);
  again->writeInt(9);
  EXPECT_EQ(again->readInt(), 9) << "what is written next is what is read";
  bridge._freePack(again);
}

TEST_F(BridgeTest, PacksAreRecycledOnceTheyWereInFlight) {
  for (int i = 0; i < 3; ++i) bridge.onLogin(0, "x");
  dispatch();
  // All three were in flight at once, so three packs were needed; the rounds below use two at a
  // time.
  EXPECT_EQ(bridge.poolSize(), 3u);
  for (int round = 0; round < 5; ++round) {
    bridge.onChat2User(1, "a", "b");
    bridge.onLogin(0, "y");
    dispatch();
  }
  EXPECT_EQ(bridge.poolSize(), 3u) << "no new pack while the pool has one";
}

TEST_F(BridgeTest, AMessageIdWithoutHandlerIsDroppedSilently) {
  CDataPack* pack = bridge._getPack();
  pack->writeInt(1);
  // The handler table has no row for 133.
  bridge.post(133, pack);
  // Compared after the drain to show that the drop adds no line to the log.
  const size_t lines = log.lines().size();
  EXPECT_TRUE(dispatch().empty());
  EXPECT_EQ(log.lines().size(), lines);
  EXPECT_EQ(bridge.poolSize(), 1u);
}

// After the plug-in reported a login from elsewhere, the logouts and leaves it reports
// are not passed on until the next lobby or room login.
struct ElsewhereCase {
  // Also becomes the suffix of the test name, so it has to be unique and made of letters, digits
  // or underscores.
  const char* name;
  std::function<void(Net::CNetMgr&)> call;
  // The id under which the call posts when it is not suppressed.
  int id;
};

// Lets gtest print the case by its name in its output.
std::ostream& operator<<(std::ostream& os, const ElsewhereCase& c) { return os << c.name; }

class ElsewhereTest : public BridgeTest, public ::testing::WithParamInterface<ElsewhereCase> {};

// The flag is checked before each dispatch, which shows that the listener calls themselves set and
// clear it, not the handlers.
TEST_P(ElsewhereTest, PostsNothingUntilTheNextLogin) {
  const ElsewhereCase& c = GetParam();
  c.call(bridge);
  EXPECT_EQ(bridge.waitingIds(), std::vector<int>{c.id}) << "posted before";
  dispatch();

  bridge.onLoginElsewhere(1, "elsewhere");
  EXPECT_TRUE(bridge.isLoggedInElsewhere());
  c.call(bridge);
  c.call(bridge);
  // Just the report itself waits; both calls made after it left nothing.
  EXPECT_EQ(bridge.waitingIds(), std::vector<int>{108});
  dispatch();

  // A lobby login clears the flag.
  Net::_tNetLobbyInfo lobby;
  Net::_tNetPlayerInfo player;
  bridge.onLoginLobby(0, "", lobby, player);
  EXPECT_FALSE(bridge.isLoggedInElsewhere());
  c.call(bridge);
  EXPECT_EQ(bridge.waitingIds(), (std::vector<int>{4, c.id}));
  dispatch();

  // So does a room login.
  bridge.onLoginElsewhere(1, "again");
  // Suppressed again, so the final list must contain c.id once, behind the room login.
  c.call(bridge);
  Net::_tNetRoomInfo room;
  bridge.onLoginRoom(0, 0, "", room, player);
  c.call(bridge);
  EXPECT_EQ(bridge.waitingIds(), (std::vector<int>{108, 9, c.id}));
}

INSTANTIATE_TEST_SUITE_P(
    Suppressed, ElsewhereTest,
    ::testing::Values(ElsewhereCase{"onLogoutLobby", [](Net::CNetMgr& b) { b.onLogoutLobby(0, "bye"); }, 6},
                      ElsewhereCase{"onLogoutRoom", [](Net::CNetMgr& b) { b.onLogoutRoom(0, "bye"); }, 10},
                      ElsewhereCase{"deleteRoomUserListItem", [](Net::CNetMgr& b) { b.deleteRoomUserListItem(5); }, 39},
                      ElsewhereCase{"playerLeaveRoom", [](Net::CNetMgr& b) { b.playerLeaveRoom(5, "n", "why"); }, 82}),
    [](const ::testing::TestParamInfo<ElsewhereCase>& info) { return std::string(info.param.name); });

// The flag is no general block: a login result and a mic order deletion still go through.
TEST_F(BridgeTest, OtherCallsStillPostWhileLoggedInElsewhere) {
  bridge.onLoginElsewhere(1, "x");
  bridge.onLogin(0, "a");
  bridge.deleteRoomMicOrderListItem(3);
  EXPECT_EQ(bridge.waitingIds(), (std::vector<int>{108, 0, 36}));
}

TEST_F(BridgeTest, TheIgnoredEventPostsNothing) {
  bridge.onIgnoredEvent(1, 2, 3);
  EXPECT_EQ(bridge.waitingCount(), 0u);
  // The pool counts returned packs, so one that had been taken and given back would show as 1.
  EXPECT_EQ(bridge.poolSize(), 0u) << "no pack was taken";
}

// A failing handler is logged and the drain goes on; its pack returns to the pool and
// the records it read are freed.
TEST_F(BridgeTest, AHandlerThatThrowsDoesNotStopTheDrain) {
  // A string where onLogin expects an int makes the read itself fail, so no event is raised for
  // this message.
  CDataPack* wrong = bridge._getPack();
  wrong->writeString("not a number");
  bridge.post(0, wrong);  // onLogin reads an int first
  Net::_tNetLobbyInfo lobby;
  lobby.name = "thrown";
  Net::_tNetPlayerInfo player;
  bridge.onLoginLobby(0, "", lobby, player);
  bridge.onLogin(0, "after");
  // Hits the lobby login, the first message to reach its event, at a point where its handler holds
  // two records.
  NetRecorder::onEvent = [](NetRecorder&, const std::string&) { throw std::runtime_error("state failed"); };

  std::vector<std::string> events;
  EXPECT_NO_THROW(events = dispatch());
  EXPECT_EQ(events, (std::vector<std::string>{"eventNetOnLoginLobby(0,,lobby:0:thrown::0,player:0::1005:[])",
                                              "eventNetOnLogin(0,after)"}))
      << "the event that threw was still raised; the next message was handled in the same call";
  EXPECT_EQ(bridge.waitingCount(), 0u);
  // The third pack is that of the message handled normally.
  EXPECT_EQ(bridge.poolSize(), 3u) << "both failed messages returned their packs";
  EXPECT_TRUE(log.contains(1, "message 0 failed"));
  EXPECT_TRUE(log.contains(1, "message 4 failed: state failed"));
}

TEST_F(BridgeTest, AMessageWithoutItsRecordIsDroppedWithALogLine) {
  CDataPack* pack = bridge._getPack();
  // A null address passes the read and is caught by the presence check before the event.
  pack->writePointer(nullptr);
  bridge.post(1, pack);  // addLobbyListItem
  EXPECT_TRUE(dispatch().empty());
  EXPECT_TRUE(log.contains(1, "addLobbyListItem without its record"));
}

}  // namespace
}  // namespace nbtest
