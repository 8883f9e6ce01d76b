// A song sung through the facade's sound engine on the null devices: the facade
// hands the grades on at its own pace.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "AvTestKit.h"
#include "StreamRelay.h"
#include "SungSong.h"
#include "oskit/AudioIn.h"
#include "support/TempDir.h"

namespace {

using namespace avtest;

// The null capture device plays the song's own voice back as the singer, so the real engine grades
// it while the loop plays the game's part and calls update.
TEST(SungFacade, AtMostOneRealTimeAndOneSentenceGradeEachUpdate) {
  testsupport::TempDir data("avsung");
  voxtest::SungSong song;
  voxtest::writeWav(data.file("voice.wav"), song.voice(voxtest::SungSong::durationMs()));
  Os::setNullCaptureWav(data.file("voice.wav"));
  // The music is silence with 32 samples for each millisecond of the song; 1000 ms would take
  // 32000.
  std::vector<int16_t> music(size_t(voxtest::SungSong::durationMs()) * 32, 0);
  voxtest::writeWav(data.file("music.wav"), music);
  const std::string package = data.file(voxtest::packageName());
  song.writePackage(package, data.file("scratch.mid"));

  writeTrainingData();
  testlog::Scope log;
  RecordingListener listener;
  Av::IAv* av = Av::createAv(&listener);
  ASSERT_NE(av, nullptr);
  peers::StreamRelay relay;
  const short port = static_cast<short>(relay.port());
  const int user = 7, video = 0, room = 1;
  av->enterRoomWithAvIpAndPort("127.0.0.1", &port, &user, &video, &room);
  ASSERT_TRUE(av->isInRoom());
  av->setFrameRate(60.0f);

  IAvSound* sound = av->getSoundObject();
  _tSongInfo* info = nullptr;
  ASSERT_EQ(sound->loadLyricAndFto(package.c_str(), &info), 0);
  ASSERT_EQ(sound->preparePlaySong(data.file("music.wav").c_str(), 0, false, 0, 0), 0);
  ASSERT_EQ(sound->playSong(), 0);
  // The deadline ends the loop if no final score ever comes; the check on totals below then fails.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (int frame = 0; listener.totals.empty() && std::chrono::steady_clock::now() < end; ++frame) {
    // The sizes are taken before update, so any growth seen after it belongs to this one call.
    const size_t realTime = listener.realTime.size(), sentences = listener.sentences.size();
    // Runs from 0.001 to 0.050 and starts again: frame 0 gives 0.001, frame 49 gives 0.050, frame
    // 50 gives 0.001. Neighbouring updates thus differ, and the check below can tell that a grade
    // carries the time of the update that delivered it.
    const float frameTime = 0.001f * float(frame % 50 + 1);
    av->update(frameTime);
    ASSERT_LE(listener.realTime.size(), realTime + 1);
    ASSERT_LE(listener.sentences.size(), sentences + 1);
    if (listener.realTime.size() > realTime) {
      ASSERT_FLOAT_EQ(listener.realTime.back().first, frameTime);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(listener.totals.size(), 1u) << "the natural end's final score";
  EXPECT_GT(listener.realTime.size(), 40u);
  EXPECT_GE(listener.sentences.size(), 2u);
  for (const auto& s : listener.sentences) EXPECT_EQ(s.sentence_level, 5);
  Av::destroyAv(av);
  Os::setNullCaptureWav("");
}

}  // namespace
