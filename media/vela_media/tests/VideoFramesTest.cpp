// Remote and preview frames turned into images on the receiving thread, their routing
// to the VJ and singer slots, the audio headers of the singer, status changes and
// the microphone test's levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "VideoKit.h"
// After the engine's contract.
#include "SungSong.h"
#include "oskit/AudioIn.h"
#include "support/TempDir.h"

namespace {

using namespace avtest;

// 176 x 144 pixels of three bytes: 25344 x 3 = 76032.
constexpr int kRemoteBytes = 76032;
// 320 x 240 pixels of three bytes: 76800 x 3 = 230400.
constexpr int kPreviewBytes = 230400;
const char* const kRemoteSizeError = "视频帧数据大小错误，丢弃该数据";
const char* const kPreviewSizeError = "本地视频帧数据大小错误，丢弃该数据";

// A frame of blue, green, red pixels whose row r (bottom row first) holds r in every byte.
std::vector<uint8_t> numberedRows(int width, int height) {
  std::vector<uint8_t> f(size_t(width) * height * 3);
  // memset keeps the low byte of r, so rows can be told apart up to a height of 256; a frame of
  // 144 rows ends with 143.
  for (int r = 0; r < height; ++r) std::memset(&f[size_t(r) * width * 3], r, size_t(width) * 3);
  return f;
}

std::vector<uint8_t> filled(int bytes, uint8_t b, uint8_t g, uint8_t r) {
  std::vector<uint8_t> f(static_cast<size_t>(bytes));
  // The bound i + 2 keeps a whole pixel inside the buffer; a size not divisible by three would
  // leave its last one or two bytes zero.
  for (size_t i = 0; i + 2 < f.size(); i += 3) {
    f[i] = b;
    f[i + 1] = g;
    f[i + 2] = r;
  }
  return f;
}

using VideoFramesTest = RoomTest;

TEST_F(VideoFramesTest, ARemoteFrameOfAnyOtherSizeIsDropped) {
  Av::CVideoListener* video = m_impl->videoListener();
  ASSERT_EQ(video->frameBytes(), kRemoteBytes);
  for (const int size : {kRemoteBytes - 1, kRemoteBytes + 1, 0}) {
    SCOPED_TRACE(size);
    // Earlier lines are dropped so that the error found below was written for this size and not
    // for the one before.
    m_log.lines().clear();
    // One byte more than announced, so that size 0 still passes a pointer to real memory and the
    // size alone is the reason for the refusal.
    std::vector<uint8_t> frame(size_t(size) + 1);
    video->onUserFrame(9, frame.data(), size);
    EXPECT_TRUE(errorLogged(kRemoteSizeError));
    EXPECT_EQ(video->queuedCount(), 0u);
    // All six buffers are still free, so a refused frame does not use up the pool.
    EXPECT_EQ(video->freeCount(), 6u);
  }
  // A preview-sized frame is not a remote one, and the other way round.
  std::vector<uint8_t> big(kPreviewBytes);
  video->onUserFrame(9, big.data(), kPreviewBytes);
  EXPECT_EQ(video->queuedCount(), 0u);
  m_impl->previewListener()->onFrame(big.data(), kRemoteBytes);
  EXPECT_TRUE(errorLogged(kPreviewSizeError));
  EXPECT_EQ(m_impl->previewListener()->queuedCount(), 0u);
}

TEST_F(VideoFramesTest, ARemoteFrameArrivesUpsideUpInBlueGreenRedOrder) {
  enter();
  ASSERT_TRUE(m_av->singerOpenVideo(9));
  Av::CVideoListener* video = m_impl->videoListener();
  // With the row number as content, the top row tells the orientation: 143 if the rows were turned
  // over, 0 if they were passed on as they came.
  const auto rows = numberedRows(176, 144);
  video->onUserFrame(9, rows.data(), kRemoteBytes);
  // The frame waits in the queue until update hands it to the listener, which happens on the
  // thread that calls update.
  EXPECT_EQ(video->queuedCount(), 1u);
  EXPECT_FALSE(logged(m_log, 1, errorLine(kRemoteSizeError)));
  m_av->update(0.016f);
  ASSERT_EQ(m_listener.images.size(), 2u);
  const SeenImage& seen = m_listener.images[0];
  EXPECT_EQ(seen.width, 176u);
  EXPECT_EQ(seen.height, 144u);
  EXPECT_EQ(seen.topRow, std::vector<uint8_t>(176 * 3, 143)) << "the top row is the frame's last row";
  EXPECT_EQ(m_listener.images[1].image, seen.image) << "slot 20 gets the same image";

  struct Case {
    uint8_t b, g, r;
    Ogre::ColourValue colour;
  };
  // Pure blue and pure red catch a swap of the two outer channels, which green alone would not
  // show.
  const Case cases[] = {
      {255, 0, 0, Ogre::ColourValue::Blue},
      {0, 0, 255, Ogre::ColourValue::Red},
      {0, 255, 0, Ogre::ColourValue::Green},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.b) << "," << int(c.g) << "," << int(c.r));
    m_listener.images.clear();
    const auto frame = filled(kRemoteBytes, c.b, c.g, c.r);
    video->onUserFrame(9, frame.data(), kRemoteBytes);
    m_av->update(0.016f);
    ASSERT_FALSE(m_listener.images.empty());
    EXPECT_EQ(m_listener.images[0].topLeft, c.colour);
    EXPECT_EQ(m_listener.images[0].bottomLeft, c.colour);
  }
  // Four frames have passed through by now, and their buffers are all back in the pool.
  EXPECT_EQ(video->freeCount(), 6u);
}

