// The plug-in's exports and its start and stop, against the loopback peers.
// The protocol client starts once per process; each case runs in its own.
#include <gtest/gtest.h>

#include <string>

#include <filesystem>
#include <mutex>
#include <vector>

#include "MachineTree.h"
#include "PluginKit.h"
#include "RecordingListener.h"
#include "gameserver/GameServerPeer.h"
#include "http/ScriptedHttpPeer.h"
#include "net/NetPlugin.h"
#include "oskit/Profile.h"
#include "roomlink/app/GameApp.h"
#include "roomlink/app/LogicThread.h"
#include "roomlink/data/MachineInfo.h"
#include "roomlink/data/MngData.h"
#include "roomlink/data/MngStr.h"
#include "roomlink/frame/GameTime.h"
#include "roomlink/frame/Log.h"
#include "roomlink/frame/Params.h"
#include "roomlink/frame/ThingQueue.h"
#include "roomlink/frame/TimerMgr.h"
#include "wire/RequestBase.h"

using ac::CGameApp;
using rlkit::ClientFolder;
using rlkit::RecordingListener;
using rlkit::waitUntil;

namespace {

// Steps that keep the records they resume with.
struct Recorder : ac::CThingList {
  // Steps run on the logic thread while the test thread polls count(), so both sides take this
  // lock before touching the vector.
  std::mutex lock;
  std::vector<std::vector<uint8_t>> seen;
  // Ignores the step's own parameters and reads the result the thing was resumed with. The bytes
  // are copied, so a test can compare them after the step has ended.
  void keep(ac::CStepParams*) {
    ac::CStepParams* in = resultData();
    std::lock_guard<std::mutex> hold(lock);
    seen.emplace_back(in->data(), in->data() + in->length());
  }
  size_t count() {
    std::lock_guard<std::mutex> hold(lock);
    return seen.size();
  }
};

// Runs the plug-in on a clock that only moves when a test calls onTick(), so a case can count
// ticks exactly. The logic thread itself is real, which is why effects of its work are polled with
// waitUntil() or waitCall() rather than read at once.
class GameAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ac::MMTimer::setManualTicks(true);
    ac::CLogicThread::instance().setThingList(&list);
  }
  void TearDown() override {
    // The plug-in goes first: its logic thread may still run steps of the list until it has
    // stopped. Only then can the list be detached, and it must be, because the thread object
    // outlives this fixture.
    destroyNetPlugin();
    ac::CLogicThread::instance().setThingList(nullptr);
    ac::CThingQueue::instance().clearAll();
    ac::setNetListener(nullptr);
    CLog::instance().close();
    ac::MMTimer::setManualTicks(false);
  }
  // Submits a thing whose single step waits for the result `waitId` and then keeps its record.
  // Submitting returns before the thing is parked, so callers poll parkedCount() before they cause
  // the result.
  void park(int32_t waitId) {
    ac::CThingsAdd* thing = ac::CThingsAdd::create();
    ASSERT_TRUE(thing);
    ASSERT_TRUE(thing->pushWaitStep(nullptr, false, static_cast<ac::StepFn>(&Recorder::keep), waitId));
    ac::CThingsAdd::submit(thing);
  }
  Recorder list;
  RecordingListener listener;
};

// Builds the five bytes of a link record: the state in four bytes, lowest first, then the reason
// in one. linkRecord(0, 1) gives 0, 0, 0, 0, 1. Only the low byte of the state is filled in, so it
// must stay below 256.
std::vector<uint8_t> linkRecord(int state, int reason) {
  return {static_cast<uint8_t>(state), 0, 0, 0, static_cast<uint8_t>(reason)};
}

}  // namespace

