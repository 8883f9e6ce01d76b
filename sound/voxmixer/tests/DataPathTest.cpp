// The data path with the capture buffers handed over by the test: the real player,
// grader and transport, a room member at the relay, the play clock set by the test.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "CSoundProcess.h"
#include "StreamRelay.h"
#include "SungSong.h"
#include "VoxTestKit.h"
#include "oskit/AudioIn.h"
#include "oskit/Clock.h"
#include "support/TempDir.h"

namespace {

using voxmixer::CSoundProcess;
using namespace voxtest;

// Global because the tick source is a plain function, which cannot reach a fixture member; atomic
// so the test can change it while another thread reads it.
std::atomic<uint32_t> g_tick{0};
uint32_t testTick() { return g_tick; }

// Collects the levels the engine reports. Every access to the vector holds the lock, and got()
// returns a copy, so a test can poll it while callbacks are still arriving on another thread.
class MicLevels : public IMicValueListener {
 public:
  void onMicValue(int level) override {
    std::lock_guard<std::mutex> g(lock);
    levels.push_back(level);
  }
  std::vector<int> got() {
    std::lock_guard<std::mutex> g(lock);
    return levels;
  }
  std::mutex lock;
  std::vector<int> levels;
};

// Each test starts with an engine in room 1, a second member subscribed to its stream, the clock
// at 0.5 s and the recordings going to a temporary directory. A block is 4608 bytes: 2304 samples,
// or 1152 stereo frames, which is 72 ms at 16 kHz.
class DataPathTest : public testing::Test {
 protected:
  void SetUp() override {
    m_vox = new CSoundProcess();
    ASSERT_EQ(m_vox->init(), 0);
    // No capture of its own: the test is the capture graph.
    Os::setNullCaptureFault(true);
    // Written before initGradeModule() is given this directory, so the file is there when the
    // module starts.
    m_data.write("trainData.dat",
                 "diff 1 volDif 0 keyDif 0 pitDif 1 tempDif 0 timbDif 0 diff 1 bril 800 char 800 Fina 800 one");
    ASSERT_EQ(m_vox->initAvModule(&m_status), 0);
    ASSERT_EQ(m_vox->initGradeModule(&m_grades, (m_data.path() + "/").c_str()), 0);
    _tAvConnectInfo info{};
    std::strcpy(info.serverIp, "127.0.0.1");
    info.serverPort = static_cast<int16_t>(m_relay.port());
    info.userId = 7;
    info.roomId = 1;
    ASSERT_EQ(m_vox->enterRoom(&info, &m_video, &m_audio), 0);
    ASSERT_TRUE(m_vox->InsertInput());
    ASSERT_TRUE(m_member.join(m_relay.port(), 9, 1, 7));
    // A block sent before the relay knows the subscription could miss the member. Waiting here
    // lets the tests count received headers from sequence 0.
    ASSERT_TRUE(eventually([&] { return m_relay.subscriptions() == 1; }));
    // The play position in seconds. The lambda reads a fixture member, so the engine must be
    // released before the fixture is destroyed; TearDown() does that.
    m_vox->setPlayClock([this] { return m_clock.load(); });
    ASSERT_TRUE(m_vox->saveSingerSound(m_data.path().c_str()));
    m_song.writePackage(m_data.file(packageName()), m_data.file("scratch.mid"));
    writeWav(m_data.file("music.wav"), placedMusic(30));
  }
  // release() ends the engine's life, so no delete follows. The two Os settings are process-wide
  // and are put back here, or they would carry over into the next test.
  void TearDown() override {
    m_member.leave();
    m_vox->release();
    Os::setNullCaptureFault(false);
    Os::setTickSource(nullptr);
  }
  // Starts the song: lyric package first if wanted, then prepare, then play. An ASSERT in this
  // helper leaves only the helper, so a failure is recorded but the calling test runs on.
  void sing(bool songData = true) {
    _tSongInfo* info = nullptr;
    if (songData) {
      ASSERT_EQ(m_vox->loadLyricAndFto(m_data.file(packageName()).c_str(), &info), 0);
    }
    ASSERT_EQ(m_vox->preparePlaySong(m_data.file("music.wav").c_str(), 0, false, 0, 0), 0);
    ASSERT_EQ(m_vox->playSong(), 0);
    // Half a second of music in the ring, ahead of every block the tests mix.
    ASSERT_TRUE(eventually([&] { return m_vox->musicWriteTotal() >= 32000; }));
  }
  // A view into the vector's storage, without a copy. With a temporary such as constantBlock(5)
  // the pointer lasts until the end of the full expression, which covers the call it is passed to.
  static const char* bytes(const std::vector<int16_t>& b) { return reinterpret_cast<const char*>(b.data()); }
  // Hands over one raw block and its effected partner. The raw one goes first because effected
  // data is dropped until the raw side has a full block. Different values in the two show later
  // which ring a sent block came from.
  void feed(int16_t raw, int16_t effected) {
    m_vox->saveMicData(bytes(constantBlock(raw)), voxmixer::kBlockBytes);
    m_vox->saveMicEffectData(bytes(constantBlock(effected)), voxmixer::kBlockBytes);
  }
  // Everything posted to the mixing thread so far has been handled.
  void drain() {
    // A new number each time, so a mark left by an earlier drain() cannot end this wait. The mark
    // is handled after the messages posted before it, so seeing it means they are done.
    const uintptr_t mark = ++m_mark;
    ASSERT_TRUE(m_vox->postToRemixThread(voxmixer::WM_SOUND_MARK, mark));
    ASSERT_TRUE(eventually([&] { return m_vox->remixMark() == mark; }));
  }
  // Counts mixed blocks by the size of the mix recording, which makes it a progress counter the
  // tests can poll while the mixing thread runs.
  uint32_t mixed() { return m_vox->recording(voxmixer::kRecMix).dataBytes() / voxmixer::kBlockBytes; }
  // The blocks sent, from the mix recording once the song is over.
  std::vector<std::vector<int16_t>> sentBlocks() {
    // Cuts the recording into runs of 2304 samples; a shorter rest at the end is left out. Call it
    // after stopSong(), when the recording is complete.
    const std::vector<int16_t> all = wavSamples(m_data.file("VoxMix.wav"));
    std::vector<std::vector<int16_t>> out;
    for (size_t at = 0; at + 2304 <= all.size(); at += 2304)
      out.emplace_back(all.begin() + at, all.begin() + at + 2304);
    return out;
  }