TEST_F(VideoFramesTest, SixPreviewFramesWaitAndTheSeventhIsDroppedQuietly) {
  // A camera that cannot open: the preview counts as open all the same.
  m_av->openSetupVideo(99);
  EXPECT_TRUE(m_impl->previewOpen());
  Av::CSetupVideoListener* preview = m_impl->previewListener();
  ASSERT_EQ(preview->frameBytes(), kPreviewBytes);
  const auto frame = filled(kPreviewBytes, 255, 0, 0);
  const size_t linesBefore = m_log.lines().size();
  // No update runs in between, so no buffer returns to the pool: six frames take the six buffers
  // and the seventh finds none.
  for (int i = 0; i < 7; ++i) preview->onFrame(frame.data(), kPreviewBytes);
  EXPECT_EQ(preview->queuedCount(), 6u);
  EXPECT_EQ(preview->freeCount(), 0u);
  EXPECT_EQ(m_log.lines().size(), linesBefore) << "no line for the seventh";
  m_av->update(0.016f);
  // A single update empties the whole queue; frames are not spread over several updates as grades
  // are.
  EXPECT_EQ(m_listener.count("onSetupVideoFrame"), 6u);
  EXPECT_EQ(preview->freeCount(), 6u);
  EXPECT_EQ(preview->queuedCount(), 0u);
  ASSERT_EQ(m_listener.images.size(), 6u);
  EXPECT_EQ(m_listener.images[0].width, 320u);
  EXPECT_EQ(m_listener.images[0].height, 240u);
  EXPECT_EQ(m_listener.images[0].topLeft, Ogre::ColourValue::Blue);
  // Frames still queued at the end are freed with their listener (the leak check sees it).
  for (int i = 0; i < 3; ++i) preview->onFrame(frame.data(), kPreviewBytes);
  // Passes the larger preview buffer but announces 76032 bytes, so the size check accepts it as a
  // remote frame. Nothing delivers it before the fixture ends, which leaves a frame in both
  // queues.
  m_impl->videoListener()->onUserFrame(9, frame.data(), kRemoteBytes);
  EXPECT_EQ(preview->queuedCount(), 3u);
}

TEST_F(VideoFramesTest, TheCameraPreviewArrivesInAndOutOfARoomWhileOpen) {
  patternCamera({{Os::kPixRgb24, 320, 240}});
  m_av->openSetupVideo(patternIndex());
  // Waiting for a second frame shows that the preview keeps running rather than delivering one
  // picture.
  ASSERT_TRUE(pumpUntil([&] { return m_listener.count("onSetupVideoFrame") >= 2; })) << "outside a room";
  // The pattern's top row is red, its bottom row blue.
  EXPECT_EQ(m_listener.images[0].width, 320u);
  EXPECT_EQ(m_listener.images[0].topLeft, Ogre::ColourValue::Red);
  EXPECT_EQ(m_listener.images[0].bottomLeft, Ogre::ColourValue::Blue);
  enter();
  m_listener.images.clear();
  ASSERT_TRUE(pumpUntil([&] { return m_listener.count("onSetupVideoFrame") >= 2; })) << "in a room";
  m_av->closeSetupVideo();
  EXPECT_FALSE(m_impl->previewOpen());
  // Cleared after the close, so the count of 0 covers just the five updates that follow.
  m_listener.calls.clear();
  for (int i = 0; i < 5; ++i) m_av->update(0.016f);
  EXPECT_EQ(m_listener.count("onSetupVideoFrame"), 0u);
}

