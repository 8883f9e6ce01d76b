/*
 * Runs the media facade end to end against its real engine: creation, the byte layout of the room
 * records, entering and leaving a loopback relay, and the delivery of grades to a recording
 * listener. The fixture creates the facade in SetUp, and the tests look at it from three sides:
 * the listener's recorded calls, the log lines, and the relay's member list. The missing plug-in
 * case needs a second process, because a loaded library cannot be taken back. For it, the parent
 * test copies this program into a temporary folder, starts it there, and judges it by its exit
 * code and a marker file.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "AvTestKit.h"
#include "StreamRelay.h"
#include "oskit/Spawn.h"
#include "support/TempDir.h"

namespace {

using namespace avtest;

class FacadeTest : public testing::Test {
 protected:
  // The training data must be in the program folder before createAv, since the grading module
  // reads it while the engine comes up. The log scope is a member, so it is already recording when
  // createAv writes its start lines.
  void SetUp() override {
    writeTrainingData();
    m_av = Av::createAv(&m_listener);
    ASSERT_NE(m_av, nullptr);
    // An unchecked downcast: it holds because createAv hands out a CAvImpl. The tests need it for
    // state that they read through m_impl and not through IAv.
    m_impl = static_cast<Av::CAvImpl*>(m_av);
  }
  // GoogleTest runs this even after a failed assertion in SetUp, so m_av may still be null here.
  // The listener outlives the facade, because members are destroyed after TearDown.
  void TearDown() override { Av::destroyAv(m_av); }

  testlog::Scope m_log;
  RecordingListener m_listener;
  Av::IAv* m_av = nullptr;
  Av::CAvImpl* m_impl = nullptr;
};

TEST(Facade, DestroyingNullDoesNothing) { Av::destroyAv(nullptr); }

TEST_F(FacadeTest, WithEveryPluginTheEngineComesUpWithItsDataFromTheProgramFolder) {
  EXPECT_TRUE(logged(m_log, 0, infoLine("Audio init ok.")));
  EXPECT_EQ(m_impl->dataFolder(), Os::programFolder() + "/");
  ASSERT_NE(m_av->getSoundObject(), nullptr);
  // The grading module read the training data there: its grade object answers.
  m_av->getSoundObject()->enableAutoTone(true);
  EXPECT_TRUE(m_av->getSoundObject()->isAutoToneEnable());
  EXPECT_EQ(m_impl->avServerIp(), VELA_AV_SERVER_IP);
  EXPECT_EQ(m_impl->avServerPort(), 27600);
  EXPECT_FALSE(m_av->isInRoom());
}

// Other code reads these records as raw bytes, so the test checks offsets through memcpy instead
// of field names. Reordering or resizing a field breaks it even when each field still holds the
// right value.
TEST(RoomRecords, LaidOutByteForByte) {
  _tAvConnectInfo c;
  _tAvVideoFormat v;
  _tAvAudioFormat a;
  Av::CAvImpl::buildRoomRecords("127.0.0.1", int16_t(-2), 7, 1, 5, c, v, a);
  const auto* cb = reinterpret_cast<const unsigned char*>(&c);
  EXPECT_EQ(std::memcmp(cb, "127.0.0.1\0\0\0\0\0\0\0\0\0\0\0", 20), 0);
  // The port -2 is widened from 16 to 32 bits with its sign, giving 0xFFFFFFFE, which
  // little-endian order stores as FE FF FF FF.
  const unsigned char port[4] = {0xFE, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(cb + 20, port, 4), 0) << "sign-extended";
  int32_t at24, at28;
  std::memcpy(&at24, cb + 24, 4);
  std::memcpy(&at28, cb + 28, 4);
  EXPECT_EQ(at24, 7);
  EXPECT_EQ(at28, 1);
  for (int i = 32; i < 68; ++i) ASSERT_EQ(cb[i], 0) << i;

  const auto* vb = reinterpret_cast<const unsigned char*>(&v);
  // Six 32-bit words at offsets 0 to 20. The leading 5 and the 7 at offset 12 match arguments of
  // the call above; the remaining words do not come from it.
  const int32_t wantVideo[6] = {5, 176, 144, 7, 24, 4};
  for (int i = 0; i < 6; ++i) {
    int32_t got;
    std::memcpy(&got, vb + 4 * i, 4);
    EXPECT_EQ(got, wantVideo[i]) << "offset " << 4 * i;
  }
  EXPECT_EQ(vb[24], 1);
  const auto* ab = reinterpret_cast<const unsigned char*>(&a);
  int32_t rate, zero;
  std::memcpy(&zero, ab, 4);
  std::memcpy(&rate, ab + 4, 4);
  EXPECT_EQ(zero, 0);
  EXPECT_EQ(rate, 16000);
  EXPECT_EQ(ab[8], 1);

  // The 24 characters overrun the 20-byte field, so it is filled to the brim with no terminator.
  // That is why the check below builds its string with an explicit length; reading it as a C
  // string would run on into the port.
  Av::CAvImpl::buildRoomRecords("123456789012345678901234", 1, 0, 0, 0, c, v, a);
  EXPECT_EQ(std::string(c.serverIp, 20), "12345678901234567890") << "cut at 20 bytes";
  EXPECT_EQ(c.serverPort, 1);
}

TEST_F(FacadeTest, EnterRoomWithAnAddressJoinsTheRelayAndRoomZeroIsRefused) {
  peers::StreamRelay relay;
  // Ports above 32767 turn negative in a short, for example 40000 becomes -25536. The later
  // comparison uses this same narrowed value, so it holds for either sign.
  const short port = static_cast<short>(relay.port());
  const int user = 7, video = 0, none = 0, room = 1;
  // Room 0 is refused, yet the address, port and user id have already been stored, as the checks
  // below show. A refusal therefore does not mean that the facade is unchanged.
  m_av->enterRoomWithAvIpAndPort("127.0.0.1", &port, &user, &video, &none);
  EXPECT_TRUE(logged(m_log, 1, errorLine("enter room with AV ip port error 2.")));
  EXPECT_EQ(m_impl->avServerIp(), "127.0.0.1");
  EXPECT_EQ(m_impl->avServerPort(), port);
  EXPECT_EQ(m_impl->localUserId(), 7);
  EXPECT_FALSE(m_av->isInRoom());

  m_listener.calls.clear();
  m_av->enterRoomWithAvIpAndPort("127.0.0.1", &port, &user, &video, &room);
  EXPECT_TRUE(m_av->isInRoom());
  EXPECT_TRUE(relay.isMember(1, 7));
  EXPECT_TRUE(logged(m_log, 0, infoLine("enterRoom ok !")));
  EXPECT_EQ(m_listener.calls, (std::vector<std::string>{"onSingerMute false", "onVjMute false"}));
  EXPECT_EQ(m_impl->roomId(), 1);

  // Entering again with a new address leaves the room first.
  const int other = 9;
  // This call takes no room id: it reuses the stored room 1. User 9 must appear there and user 7
  // must vanish, and since both reach the relay over the network, the check polls.
  m_av->updateAVIpPortAndEnterRoom("127.0.0.1", &port, &other, &video);
  EXPECT_TRUE(m_av->isInRoom());
  EXPECT_TRUE(eventually([&] { return relay.isMember(1, 9) && !relay.isMember(1, 7); }));

  m_av->leaveRoom();
  EXPECT_FALSE(m_av->isInRoom());
  EXPECT_EQ(m_impl->roomId(), 0);
  EXPECT_TRUE(eventually([&] { return !relay.isMember(1, 9); }));
  // Leaving has set the stored room to 0, so the same call that worked above now has no room to
  // enter.
  m_av->updateAVIpPortAndEnterRoom("127.0.0.1", &port, &other, &video);
  EXPECT_TRUE(logged(m_log, 1, errorLine("update AV ip port and enter room error 2.")));
}

TEST_F(FacadeTest, ARefusedEnterRoomStaysOutAndStillTellsTheListener) {
  // A port nobody listens on: bound, read, closed.
  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  ::close(s);
  const short port = static_cast<short>(ntohs(addr.sin_port));
  const int user = 7, video = 0, room = 1;
  m_av->enterRoomWithAvIpAndPort("127.0.0.1", &port, &user, &video, &room);
  EXPECT_FALSE(m_av->isInRoom());
  EXPECT_TRUE(logged(m_log, 1, errorLine("enterRoom failed !")));
  EXPECT_EQ(m_listener.calls, (std::vector<std::string>{"onSingerMute false", "onVjMute false"}));
}

TEST_F(FacadeTest, LeavingOutsideARoomResetsAndSaysSo) {
  m_av->leaveRoom();
  EXPECT_TRUE(logged(m_log, 0, infoLine("leaveRoom")));
  EXPECT_TRUE(logged(m_log, 1, errorLine("leave room faild: not in room.")));
  EXPECT_EQ(m_impl->roomId(), 0);
  EXPECT_EQ(m_impl->singerUserId(), 0);
  EXPECT_EQ(m_impl->vjUserId(), 0);
}

TEST_F(FacadeTest, OutsideARoomUpdateHoldsTheGradesUntilTheFirstUpdateInARoom) {
  peers::StreamRelay relay;
  // At 60 frames a second late grades are not dropped, so the time spent entering the room cannot
  // cost the queued grade.
  m_av->setFrameRate(60.0f);
  // The sentence score of 800 lies above -1, so this one record queues a real-time grade and a
  // sentence grade. Its 900 serves again below as the total score.
  _tAvGradeRecord r{1000, 50.0f, 0, 900.0f, 450.0f, 0, 800.0f, 5, 1.0f, 0};
  m_impl->gradeListener()->onRealTimeGrade(&r);
  m_impl->gradeListener()->onTotalGrade(&r.realTimeScore);
  m_impl->micValueListener()->onMicValue(30);
  m_impl->micValueListener()->onMicValue(40);
  for (int i = 0; i < 3; ++i) m_av->update(0.02f);
  EXPECT_TRUE(m_listener.realTime.empty());
  EXPECT_TRUE(m_listener.sentences.empty());
  EXPECT_TRUE(m_listener.totals.empty());
  EXPECT_TRUE(m_listener.micValues.empty());
  const short port = static_cast<short>(relay.port());
  const int user = 7, video = 0, room = 1;
  m_av->enterRoomWithAvIpAndPort("127.0.0.1", &port, &user, &video, &room);
  ASSERT_TRUE(m_av->isInRoom());
  m_av->update(0.025f);
  ASSERT_EQ(m_listener.realTime.size(), 1u);
  EXPECT_FLOAT_EQ(m_listener.realTime[0].first, 0.025f) << "the frame time goes first";
  EXPECT_EQ(m_listener.realTime[0].second.time, 1000);
  ASSERT_EQ(m_listener.sentences.size(), 1u);
  EXPECT_EQ(m_listener.sentences[0].sentence_level, 5);
  EXPECT_EQ(m_listener.totals, (std::vector<float>{900.0f}));
  EXPECT_EQ(m_listener.micValues, (std::vector<int>{40})) << "only the newest level";
}

}  // namespace

namespace {

using namespace avtest;

// The facade without "voicefx.dll": a copy of this program runs from a folder of its own.
bool childMode() { return Os::commandLine().find("--vela-media-child") != std::string::npos; }

// RTLD_NOLOAD yields a handle only if the library is already in the process and never loads it, so
// asking does not change the answer. A successful call adds a reference, which dlclose gives back.
bool mapped(const std::string& name) {
  void* h = dlopen((Os::programFolder() + "/lib" + name + ".so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

TEST(FacadeChild, WithoutTheMicrophonePluginTheEngineStaysDownButIsStillReached) {
  if (!childMode()) GTEST_SKIP() << "runs in the child only";
  testlog::Scope log;
  RecordingListener listener;
  Av::IAv* av = Av::createAv(&listener);
  ASSERT_NE(av, nullptr);
  EXPECT_TRUE(logged(log, 1, errorLine("Audio init error.")));
  EXPECT_FALSE(logged(log, 0, infoLine("Audio init ok.")));
  // The transport and grading plug-ins lie beside the program: neither was loaded.
  EXPECT_FALSE(mapped("StreamHub"));
  EXPECT_FALSE(mapped("notemeter"));
  IAvSound* sound = av->getSoundObject();
  ASSERT_NE(sound, nullptr);
  EXPECT_FALSE(sound->InsertInput()) << "no transport";
  // No level listener: the engine's microphone test reports to nobody.
  sound->enableAutoTone(true);
  EXPECT_FALSE(sound->isAutoToneEnable()) << "no grading module";
  EXPECT_EQ(sound->setGradeInterval(4), 0);
  EXPECT_EQ(sound->getGradeInterval(), 4u) << "operations still reach the engine";
  Av::destroyAv(av);
  // The marker is written only after the checks have run without failure. A skipped test also
  // exits with 0, so the exit code alone would not show the parent that this body ran.
  if (!testing::Test::HasFailure()) std::ofstream(Os::programFolder() + "/child-passed") << "ok";
}

TEST(FacadeParent, WithoutTheMicrophonePluginRunsInAProgramFolderWithoutIt) {
  if (childMode()) GTEST_SKIP();
  writeTrainingData();
  testsupport::TempDir folder("avchild");
  const std::string program = folder.file("vela_media_tests");
  std::filesystem::copy_file("/proc/self/exe", program);
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  // The plug-ins are listed by name so that exactly the microphone one is left out. The copy looks
  // for them beside itself, because its program folder is now the temporary one.
  for (const char* p : {"StreamHub", "notemeter", "tunejudge", "camtune"})
    std::filesystem::copy_file(Os::programFolder() + "/lib" + p + ".so", folder.file(std::string("lib") + p + ".so"));
  std::filesystem::copy_file(Os::programFolder() + "/trainData.dat", folder.file("trainData.dat"));
  int pid = 0;
  std::string error;
  // The filter keeps the child to its single test, and the extra flag is what childMode looks for
  // in the command line.
  ASSERT_TRUE(Os::spawn(program, {"--gtest_filter=FacadeChild.*", "--vela-media-child"}, &pid, &error)) << error;
  EXPECT_EQ(Os::waitProcess(pid), 0);
  EXPECT_TRUE(std::filesystem::exists(folder.file("child-passed")));
}

}  // namespace
