// The whole road of a sung song on the null devices: the null capture sings the
// melody, the real player plays the accompaniment, the real grader scores against the
// package's reference, and a room member at the relay reads every block's header.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CSoundProcess.h"
#include "StreamRelay.h"
#include "SungSong.h"
#include "VoxTestKit.h"
#include "oskit/AudioIn.h"
#include "oskit/AudioOut.h"
#include "support/TempDir.h"

namespace {

using voxmixer::CSoundProcess;
using namespace voxtest;

// The level byte of a sample, as the header carries it.
int level(int16_t s) { return s < 0 ? int(s / -32767.0 * 100) : int(s / 32768.0 * 100); }

class RoadTest : public testing::Test {
 protected:
  virtual int voiceUntilMs() const { return SungSong::durationMs(); }
  void SetUp() override {
    m_voice = m_song.voice(voiceUntilMs());
    writeWav(m_data.file("voice.wav"), m_voice);
    Os::setNullCaptureWav(m_data.file("voice.wav"));
    m_vox = new CSoundProcess();
    ASSERT_EQ(m_vox->init(), 0);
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
    ASSERT_TRUE(eventually([&] { return m_relay.subscriptions() == 1; }));
    ASSERT_TRUE(m_vox->saveSingerSound(m_data.path().c_str()));
    m_song.writePackage(m_data.file(packageName()), m_data.file("scratch.mid"));
    std::vector<int16_t> music(size_t(SungSong::durationMs()) * 32);
    for (size_t i = 0; i < music.size(); ++i) music[i] = int16_t(2000 * std::sin(double(i / 2) * 0.05));
    writeWav(m_data.file("music.wav"), music);
  }
  void TearDown() override {
    m_member.leave();
    if (m_vox) m_vox->release();
    Os::setNullCaptureWav("");
    Os::setNullAudioSpeed(1.0);
  }
  void startSong(const std::string& music) {
    _tSongInfo* info = nullptr;
    ASSERT_EQ(m_vox->loadLyricAndFto(m_data.file(packageName()).c_str(), &info), 0);
    ASSERT_EQ(m_vox->preparePlaySong(music.c_str(), 0, false, 0, 0), 0);
    ASSERT_EQ(m_vox->playSong(), 0);
  }
  // The final score has been reported and the recordings are closed.
  bool songEnded() {
    return m_grades.waitFor([&] { return !m_grades.m_totals.empty(); }) && eventually([&] {
             for (int r = 0; r < voxmixer::kRecordingCount; ++r)
               if (m_vox->recording(voxmixer::Recording(r)).isOpen()) return false;
             return true;
           });
  }
  std::vector<std::vector<int16_t>> blocksOf(const std::string& file) {
    const std::vector<int16_t> all = wavSamples(m_data.file(file));
    std::vector<std::vector<int16_t>> out;
    for (size_t at = 0; at + 2304 <= all.size(); at += 2304)
      out.emplace_back(all.begin() + at, all.begin() + at + 2304);
    return out;
  }

  peers::StreamRelay m_relay;
  testsupport::TempDir m_data{"voxroad"};
  SungSong m_song;
  std::vector<int16_t> m_voice;
  CSoundProcess* m_vox = nullptr;
  StatusListener m_status;
  GradeLog m_grades;
  RoomMember m_member;
  _tAvVideoFormat m_video{0, 176, 144, 7, 24, 4, true};
  _tAvAudioFormat m_audio{0, 16000, true};
};

TEST_F(RoadTest, EveryBlockReachesTheRoomWithItsHeader) {
  startSong(m_data.file("music.wav"));
  ASSERT_TRUE(m_member.waitForCount(10));
  const int32_t before = m_vox->nextSequence();
  const char user[] = "user data";
  ASSERT_EQ(m_vox->setUserData(0, user, sizeof user), 0);
  const int32_t after = m_vox->nextSequence();
  ASSERT_TRUE(songEnded()) << "the natural end reports the final score";
  const auto blocks = blocksOf("VoxMix.wav");
  ASSERT_GT(blocks.size(), 40u);
  ASSERT_TRUE(m_member.waitForCount(blocks.size()));
  const auto headers = m_member.headers();
  const auto records = m_grades.records();
  ASSERT_EQ(headers.size(), blocks.size());

  std::vector<int> ranks;
  int scored = 0;
  size_t next = 0;
  for (size_t k = 0; k < headers.size(); ++k) {
    SCOPED_TRACE(k);
    const _tAvAudioHeader& h = headers[k];
    ASSERT_EQ(h.sequence, int32_t(k)) << "numbered from 0 after playSong";
    EXPECT_EQ(h.minusOne, -1.0f);
    if (k > 0) {
      EXPECT_GE(h.playTime, headers[k - 1].playTime);
    }
    for (int i = 0; i < 16; ++i) ASSERT_EQ(h.spectrum[i], level(blocks[k][8 * i])) << "level byte " << i;
    const bool withUser = std::memcmp(h.userData, user, sizeof user) == 0;
    if (h.sequence < before) {
      EXPECT_EQ(std::count(h.userData, h.userData + 144, 0), 144);
    }
    if (h.sequence > after) {
      EXPECT_TRUE(withUser);
    }
    // The oldest grade record not yet sent, its time replaced by the block's play time;
    // none when the grading thread has not got that far (a loaded machine).
    if (std::count(h.realTime, h.realTime + 20, 0) == 20 && std::count(h.sentence, h.sentence + 16, 0) == 16) continue;
    ASSERT_LT(next, records.size());
    const _tAvGradeRecord got = getGrade(h);
    _tAvGradeRecord want = records[next++];
    EXPECT_EQ(got.gradedTime, h.playTime);
    want.gradedTime = h.playTime;
    want.tickCount = 0;
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0);
  }
  EXPECT_GT(next, headers.size() / 2) << "most blocks carry their grade";
  for (const auto& r : records)
    if (r.realTimeScore > 0) ++scored;
  // The last blocks of the song are graded but no longer sent.
  for (const auto& r : records)
    if (r.sentenceScore >= 0) ranks.push_back(r.sentenceRank);
  EXPECT_GE(headers[0].playTime, 72);
  EXPECT_LT(headers[0].playTime, 400);
  const double step = double(headers.back().playTime - headers[0].playTime) / double(headers.size() - 1);
  EXPECT_NEAR(step, 72.0, 20.0) << "the play time follows the player clock";
  EXPECT_GT(scored, 20);
  // The last sentence's report needs a block graded after its end, which a loaded
  // machine may deliver only once the song is over.
  EXPECT_GE(ranks.size(), 2u);
  EXPECT_LE(ranks.size(), 3u);
  EXPECT_EQ(std::count(ranks.begin(), ranks.end(), 5), long(ranks.size())) << "each well-sung sentence";
  EXPECT_GT(m_grades.totals()[0], 750.0f);
}