TEST_F(VideoFramesTest, TheLocalVjGetsItsOwnCameraFrames) {
  patternCamera({{Os::kPixRgb24, 176, 144}});
  enter();
  m_av->getSoundObject()->setLocalVideoEnable(true);
  ASSERT_TRUE(m_av->openVj(kLocal));
  ASSERT_TRUE(pumpUntil([&] { return m_listener.count("onVjVideoFrame") >= 2; }));
  EXPECT_EQ(m_listener.count("onSingerVideoFrame"), 0u);
  EXPECT_EQ(m_listener.count("onVjTakePicture"), 0u);
  EXPECT_EQ(m_listener.images[0].width, 176u);
  EXPECT_EQ(m_listener.images[0].topLeft, Ogre::ColourValue::Red);

  // A picture of the VJ: the next frame only.
  m_av->clickBtnVjTakePic();
  m_listener.calls.clear();
  m_listener.images.clear();
  ASSERT_TRUE(pumpUntil([&] { return m_listener.count("onVjVideoFrame") >= 2; }));
  std::vector<std::string> slots;
  for (const auto& s : m_listener.images) slots.push_back(s.slot);
  // The pump may deliver more frames than it waits for, so the list is cut to the part under test:
  // the frame with its picture and the start of the next frame.
  slots.resize(3);
  EXPECT_EQ(slots, (std::vector<std::string>{"onVjVideoFrame", "onVjTakePicture", "onVjVideoFrame"}));
  EXPECT_EQ(m_listener.count("onVjTakePicture"), 1u);
}

TEST_F(VideoFramesTest, TheRemoteSingersPictureIsTakenFromTheNextFrameOnly) {
  patternCamera({{Os::kPixRgb24, 176, 144}});
  enter();
  RemoteMember singer(m_relay.port(), 9);
  ASSERT_NE(singer.hub(), nullptr);
  ASSERT_TRUE(m_av->singerOpenVideo(9));
  singer.hub()->SetLocalVideoEnable(true);
  ASSERT_TRUE(singer.hub()->InstertInput());
  // Slot B is served last for a frame, so waiting for it makes sure the first frame is finished
  // before the picture is asked for.
  ASSERT_TRUE(pumpUntil([&] { return m_listener.count("onSingerVideoFrameB") >= 1; }));
  EXPECT_EQ(m_listener.count("onSingerTakePicture"), 0u);
  m_av->clickBtnSingerTakePic();
  EXPECT_TRUE(m_impl->videoListener()->singerPictureWanted());
  m_listener.images.clear();
  // Five images cover two frames: three for the one with the picture, two for the next without it.
  ASSERT_TRUE(pumpUntil([&] { return m_listener.images.size() >= 5; }));
  std::vector<std::string> two;
  for (const auto& s : m_listener.images) two.push_back(s.slot);
  two.resize(5);
  EXPECT_EQ(two, (std::vector<std::string>{"onSingerVideoFrame", "onSingerTakePicture", "onSingerVideoFrameB",
                                           "onSingerVideoFrame", "onSingerVideoFrameB"}));
  EXPECT_EQ(m_listener.count("onVjVideoFrame"), 0u);
  // The wish is used up by the frame that served it; were it kept, the second frame would bring a
  // picture too.
  EXPECT_FALSE(m_impl->videoListener()->singerPictureWanted());
}

TEST_F(VideoFramesTest, FramesGoToTheSlotsOfTheirUserOnly) {
  enter();
  ASSERT_TRUE(m_av->openVj(5));
  ASSERT_TRUE(m_av->singerOpenVideo(9));
  m_listener.calls.clear();
  struct Case {
    int user;
    std::vector<std::string> slots;
  };
  // The singer's frame goes to two slots, the VJ's to one, and users who are neither get no image
  // at all.
  const Case cases[] = {
      {5, {"onVjVideoFrame"}},
      {9, {"onSingerVideoFrame", "onSingerVideoFrameB"}},
      {11, {}},
      {0, {}},  // the local user, neither VJ nor singer
      {kLocal, {}},
  };
  const auto frame = filled(kRemoteBytes, 1, 2, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    m_listener.images.clear();
    m_impl->videoListener()->onUserFrame(c.user, frame.data(), kRemoteBytes);
    m_av->update(0.016f);
    std::vector<std::string> slots;
    for (const auto& s : m_listener.images) slots.push_back(s.slot);
    EXPECT_EQ(slots, c.slots);
    // Holds also for the users without a slot: their frame takes a buffer too, and it must come
    // back or the pool of six would run dry.
    EXPECT_EQ(m_impl->videoListener()->freeCount(), 6u);
  }
  // Without a singer the picture button wants nothing.
  ASSERT_TRUE(m_av->singerCloseVideo(9));
  m_av->clickBtnSingerTakePic();
  EXPECT_FALSE(m_impl->videoListener()->singerPictureWanted());
}