  // Declared before m_member, so it is destroyed after it.
  peers::StreamRelay m_relay;
  testsupport::TempDir m_data{"voxpath"};
  CSoundProcess* m_vox = nullptr;
  StatusListener m_status;
  GradeLog m_grades;
  RoomMember m_member;
  _tAvVideoFormat m_video{0, 176, 144, 7, 24, 4, true};
  _tAvAudioFormat m_audio{0, 16000, true};
  // Starts beyond 0.072 s, the length of one block: a first buffer at an earlier position is
  // dropped, and tests that do not set the clock would mix nothing.
  std::atomic<double> m_clock{0.5};
  uintptr_t m_mark = 0;
  SungSong m_song;
};

TEST_F(DataPathTest, TheFirstSixEffectedBlocksPostNothingAndTheSeventhMixesTheFirstMicrophoneBlock) {
  sing();
  m_vox->enableMicEffect(true);
  m_vox->setMicMixFactor(1.0f);  // the block sent is the microphone block
  // Effected data before the raw side has a full block is dropped.
  m_vox->saveMicEffectData(bytes(constantBlock(999)), voxmixer::kBlockBytes);
  EXPECT_EQ(m_vox->micEffectBlockCount(), 0);
  // Each block has its own value, so the sent samples name both the ring and the slot: 1000 + k is
  // raw block k, 2000 + k effected block k.
  for (int k = 0; k < 6; ++k) feed(int16_t(1000 + k), int16_t(2000 + k));
  EXPECT_EQ(m_vox->micEffectBlockCount(), 6);
  // Without this the zero below would prove nothing, as the mixing thread might not have reached
  // its messages yet.
  drain();
  EXPECT_EQ(mixed(), 0u);
  EXPECT_TRUE(m_member.headers().empty());
  // The seventh pair releases block 0, and each further pair releases one more: pair 7 (1007,
  // 2007) brings out effected block 1, with the value 2001. Output stays six blocks behind input.
  feed(1006, 2006);
  ASSERT_TRUE(eventually([&] { return mixed() == 1; }));
  feed(1007, 2007);
  ASSERT_TRUE(eventually([&] { return mixed() == 2; }));
  // Headers reach the member through the relay, so they can come later than the block's entry in
  // the recording; both are waited for separately.
  ASSERT_TRUE(m_member.waitForCount(2));
  ASSERT_EQ(m_vox->stopSong(), 0);
  const auto blocks = sentBlocks();
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0], constantBlock(2000)) << "the first effected block";
  EXPECT_EQ(blocks[1], constantBlock(2001));
  const auto headers = m_member.headers();
  EXPECT_EQ(headers[0].sequence, 0);
  EXPECT_EQ(headers[1].sequence, 1);
}

