/*
 * Drives a video facade through a real room and records what it reports, so that tests can check
 * calls, pixels and threads afterwards. The fixture creates the facade with the recording
 * listener, enters the room through its relay, then calls update until a condition holds. Results
 * collect in plain vectors that have no lock; sequence numbers are the exception and are kept
 * under a mutex with their thread. The second member joins through its own hub object and locks
 * whatever its callbacks store.
 */
#pragma once
// For the channel and video tests: a listener that looks at each image while it is
// valid, a second member of the room on the transport plug-in beside the program,
// and a facade in a room of the loopback relay.
#include <gtest/gtest.h>

#include <OgreColourValue.h>
#include <OgreImage.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "AvTestKit.h"
#include "StreamRelay.h"
#include "oskit/Camera.h"
#include "oskit/Library.h"

namespace avtest {

// Size, corner colours and top row are copied inside the callback, so they can be checked after
// the image is gone. The image pointer is kept as an address only; nothing here keeps the image
// alive.
struct SeenImage {
  std::string slot;
  const Ogre::Image* image = nullptr;
  size_t width = 0, height = 0;
  Ogre::ColourValue topLeft, bottomLeft;
  // Raw bytes in the image's own pixel format, not converted to colours.
  std::vector<uint8_t> topRow;
};

class FrameListener : public RecordingListener {
 public:
  std::vector<SeenImage> images;
  std::vector<Av::_tRecvData> recvData;
  std::vector<Av::_tUserLevel> userLevels;
  std::vector<Av::_tUserVolumeSpectrum> userSpectra;
  // While in a room, as each call came: the facade's own view and the relay's.
  std::function<void(const std::string&)> onCall;

  void onVjVideoFrame(Ogre::Image* i) override { see("onVjVideoFrame", i); }
  void onVjTakePicture(Ogre::Image* i) override { see("onVjTakePicture", i); }
  void onSingerVideoFrame(Ogre::Image* i) override { see("onSingerVideoFrame", i); }
  void onSingerTakePicture(Ogre::Image* i) override { see("onSingerTakePicture", i); }
  void onSingerVideoFrameB(Ogre::Image* i) override { see("onSingerVideoFrameB", i); }
  void onSetupVideoFrame(Ogre::Image* i) override { see("onSetupVideoFrame", i); }
  void onVjVideo(bool on, bool byButton) override { calls.push_back(flags("onVjVideo", on, byButton)); }
  void onSingerVideo(bool on, bool byButton) override { calls.push_back(flags("onSingerVideo", on, byButton)); }
  void onRecvData(const Av::_tRecvData* d) override {
    calls.push_back("onRecvData");
    recvData.push_back(*d);
  }
  // Levels and spectra go only into their own vectors, so count() finds no entry for them in
  // calls.
  void onUserLevel(const Av::_tUserLevel* l) override { userLevels.push_back(*l); }
  void onUserAvInfo(const Av::_tUserVolumeSpectrum* s) override { userSpectra.push_back(*s); }
  // Kept out of calls, which has no lock; the thread id lets a test tell which thread delivered
  // the number.
  void onRecvSequence(int sequence) override {
    std::lock_guard<std::mutex> lock(m_sequenceLock);
    m_sequences.push_back({sequence, std::this_thread::get_id()});
  }
  void onCloseVj() override { record("onCloseVj"); }
  void onVjMute(bool m) override { record(std::string("onVjMute ") + (m ? "true" : "false")); }
  void onSingerCloseVideo() override { record("onSingerCloseVideo"); }
  void onSingerMute(bool m) override { record(std::string("onSingerMute ") + (m ? "true" : "false")); }

  // Returns a copy made under the lock, so the caller can walk it while further numbers arrive.
  std::vector<std::pair<int, std::thread::id>> sequences() {
    std::lock_guard<std::mutex> lock(m_sequenceLock);
    return m_sequences;
  }
  // Compares whole entries: after onVjMute(true), "onVjMute true" counts 1 and plain "onVjMute"
  // counts 0.
  size_t count(const std::string& slot) const { return size_t(std::count(calls.begin(), calls.end(), slot)); }