// A header as the singer's client fills it.
_tAvAudioHeader singerHeader(int sequence) {
  _tAvAudioHeader h;
  // Clears padding as well as fields, because the tests compare whole headers byte by byte.
  std::memset(&h, 0, sizeof h);
  h.sequence = sequence;
  _tAvGradeRecord grade{};
  grade.gradedTime = 1500;
  grade.pitch = 40.0f;
  grade.sentenceIndex = 2;
  grade.realTimeScore = 800.0f;
  grade.sentenceAccScore = 700.0f;
  grade.sentencePartIndex = 2;
  grade.sentenceScore = 900.0f;
  grade.sentenceRank = 4;
  grade.comboFactor = 1.5f;
  putGrade(h, grade);
  h.minusOne = -1.0f;
  // Gives 0, 6, 12 and so on up to 90, so that a band copied to the wrong place is noticed.
  for (int i = 0; i < 16; ++i) h.spectrum[i] = uint8_t(i * 6);
  // Fills the first 12 bytes of the user data. The first integer is not zero, which lets a test
  // see when the receiver has cleared it; the bytes from 12 on hold their own index.
  const int32_t block[3] = {12, 1000, 215000};
  std::memcpy(h.userData, block, sizeof block);
  for (int i = 12; i < 144; ++i) h.userData[i] = uint8_t(i);
  return h;
}

