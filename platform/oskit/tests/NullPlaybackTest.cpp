// What the null playback device plays, recorded into the WAV file it is given.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ToneSupport.h"
#include "oskit/AudioOut.h"
#include "support/TempDir.h"

namespace {

class NullPlayback : public ::testing::Test {
 protected:
  void SetUp() override { Os::setNullAudioMode(Os::NullAudio::On); }
  void TearDown() override {
    Os::setNullPlaybackWav("");
    Os::setNullAudioMode(Os::NullAudio::Auto);
  }
  // Plays the samples in blocks of `block` frames, then closes the output. With `start`,
  // the output is opened first and played once every player has opened its own.
  static void play(const std::string& device, unsigned rate, unsigned channels, const std::vector<int16_t>& samples,
                   size_t block, std::atomic<int>* start = nullptr) {
    auto out = Os::CAudioOutput::open(device, rate, channels);
    ASSERT_NE(out, nullptr);
    if (start) {
      start->fetch_sub(1);
      while (start->load() > 0) std::this_thread::yield();
    }
    for (size_t at = 0; at < samples.size(); at += block * channels)
      ASSERT_TRUE(out->write(samples.data() + at, std::min(block, (samples.size() - at) / channels)));
    out->drain();
  }
  testsupport::TempDir m_dir{"nullplay"};
};

TEST_F(NullPlayback, RecordsEveryOutputMixedAtTheTimeItPlays) {
  const std::string path = m_dir.file("played.wav");
  Os::setNullPlaybackWav(path);
  // A voice (mono 16 kHz) and an accompaniment (stereo 44.1 kHz) at once, as a member
  // hears the singer over the transport beside his own player.
  const auto voice = tones::sine(440, 16000, 1, 1.0);
  const auto music = tones::sine(660, 44100, 2, 1.0);
  std::atomic<int> start{2};
  std::thread a([&] { play(Os::kNullOutputName, 16000, 1, voice, 320, &start); });
  std::thread b([&] { play(Os::kDefaultOutputName, 44100, 2, music, 882, &start); });
  a.join();
  b.join();

  const tones::Wav wav = tones::readWav(testsupport::readFile(path));
  ASSERT_EQ(wav.rate, 44100u);
  ASSERT_EQ(wav.channels, 2u);
  ASSERT_EQ(wav.bits, 16u);
  const size_t frames = wav.samples.size() / 2;
  EXPECT_GE(frames, 44100u * 95 / 100);
  EXPECT_LE(frames, 44100u * 13 / 10);  // both played at the same time, not one after the other
  const auto middle = tones::frames(wav.samples, 2, frames / 4, frames * 3 / 4);
  for (unsigned channel : {0u, 1u}) {
    EXPECT_GT(tones::strength(middle, 44100, 2, 440, channel), 6000) << channel;
    EXPECT_GT(tones::strength(middle, 44100, 2, 660, channel), 6000) << channel;
    EXPECT_LT(tones::strength(middle, 44100, 2, 550, channel), 800) << channel;
  }

  // A second playing goes on after the first, without the pause between them.
  play(Os::kNullOutputName, 16000, 1, tones::sine(880, 16000, 1, 0.5), 320);
  const tones::Wav more = tones::readWav(testsupport::readFile(path));
  const size_t total = more.samples.size() / 2;
  EXPECT_GE(total, frames + 44100u * 45 / 100);
  EXPECT_LE(total, frames + 44100u * 7 / 10);
  const auto tail = tones::frames(more.samples, 2, frames + 2000, total - 2000);
  EXPECT_GT(tones::strength(tail, 44100, 2, 880), 6000);
  EXPECT_LT(tones::strength(tail, 44100, 2, 440), 800);
}

TEST_F(NullPlayback, WritesNothingWithoutANameOrWhereNoFileCanBe) {
  play(Os::kNullOutputName, 16000, 2, tones::sine(440, 16000, 2, 0.2), 160);
  EXPECT_TRUE(m_dir.file("played.wav").empty() || testsupport::readFile(m_dir.file("played.wav")).empty());
  Os::setNullPlaybackWav(m_dir.file("no/such/folder/played.wav"));
  play(Os::kNullOutputName, 16000, 2, tones::sine(440, 16000, 2, 0.2), 160);
  EXPECT_TRUE(testsupport::readFile(m_dir.file("no/such/folder/played.wav")).empty());
}

}  // namespace
