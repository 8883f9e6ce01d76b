/*
 * Drives CSoundProcess from the outside: starting and releasing it, loading its plugins, its
 * mixing and grading threads, its small settings, rooms joined through a local relay, and the log
 * it writes. The fixtures own one engine per test and release it in TearDown; what cannot be read
 * from a return value is checked through log text, loaded libraries and the engine's own state
 * queries. Results that depend on another thread are polled with eventually, since they arrive
 * some time after the call that caused them. The last two tests belong together: SoundParent
 * copies this program into a folder without the microphone plugin and runs it there, and
 * SoundChild does its work in that copy alone.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CSoundProcess.h"
#include "StreamRelay.h"
#include "VoxTestKit.h"
#include "oskit/Path.h"
#include "oskit/Spawn.h"
#include "oskit/Trace.h"
#include "support/EnvVar.h"
#include "support/TempDir.h"

namespace {

using voxmixer::CSoundProcess;
using namespace std::chrono_literals;
using namespace voxtest;

// Holds the engine together with the listeners and data folder it is given. TearDown runs before
// these members are destroyed, so the engine is gone while its listeners still exist.
class SoundProcessTest : public testing::Test {
 protected:
  void SetUp() override { m_vox = new CSoundProcess(); }
  void TearDown() override {
    // Null after releaseNow, which keeps an engine from being released twice.
    if (m_vox) m_vox->release();
  }
  // For tests that look at the state after the release. The engine deletes itself in release, as
  // its destructor line in the release trace shows, so the pointer is cleared at once.
  void releaseNow() {
    m_vox->release();
    m_vox = nullptr;
  }
  // A data folder with a training file the evaluation engine reads.
  std::string trainedFolder() {
    // Tests of the failing case leave this call out and pass the same folder without the file. The
    // returned path ends in a slash in both cases.
    m_data.write("trainData.dat",
                 "diff 1 volDif 0 keyDif 0 pitDif 1 tempDif 0 timbDif 0 diff 1 bril 800 char 800 Fina 800 one");
    return m_data.path() + "/";
  }

  CSoundProcess* m_vox = nullptr;
  testsupport::TempDir m_data{"voxmixer"};
  // Two grade listeners, so that a test can tell a replaced listener from the first one.
  GradeListener m_grades, m_otherGrades;
  StatusListener m_status;
};

TEST_F(SoundProcessTest, InitBuildsTheGraphStartsTheMixingThreadAndASecondInitMakesNothingNew) {
  ASSERT_EQ(m_vox->init(), 0);
  EXPECT_TRUE(m_vox->graphBuilt());
  EXPECT_TRUE(m_vox->remixThreadRunning());
  EXPECT_TRUE(isLoaded("voicefx"));
  // Kept to compare after the second init: the same addresses mean that neither object was built
  // again.
  const Os::CEvent* event = m_vox->startEvent();
  const IPlayer* player = m_vox->player();
  ASSERT_NE(player, nullptr);
  // A message posted right after the start reaches the thread.
  ASSERT_TRUE(m_vox->postToRemixThread(voxmixer::WM_SOUND_SET_SEQUENCE, 41));
  // The message is handled on the mixing thread, so the value may change only after the post has
  // returned.
  EXPECT_TRUE(eventually([&] { return m_vox->nextSequence() == 41; }));
  ASSERT_TRUE(m_vox->postToRemixThread(1127, 5));  // ignored by the mixing thread
  // Going back from 41 to 0 shows that the thread still handles messages after the unknown one.
  ASSERT_TRUE(m_vox->postToRemixThread(voxmixer::WM_SOUND_SET_SEQUENCE, 0));
  EXPECT_TRUE(eventually([&] { return m_vox->nextSequence() == 0; }));

  // The first init has already succeeded here. The trace covers just the second call, so a closing
  // line of the first cannot be mistaken for one of its own.
  const std::string second = traced([&] { EXPECT_EQ(m_vox->init(), 0); });
  EXPECT_EQ(m_vox->startEvent(), event);
  EXPECT_EQ(m_vox->player(), player);
  EXPECT_EQ(second.find("init out"), std::string::npos) << "a second init returns at once";
  EXPECT_EQ(voxmixer::g_pSoundProcess.load(), m_vox);
}

// Brings up all four plugins and both threads first, so that each release step has something to
// take down.
TEST_F(SoundProcessTest, ReleaseAfterAFullRunEndsBothThreadsAndUnloadsEveryPlugin) {
  ASSERT_EQ(m_vox->init(), 0);
  ASSERT_EQ(m_vox->initAvModule(&m_status), 0);
  ASSERT_EQ(m_vox->initGradeModule(&m_grades, trainedFolder().c_str()), 0);
  _tAvDeviceList* cameras = nullptr;
  // Asking for the cameras is what loads camtune; without this call the check below would not find
  // it.
  m_vox->enumVideoDevice(&cameras);
  for (const char* p : {"voicefx", "notemeter", "StreamHub", "camtune"}) EXPECT_TRUE(isLoaded(p)) << p;
  // Without a running grading thread its "out" line could not appear in the release trace.
  ASSERT_TRUE(m_vox->gradedThreadRunning());

  const std::string text = traced([&] { releaseNow(); });
  // The place of the two thread lines matters: "GradedThread out" lies between the begin and end
  // of UnInitGradeModule, and "RemixDataThread out" between those of its own step. Each step
  // therefore waits for its thread to finish, and the mixing thread outlives the effect, the
  // player and the grading and transport modules.
  inOrder(text, {"vox:voxmixer.dll CSoundProcess::release in\n",
                 "vox:Release m_pIMicEffect begin\n",
                 "vox:Release m_pIMicEffect end\n",
                 "vox:Release m_pIPlayer begin\n",
                 "vox:Release m_pIPlayer end\n",
                 "vox:Release m_pIVideoSetting begin\n",
                 "vox:Release m_pIVideoSetting end\n",
                 "vox:Release m_pMyVideoSettingDll begin\n",
                 "vox:Release m_pMyVideoSettingDll end\n",
                 "vox:UnInitGradeModule begin\n",
                 "vox:voxmixer.dll CSoundProcess::GradedThread out\n",
                 "vox:UnInitGradeModule end\n",
                 "vox:UnInitAvModule begin\n",
                 "vox:UnInitAvModule end\n",
                 "vox:Release UnInitMyMicEffectDll begin\n",
                 "vox:Release UnInitMyMicEffectDll end\n",
                 "vox:Release TunePlayerUnInit begin\n",
                 "vox:Release TunePlayerUnInit end\n",
                 "vox:Release RemixDataThread begin\n",
                 "vox:voxmixer.dll CSoundProcess::RemixDataThread out\n",
                 "vox:Release RemixDataThread end\n",
                 "vox:voxmixer.dll CSoundProcess::~CSoundProcess\n",
                 "vox:voxmixer.dll CSoundProcess::release out\n"});
  for (const char* p : {"voicefx", "notemeter", "StreamHub", "camtune"}) EXPECT_FALSE(isLoaded(p)) << p;
  EXPECT_EQ(voxmixer::g_pSoundProcess.load(), nullptr);
}

// With init left out, no mixing thread or player was started, yet release still has to unload the
// two libraries loaded by other calls.
TEST_F(SoundProcessTest, ReleaseWithoutInitUnloadsWhatWasLoaded) {
  ASSERT_EQ(m_vox->initAvModule(&m_status), 0);
  _tAvDeviceList* cameras = nullptr;
  m_vox->enumVideoDevice(&cameras);
  ASSERT_TRUE(isLoaded("StreamHub"));
  ASSERT_TRUE(isLoaded("camtune"));
  releaseNow();
  EXPECT_FALSE(isLoaded("StreamHub"));
  EXPECT_FALSE(isLoaded("camtune"));
}

TEST_F(SoundProcessTest, GradeModuleRefusesANullListenerOrFolderWithoutLoading) {
  const std::string folder = trainedFolder();
  // The log may hold text from before this point; remembering its length limits the later search
  // to what this test adds.
  const size_t logged = logText().size();
  struct Case {
    IAvGradeListener* listener;
    const char* folder;
  } cases[] = {{nullptr, folder.c_str()}, {&m_grades, nullptr}, {nullptr, nullptr}};
  // The checks are repeated after each case, so a refusal that left a loader, library or thread
  // behind shows up at the case that caused it.
  for (const auto& c : cases) {
    EXPECT_EQ(m_vox->initGradeModule(c.listener, c.folder), -1);
    EXPECT_FALSE(m_vox->gradeLoaderPresent());
    EXPECT_FALSE(isLoaded("notemeter"));
    EXPECT_FALSE(m_vox->gradedThreadRunning());
  }
  EXPECT_NE(logSince(logged).find("voxmixer.dll initGradeModule Param error\n"), std::string::npos);
}

// After the second call the new listener is in place and the trace has no further thread start.
// One uninitGradeModule is then enough to end the thread and unload the plugin, so the calls are
// not counted.
TEST_F(SoundProcessTest, GradeModuleStartsTheThreadOnceAndASecondCallOnlyReplacesTheListener) {
  ASSERT_EQ(m_vox->init(), 0);
  const std::string folder = trainedFolder();
  ASSERT_EQ(m_vox->initGradeModule(&m_grades, folder.c_str()), 0);
  EXPECT_TRUE(m_vox->gradedThreadRunning());
  EXPECT_TRUE(m_vox->gradeModuleReady());
  const std::string second = traced([&] { EXPECT_EQ(m_vox->initGradeModule(&m_otherGrades, folder.c_str()), 0); });
  EXPECT_EQ(m_vox->gradeListener(), &m_otherGrades);
  EXPECT_EQ(second.find("GradedThread in"), std::string::npos) << "no second grading thread";
  EXPECT_EQ(m_vox->uninitGradeModule(), 0);
  EXPECT_FALSE(m_vox->gradedThreadRunning());
  EXPECT_FALSE(m_vox->gradeModuleReady());
  EXPECT_FALSE(isLoaded("notemeter"));
}

TEST_F(SoundProcessTest, GradeModuleWithoutTrainingDataFailsAndUnloadsThePlugin) {
  const size_t logged = logText().size();
  // trainedFolder is not called, so the folder exists but has no trainData.dat. The plugin gets
  // loaded, its InitDefault fails, and the engine has to undo the loading before it returns -1.
  ASSERT_EQ(m_vox->initGradeModule(&m_grades, (m_data.path() + "/").c_str()), -1);
  EXPECT_FALSE(m_vox->gradeLoaderPresent());
  EXPECT_FALSE(m_vox->gradedThreadRunning());
  EXPECT_FALSE(isLoaded("notemeter"));
  EXPECT_NE(logSince(logged).find("voxmixer.dll m_pIGrade->InitDefault() error\n"), std::string::npos);
}

// Workers that signal their start only once the start has given up on them.
class StalledStartTest : public SoundProcessTest {
 protected:
  // The next worker waits until its start has timed out.
  void stall() {
    // Read anew for each stall. In a second stall the count is already above 0, so a hook still
    // comparing with 0 would return at once and let the worker signal in time.
    const int before = m_vox->startTimeouts();
    m_vox->setThreadStartTimeout(50);
    // The hook runs on the worker thread after stall has returned, so it captures the count by
    // value; a reference to the local would dangle.
    m_vox->setWorkerStartHook([this, before] {
      ++m_stalls;
      EXPECT_TRUE(eventually([&] { return m_vox->startTimeouts() > before; }));
    });
  }
  // Puts back both settings: clearing the hook alone would leave the short limit of 50 in force
  // for the next start.
  void noStall() {
    m_vox->setWorkerStartHook(nullptr);
    m_vox->setThreadStartTimeout(voxmixer::kThreadStartMs);
  }

  // Raised on the worker thread and read by the test, hence atomic.
  std::atomic<int> m_stalls{0};
};

// Stalls the mixing thread's start, then the grading thread's, and at last starts both normally on
// the same engine. A late signal left over from the first worker would make the second start
// succeed at once instead of timing out.
TEST_F(StalledStartTest, AStartThatTimesOutFailsJoinsItsWorkerAndItsLateSignalCountsForNoOtherStart) {
  stall();
  const std::string first = traced([&] { EXPECT_EQ(m_vox->init(), -1); });
  // Exactly one worker went through the hook: the failed init did not try a second thread.
  EXPECT_EQ(m_stalls, 1);
  EXPECT_FALSE(m_vox->remixThreadRunning());
  EXPECT_FALSE(m_vox->initialised());
  // A loaded machine may start the worker only after the time-out: its first line is not ordered with it.
  inOrder(first, {"RemixDataThread in\n", "RemixDataThread out\n"});
  inOrder(first, {"CreateThread RemixDataThread timeout\n", "RemixDataThread out\n"});
  EXPECT_EQ(first.find("init out"), std::string::npos);

  // The late worker did signal: the grading start must still wait for its own thread.
  const std::string folder = trainedFolder();
  stall();
  const std::string second = traced([&] { EXPECT_EQ(m_vox->initGradeModule(&m_grades, folder.c_str()), -1); });
  EXPECT_EQ(m_stalls, 2);
  EXPECT_FALSE(m_vox->gradedThreadRunning());
  EXPECT_FALSE(m_vox->gradeModuleReady());
  inOrder(second, {"GradedThread in\n", "GradedThread out\n"});
  inOrder(second, {"WaitForSingleObject timeout\n", "GradedThread out\n"});

  // Neither failure may leave the engine unusable: the same object now has to start both threads.
  noStall();
  ASSERT_EQ(m_vox->init(), 0);
  EXPECT_TRUE(m_vox->remixThreadRunning());
  ASSERT_EQ(m_vox->initGradeModule(&m_grades, folder.c_str()), 0);
  EXPECT_TRUE(m_vox->gradedThreadRunning());
  EXPECT_TRUE(m_vox->gradeModuleReady());
}

TEST_F(StalledStartTest, ReleaseAfterAGradingStartThatTimedOutUnloadsTheGradingPlugin) {
  const std::string folder = trainedFolder();
  stall();
  ASSERT_EQ(m_vox->initGradeModule(&m_grades, folder.c_str()), -1);
  // Unlike a failure for lack of training data, a timed-out start leaves the plugin loaded, so
  // release has to unload it.
  ASSERT_TRUE(isLoaded("notemeter"));
  releaseNow();
  EXPECT_FALSE(isLoaded("notemeter"));
  EXPECT_FALSE(isLoaded("tunejudge"));
}

// The interval is moved from its initial 1 to 3 before the refusal, so a reset to the initial
// value would be told apart from keeping the last one.
TEST_F(SoundProcessTest, GradeIntervalZeroIsRefusedAndTheIntervalKept) {
  EXPECT_EQ(m_vox->getGradeInterval(), 1u);
  EXPECT_EQ(m_vox->setGradeInterval(3), 0);
  EXPECT_EQ(m_vox->setGradeInterval(0), -1);
  EXPECT_EQ(m_vox->getGradeInterval(), 3u);
}

// Runs without init. The calls are made in the order of the table while it is being filled, before
// the first comparison, so the camtune check after the loop covers both camera calls. Whole
// numbers and booleans are turned into float to share one table.
TEST_F(SoundProcessTest, NeutralValuesWithoutTheirObjects) {
  struct Case {
    const char* name;
    float got, want;
  } cases[] = {
      {"reverb time", m_vox->getMicEffectReverbTimeValue(), 0.45f},
      {"transform value", m_vox->getVoiceTransformValue(), 1.0f},
      {"music volume", m_vox->GetMusicCurrentVolume(), 1.0f},
      {"reverb mix", m_vox->getMicEffectReverbMixValue(), 0.0f},
      {"mic volume", m_vox->getMicCurrentVolume(), 0.0f},
      {"net rate", float(m_vox->getNetRate()), 0.0f},
      {"camera list of null", float(m_vox->enumVideoDevice(nullptr)), -1.0f},
      {"camera with negative index", float(m_vox->openSetupVideo(-1, nullptr)), -1.0f},
      {"song duration", float(m_vox->getSongDuration()), -1.0f},
      {"play time", float(m_vox->getCurrentPlayTime()), -1.0f},
      {"fade without player", float(m_vox->enableFadeIO(true)), -1.0f},
      {"mic effect on", float(m_vox->isMicEffectEnable()), 0.0f},
      {"music mute", float(m_vox->GetMusicMute()), 0.0f},
      {"background stop", float(m_vox->stopSoundBG()), 0.0f},
      {"transport input", float(m_vox->InsertInput()), 0.0f},
      {"auto tone", float(m_vox->isAutoToneEnable()), 0.0f},
      {"reserved", float(m_vox->reserved()), 0.0f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(c.got, c.want) << c.name;
  EXPECT_FALSE(isLoaded("camtune")) << "a null list loads nothing";
  EXPECT_TRUE(m_vox->isEnableSoftwareMix());
  EXPECT_EQ(m_vox->enableSoftwareMix(false), 0);
  EXPECT_FALSE(m_vox->isEnableSoftwareMix());
}

TEST_F(SoundProcessTest, UserDataTakesAtMost144BytesAndARefusalLeavesItCleared) {
  // One byte longer than the limit, so that a length of 145 still describes memory that exists.
  // The non-zero fill makes a clearing visible.
  std::vector<unsigned char> big(145, 0xAB);
  auto zero = [&] {
    for (int i = 0; i < voxmixer::kUserDataBytes; ++i)
      if (m_vox->userData()[i]) return false;
    return true;
  };
  ASSERT_EQ(m_vox->setUserData(0, big.data(), 144), 0);
  EXPECT_EQ(m_vox->userData()[143], 0xAB);
  struct Case {
    const void* data;
    int length;
  } refused[] = {{big.data(), 145}, {nullptr, 10}, {big.data(), -1}};
  for (const auto& c : refused) {
    // Each refusal starts from a full buffer; otherwise the zeros left by the first refusal would
    // let the later cases pass without clearing anything.
    ASSERT_EQ(m_vox->setUserData(0, big.data(), 144), 0);
    EXPECT_EQ(m_vox->setUserData(0, c.data, c.length), -1) << c.length;
    EXPECT_TRUE(zero()) << c.length;
  }
  const unsigned char some[3] = {1, 2, 3};
  ASSERT_EQ(m_vox->setUserData(0, some, 3), 0);
  // A short write fills bytes 0 to 2, and the byte after them reads as zero.
  EXPECT_EQ(m_vox->userData()[2], 3);
  EXPECT_EQ(m_vox->userData()[3], 0);
}

TEST_F(SoundProcessTest, MicMixFactorStoresValuesInZeroToOneOnly) {
  struct Case {
    // The cases build on each other, so their order matters: 1.5 and -0.1 are refused and leave
    // the 0.25 of the first case, while 1.01 leaves the 1.0 stored just before it. Both ends of
    // the range, 0.0 and 1.0, are accepted.
    float set, want;
  } cases[] = {{0.25f, 0.25f}, {1.5f, 0.25f}, {-0.1f, 0.25f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {1.01f, 1.0f}};
  EXPECT_FLOAT_EQ(m_vox->getMicMixFactor(), 0.5f);
  for (const auto& c : cases) {
    m_vox->setMicMixFactor(c.set);
    EXPECT_FLOAT_EQ(m_vox->getMicMixFactor(), c.want) << c.set;
  }
}

// Rooms through the relay of the transport.
class SoundRoomTest : public SoundProcessTest {
 protected:
  void fill(_tAvConnectInfo& info, uint16_t port, int user, int room) {
    std::memset(&info, 0, sizeof info);
    std::strcpy(info.serverIp, "127.0.0.1");
    // The field is signed, so a port above 32767 turns negative but keeps its 16 bits: 40000 is
    // stored as -25536.
    info.serverPort = static_cast<int16_t>(port);
    info.userId = user;
    info.roomId = room;
  }
  // Uses the fixture's own structs, which stay alive after the call; a second enter overwrites the
  // connect info of the first.
  int enter(uint16_t port, int user, int room) {
    fill(m_info, port, user, room);
    return m_vox->enterRoom(&m_info, &m_video, &m_audio);
  }
  // Waits for an exact count, so 0 can be used to see a subscriber disappear. The relay learns of
  // changes over the network, a while after the engine's call.
  bool subscriptionsReach(int n) {
    return eventually([&] { return m_relay.subscriptions() == n; });
  }

  // Being a fixture member, the relay outlives the engine, which TearDown releases while the relay
  // can still receive its leave.
  peers::StreamRelay m_relay;
  _tAvConnectInfo m_info{};
  _tAvVideoFormat m_video{0, 176, 144, 7, 24, 4, true};
  _tAvAudioFormat m_audio{0, 16000, true};
};

// init alone does not bring in the transport; initAvModule is left out here, and enterRoom refuses
// although a relay is listening.
TEST_F(SoundRoomTest, WithoutTheTransportLibraryEnterRoomFails) {
  ASSERT_EQ(m_vox->init(), 0);
  const size_t logged = logText().size();
  EXPECT_EQ(enter(m_relay.port(), 7, 1), -1);
  EXPECT_FALSE(m_vox->inRoom());
  EXPECT_NE(logSince(logged).find("voxmixer.dll enterRoom check is false\n"), std::string::npos);
}

TEST_F(SoundRoomTest, EnterJoinsASecondEnterReleasesTheFirstAndLeaveReleasesTheTransport) {
  ASSERT_EQ(m_vox->init(), 0);
  ASSERT_EQ(m_vox->initAvModule(&m_status), 0);
  ASSERT_EQ(enter(m_relay.port(), 7, 1), 0);
  EXPECT_TRUE(m_vox->inRoom());
  // Mind the order of the numbers: enter takes the user first and then the room, isMember the room
  // first.
  EXPECT_TRUE(m_relay.isMember(1, 7)) << "joined with the connect info's room and user";
  // Only a member of a room can subscribe at the relay.
  ASSERT_TRUE(m_vox->InsertOutput(9));
  ASSERT_TRUE(subscriptionsReach(1));

  // Enters another room without leaving the first. The new transport starts without subscriptions,
  // so the count drops from 1 to 0 and the output has to be inserted again.
  ASSERT_EQ(enter(m_relay.port(), 8, 2), 0);
  EXPECT_TRUE(subscriptionsReach(0)) << "the first transport left its room";
  EXPECT_TRUE(eventually([&] { return !m_relay.isMember(1, 7); }));
  EXPECT_TRUE(m_relay.isMember(2, 8));
  ASSERT_TRUE(m_vox->InsertOutput(9));
  ASSERT_TRUE(subscriptionsReach(1));

  m_vox->leaveRoom();
  EXPECT_FALSE(m_vox->inRoom());
  EXPECT_TRUE(eventually([&] { return !m_relay.isMember(2, 8); }));
  EXPECT_FALSE(m_vox->transportPresent());
  EXPECT_TRUE(subscriptionsReach(0));
  // With the transport gone these calls fall back to their neutral answers, 0 and false.
  EXPECT_EQ(m_vox->getNetRate(), 0);
  EXPECT_FALSE(m_vox->InsertOutput(9));
}

TEST_F(SoundRoomTest, WithNoRelayListeningTheEngineStaysOutOfTheRoom) {
  // A port nobody listens on: bound, read, closed.
  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in the address is still 0, which asks the system to pick a free one; getsockname then
  // reads which one it was.
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len), 0);
  ::close(s);
  ASSERT_EQ(m_vox->init(), 0);
  ASSERT_EQ(m_vox->initAvModule(&m_status), 0);
  // The port comes back in network byte order, while enter expects it in host order.
  EXPECT_EQ(enter(ntohs(a.sin_port), 7, 1), -1);
  EXPECT_FALSE(m_vox->inRoom());
  // A failed enterRoom must not keep the library in use: the module can still be shut down, which
  // removes the transport and unloads StreamHub.
  EXPECT_EQ(m_vox->uninitAvModule(), 0);
  EXPECT_FALSE(m_vox->transportPresent());
  EXPECT_FALSE(isLoaded("StreamHub"));
}

TEST(SoundLog, LinesFromThreeThreadsStayWhole) {
  testsupport::TempDir dir("voxlog");
  const std::string file = dir.file("voxmixer.log");
  // Together with the writer's digit a line has 301 characters after its time stamp, long enough
  // for mixed writes from different threads to show.
  const std::string body(300, 'x');
  std::vector<std::thread> writers;
  for (int t = 0; t < 3; ++t)
    writers.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i) voxmixer::writeLog((std::to_string(t) + body).c_str(), file.c_str());
    });
  // The file is read after the last writer has ended, so the count of lines is final.
  for (auto& w : writers) w.join();
  std::istringstream in(testsupport::readFile(file));
  // Must match the whole line: a stamp, four spaces, one writer digit and 300 x. Two entries run
  // together, or one cut in half, do not fit.
  const std::regex whole("\\[\\d{4}年\\d{1,2}月\\d{1,2}日\\d{2}:\\d{2}:\\d{2}\\]    [0-2]x{300}");
  int lines = 0;
  for (std::string line; std::getline(in, line); ++lines) EXPECT_TRUE(std::regex_match(line, whole)) << line;
  // Three writers with 100 lines each; a lost or overwritten line would pass the pattern but not
  // this count.
  EXPECT_EQ(lines, 300);
}

TEST(SoundLog, ABareNameGoesToTheLogFolderOfTheNamedUserData) {
  testsupport::TempDir dir("voxlogdir");
  const std::string userLog = dir.file("log/voxmixer.log");
  std::filesystem::create_directories(dir.file("log"));
  // An empty variable counts the same as none: both lead to the program's folder, without a "log"
  // folder in between.
  struct Case {
    const char* userData;
    std::string path;
  } cases[] = {{dir.path().c_str(), userLog},
               {"", Os::programFolder() + "/voxmixer.log"},
               {nullptr, Os::programFolder() + "/voxmixer.log"}};
  for (const Case& c : cases) {
    testsupport::EnvVar named(voxmixer::kUserDataVariable, c.userData);
    EXPECT_EQ(voxmixer::logPath(voxmixer::kLogFile), c.path) << (c.userData ? c.userData : "(none)");
  }
  {
    testsupport::EnvVar named(voxmixer::kUserDataVariable, dir.path());
    voxmixer::writeLog("into the user data", voxmixer::kLogFile);
    // A name that already has a folder is left as it is, even while the variable is set.
    EXPECT_EQ(voxmixer::logPath(dir.file("own.log").c_str()), dir.file("own.log"));
  }
  EXPECT_NE(testsupport::readFile(userLog).find("]    into the user data\n"), std::string::npos);
}

// The engine without "voicefx.dll": a copy of this program runs from a folder of its own.
bool childMode() { return Os::commandLine().find("--voxmixer-child") != std::string::npos; }

TEST(SoundChild, InitFailsWithoutTheMicrophonePluginAndRecoversWhenItIsBack) {
  if (!childMode()) GTEST_SKIP() << "runs in the child only";
  const std::string cmd = Os::commandLine();
  // The plugin to copy is whatever follows the last space of the command line, so it has to be the
  // last argument and its path may not contain a space.
  const std::string source = cmd.substr(cmd.rfind(' ') + 1);
  auto* vox = new CSoundProcess();
  EXPECT_EQ(vox->init(), -1);
  EXPECT_FALSE(vox->remixThreadRunning());
  // The pattern ends in two newlines: one belongs to the message, the other is added by the log
  // after each entry.
  const std::regex dated(
      "\\[\\d{4}年\\d{1,2}月\\d{1,2}日\\d{2}:\\d{2}:\\d{2}\\]    "
      "voxmixer\\.dll m_MyMicEffectDll\\.InitMyMicEffectDll\\(\\) error\n\n");
  EXPECT_TRUE(std::regex_search(logText(), dated)) << logText();
  // Both exist even though init failed. The next init has to carry on with these same objects
  // rather than build them again.
  const Os::CEvent* event = vox->startEvent();
  const IPlayer* player = vox->player();
  ASSERT_NE(event, nullptr);
  ASSERT_NE(player, nullptr);
  // In the child, plugin names a path in its own folder, so this puts the missing file where the
  // second init looks for it.
  std::filesystem::copy_file(source, plugin("voicefx"));
  EXPECT_EQ(vox->init(), 0);
  EXPECT_EQ(vox->startEvent(), event);
  EXPECT_EQ(vox->player(), player);
  EXPECT_TRUE(vox->remixThreadRunning());
  EXPECT_TRUE(vox->graphBuilt());
  vox->release();
  // The exit code alone proves too little: it is also 0 when the filter matches no test or the
  // test is skipped. The file shows that the body ran to its end without a failure.
  if (!testing::Test::HasFailure()) std::ofstream(Os::programFolder() + "/child-passed") << "ok";
}

TEST(SoundParent, InitWithoutTheMicrophonePluginRunsInAProgramFolderWithoutIt) {
  if (childMode()) GTEST_SKIP();
  testsupport::TempDir folder("voxchild");
  const std::string program = folder.file("voxmixer_tests");
  // The copy follows the link to the running executable itself. In its new folder the program
  // finds no voicefx beside it.
  std::filesystem::copy_file("/proc/self/exe", program);
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  int pid = 0;
  std::string error;
  // The plugin's path is worked out here, in the parent's folder, and goes last because the child
  // reads it from the end of its command line.
  ASSERT_TRUE(Os::spawn(program, {"--gtest_filter=SoundChild.*", "--voxmixer-child", plugin("voicefx")}, &pid, &error))
      << error;
  EXPECT_EQ(Os::waitProcess(pid), 0);
  EXPECT_TRUE(std::filesystem::exists(folder.file("child-passed")));
}

}  // namespace