TEST_F(VideoFramesTest, TheCurrentSingersHeaderIsTakenWholeAndOthersGiveTheirLevelOnly) {
  enter();
  ASSERT_TRUE(m_av->singerOpenVideo(9));
  m_av->setFrameRate(60.0f);
  struct Case {
    const char* what;
    int singer;
    int user;
    unsigned size;
    bool whole;
  };
  // The first four cases each break one condition for taking the header whole: the user is not the
  // singer, the singer is the local user, or the size is 207 instead of 208. The last case meets
  // them all.
  const Case cases[] = {
      {"another user", 9, 11, 208, false},
      {"the local user", 9, kLocal, 208, false},
      {"the local user as the singer", kLocal, kLocal, 208, false},
      {"a short header", 9, 9, 207, false},
      {"the singer", 9, 9, 208, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reopens just when the singer changes: the third case switches to the local user and the
    // fourth switches back to 9.
    if (m_impl->singerUserId() != c.singer) {
      ASSERT_TRUE(m_av->singerOpenVideo(c.singer));
    }
    m_listener.userLevels.clear();
    _tAvAudioHeader header = singerHeader(41);
    // The receiver may write into the header it is given, so an untouched copy is kept to compare
    // with.
    const _tAvAudioHeader original = header;
    // The 300 is the delay. It comes back as the offset_time of the grades and also holds them
    // back for a while.
    m_impl->videoListener()->onUserStatus(c.user, 42, 300, &header, c.size);
    m_av->update(0.016f);
    ASSERT_EQ(m_listener.userLevels.size(), 1u);
    EXPECT_EQ(m_listener.userLevels[0].user_id, c.user);
    EXPECT_EQ(m_listener.userLevels[0].level, 42);
    if (!c.whole) {
      EXPECT_TRUE(m_listener.sequences().empty());
      EXPECT_TRUE(m_listener.recvData.empty());
      EXPECT_TRUE(m_listener.userSpectra.empty());
      Av::_tRealTimeGrade peeked;
      EXPECT_FALSE(m_av->peekRealTimeGrade(&peeked)) << "no grade queued";
      // A header that is not taken whole must stay as it was, including the first integer of its
      // user data.
      EXPECT_EQ(std::memcmp(&header, &original, sizeof header), 0);
      continue;
    }
    ASSERT_EQ(m_listener.sequences().size(), 1u);
    EXPECT_EQ(m_listener.sequences()[0].first, 41);
    ASSERT_EQ(m_listener.userSpectra.size(), 1u);
    EXPECT_EQ(m_listener.userSpectra[0].user_id, 9);
    EXPECT_EQ(std::memcmp(m_listener.userSpectra[0].level, original.spectrum, 16), 0);
    ASSERT_EQ(m_listener.recvData.size(), 1u);
    EXPECT_EQ(m_listener.recvData[0].length, 144);
    EXPECT_EQ(std::memcmp(m_listener.recvData[0].data, original.userData, 144), 0);
    // The received record has room for 256 bytes and the header fills 144, so the rest must be
    // zero rather than leftovers.
    for (int i = 144; i < 256; ++i) ASSERT_EQ(m_listener.recvData[0].data[i], 0) << i;
    int32_t first;
    // Taking the data clears its first four bytes, 12 becoming 0, and leaves the other 140 alone.
    // Delivering the same header again would therefore not present the same data as new.
    std::memcpy(&first, header.userData, 4);
    EXPECT_EQ(first, 0) << "the user data counts as taken";
    EXPECT_EQ(std::memcmp(header.userData + 4, original.userData + 4, 140), 0);
    // The grades wait for the transport's delay.
    EXPECT_TRUE(m_listener.realTime.empty());
    // Waits for the sentence grade and then expects the real-time grade to be there too, since
    // both come from the one record in the header.
    ASSERT_TRUE(pumpUntil([&] { return !m_listener.sentences.empty(); }));
    ASSERT_EQ(m_listener.realTime.size(), 1u);
    EXPECT_EQ(m_listener.realTime[0].second.time, 1500);
    EXPECT_EQ(m_listener.realTime[0].second.offset_time, 300);
    // The level is the sentenceRank of 4 that singerHeader put in, not one of the scores.
    EXPECT_EQ(m_listener.sentences[0].sentence_level, 4);
    EXPECT_EQ(m_listener.sentences[0].offset_time, 300);
  }
}

TEST_F(VideoFramesTest, TheSingersAudioHeadersArriveThroughTheTransport) {
  enter();
  RemoteMember singer(m_relay.port(), 9);
  ASSERT_NE(singer.hub(), nullptr);
  ASSERT_TRUE(m_av->singerOpenVideo(9));
  // Sending starts once the relay counts the subscription, so the three blocks cannot run ahead of
  // it.
  ASSERT_TRUE(eventually([&] { return m_relay.subscriptions() == 1; }));
  ASSERT_TRUE(singer.hub()->InstertInput());
  m_av->setFrameRate(60.0f);
  // The block size is in bytes and a sample takes two, hence the half.
  const std::vector<int16_t> block(kAvAudioBlockBytes / 2, 1000);
  for (int n = 1; n <= 3; ++n) {
    const _tAvAudioHeader header = singerHeader(n);
    ASSERT_TRUE(singer.hub()->sendAudio(block.data(), kAvAudioBlockBytes, &header, 208));
  }
  ASSERT_TRUE(eventually([&] { return m_listener.sequences().size() == 3; }));
  // The sequence callback runs on a thread other than the one calling update, so a listener must
  // guard whatever it shares between the two.
  const auto sequences = m_listener.sequences();
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(sequences[n].first, n + 1);
    EXPECT_NE(sequences[n].second, std::this_thread::get_id()) << "on the transport's thread";
  }
  // Grades, unlike the sequence numbers, are handed over by update, so the loop has to keep
  // pumping until all three of both kinds are there.
  ASSERT_TRUE(pumpUntil([&] { return m_listener.sentences.size() == 3 && m_listener.realTime.size() == 3; }));
  EXPECT_GT(m_listener.realTime[0].second.offset_time, 0) << "the transport's delay";
  EXPECT_EQ(m_listener.recvData.size(), 3u);
  // The user data does not depend on the sequence number, so any of the three headers would match
  // here.
  const _tAvAudioHeader sent = singerHeader(1);
  EXPECT_EQ(std::memcmp(m_listener.recvData[0].data, sent.userData, 144), 0);
  ASSERT_FALSE(m_listener.userLevels.empty());
  EXPECT_EQ(m_listener.userLevels.back().user_id, 9);
  ASSERT_FALSE(m_listener.userSpectra.empty());
  EXPECT_EQ(m_listener.userSpectra.back().user_id, 9);
}