TEST_F(DataPathTest, SwitchingTheMicrophoneEffectReadsTheOtherRingAtTheSameOffset) {
  sing();
  m_vox->setMicMixFactor(1.0f);
  m_vox->enableMicEffect(true);
  for (int k = 0; k < 7; ++k) feed(int16_t(1000 + k), int16_t(2000 + k));
  // The switch below must come after this block is mixed, otherwise block 0 could already be taken
  // from the raw ring.
  ASSERT_TRUE(eventually([&] { return mixed() == 1; }));
  m_vox->enableMicEffect(false);
  // Mixes block 1. With the effect off it comes from the raw ring as 1001, not from block 0 there,
  // so both rings share one read position. The next pair, with the effect on again, gives 2002.
  feed(1007, 2007);
  ASSERT_TRUE(eventually([&] { return mixed() == 2; }));
  m_vox->enableMicEffect(true);
  feed(1008, 2008);
  ASSERT_TRUE(eventually([&] { return mixed() == 3; }));
  ASSERT_EQ(m_vox->stopSong(), 0);
  const auto blocks = sentBlocks();
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0], constantBlock(2000));
  EXPECT_EQ(blocks[1], constantBlock(1001)) << "the raw ring at the next offset";
  EXPECT_EQ(blocks[2], constantBlock(2002));
}

TEST_F(DataPathTest, WithoutSoftwareMixingTheMicrophoneBlockGoesOutAndTheDebugRecordingStaysEmpty) {
  sing();
  // With software mixing off this factor has no influence: block 0 goes out as 1000, not as 500.
  m_vox->setMicMixFactor(0.5f);
  m_vox->enableSoftwareMix(false);
  for (int k = 0; k < 7; ++k) feed(int16_t(1000 + k), int16_t(2000 + k));
  ASSERT_TRUE(eventually([&] { return mixed() == 1; }));
  EXPECT_EQ(m_vox->recording(voxmixer::kRecDebug).dataBytes(), 0u);
  m_vox->enableSoftwareMix(true);
  feed(1007, 2007);
  ASSERT_TRUE(eventually([&] { return mixed() == 2; }));
  // Two blocks have been sent but the debug recording holds one, the block that went through the
  // software mix.
  EXPECT_EQ(m_vox->recording(voxmixer::kRecDebug).dataBytes(), uint32_t(voxmixer::kBlockBytes));
  ASSERT_EQ(m_vox->stopSong(), 0);
  const auto blocks = sentBlocks();
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0], constantBlock(1000)) << "unchanged";
  // Mixed half and half with the music, whose right channel is its second.
  const std::vector<int16_t> debug = wavSamples(m_data.file("VoxDebug.wav"));
  ASSERT_EQ(debug.size(), 2304u);
  // The debug recording holds the music that went into the mix, so the sent block can be computed
  // from it. The sum is made in float and then truncated: a music sample of 300 gives 150 + 500.5
  // = 650.5, sent as 650.
  for (size_t i = 0; i < 2304; ++i) ASSERT_EQ(blocks[1][i], int16_t(int(debug[i] * 0.5f + 1001 * 0.5f))) << i;
}