TEST_F(GameAppTest, WithoutAListenerNothingStarts) {
  ClientFolder folder;
  folder.writeSettings("[MSG]\r\nROOM_LOGIN_EPWD=\xc3\xdc\xc2\xeb\xb4\xed\xce\xf3\r\n");
  // A null listener makes the call return null, yet the settings, the texts and the log are set up
  // on the way, as the checks below show.
  EXPECT_EQ(createNetPlugin(folder.directory().c_str(), nullptr), nullptr);
  EXPECT_FALSE(ac::CLogicThread::instance().started());
  EXPECT_FALSE(CGameApp::instance().running());
  EXPECT_FALSE(CGameApp::instance().clock().running());
  Net::INetGameInfo* info = getNetGameInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->getMicQueueCount(), 0);
  // The data, the texts and the log are ready all the same.
  EXPECT_EQ(ac::CMngData::instance().giftTime(), 30u) << "GIFT/TIME missing";
  // The value must come back byte for byte as it stands in the settings, with no change of
  // character set.
  EXPECT_EQ(ac::CMngStr::instance().getText("", 3007), "\xc3\xdc\xc2\xeb\xb4\xed\xce\xf3");
  const std::vector<std::string> lines = folder.logLines();
  ASSERT_GE(lines.size(), 2u);
  // Each line opens with a time stamp that differs on every run, so the comparison starts at the
  // first tab.
  EXPECT_EQ(lines[0].substr(lines[0].find('\t')), "\tlog test!");
  EXPECT_EQ(lines[1].substr(lines[1].find('\t')), "\tERROR: error test!");
  EXPECT_EQ(folder.logFile(), CLog::instance().fileName());
}

TEST_F(GameAppTest, GiftTimeFromTheSettings) {
  ClientFolder folder;
  folder.writeSettings("[GIFT]\r\nTIME=45\r\n");
  createNetPlugin(folder.directory().c_str(), nullptr);
  EXPECT_EQ(ac::CMngData::instance().giftTime(), 45u);
}

TEST_F(GameAppTest, HardwareChangeAgainstTheLastRunsSummary) {
  ClientFolder folder;
  // The stored summary differs from the probed machine, which makes this the changed case. The
  // HTTP entry is there to show that writing INFO back leaves other sections alone. With no
  // listener nothing starts, so "keep" is not used as an address.
  folder.writeSettings("[SYSTEM]\r\nINFO=cup:00000000 | mac:| hard:other | mem:1\r\n[HTTP]\r\nADDRESS=keep\r\n");
  rlkit::MachineTree machine;
  machine.typicalMachine();
  ac::getMachineInfo().setProbe(&machine);
  ac::CMngData& data = ac::CMngData::instance();
  // The flag lives in a process-wide object. Clearing it first makes a later true the work of this
  // create call.
  data.setHardwareChanged(false);
  createNetPlugin(folder.directory().c_str(), nullptr);
  const std::string summary = ac::getMachineInfo().summary;
  EXPECT_EQ(summary, "cup:000906EA | mac:00-11-22-33-44-55 | hard:WD123 | mem:8192");
  EXPECT_TRUE(data.hardwareChanged());
  EXPECT_STREQ(data.machineText(), summary.c_str());
  Os::CProfile settings(folder.settingsPath());
  EXPECT_EQ(settings.getString("SYSTEM", "INFO", ""), summary) << "the new summary is written back";
  EXPECT_EQ(settings.getString("HTTP", "ADDRESS", ""), "keep") << "and nothing else";

  // The same machine again: the file is not written, the flag stays clear.
  data.setHardwareChanged(false);
  const auto written = std::filesystem::last_write_time(folder.settingsPath());
  // Moves the file's time back by an hour. A rewrite would bring it up to the present, which shows
  // even where file times are coarse or both runs fall within the same moment.
  std::filesystem::last_write_time(folder.settingsPath(), written - std::chrono::hours(1));
  createNetPlugin(folder.directory().c_str(), nullptr);
  EXPECT_FALSE(data.hardwareChanged());
  EXPECT_EQ(std::filesystem::last_write_time(folder.settingsPath()), written - std::chrono::hours(1));
  // The probe is a local object while the machine info lives on, so the pointer is taken back
  // before the probe goes out of scope.
  ac::getMachineInfo().setProbe(nullptr);
}

TEST_F(GameAppTest, WithoutTheLogFolderNothingIsWritten) {
  // The false argument leaves the log folder out. Opening the log must not create it.
  ClientFolder folder(false);
  EXPECT_EQ(createNetPlugin(folder.directory().c_str(), nullptr), nullptr);
  EXPECT_FALSE(std::filesystem::exists(folder.logFolder()));
}