TEST_F(VideoFramesTest, StatusChangesReachTheSlotOfTheVjOrTheSinger) {
  enter();
  RemoteMember singer(m_relay.port(), 9);
  ASSERT_NE(singer.hub(), nullptr);
  ASSERT_TRUE(m_av->singerOpenVideo(9));
  ASSERT_TRUE(m_av->openVj(5));
  m_listener.calls.clear();
  // The singer switches its video off through its own transport.
  singer.hub()->SetLocalVideoEnable(false);
  // Waits for the real change to come through before the cases start; arriving later, it would
  // land among the calls of one of them.
  ASSERT_TRUE(pumpUntil([&] { return m_listener.count("onSingerVideo false false") == 1; }));

  struct Case {
    int user;
    bool video;
    std::vector<std::string> calls;
  };
  // The first word after the slot name follows the video argument: true gives "onVjVideo true
  // false" here, and the singer's change with false further down gives "onSingerVideo false
  // false".
  const Case cases[] = {
      {5, true, {"onVjVideo true false"}},
      {9, true, {"onSingerVideo true false"}},
      {kLocal, false, {}},
      {11, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    m_listener.calls.clear();
    m_impl->videoListener()->onAvStatusChanged(c.user, true, c.video);
    m_av->update(0.016f);
    // Compares the full list, so an extra call to the other slot fails as well as a missing one.
    EXPECT_EQ(m_listener.calls, c.calls);
  }
  // With the local user as VJ its own changes are ignored.
  ASSERT_TRUE(m_av->openVj(kLocal));
  m_listener.calls.clear();
  m_impl->videoListener()->onAvStatusChanged(kLocal, true, true);
  m_impl->videoListener()->onAvStatusChanged(9, true, false);
  m_av->update(0.016f);
  // Both changes wait for the same update, yet one call comes out: opening the local user as VJ
  // replaced user 5 but left the singer 9 in place.
  EXPECT_EQ(m_listener.calls, (std::vector<std::string>{"onSingerVideo false false"}));
}

// The engine takes the captured voice when it starts: a facade of its own.
TEST(MicrophoneLevels, LevelsOfATestOutsideARoomWaitForOneAndOnlyTheNewestArrives) {
  // A voice that grows louder block by block, so that the newest level is the highest.
  testsupport::TempDir data("avmic");
  std::vector<int16_t> voice(size_t(16000) * 2 * 20);
  // Samples 0 to 2303 hold 200, the next 2304 hold 500, and so on by 300. Block 99 reaches 29900
  // and from block 100 on the limit of 30000 applies, which keeps the value inside 16 bits.
  for (size_t i = 0; i < voice.size(); ++i) voice[i] = int16_t(std::min<size_t>(30000, 200 + i / 2304 * 300));
  voxtest::writeWav(data.file("voice.wav"), voice);
  Os::setNullCaptureWav(data.file("voice.wav"));
  writeTrainingData();
  testlog::Scope log;
  peers::StreamRelay relay;
  FrameListener listener;
  Av::IAv* av = Av::createAv(&listener);
  ASSERT_NE(av, nullptr);
  auto* impl = static_cast<Av::CAvImpl*>(av);
  av->getSoundObject()->micTestStart();
  // At least three levels must be waiting, otherwise the newest could not be told from the oldest.
  // The result is checked with EXPECT further down, so a failure still reaches destroyAv.
  const bool heard = eventually([&] { return impl->micValueListener()->queued().size() >= 3; });
  for (int i = 0; i < 3; ++i) av->update(0.016f);
  av->getSoundObject()->micTestStop();
  EXPECT_TRUE(heard);
  EXPECT_TRUE(listener.micValues.empty()) << "outside a room";
  // A snapshot taken after the test stopped: the levels stay queued although three updates have
  // run outside a room.
  const auto waiting = impl->micValueListener()->queued();
  const short port = static_cast<short>(relay.port());
  const int user = 7, video = 0, room = 1;
  av->enterRoomWithAvIpAndPort("127.0.0.1", &port, &user, &video, &room);
  EXPECT_TRUE(av->isInRoom());
  av->update(0.016f);
  // One update in the room gives a single value although several were waiting; the older ones are
  // not delivered.
  EXPECT_EQ(listener.micValues.size(), 1u);
  if (!listener.micValues.empty() && !waiting.empty()) {
    // The voice grows louder, so the newest level is also the highest. "At least" leaves room for
    // a level queued after the snapshot.
    EXPECT_GE(listener.micValues[0], *std::max_element(waiting.begin(), waiting.end()));
    EXPECT_GT(listener.micValues[0], waiting.front()) << "not the oldest";
  }
  Av::destroyAv(av);
  Os::setNullCaptureWav("");
}

}  // namespace