TEST_F(DataPathTest, TheFirstKeptMicrophoneBufferSetsTheMusicOffset) {
  sing();
  // p is the play position in seconds when the buffer arrives, which is the buffer's end. The
  // music offset in bytes is (p - 0.072) x 64000 + 4: at 0.5 s that is 27392 + 4 = 27396. A
  // position under one block's 72 ms would put the start before the music, and the buffer is
  // dropped.
  struct Case {
    double p;
    bool kept;
    int offset, readIndex;
  } cases[] = {
      {0.0719, false, 0, 0},
      {0.0, false, 0, 0},
      {0.072, true, 4, 4},
      {0.5, true, 27396, 27396},
      // Beyond the 36 s of the music ring the read index wraps into it.
      {40.0, true, 2555396, 2555396 - 2304000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.p);
    // Makes the next buffer count as the first again; the offset is set by the first buffer that
    // is kept.
    m_vox->resetMicState();
    m_clock = c.p;
    const std::string text = traced([&] { m_vox->saveMicData(bytes(constantBlock(5)), voxmixer::kBlockBytes); });
    EXPECT_EQ(m_vox->micBlockCount(), c.kept ? 1 : 0);
    EXPECT_EQ(text.find("忽略垃圾数据") != std::string::npos, !c.kept) << text;
    // A dropped buffer sets no offset, so the zeros in those rows are not compared.
    if (!c.kept) continue;
    EXPECT_EQ(m_vox->firstMicDataOffset(), c.offset);
    EXPECT_EQ(m_vox->musicReadIndex(), c.readIndex);
  }
  // A buffer of 5000 bytes completes one block and keeps 392 bytes for the next.
  m_vox->resetMicState();
  m_clock = 1.0;
  std::vector<int16_t> big(2500, 7);
  m_vox->saveMicData(bytes(big), 5000);
  EXPECT_EQ(m_vox->micBlockCount(), 1);
  EXPECT_EQ(m_vox->micBytesInBlock(), 392);
  // 392 bytes carried over plus these 4216 make exactly 4608, so the second block closes with
  // nothing left.
  m_vox->saveMicData(bytes(big), 4216);
  EXPECT_EQ(m_vox->micBlockCount(), 2);
  EXPECT_EQ(m_vox->micBytesInBlock(), 0);
}