TEST_F(GameAppTest, StartsAndStops) {
  ClientFolder folder;
  Net::INet* net = createNetPlugin(folder.directory().c_str(), &listener);
  ASSERT_NE(net, nullptr);
  EXPECT_TRUE(CGameApp::instance().running());
  EXPECT_TRUE(ac::CLogicThread::instance().threadRunning());
  EXPECT_TRUE(CGameApp::instance().clock().running());
  EXPECT_TRUE(ac::CTimerMgr::instance().isRunning(ac::kKeepAlive));
  EXPECT_EQ(ac::netListener(), &listener);

  destroyNetPlugin();
  EXPECT_FALSE(CGameApp::instance().running());
  EXPECT_FALSE(ac::CLogicThread::instance().started());
  EXPECT_FALSE(CGameApp::instance().clock().running());
  EXPECT_EQ(ac::timertable::size(), 0u) << "stopping the clock removes every timer";
  peer::GameServerPeer lobby;
  // The port is passed as a signed short, so one above 32767 turns negative but keeps its 16 bits:
  // 50000 becomes -15536. The call's result is not checked. What counts is that no connection
  // reaches the peer within the wait below.
  GetRequestInstance().ConnectLobby("127.0.0.1", static_cast<short>(lobby.port()), 5);
  EXPECT_FALSE(lobby.Accept(300)) << "the protocol client is stopped";
  destroyNetPlugin();  // a second stop is harmless
  EXPECT_FALSE(CGameApp::instance().running());
}

TEST_F(GameAppTest, SecondCreateTouchesNothing) {
  ClientFolder folder;
  folder.writeSettings("[MSG]\r\nROOM_LOGIN_EPWD=first\r\n[GIFT]\r\nTIME=40\r\n");
  ASSERT_NE(createNetPlugin(folder.directory().c_str(), &listener), nullptr);
  ClientFolder other;
  // Every value differs from the first folder's, so a second create that loaded anything before
  // giving up would show in one of the checks below.
  other.writeSettings("[MSG]\r\nROOM_LOGIN_EPWD=second\r\n[GIFT]\r\nTIME=50\r\n");
  RecordingListener intruder;
  EXPECT_EQ(createNetPlugin(other.directory().c_str(), &intruder), nullptr);
  EXPECT_EQ(ac::netListener(), &listener) << "the running plug-in keeps reporting to its listener";
  EXPECT_EQ(ac::CMngStr::instance().getText("", 3007), "first");
  EXPECT_EQ(ac::CMngData::instance().giftTime(), 40u);
  EXPECT_EQ(CLog::instance().fileName(), folder.logFile());
  EXPECT_TRUE(CGameApp::instance().running());
}

TEST_F(GameAppTest, AFailedStartStopsWhatHadStarted) {
  ClientFolder folder;
  ASSERT_NE(createNetPlugin(folder.directory().c_str(), &listener), nullptr);
  destroyNetPlugin();
  // The protocol client runs once per load: this start fails at the client.
  EXPECT_EQ(createNetPlugin(folder.directory().c_str(), &listener), nullptr);
  EXPECT_FALSE(CGameApp::instance().running());
  EXPECT_FALSE(CGameApp::instance().clock().running()) << "the clock is stopped again";
  EXPECT_FALSE(ac::CLogicThread::instance().started()) << "no logic thread";
  EXPECT_TRUE(folder.logHas("ERROR: protocol client did not start"));
}