 private:
  // Joins name and both flags in argument order: on = true, byButton = false gives "onVjVideo true
  // false".
  static std::string flags(const char* name, bool a, bool b) {
    return std::string(name) + (a ? " true" : " false") + (b ? " true" : " false");
  }
  // The entry is added before onCall runs, so the hook already finds the current call at the end
  // of calls.
  void record(const std::string& call) {
    calls.push_back(call);
    if (onCall) onCall(call);
  }
  // Needs a non-null image with at least one row, since height is unsigned and height - 1 would
  // wrap at 0.
  void see(const char* slot, Ogre::Image* i) {
    calls.push_back(slot);
    SeenImage s;
    s.slot = slot;
    s.image = i;
    s.width = i->getWidth();
    s.height = i->getHeight();
    s.topLeft = i->getColourAt(0, 0, 0);
    s.bottomLeft = i->getColourAt(0, s.height - 1, 0);
    // Bytes in one row: 4 pixels of 3 bytes each give 12, read from the start of the image data.
    const size_t row = s.width * Ogre::PixelUtil::getNumElemBytes(i->getFormat());
    s.topRow.assign(i->getData(), i->getData() + row);
    images.push_back(s);
  }
  std::mutex m_sequenceLock;
  std::vector<std::pair<int, std::thread::id>> m_sequences;
};

// Another user of the room on its own transport object: it sends what the test gives
// it and counts what reaches it.
class RemoteMember : public IAvStatusListener {
 public:
  // Each failing step leaves m_hub null instead of throwing, so a test has to check hub() before
  // using it.
  RemoteMember(uint16_t relayPort, int user, int room = 1) : m_user(user) {
    if (!m_library.open("StreamHub.dll")) return;
    auto create = m_library.function<CreateStreamHubObjectFn>("CreateStreamHubObject");
    m_hub = create ? create() : nullptr;
    if (!m_hub) return;
    _tAvConnectInfo connect;
    _tAvVideoFormat video;
    _tAvAudioFormat audio;
    // The cast keeps the port's 16 bits: 50000 is passed as -15536. The records come from the
    // facade's own builder, so both members describe the room alike.
    Av::CAvImpl::buildRoomRecords("127.0.0.1", static_cast<int16_t>(relayPort), user, room, 0, connect, video, audio);
    // Callbacks may come once the hub has this; the mutex and vectors are already built when the
    // constructor body runs.
    if (!m_hub->Init(this, &connect, &video, &audio)) {
      m_hub->Release();
      m_hub = nullptr;
    }
  }
  ~RemoteMember() override {
    // Released in the destructor body, before the members go, because the hub's code lives in
    // m_library and its callbacks use the vectors.
    if (m_hub) m_hub->Release();
  }
  IStreamHub* hub() { return m_hub; }
  int user() const { return m_user; }
  int headersFrom(int user) {
    std::lock_guard<std::mutex> lock(m_lock);
    return int(std::count(m_headersFrom.begin(), m_headersFrom.end(), user));
  }
  std::vector<std::pair<int, bool>> audioStates() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_audioStates;
  }

  void onAvStatusChanged(int user, bool audio, bool) override {
    std::lock_guard<std::mutex> lock(m_lock);
    m_audioStates.push_back({user, audio});
  }
  void onLocalFrame(const void*, int) override {}
  void onUserFrame(int, const void*, int) override {}
  void onSingerLevel(int) override {}
  // Adds one entry per call, repeats included, so three calls for user 7 make headersFrom(7)
  // return 3.
  void onUserStatus(int user, int, int, const _tAvAudioHeader*, unsigned) override {
    std::lock_guard<std::mutex> lock(m_lock);
    m_headersFrom.push_back(user);
  }
  void setOption(int) override {}

 private:
  int m_user;
  Os::CLibrary m_library;
  IStreamHub* m_hub = nullptr;
  std::mutex m_lock;
  std::vector<int> m_headersFrom;
  std::vector<std::pair<int, bool>> m_audioStates;
};

// The facade of user 7, entering room 1 of a relay of its own.
class RoomTest : public testing::Test {
 protected:
  static constexpr int kLocal = 7;
  static constexpr int kRoom = 1;

  void SetUp() override {
    writeTrainingData();
    m_av = Av::createAv(&m_listener);
    ASSERT_NE(m_av, nullptr);
    // Unchecked cast that relies on createAv returning a CAvImpl; it gives tests access beyond the
    // interface.
    m_impl = static_cast<Av::CAvImpl*>(m_av);
  }
  void TearDown() override {
    // The facade goes first, while the listener it was given still exists.
    Av::destroyAv(m_av);
    // The camera setting holds the address of m_pattern, which dies with the fixture, so it must
    // not outlast this test.
    Os::setPatternCamera(nullptr);
  }
  void enter() {
    const short port = static_cast<short>(m_relay.port());
    const int user = kLocal, video = 0, room = kRoom;
    m_av->enterRoomWithAvIpAndPort("127.0.0.1", &port, &user, &video, &room);
    // A failed assertion returns from enter() only; the calling test runs on unless it checks for
    // a fatal failure.
    ASSERT_TRUE(m_av->isInRoom());
    // Drops the calls made while entering, so tests count from here; images and the other vectors
    // keep their entries.
    m_listener.calls.clear();
  }
  // Updates frame by frame until `done`, for at most ten seconds.
  bool pumpUntil(const std::function<bool()>& done) {
    return eventually([&] {
      // Updates before asking, so even a condition that already holds costs one update. The step
      // is fixed at 16 ms, whatever time has really passed.
      m_av->update(0.016f);
      return done();
    });
  }
  bool errorLogged(const std::string& text) { return logged(m_log, 1, errorLine(text)); }
  void patternCamera(std::vector<Os::CameraFormat> formats) {
    m_pattern.formats = std::move(formats);
    m_pattern.framesPerSecond = 30;
    Os::setPatternCamera(&m_pattern);
  }
  // Takes the pattern camera to be the last one listed: three cameras give 2, an empty list gives
  // -1.
  static int patternIndex() { return int(Os::listCameras().size()) - 1; }

  testlog::Scope m_log;
  peers::StreamRelay m_relay;
  FrameListener m_listener;
  Os::PatternCamera m_pattern;
  Av::IAv* m_av = nullptr;
  Av::CAvImpl* m_impl = nullptr;
};

}  // namespace avtest