TEST_F(DataPathTest, MusicNotYetDeliveredCostsOneWaitPerBlockWithItsLine) {
  sing();
  m_clock = 25.0;  // far ahead of what the player has delivered
  // These six mix nothing, so they stay outside the traced part; the seventh inside it triggers
  // the one block whose wait is counted.
  for (int k = 0; k < 6; ++k) feed(100, 100);
  const std::string text = traced([&] {
    feed(100, 100);
    // The block is mixed although its music has still not arrived: the wait happens once and does
    // not repeat until the data is there.
    ASSERT_TRUE(eventually([&] { return mixed() == 1; }));
  });
  size_t lines = 0;
  for (size_t at = text.find("vox:混音同步处理，Sleep(200)\n"); at != std::string::npos;
       at = text.find("vox:混音同步处理，Sleep(200)\n", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u);

  // Music well delivered: no wait.
  m_vox->resetMicState();
  // At 0.2 s the block's music starts at 0.128 x 64000 + 4 = 8196 and ends at 12804, well below
  // the 32000 bytes sing() waited for.
  m_clock = 0.2;
  for (int k = 0; k < 6; ++k) feed(100, 100);
  const std::string early = traced([&] {
    feed(100, 100);
    // The recording goes on across resetMicState(), so the count continues from the one block
    // mixed above.
    ASSERT_TRUE(eventually([&] { return mixed() == 2; }));
  });
  EXPECT_EQ(early.find("Sleep(200)"), std::string::npos) << early;
  EXPECT_NE(early.find("vox:混合传输 m_nMusicBufferReadIndex="), std::string::npos);
}

TEST_F(DataPathTest, VoiceOnlyBlocksCarryNoPlayTimeAndNoGrade) {
  ASSERT_EQ(m_vox->startSendVoice(), 0);
  // No song is playing, so there is no six-block delay: three pairs give three sent blocks. A raw
  // sample of 16384 shows as level 50 while an effected 3277 would show as 10, which tells the two
  // sources apart.
  for (int k = 0; k < 3; ++k) feed(int16_t(16384 + k), int16_t(3277));
  ASSERT_TRUE(m_member.waitForCount(3));
  const auto headers = m_member.headers();
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(headers[k].sequence, k);
    EXPECT_EQ(headers[k].playTime, 0);
    EXPECT_EQ(headers[k].minusOne, -1.0f);
    EXPECT_EQ(headers[k].spectrum[0], 50) << "the raw block's level, the effect being off";
    EXPECT_EQ(std::count(headers[k].realTime, headers[k].realTime + 20, 0), 20);
  }
  EXPECT_EQ(m_vox->recording(voxmixer::kRecMix).dataBytes(), 0u) << "voice-only blocks are not recorded as mixed";
}

TEST_F(DataPathTest, TheMicrophoneTestReportsThePeakOfEachBuffer) {
  MicLevels levels;
  m_vox->setMicValueCallback(&levels);
  m_vox->micTestStart();
  // Negative samples do not count towards the peak, however large: a buffer of -30000 reports 0.
  // The full buffer reports 99 and not 100, because 32767 x 100 / 32768 is rounded down.
  std::vector<int16_t> negative(2304, -30000);
  std::vector<int16_t> half(2304, 100);
  half[77] = 16384;
  std::vector<int16_t> full(2304, -32768);
  full[5] = 32767;
  for (const auto* b : {&negative, &half, &full}) m_vox->saveMicData(bytes(*b), voxmixer::kBlockBytes);
  ASSERT_TRUE(eventually([&] { return levels.got().size() == 3; }));
  EXPECT_EQ(levels.got(), (std::vector<int>{0, 50, 99}));
  m_vox->micTestStop();
  // The listener lives on this test's stack, so the engine must let go of it before the test
  // returns; TearDown() would be too late.
  m_vox->setMicValueCallback(nullptr);
}