TEST_F(GameAppTest, StopWaitsForTheLinksAtMostSixHundredAndOneChecks) {
  ClientFolder folder;
  ASSERT_NE(createNetPlugin(folder.directory().c_str(), &listener), nullptr);
  int pauses = 0;
  // The first function says the links are still up and the second stands in for the pause between
  // checks. With the first one always true only the limit ends the wait, and counting instead of
  // sleeping keeps the case quick.
  CGameApp::instance().setLinkWait([] { return true; }, [&] { ++pauses; });
  destroyNetPlugin();
  EXPECT_EQ(CGameApp::instance().lastLinkChecks(), 601);
  // As many pauses as checks: a pause follows each check that finds the links up, the last one
  // included.
  EXPECT_EQ(pauses, 601);
  EXPECT_FALSE(CGameApp::instance().running());
  // Links that are down end the wait at the first check.
  int checks = 0;
  // This condition would hold twice and fail on the third call, but it isn't consulted: the
  // plug-in is already stopped. The recorded number still goes from 601 to 0, so stop() resets it
  // even with nothing to do.
  CGameApp::instance().setLinkWait([&] { return ++checks < 3; }, [] {});
  CGameApp::instance().stop();
  EXPECT_EQ(CGameApp::instance().lastLinkChecks(), 0) << "nothing to wait for once stopped";
  // Both functions capture locals of this test by reference, and TearDown() stops the plug-in once
  // more. They have to be removed before those locals are gone.
  CGameApp::instance().setLinkWait(nullptr, nullptr);
}

TEST_F(GameAppTest, TimerTwoAsksForTheNetworkCheckEveryThirtiethEvent) {
  ClientFolder folder;
  ASSERT_NE(createNetPlugin(folder.directory().c_str(), &listener), nullptr);
  ac::CGameTime& clock = CGameApp::instance().clock();
  // A period of 1, not one-shot and not fired at once, so each onTick() below is exactly one event
  // of this timer.
  ac::CTimerMgr::instance().startTimer(ac::kMachineLoad, 1, false, false);
  for (int i = 0; i < 29; ++i) clock.onTick();
  // Ends at tick 59, one short of the second request, so a single call is expected. The next loop
  // ends at 89, past 60 but short of 90. Asking on every 29th event would give three calls, at 29,
  // 58 and 87.
  for (int i = 0; i < 30; ++i) clock.onTick();
  ASSERT_TRUE(listener.waitCall("setCheckAvNet", 1));
  for (int i = 0; i < 30; ++i) clock.onTick();
  ASSERT_TRUE(listener.waitCall("setCheckAvNet", 2));
  ac::CTimerMgr::instance().stopTimer(ac::kMachineLoad);
  destroyNetPlugin();
  // Counted after the stop, when the logic thread has ended and can add no late call.
  EXPECT_EQ(listener.count("setCheckAvNet"), 2) << "on the 30th event and on the 60th, not the 29th";
}

TEST_F(GameAppTest, TimerThreeFiresOnceAfterSixtyTicks) {
  ClientFolder folder;
  ASSERT_NE(createNetPlugin(folder.directory().c_str(), &listener), nullptr);
  ac::CMngData::instance().setLobbyReconnects(3);
  ac::CGameTime& clock = CGameApp::instance().clock();
  ac::CTimerMgr::instance().startTimer(ac::kReconnectReset, 60, true, false);
  for (int i = 0; i < 59; ++i) clock.onTick();
  EXPECT_EQ(ac::CMngData::instance().lobbyReconnects(), 3);
  clock.onTick();
  // A one-shot timer leaves the table within the tick that fires it, so this can be read at once.
  // The counter is reset later, outside the tick, and has to be polled.
  EXPECT_FALSE(ac::CTimerMgr::instance().isRunning(ac::kReconnectReset));
  EXPECT_TRUE(waitUntil([] { return ac::CMngData::instance().lobbyReconnects() == 0; }));
  ac::CMngData::instance().setLobbyReconnects(2);
  // The last argument fires the timer without waiting for its 60 ticks. No onTick() follows, so
  // the reset can't come from the countdown.
  ac::CTimerMgr::instance().startTimer(ac::kReconnectReset, 60, true, true);
  EXPECT_TRUE(waitUntil([] { return ac::CMngData::instance().lobbyReconnects() == 0; })) << "fire now";
}