// A voice that sings the first sentence only.
class PausedRoadTest : public RoadTest {
 protected:
  int voiceUntilMs() const override { return SungSong::sentenceEnd(0) + SungSong::kHoldMs; }
};

TEST_F(PausedRoadTest, AResumedSongKeepsItsRecordingsAndTheScoreSungBeforeThePause) {
  startSong(m_data.file("music.wav"));
  // Paused once the first sentence has been scored.
  ASSERT_TRUE(m_grades.waitFor([&] {
    return std::any_of(m_grades.m_records.begin(), m_grades.m_records.end(),
                       [](const _tAvGradeRecord& r) { return r.sentenceScore >= 0; });
  }));
  ASSERT_EQ(m_vox->pauseSong(), 0);
  const uint32_t firstPart = m_vox->recording(voxmixer::kRecMic).dataBytes();
  ASSERT_GT(firstPart, 0u);
  ASSERT_EQ(m_vox->playSong(), 0);
  ASSERT_TRUE(eventually([&] { return m_vox->recording(voxmixer::kRecMic).dataBytes() > firstPart + 4 * 4608; }));
  ASSERT_TRUE(songEnded());
  EXPECT_GT(m_grades.totals()[0], 200.0f) << "the first sentence counts in the final score";

  // Both parts, one after the other: a stretch of the voice from one of its first
  // blocks (those before the player's first 72 ms are dropped).
  const std::vector<int16_t> mic = wavSamples(m_data.file("VoxMic.wav"));
  ASSERT_GT(mic.size() * 2, size_t(firstPart) + 4 * 4608);
  bool found = false;
  for (size_t from = 0; from < 20 * 2304 && !found; from += 2304) {
    found = std::equal(mic.begin(), mic.begin() + firstPart / 2, m_voice.begin() + from);
    if (found) {
      // After the pause the capture goes on where it stopped; past the voice, silence.
      for (size_t i = firstPart / 2; i < mic.size(); ++i) {
        const int16_t want = from + i < m_voice.size() ? m_voice[from + i] : 0;
        ASSERT_EQ(mic[i], want) << "sample " << i;
      }
    }
  }
  EXPECT_TRUE(found) << "the recording starts with the voice";
}

TEST_F(RoadTest, ASongResumedBeyondTheMusicRingMixesTheMusicOfItsPosition) {
  writeWav(m_data.file("long.wav"), placedMusic(42));
  m_vox->setMicMixFactor(0.0f);  // the block sent is the music
  Os::setNullAudioSpeed(16.0);
  ASSERT_EQ(m_vox->preparePlaySong(m_data.file("long.wav").c_str(), 0, false, 0, 0), 0);
  ASSERT_EQ(m_vox->playSong(), 0);
  ASSERT_TRUE(eventually([&] { return m_vox->getCurrentPlayTime() > 37000; }, std::chrono::seconds(20)));
  ASSERT_EQ(m_vox->pauseSong(), 0);
  Os::setNullAudioSpeed(1.0);
  const int resumedAt = m_vox->getCurrentPlayTime();
  // What the mixing thread still had before the pause is done.
  ASSERT_TRUE(m_vox->postToRemixThread(voxmixer::WM_SOUND_MARK, 77));
  ASSERT_TRUE(eventually([&] { return m_vox->remixMark() == 77; }));
  const uint32_t before = m_vox->recording(voxmixer::kRecMix).dataBytes();
  const std::string text = traced([&] {
    ASSERT_EQ(m_vox->playSong(), 0);
    ASSERT_TRUE(eventually([&] { return m_vox->recording(voxmixer::kRecMix).dataBytes() >= before + 3 * 4608; }));
  });
  ASSERT_EQ(m_vox->stopSong(), 0);
  EXPECT_EQ(text.find("Sleep(200)"), std::string::npos) << "the music of a resumed song is there in time";
  const int offset = m_vox->firstMicDataOffset();
  EXPECT_GT(offset, 2304000) << "beyond the ring";
  const std::vector<int16_t> mix = wavSamples(m_data.file("VoxMix.wav"));
  ASSERT_GE(mix.size(), before / 2 + 3 * 2304);
  const int64_t place = placeAt(&mix[before / 2], 0);
  EXPECT_EQ(place, offset / 4) << "the music at the first microphone byte";
  EXPECT_NEAR(double(place) / 16.0, double(resumedAt), 500.0);
  for (int f = 1; f < 3 * 1152 - 2; ++f) ASSERT_EQ(placeAt(&mix[before / 2], size_t(f)), place + f) << f;
}

}  // namespace