TEST_F(DataPathTest, IntervalThreeGradesEveryThirdBlockAndTheOthersRepeatTheLastGrade) {
  Os::setTickSource(testTick);
  ASSERT_EQ(m_vox->setGradeInterval(3), 0);
  sing();
  // The voice on the melody, block by block inside the first sentence.
  const std::vector<int16_t> voice = m_song.voice(SungSong::durationMs());
  const int firstMs = SungSong::sentenceStart(0) + 100;
  for (int k = 0; k < 7; ++k) {
    const int endMs = firstMs + (k + 1) * 72;
    // The clock names the end of the buffer. The extra half millisecond keeps the value off the
    // millisecond boundary, so the conversion from seconds cannot come out one below endMs.
    m_clock = (endMs + 0.5) / 1000.0;
    // Set before the buffer is handed over. The records must carry 5000 + k, the count at
    // hand-over, and not the one current when the grading thread gets to the block.
    g_tick = 5000u + uint32_t(k);
    // One millisecond is 16 stereo frames or 32 samples, so the block starts at (endMs - 72) x 32
    // and its 2304 samples cover 72 ms.
    m_vox->saveMicData(reinterpret_cast<const char*>(voice.data() + size_t(endMs - 72) * 32), voxmixer::kBlockBytes);
  }
  ASSERT_TRUE(m_grades.waitFor([&] { return m_grades.m_records.size() == 7; }));
  const auto r = m_grades.records();
  EXPECT_EQ(r[0].tickCount, 5000) << "the tick count posted with the first block";
  for (int k = 0; k < 7; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(r[k].gradedTime, firstMs + (k + 1) * 72);
    EXPECT_EQ(r[k].tickCount, 5000 + k);
    if (k % 3 == 0) {
      EXPECT_GT(r[k].pitch, 40.0f) << "graded: the voice's pitch level";
      EXPECT_GE(r[k].realTimeScore, 0.0f);
      continue;
    }
    // Integer division finds the last graded block: for k = 5 it is 5 / 3 * 3 = 3. Blocks 0, 3 and
    // 6 are graded; the others copy pitch, sentence index and accumulated score from there, while
    // their own two scores are -1.
    const _tAvGradeRecord& last = r[k / 3 * 3];
    EXPECT_EQ(r[k].realTimeScore, -1.0f);
    EXPECT_EQ(r[k].sentenceScore, -1.0f);
    EXPECT_EQ(r[k].pitch, last.pitch);
    EXPECT_EQ(r[k].sentenceIndex, last.sentenceIndex);
    EXPECT_EQ(r[k].sentenceAccScore, last.sentenceAccScore);
  }
}

TEST_F(DataPathTest, ABlockTheCaptureHasOverwrittenIsNotGraded) {
  sing();
  const std::vector<int16_t> voice = m_song.voice(SungSong::durationMs());
  const std::vector<int16_t> silence(2304, 0);
  m_grades.holdFirst();
  // Block 0 sings; then 56 silent blocks while the grading thread waits in its listener.
  const int firstMs = SungSong::sentenceStart(0) + 100;
  m_clock = (firstMs + 72 + 0.5) / 1000.0;
  m_vox->saveMicData(reinterpret_cast<const char*>(voice.data() + size_t(firstMs) * 32), voxmixer::kBlockBytes);
  // The first record must have arrived before the silence is fed, since only then is the grading
  // thread held in its listener and the other blocks pile up behind it.
  ASSERT_TRUE(m_grades.waitFor([&] { return m_grades.m_records.size() == 1; }));
  for (int k = 1; k <= 56; ++k) {
    m_clock = (firstMs + (k + 1) * 72 + 0.5) / 1000.0;
    m_vox->saveMicData(bytes(silence), voxmixer::kBlockBytes);
  }
  m_grades.release();
  // 57 records for 57 blocks: a block that is overwritten before grading still gets a record.
  ASSERT_TRUE(m_grades.waitFor([&] { return m_grades.m_records.size() == 57; }));
  const auto r = m_grades.records();
  // The comparisons below rest on this pitch being that of the voice; if block 0 had no pitch, a
  // repeated value and graded silence would look alike.
  ASSERT_GT(r[0].pitch, 40.0f);
  for (int k = 1; k <= 56; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(r[k].gradedTime, firstMs + (k + 1) * 72);
    // 50 or more blocks completed from block k on (57 - k): the capture has written
    // over its slot, or its next buffer goes there.
    if (k <= 7) {
      EXPECT_EQ(r[k].realTimeScore, -1.0f);
      EXPECT_EQ(r[k].pitch, r[0].pitch) << "not graded";
    } else {
      EXPECT_NE(r[k].pitch, r[0].pitch) << "graded: silence";
    }
  }
}

}  // namespace