TEST_F(GameAppTest, AddressPageIsAskedOnceAtStart) {
  peer::ScriptedHttpPeer http;
  ASSERT_TRUE(http.running());
  peer::HttpReply page;
  page.body = "ip=127.0.0.1&name=1";
  http.script("/net", page);
  ClientFolder folder;
  folder.writeSettings("[HTTP]\r\nADDRESS=" + http.url("/net") + "\r\n");
  // Starts from a value the page doesn't give, so the 1 seen below must have come from its
  // "name=1".
  ac::CMngData::instance().setDetectedNetType(0);
  ASSERT_NE(createNetPlugin(folder.directory().c_str(), &listener), nullptr);
  ASSERT_TRUE(http.waitRequests(1));
  EXPECT_TRUE(waitUntil([] { return ac::CMngData::instance().detectedNetType() == 1; }));
  // Hands over a second page of 6 characters directly, as if another reply had come in. The first
  // page has already settled the type, so "name=2" is dropped.
  CGameApp::instance().response().RecvWebPage("name=2", 6);
  destroyNetPlugin();
  EXPECT_EQ(ac::CMngData::instance().detectedNetType(), 1) << "a second page changes nothing";
  EXPECT_EQ(http.requests().size(), 1u);
}

// Starts with the "HTTP"/"ADDRESS" value and reports whether a page was asked.
bool pageAsked(RecordingListener& listener, const std::string& address, ClientFolder& folder) {
  peer::ScriptedHttpPeer http;
  // "<long>" and "<missing>" are markers, not addresses. The long one becomes a real URL of this
  // peer with 128 letters in its path, so a request would arrive if the address were accepted.
  const std::string value = address == "<long>" ? http.url("/" + std::string(128, 'a')) : address;
  // "<missing>" writes settings without the key at all, while an empty address writes "ADDRESS="
  // with nothing after it. The two cases stay distinct.
  folder.writeSettings(address == "<missing>" ? std::string() : "[HTTP]\r\nADDRESS=" + value + "\r\n");
  // An address that can't be used must not make the start fail, so a plug-in is expected in every
  // case.
  EXPECT_NE(createNetPlugin(folder.directory().c_str(), &listener), nullptr);
  const bool asked = http.waitRequests(1, 300);
  destroyNetPlugin();
  return asked;
}

TEST_F(GameAppTest, NoPageWithoutAnAddress) {
  ClientFolder folder;
  EXPECT_FALSE(pageAsked(listener, "<missing>", folder));
}

TEST_F(GameAppTest, NoPageForAnEmptyAddress) {
  ClientFolder folder;
  EXPECT_FALSE(pageAsked(listener, "", folder));
}

TEST_F(GameAppTest, NoPageForAnAddressTheClientCanNotTake) {
  ClientFolder folder;
  EXPECT_FALSE(pageAsked(listener, "<long>", folder));
  EXPECT_TRUE(folder.logHas("is too long, not asked"));
}

TEST_F(GameAppTest, LobbyTunnelEventsReachTheirWaits) {
  peer::GameServerPeer lobby;
  ASSERT_TRUE(lobby.listening());
  ClientFolder folder;
  ASSERT_NE(createNetPlugin(folder.directory().c_str(), &listener), nullptr);
  // The thing has to be parked before the connection is made, so that the record of the link
  // coming up finds it waiting. The same order is kept below for wait 4 and the closing of the
  // link.
  park(3);
  ASSERT_TRUE(waitUntil([] { return ac::CThingQueue::instance().parkedCount(3) == 1; }));
  // Zero only says that the attempt was begun. The outcome arrives later as the record for wait 3.
  ASSERT_EQ(GetRequestInstance().ConnectLobby("127.0.0.1", static_cast<short>(lobby.port()), 5), 0);
  ASSERT_TRUE(lobby.Accept());
  ASSERT_TRUE(waitUntil([&] { return list.count() == 1; }));
  park(4);
  ASSERT_TRUE(waitUntil([] { return ac::CThingQueue::instance().parkedCount(4) == 1; }));
  lobby.CloseClient();
  ASSERT_TRUE(waitUntil([&] { return list.count() == 2; }));
  {
    std::lock_guard<std::mutex> hold(list.lock);
    EXPECT_EQ(list.seen[0], linkRecord(1, 0));
    EXPECT_EQ(list.seen[1], linkRecord(0, 1)) << "closed by the peer";
  }
  EXPECT_TRUE(folder.logHas("\tNET_UTIL:start conn lobby tunnel!"));
  EXPECT_TRUE(folder.logHas("\tNET_UTIL:conn lobby tunnel ok!"));
}
