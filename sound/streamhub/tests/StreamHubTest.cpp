/*
 * Tests the hub against a relay over loopback, with null audio devices and a pattern camera in
 * place of hardware. The fixture joins members 7 and 9 to one room: 7 sends, 9 subscribes, and a
 * recording listener on each side collects the callbacks for the test to wait on. Further tests
 * use a hand-driven relay to send chosen bytes, load the hub from its shared library, and check
 * the datagram codec directly.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CStreamHub.h"
#include "Datagram.h"
#include "StreamRelay.h"
#include "oskit/AudioIn.h"
#include "oskit/AudioOut.h"
#include "oskit/Camera.h"
#include "oskit/Library.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono_literals;

struct StatusCall {
  int user, level, delay;
  _tAvAudioHeader header;
};

// Keeps what the hub reports. Callbacks arrive on the hub's threads and the test reads on its own,
// so everything goes through one lock: add writes and wakes waiters, waitFor and locked read.
class RecordingListener : public IAvStatusListener {
 public:
  void onAvStatusChanged(int user, bool audio, bool video) override {
    add([&] { changes.push_back({user, audio, video}); });
  }
  void onLocalFrame(const void*, int size) override {
    add([&] { localFrames.push_back(size); });
  }
  void onUserFrame(int user, const void* data, int size) override {
    add([&] {
      userFrames.push_back({user, size});
      lastFrame.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    });
  }
  void onSingerLevel(int level) override {
    add([&] { levels.push_back(level); });
  }
  void onUserStatus(int user, int level, int delay, const _tAvAudioHeader* header, unsigned size) override {
    // 208 is the full audio header, which the hub passes through unchanged.
    EXPECT_EQ(size, 208u);
    add([&] { status.push_back({user, level, delay, *header}); });
  }
  void setOption(int) override {}

  // The condition runs with the lock held, so it reads the vectors directly; calling locked inside
  // it would deadlock, as the mutex is not recursive.
  bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
    std::unique_lock<std::mutex> g(lock);
    return changed.wait_for(g, limit, done);
  }
  template <typename F>
  auto locked(F f) {
    std::lock_guard<std::mutex> g(lock);
    // Returns by value, so a test gets a copy that later callbacks cannot change.
    return f();
  }

  std::mutex lock;
  std::condition_variable changed;
  struct Change {
    int user;
    bool audio, video;
  };
  std::vector<Change> changes;
  std::vector<int> localFrames;
  std::vector<std::pair<int, int>> userFrames;
  std::vector<uint8_t> lastFrame;
  std::vector<int> levels;
  std::vector<StatusCall> status;

 private:
  template <typename F>
  void add(F f) {
    std::lock_guard<std::mutex> g(lock);
    f();
    changed.notify_all();
  }
};

// The three records as the facade builds them; the port arrives sign-extended.
struct JoinRecords {
  JoinRecords(uint16_t port, int user, int room) {
    std::memset(&info, 0, sizeof info);
    std::strcpy(info.serverIp, "127.0.0.1");
    // Ports above 32767 turn negative here, which exercises the masking in Init.
    info.serverPort = static_cast<int16_t>(port);
    info.userId = user;
    info.roomId = room;
    video = {0, 176, 144, 7, 24, 4, true};
    audio = {0, 16000, true};
  }
  _tAvConnectInfo info;
  _tAvVideoFormat video;
  _tAvAudioFormat audio;
};

// Returns a joined hub that the caller must Release, or null after releasing one that failed. The
// records live only for this call, so Init may not keep pointers to them.
IStreamHub* join(RecordingListener& listener, uint16_t port, int user, int room = 1) {
  JoinRecords r(port, user, room);
  IStreamHub* hub = new streamhub::CStreamHub();
  if (!hub->Init(&listener, &r.info, &r.video, &r.audio)) {
    hub->Release();
    return nullptr;
  }
  return hub;
}

_tAvAudioHeader headerNumbered(int n) {
  _tAvAudioHeader h;
  // Every byte depends on both n and its position, so a shifted, mixed-up or truncated header
  // fails a memcmp. sequence is then set to n to make the block easy to identify.
  for (size_t i = 0; i < sizeof h; ++i) reinterpret_cast<uint8_t*>(&h)[i] = static_cast<uint8_t>(n * 31 + i);
  h.sequence = n;
  return h;
}

std::vector<int16_t> blockWithPeak(int16_t peak) {
  std::vector<int16_t> b(kAvAudioBlockBytes / 2, 0);
  // Filler at half the peak lands on multiples of 7. Index 100 is not one of them, so the single
  // peak sample stands alone and decides the level.
  for (size_t i = 0; i < b.size(); i += 7) b[i] = static_cast<int16_t>(peak / 2);
  b[100] = peak;
  return b;
}

std::string le32(size_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
  return s;
}

// The amplitude of `hz` in the left channel of interleaved stereo samples (Goertzel).
double strength(const std::vector<int16_t>& samples, unsigned rate, double hz) {
  // The recurrence needs one cosine for the whole run. The final magnitude is scaled by 2 / n, so
  // a sine of amplitude 4000 spanning whole periods gives about 4000. The max guards the square
  // root against a slightly negative rounding result, and no samples give 0.
  const double k = 2 * std::cos(2 * M_PI * hz / rate);
  double s1 = 0, s2 = 0;
  size_t n = 0;
  for (size_t i = 0; i < samples.size(); i += 2, ++n) {
    const double s0 = samples[i] + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return n ? 2 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / static_cast<double>(n) : 0;
}

// Each test starts with 7 and 9 already joined to room 1. The relay and the listeners are declared
// before the hub pointers and outlive the hubs, which TearDown releases.
class StreamHubTest : public testing::Test {
 protected:
  void SetUp() override {
    // Comes before the joins so that any output the hubs open later is a null device.
    Os::setNullAudio(true);
    streamhub::CStreamHub::setJoinTimeout(3000);
    m_seven = join(m_sevenHears, m_relay.port(), 7);
    m_nine = join(m_nineHears, m_relay.port(), 9);
    ASSERT_NE(m_seven, nullptr);
    ASSERT_NE(m_nine, nullptr);
  }
  void TearDown() override {
    if (m_seven) m_seven->Release();
    if (m_nine) m_nine->Release();
    Os::setPatternCamera(nullptr);
  }
  void subscribe(IStreamHub* hub, int user, int expected) {
    ASSERT_TRUE(hub->InstertOutput(user));
    // Subscribe travels as a datagram without an answer, so the relay's own count, polled for up
    // to a second, shows when it has arrived. Sending earlier could lose the first blocks.
    for (int i = 0; i < 200 && m_relay.subscriptions() < expected; ++i) std::this_thread::sleep_for(5ms);
    ASSERT_EQ(m_relay.subscriptions(), expected);
  }
  void sendThree(int firstHeader) {
    for (int i = 0; i < 3; ++i) {
      // 3277, 6554 and 9831 come out as levels 10, 20 and 30 after integer division by 32768.
      const auto block = blockWithPeak(static_cast<int16_t>(3277 * (i + 1)));  // 10 %, 20 %, 30 %
      const auto header = headerNumbered(firstHeader + i);
      ASSERT_TRUE(m_seven->sendAudio(block.data(), kAvAudioBlockBytes, &header, 208));
    }
  }

  peers::StreamRelay m_relay;
  RecordingListener m_sevenHears, m_nineHears;
  IStreamHub* m_seven = nullptr;
  IStreamHub* m_nine = nullptr;
};

// A block of 4608 bytes is 1152 stereo frames, or 72 ms at 16000 Hz. The third block therefore
// waits behind up to 144 ms of sound, and the bound of 60 leaves room for what has already been
// played.
TEST_F(StreamHubTest, AudioBlocksReachTheMemberReceivingThem) {
  subscribe(m_nine, 7, 1);
  const auto early = headerNumbered(0);
  EXPECT_FALSE(m_seven->sendAudio(blockWithPeak(100).data(), kAvAudioBlockBytes, &early, 208));  // no input yet
  ASSERT_TRUE(m_seven->InstertInput());
  EXPECT_EQ(m_seven->GetInputAudioSampleSize(), 4608);
  sendThree(1);
  ASSERT_TRUE(m_nineHears.waitFor([&] { return m_nineHears.status.size() >= 3; }));
  // Leaves time for a surplus callback to show up, so that the exact count below means something.
  std::this_thread::sleep_for(100ms);
  const auto status = m_nineHears.locked([&] { return m_nineHears.status; });
  ASSERT_EQ(status.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(status[i].user, 7);
    const auto want = headerNumbered(1 + i);
    EXPECT_EQ(std::memcmp(&status[i].header, &want, 208), 0) << "header " << i;
    EXPECT_GT(status[i].delay, 0);
    EXPECT_EQ(status[i].level, 10 * (i + 1));
  }
  // The blocks are queued for playing: each waits behind the ones before it.
  EXPECT_GE(status[2].delay - status[0].delay, 60);
  // The sender hears its own levels from sendAudio, in order and without a wait, because that
  // callback runs on the calling thread.
  EXPECT_EQ(m_sevenHears.locked([&] { return m_sevenHears.levels; }), (std::vector<int>{10, 20, 30}));
  // A member gets no status for its own blocks.
  EXPECT_TRUE(m_sevenHears.locked([&] { return m_sevenHears.status.empty(); }));
}

// While one member sings, another hears him: the singer's blocks (his microphone, here
// the null capture playing a take, mixed with the accompaniment) are played by the
// member's hub on his output, and what the null device played holds both tones.
TEST_F(StreamHubTest, TheMemberPlaysTheSingersVoiceAndAccompanimentItReceives) {
  testsupport::TempDir dir("streamhub_heard");
  std::vector<int16_t> take;
  // One second of 440 Hz at amplitude 8000, longer than the 0.94 s that is read.
  for (int i = 0; i < 16000; ++i)
    take.push_back(static_cast<int16_t>(std::lround(8000 * std::sin(2 * M_PI * 440 * i / 16000.0))));
  // A 44-byte header for mono 16-bit sound: 16000 frames a second, 32000 bytes a second, 2 bytes a
  // frame. The explicit lengths keep the zero bytes inside the literals.
  std::string wav = "RIFF" + le32(36 + take.size() * 2) + "WAVEfmt " + le32(16) + std::string("\x01\x00\x01\x00", 4) +
                    le32(16000) + le32(32000) + std::string("\x02\x00\x10\x00", 4) + "data" + le32(take.size() * 2) +
                    std::string(reinterpret_cast<const char*>(take.data()), take.size() * 2);
  Os::setNullCaptureWav(dir.write("take.wav", wav));
  const std::string heard = dir.file("heard.wav");
  // Set before subscribe, because InstertOutput is what opens the output.
  Os::setNullPlaybackWav(heard);
  subscribe(m_nine, 7, 1);
  ASSERT_TRUE(m_seven->InstertInput());
  // 1152 frames per period match one hub block: 4608 bytes / 4 bytes per stereo frame.
  auto microphone = Os::CAudioInput::open(Os::kNullInputName, 16000, 2, 1152, 4);
  ASSERT_NE(microphone, nullptr);
  const int blocks = 13;  // about 0.94 s
  std::vector<int16_t> block(kAvAudioBlockBytes / 2);
  for (int n = 0; n < blocks; ++n) {
    ASSERT_TRUE(microphone->read(block.data(), block.size() / 2));
    for (size_t i = 0; i < block.size(); ++i) {
      // Time runs on across blocks, so the 660 Hz tone has no jump at their borders: block 1
      // starts at frame 1152, or 0.072 s. i / 2 gives both channels of a frame the same time.
      const double t = static_cast<double>(n * block.size() / 2 + i / 2) / 16000;
      // The voice is halved to about 4000 and the tone adds 4000, so the sum stays near 8000, far
      // from clipping.
      block[i] = static_cast<int16_t>(block[i] / 2 + std::lround(4000 * std::sin(2 * M_PI * 660 * t)));
    }
    const auto header = headerNumbered(n + 1);
    ASSERT_TRUE(m_seven->sendAudio(block.data(), kAvAudioBlockBytes, &header, 208));
  }
  ASSERT_TRUE(m_nineHears.waitFor([&] { return m_nineHears.status.size() >= static_cast<size_t>(blocks); }));
  m_nine->DeleteOutput(7);  // the output closes: the recording is complete
  Os::setNullPlaybackWav("");
  Os::setNullCaptureWav("");

  const std::string bytes = testsupport::readFile(heard);
  ASSERT_GT(bytes.size(), 44u);
  // Skips the 44-byte header and takes two bytes per sample.
  std::vector<int16_t> played((bytes.size() - 44) / 2);
  std::memcpy(played.data(), bytes.data() + 44, played.size() * 2);
  const size_t frames = played.size() / 2;
  // 13 blocks last 0.936 s, about 41278 frames at 44100 Hz; 39690 are required.
  EXPECT_GE(frames, static_cast<size_t>(44100 * 0.9));
  // played holds two samples per frame, so this range is its middle half, a quarter away from
  // either end where starting and stopping could disturb the tones.
  const std::vector<int16_t> middle(played.begin() + frames / 2, played.begin() + frames * 3 / 2);
  // Both tones stand out of what lies between them. (A loaded machine delivers some
  // blocks late and the player leaves silence in their place, so the tones' own
  // strength varies from run to run.)
  const double between = strength(middle, 44100, 550);
  EXPECT_LT(between, 400);
  EXPECT_GT(strength(middle, 44100, 440), std::max(500.0, 4 * between)) << "the singer's voice";
  EXPECT_GT(strength(middle, 44100, 660), std::max(500.0, 4 * between)) << "the accompaniment";
}

// Muting stops the playing but not the reports, closing the output stops the reports too, and
// closing the input makes sendAudio refuse.
TEST_F(StreamHubTest, RemoteAudioSwitchOutputAndInputClosing) {
  subscribe(m_nine, 7, 1);
  ASSERT_TRUE(m_seven->InstertInput());
  m_nine->SetRemoteAudioEnable(7, false);
  sendThree(10);
  ASSERT_TRUE(m_nineHears.waitFor([&] { return m_nineHears.status.size() >= 3; }));
  auto status = m_nineHears.locked([&] { return m_nineHears.status; });
  // Headers 10, 11 and 12 were sent, so the third report carries 12.
  EXPECT_EQ(status[2].header.sequence, 12);
  EXPECT_LT(status[2].delay - status[0].delay, 50);  // silenced: nothing queued for playing

  ASSERT_TRUE(m_nine->DeleteOutput(7));
  // Waits until the relay has handled the unsubscribe. Status must then stay at the 3 entries from
  // before.
  for (int i = 0; i < 200 && m_relay.subscriptions() > 0; ++i) std::this_thread::sleep_for(5ms);
  sendThree(20);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(m_nineHears.locked([&] { return m_nineHears.status.size(); }), 3u);

  // Subscribes again so that the unchanged count below comes from the closed input and not from a
  // missing receiver.
  subscribe(m_nine, 7, 1);
  ASSERT_TRUE(m_seven->DeleteInput());
  const auto block = blockWithPeak(1000);
  const auto header = headerNumbered(30);
  EXPECT_FALSE(m_seven->sendAudio(block.data(), kAvAudioBlockBytes, &header, 208));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(m_nineHears.locked([&] { return m_nineHears.status.size(); }), 3u);
}

TEST_F(StreamHubTest, LocalVideoReachesTheReceiverAndItsSwitchIsAnnounced) {
  Os::PatternCamera pattern;
  pattern.formats = {{Os::kPixRgb24, 176, 144}};
  pattern.framesPerSecond = 30;
  // Comes before InstertInput because the camera thread looks for a camera once, when it starts.
  Os::setPatternCamera(&pattern);
  subscribe(m_nine, 7, 1);
  m_seven->SetLocalVideoEnable(true);
  ASSERT_TRUE(m_seven->InstertInput());
  // Each entry is a whole frame put together from its fragments; 176 * 144 * 3 = 76032 bytes.
  ASSERT_TRUE(m_nineHears.waitFor([&] { return m_nineHears.userFrames.size() >= 4; }));
  EXPECT_TRUE(m_nineHears.locked([&] {
    return std::all_of(m_nineHears.userFrames.begin(), m_nineHears.userFrames.end(),
                       [](const std::pair<int, int>& f) { return f.first == 7 && f.second == 76032; });
  }));
  // Blue, green, red with the top row last: the pattern's red top row.
  const auto frame = m_nineHears.locked([&] { return m_nineHears.lastFrame; });
  ASSERT_EQ(frame.size(), 76032u);
  // A row is 176 * 3 = 528 bytes, so 143 * 528 is the start of the last row. Red at the top of the
  // picture must appear there as blue 0 and red 255.
  EXPECT_EQ(frame[143 * 528 + 0], 0);
  EXPECT_EQ(frame[143 * 528 + 2], 255);
  EXPECT_TRUE(m_sevenHears.locked([&] { return !m_sevenHears.localFrames.empty(); }));
  // Switching video on may already have been announced, so the wait is for one change more than
  // now.
  const auto changesBefore = m_nineHears.locked([&] { return m_nineHears.changes.size(); });
  m_seven->SetLocalVideoEnable(false);
  ASSERT_TRUE(m_nineHears.waitFor([&] { return m_nineHears.changes.size() > changesBefore; }));
  const auto change = m_nineHears.locked([&] { return m_nineHears.changes.back(); });
  EXPECT_EQ(change.user, 7);
  // Audio is on by default and was not touched; the announcement carries both switches.
  EXPECT_TRUE(change.audio);
  EXPECT_FALSE(change.video);
}

// A relay played by the test itself: a socket that answers the join by hand.
class HandRelay {
 public:
  // Port 0 lets the system choose a free port, which getsockname then reads back.
  HandRelay() {
    m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_socket, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
  }
  ~HandRelay() { ::close(m_socket); }
  uint16_t port() const { return m_port; }
  // Confirms the first join that arrives within the time-out.
  std::thread confirmJoin() {
    // Runs on its own thread because Init blocks until the answer comes. It gives up after 100
    // polls of 50 ms, about 5 s.
    return std::thread([this] {
      uint8_t buf[256];
      for (int i = 0; i < 100; ++i) {
        pollfd pfd{m_socket, POLLIN, 0};
        if (poll(&pfd, 1, 50) <= 0) continue;
        socklen_t len = sizeof m_member;
        // Stores the hub's address for send. The thread must be joined before the test sends,
        // since both use m_member.
        const ssize_t n = ::recvfrom(m_socket, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&m_member), &len);
        streamhub::Datagram d;
        if (n > 0 && streamhub::decode(buf, size_t(n), d) && d.kind == streamhub::Kind::Join) {
          // Only the kind changes, so the answer carries the room and member that Init compares
          // with its own.
          d.kind = streamhub::Kind::Joined;
          send(streamhub::encode(d));
          return;
        }
      }
    });
  }
  void send(const std::vector<uint8_t>& bytes) {
    ::sendto(m_socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&m_member), sizeof m_member);
  }

 private:
  int m_socket;
  uint16_t m_port;
  sockaddr_in m_member{};
};

streamhub::Datagram datagram(streamhub::Kind kind, int room, int member, uint32_t value = 0) {
  streamhub::Datagram d;
  d.kind = kind;
  d.room = room;
  d.member = member;
  d.value = value;
  return d;
}

// Sends five datagrams the hub must ignore and then three good ones. The ignored ones must cause
// no callback and must not enter the loss figure.
TEST(StreamHubInput, MalformedDatagramsAreDroppedAndLossIsCounted) {
  Os::setNullAudio(true);
  HandRelay relay;
  RecordingListener heard;
  auto confirming = relay.confirmJoin();
  IStreamHub* hub = join(heard, relay.port(), 9, 5);
  confirming.join();
  ASSERT_NE(hub, nullptr);
  // The mask leaves out the round trip, which a Pong could have changed.
  EXPECT_EQ(hub->GetNetRate() & 0xFFFF, 0);  // nothing measured yet
  ASSERT_TRUE(hub->InstertOutput(7));

  const auto header = headerNumbered(1);
  const auto block = blockWithPeak(3277);
  // The datagram holds pointers to header and block, but encode copies the bytes, so the result
  // stands alone.
  auto audio = [&](uint32_t seq, int room, int member) {
    auto d = datagram(streamhub::Kind::Audio, room, member, seq);
    d.header = reinterpret_cast<const uint8_t*>(&header);
    d.data = reinterpret_cast<const uint8_t*>(block.data());
    d.dataSize = kAvAudioBlockBytes;
    return streamhub::encode(d);
  };
  std::vector<uint8_t> garbage(300, 0xAB);
  relay.send(garbage);
  auto cut = audio(0, 5, 7);
  // An audio datagram needs 16 + 4 + 208 bytes before its block, so decode refuses 100.
  cut.resize(100);
  relay.send(cut);                                                            // cut short
  relay.send(audio(0, 6, 7));                                                 // another room
  // Value 3 would announce audio and video on; the empty changes list below shows that it did not
  // get through.
  relay.send(streamhub::encode(datagram(streamhub::Kind::Status, 5, 0, 3)));  // member 0
  relay.send(audio(0, 5, 8));                                                 // no output for 8
  relay.send(audio(0, 5, 7));
  relay.send(audio(1, 5, 7));
  relay.send(audio(5, 5, 7));  // 2, 3 and 4 lost
  ASSERT_TRUE(heard.waitFor([&] { return heard.status.size() >= 3; }));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(heard.locked([&] { return heard.status.size(); }), 3u);
  EXPECT_TRUE(heard.locked([&] { return heard.changes.empty(); }));
  // Blocks 0, 1 and 5 arrived and three between them did not: 3 * 100 / 6 = 50.
  EXPECT_EQ((hub->GetNetRate() >> 8) & 0xFF, 50);  // 3 of 6 blocks
  hub->Release();
}

// A hub that never joined must still refuse input and accept Release, for a time-out as well as
// for an Init turned down at once.
TEST(StreamHubInput, InitWithoutARelayTimesOutAndReleaseIsSafe) {
  HandRelay silent;  // never answers
  RecordingListener heard;
  // The limit is shared by every hub in the process, so it is put back below for later tests.
  streamhub::CStreamHub::setJoinTimeout(300);
  JoinRecords r(silent.port(), 7, 1);
  IStreamHub* hub = new streamhub::CStreamHub();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(hub->Init(&heard, &r.info, &r.video, &r.audio));
  // Allows 50 ms less than the limit, as the hub measures with a different clock.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 250ms);
  EXPECT_FALSE(hub->InstertInput());
  hub->Release();
  streamhub::CStreamHub::setJoinTimeout(3000);

  IStreamHub* other = new streamhub::CStreamHub();
  EXPECT_FALSE(other->Init(nullptr, &r.info, &r.video, &r.audio));
  other->Release();
}

// Reaches the hub as a host program does, by the exported C name. The library must stay loaded
// until Release returns, because the hub's destructor and threads run code from it.
TEST(StreamHubLibrary, LoadsByNameAndJoins) {
  Os::CLibrary lib;
  ASSERT_TRUE(lib.open(STREAMHUB_MODULE)) << lib.lastError();
  auto create = lib.function<CreateStreamHubObjectFn>("CreateStreamHubObject");
  ASSERT_NE(create, nullptr);
  peers::StreamRelay relay;
  RecordingListener heard;
  JoinRecords r(relay.port(), 3, 2);
  IStreamHub* hub = create();
  ASSERT_NE(hub, nullptr);
  EXPECT_TRUE(hub->Init(&heard, &r.info, &r.video, &r.audio));
  hub->Release();
}

TEST(StreamHubDatagram, RoundTripsAndRefusesWhatDoesNotFit) {
  const auto header = headerNumbered(4);
  std::vector<uint8_t> block(4608, 9);
  auto d = datagram(streamhub::Kind::Audio, 1, 7, 42);
  d.header = reinterpret_cast<const uint8_t*>(&header);
  d.data = block.data();
  d.dataSize = block.size();
  auto bytes = streamhub::encode(d);
  streamhub::Datagram back;
  ASSERT_TRUE(streamhub::decode(bytes.data(), bytes.size(), back));
  EXPECT_EQ(back.value, 42u);
  EXPECT_EQ(back.dataSize, 4608u);
  // back.header points into bytes, so this holds only while that vector is alive and unchanged.
  EXPECT_EQ(std::memcmp(back.header, &header, 208), 0);

  auto video = datagram(streamhub::Kind::Video, 1, 7, 3);
  video.total = 76032;
  video.offset = 40000;
  std::vector<uint8_t> frame(76032, 5);
  video.data = frame.data();
  // Exactly the rest of the frame, 76032 - 40000, so the one byte added in a row below runs past
  // its end.
  video.dataSize = 36032;
  auto vbytes = streamhub::encode(video);
  ASSERT_TRUE(streamhub::decode(vbytes.data(), vbytes.size(), back));
  EXPECT_EQ(back.offset, 40000u);

  // Each row changes a valid datagram in one respect, so a refusal points to the check named in
  // the row.
  struct Row {
    const char* name;
    std::vector<uint8_t> bytes;
  } rows[] = {
      {"empty", {}},
      {"head only half", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8)},
      {"audio without block", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16 + 4 + 208)},
      {"audio block too long",
       [&] {
         auto b = bytes;
         b.resize(b.size() + 1, 0);
         return b;
       }()},
      {"fragment past the frame",
       [&] {
         auto b = vbytes;
         b.resize(b.size() + 1, 0);
         return b;
       }()},
      {"unknown kind",
       [&] {
         auto b = bytes;
         // Byte 4 is the kind; 99 lies outside the known range.
         b[4] = 99;
         return b;
       }()},
      {"other magic",
       [&] {
         auto b = bytes;
         b[0] = 'X';
         return b;
       }()},
      {"member 0",
       [&] {
         auto b = bytes;
         // Bytes 12 to 15 hold the member, which must be above 0.
         std::memset(b.data() + 12, 0, 4);
         return b;
       }()},
      {"join with a body",
       [&] {
         auto b = streamhub::encode(datagram(streamhub::Kind::Join, 1, 7));
         // Join has no body, so even one extra byte is refused.
         b.push_back(0);
         return b;
       }()},
  };
  for (const auto& row : rows) EXPECT_FALSE(streamhub::decode(row.bytes.data(), row.bytes.size(), back)) << row.name;
}

}  // namespace
