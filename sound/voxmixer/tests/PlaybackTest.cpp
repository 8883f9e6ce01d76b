/*
 * Drives a real CSoundProcess through preparing, playing, pausing and ending songs, and checks its
 * return codes, state flags, recordings and score reports. The fixture starts the engine and its
 * grade module on a temporary directory and writes a 30-second song for the tests to play. A song
 * goes through preparePlaySong and then playSong, and ends by stopSong, by another call that takes
 * over the engine, or by running out. Each of these ends reports one total grade, which
 * TotalGrades counts. The natural end comes without a call from the test, so it is awaited with
 * eventually.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CSoundProcess.h"
#include "Fixtures.h"
#include "VoxTestKit.h"
#include "oskit/AudioOut.h"
#include "support/TempDir.h"

namespace {

using voxmixer::CSoundProcess;
using namespace voxtest;

// A token matches when it contains the language word, so 国语中文版 as the fourth token gives 3. Zero
// means either no match or a match in the first token, as with "Eng 英语 mix". An empty token ends
// the search: in "伴奏;;英语" both results stay 0 although 英语 comes third.
TEST(VoiceTracks, StreamNamesAreSearchedUpToTheFirstEmptyToken) {
  struct Case {
    std::string names;
    int32_t english, chinese;
  } cases[] = {
      {"伴奏;英语;中文", 1, 2},
      {"伴奏;;英语", 0, 0},
      {"伴奏;中文;英语", 2, 1},
      {"Eng 英语 mix;x", 0, 0},
      {"a;b;c;国语中文版", 0, 3},
      {"", 0, 0},
      {std::string(300, 'x') + ";英语", 1, 0},
  };
  for (const auto& c : cases) {
    int32_t english = 0, chinese = 0;
    voxmixer::findVoiceTracks(c.names, english, chinese);
    EXPECT_EQ(english, c.english) << c.names;
    EXPECT_EQ(chinese, c.chinese) << c.names;
  }
}

// The members are atomic because a song's natural end can report while the test thread is polling
// count. The score is stored before count goes up, so a reader that sees the new count also sees
// its score.
class TotalGrades : public GradeListener {
 public:
  void onTotalGrade(const float* score) override {
    last = *score;
    ++count;
  }
  std::atomic<int> count{0};
  std::atomic<float> last{0.0f};
};

// A song of `seconds` of a quiet tone in the engine's format.
std::string writeSong(const std::string& path, double seconds) {
  // Two interleaved channels at 16000 frames a second: 0.5 seconds gives 16000 samples, or 32000
  // bytes. The integer division i / 2 below gives both channels of a frame the same value.
  std::vector<int16_t> samples(size_t(seconds * 16000) * 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(3000 * std::sin(double(i / 2) * 0.1));
  voxmixer::CWavWriter wav;
  wav.open(path, WAVEFORMATEX{WAVE_FORMAT_PCM, 2, 16000, 64000, 4, 16, 0}, voxmixer::CWavWriter::kModeWrite);
  uint32_t written = 0;
  wav.write(uint32_t(samples.size() * 2), samples.data(), &written);
  wav.close();
  return path;
}

class PlaybackTest : public testing::Test {
 protected:
  // The training file is written before initGradeModule receives its directory, and that path is
  // passed with a trailing slash.
  void SetUp() override {
    m_vox = new CSoundProcess();
    ASSERT_EQ(m_vox->init(), 0);
    m_data.write("trainData.dat",
                 "diff 1 volDif 0 keyDif 0 pitDif 1 tempDif 0 timbDif 0 diff 1 bril 800 char 800 Fina 800 one");
    ASSERT_EQ(m_vox->initGradeModule(&m_grades, (m_data.path() + "/").c_str()), 0);
    m_song = writeSong(m_data.file("song.wav"), 30.0);
  }
  // Runs before the fixture's members are destroyed, so the listeners and the directory handed to
  // the engine still exist during release. The speed goes back to 1.0 because a test may have
  // raised it.
  void TearDown() override {
    m_vox->release();
    Os::setNullAudioSpeed(1.0);
  }
  // A failed ASSERT in here leaves only this helper; the calling test goes on.
  void playing() {
    ASSERT_EQ(m_vox->preparePlaySong(m_song.c_str(), 0, false, 0.0f, 0.0f), 0);
    ASSERT_EQ(m_vox->playSong(), 0);
    ASSERT_TRUE(m_vox->singing());
  }

  CSoundProcess* m_vox = nullptr;
  testsupport::TempDir m_data{"voxplay"};
  TotalGrades m_grades;
  StatusListener m_status;
  std::string m_song;
};

TEST_F(PlaybackTest, PlaySongWithoutAPreparedSongFails) {
  // The log length is taken first so that only text added by this test is searched.
  const size_t from = logText().size();
  EXPECT_EQ(m_vox->playSong(), -1);
  EXPECT_NE(logSince(from).find("voxmixer.dll playSong Param error\n"), std::string::npos);
  EXPECT_EQ(m_vox->preparePlaySong(m_data.file("missing.wav").c_str(), 0, false, 0, 0), -1);
  EXPECT_FALSE(m_vox->songPrepared());
}

// A prepared song that was never played has nothing to finish: stopSong fails, no grade is
// reported and the song stays prepared.
TEST_F(PlaybackTest, StopSongOnASongNeverPlayedFails) {
  ASSERT_EQ(m_vox->preparePlaySong(m_song.c_str(), 0, false, 0, 0), 0);
  EXPECT_GT(m_vox->getSongDuration(), 29000);
  EXPECT_EQ(m_vox->stopSong(), -1);
  EXPECT_EQ(m_grades.count, 0);
  EXPECT_TRUE(m_vox->songPrepared());
}

TEST_F(PlaybackTest, StopSongAndTheNaturalEndReportTheFinalScoreOnce) {
  playing();
  EXPECT_EQ(m_vox->stopSong(), 0);
  EXPECT_EQ(m_grades.count, 1);
  EXPECT_EQ(m_grades.last, -1.0f) << "nothing was graded";
  EXPECT_FALSE(m_vox->songPrepared());
  EXPECT_EQ(m_vox->stopSong(), -1);
  EXPECT_EQ(m_grades.count, 1);

  const std::string shortSong = writeSong(m_data.file("short.wav"), 0.5);
  // At eight times the speed the half-second song runs out quickly by itself. The wait is for a
  // count of 2, since the stopped song above already reported once.
  Os::setNullAudioSpeed(8.0);
  ASSERT_EQ(m_vox->preparePlaySong(shortSong.c_str(), 0, false, 0, 0), 0);
  ASSERT_EQ(m_vox->playSong(), 0);
  ASSERT_TRUE(eventually([&] { return m_grades.count == 2; }));
  // The flags are polled as well, because the report may arrive before the engine has finished
  // clearing them.
  EXPECT_TRUE(eventually([&] { return !m_vox->singing() && !m_vox->songPrepared(); }));
  EXPECT_EQ(m_vox->stopSong(), -1) << "already finished";
  EXPECT_EQ(m_grades.count, 2);
}

// Pausing keeps the song open, so whichever call comes next has to finish it. Each case expects
// exactly one more report, closed recordings, and a later stopSong that fails without reporting
// again. After the preparePlaySong case a new song is prepared, but stopSong still gives -1
// because it has not been played.
TEST_F(PlaybackTest, APausedSongIsFinishedOnceByEachWayOut) {
  ASSERT_EQ(m_vox->initAvModule(&m_status), 0);
  ASSERT_TRUE(m_vox->saveSingerSound(m_data.path().c_str()));
  struct Case {
    const char* name;
    std::function<void()> finish;
  } cases[] = {
      {"stopSong", [&] { EXPECT_EQ(m_vox->stopSong(), 0); }},
      {"leaveRoom", [&] { m_vox->leaveRoom(); }},
      {"preparePlaySong", [&] { EXPECT_EQ(m_vox->preparePlaySong(m_song.c_str(), 0, false, 0, 0), 0); }},
      {"startSendVoice", [&] { EXPECT_EQ(m_vox->startSendVoice(), 0); }},
      {"uninitGradeModule", [&] { EXPECT_EQ(m_vox->uninitGradeModule(), 0); }},
  };
  int reports = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The startSendVoice case leaves the engine sending, which has to end before the next song is
    // played.
    if (m_vox->sendingVoice()) {
      ASSERT_EQ(m_vox->stopSendVoice(), 0);
    }
    playing();
    ASSERT_TRUE(m_vox->recording(voxmixer::kRecMic).isOpen());
    ASSERT_EQ(m_vox->pauseSong(), 0);
    ASSERT_FALSE(m_vox->singing());
    c.finish();
    EXPECT_EQ(m_grades.count, ++reports);
    EXPECT_FALSE(m_vox->recording(voxmixer::kRecMic).isOpen()) << "recordings closed";
    EXPECT_FALSE(m_vox->recording(voxmixer::kRecMix).isOpen());
    EXPECT_EQ(m_vox->stopSong(), -1) << "finished once";
    EXPECT_EQ(m_grades.count, reports);
  }
}

TEST_F(PlaybackTest, AResumedSongKeepsWhatItsRecordingsHeld) {
  // Outside a room nothing is mixed: only the test writes to the mix recording.
  ASSERT_TRUE(m_vox->saveSingerSound(m_data.path().c_str()));
  playing();
  uint32_t written = 0;
  ASSERT_EQ(m_vox->recording(voxmixer::kRecMix).write(4, "abcd", &written), 0);
  ASSERT_EQ(m_vox->pauseSong(), 0);
  EXPECT_EQ(m_grades.count, 0) << "a pause reports nothing";
  ASSERT_EQ(m_vox->playSong(), 0);
  EXPECT_TRUE(m_vox->singing());
  ASSERT_EQ(m_vox->recording(voxmixer::kRecMix).write(4, "efgh", &written), 0);
  ASSERT_EQ(m_vox->stopSong(), 0);
  EXPECT_EQ(m_grades.count, 1);
  const std::string wav = testsupport::readFile(m_data.file("VoxMix.wav"));
  // The eight bytes written around the pause follow 56 bytes of header, making 64. A recording
  // restarted by the second playSong would have lost "abcd".
  ASSERT_EQ(wav.size(), 64u);
  EXPECT_EQ(wav.substr(56), "abcdefgh");
}

TEST_F(PlaybackTest, StartSendVoiceDuringASongStopsItFirst) {
  ASSERT_EQ(m_vox->initAvModule(&m_status), 0);
  playing();
  ASSERT_EQ(m_vox->startSendVoice(), 0);
  EXPECT_EQ(m_grades.count, 1);
  EXPECT_FALSE(m_vox->singing());
  EXPECT_TRUE(m_vox->sendingVoice());
  EXPECT_EQ(m_vox->captureMode(), 1);
  EXPECT_EQ(m_vox->startSendVoice(), -1) << "already sending";
  EXPECT_EQ(m_vox->stopSendVoice(), 0);
  EXPECT_EQ(m_vox->stopSendVoice(), -1);
  // A microphone test also counts as sending voice, but with capture mode 2 instead of 1.
  m_vox->micTestStart();
  EXPECT_EQ(m_vox->captureMode(), 2);
  EXPECT_TRUE(m_vox->sendingVoice());
  m_vox->micTestStop();
  EXPECT_FALSE(m_vox->sendingVoice());
}

TEST_F(PlaybackTest, TheGuideVocalChoiceIsKeptForTheNextSong) {
  ASSERT_EQ(m_vox->preparePlaySong(m_song.c_str(), 5, false, 0, 0), 0);
  EXPECT_EQ(m_vox->enableVoiceTrack(true), 0);
  EXPECT_TRUE(m_vox->isVoiceTrackEnable());
  const std::string text = traced([&] { ASSERT_EQ(m_vox->preparePlaySong(m_song.c_str(), 0, false, 0, 0), 0); });
  // The nested enableVoiceTrack lines show that preparePlaySong itself applies the kept choice to
  // the new song.
  inOrder(text, {"CSoundProcess::preparePlaySong in\n", "CSoundProcess::enableVoiceTrack in\n",
                 "CSoundProcess::EnableVoiceTrack out\n", "CSoundProcess::preparePlaySong out\n"});
  EXPECT_TRUE(m_vox->isVoiceTrackEnable());
  EXPECT_EQ(m_vox->englishTrack(), 0);
  EXPECT_EQ(m_vox->chineseTrack(), 0);
}

TEST_F(PlaybackTest, PreparingInModeTwoFindsTheGuideVocalStreamsByName) {
  const std::vector<int16_t> tone = fixtures::tone(16000, 2.0, 440.0, 3000, true);
  const std::string file = m_data.file("two.mkv");
  ASSERT_TRUE(fixtures::writeTwoStreams(file, 16000, 2, u8"伴奏", tone, u8"英语", tone));
  ASSERT_EQ(m_vox->preparePlaySong(file.c_str(), 2, false, 0, 0), 0);
  EXPECT_EQ(m_vox->englishTrack(), 1);
  EXPECT_EQ(m_vox->chineseTrack(), 0);
  // The same file prepared in mode 0 sets the track back to 0, so the 1 found in mode 2 is not
  // carried over.
  ASSERT_EQ(m_vox->preparePlaySong(file.c_str(), 0, false, 0, 0), 0);
  EXPECT_EQ(m_vox->englishTrack(), 0) << "other modes search nothing";
}

TEST_F(PlaybackTest, BackgroundAndShortSounds) {
  EXPECT_EQ(m_vox->playSoundBG(m_data.file("missing.wav").c_str(), false, false, 0, 0), -1);
  EXPECT_FALSE(m_vox->backgroundPlayerPresent());
  EXPECT_FALSE(m_vox->stopSoundBG());
  ASSERT_EQ(m_vox->playSoundBG(m_song.c_str(), true, false, 0, 0), 0);
  EXPECT_TRUE(m_vox->backgroundPlayerPresent());
  EXPECT_TRUE(m_vox->stopSoundBG());

  m_vox->sndPlaySound(m_data.file("missing.wav").c_str());
  EXPECT_FALSE(m_vox->shortSoundPlaying());
  m_vox->sndPlaySound(m_song.c_str());
  EXPECT_TRUE(m_vox->shortSoundPlaying());
  const std::string beep = writeSong(m_data.file("beep.wav"), 0.1);
  m_vox->sndPlaySound(beep.c_str());  // replaces the long one
  // The beep lasts 0.1 seconds, while the song it replaces would go on for 30.
  EXPECT_TRUE(eventually([&] { return !m_vox->shortSoundPlaying(); }));
}

}  // namespace
