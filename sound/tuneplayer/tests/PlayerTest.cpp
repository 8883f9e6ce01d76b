/*
 * Drives the player through its public interface on the null audio output and checks what its
 * callbacks deliver. The callbacks run on render threads and store samples, times and sizes in the
 * global g_rec, and the tests wait on its condition variable. The fixture creates players, writes
 * their input files and releases the players after each test. Expected values come from the
 * generated source, so most checks compare samples, peaks or positions with known numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "Fixtures.h"
#include "oskit/AudioOut.h"
#include "oskit/Text.h"
#include "sound/TunePlayer.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono_literals;

// What the player's callbacks delivered; the callbacks are plain functions.
struct Recorder {
  // Guards the vectors and ends. The atomics stand apart because the callbacks read them before
  // taking this lock.
  std::mutex lock;
  std::condition_variable changed;
  std::vector<int16_t> samples;
  std::vector<double> times;
  std::vector<uint32_t> sizes;
  int ends = 0;
  std::atomic<bool> stopped{false};
  std::atomic<int> afterStop{0};
  std::atomic<int> fillDelayMs{0};

  // Call it when no run is delivering, or buffers of the old run would land in the new record.
  void reset() {
    std::lock_guard<std::mutex> g(lock);
    samples.clear();
    times.clear();
    sizes.clear();
    ends = 0;
    stopped = false;
    afterStop = 0;
    fillDelayMs = 0;
  }
  // An end that came before the call counts too; false means the limit passed.
  bool waitEnd(std::chrono::seconds limit = 20s) {
    std::unique_lock<std::mutex> g(lock);
    return changed.wait_for(g, limit, [&] { return ends > 0; });
  }
  // Counts single 16-bit values, so a stereo frame adds 2.
  bool waitSamples(size_t n) {
    std::unique_lock<std::mutex> g(lock);
    return changed.wait_for(g, 20s, [&] { return samples.size() >= n; });
  }
  // The number of fill callbacks so far, not of samples.
  size_t count() {
    std::lock_guard<std::mutex> g(lock);
    return sizes.size();
  }
};
Recorder g_rec;

void onFill(double time, unsigned char* data, uint32_t* bytes) {
  // Checked on entry, before the delay, so a callback that begins after Stop has returned is
  // counted.
  if (g_rec.stopped) ++g_rec.afterStop;
  // Sleeps before taking the lock, so a test can read the record meanwhile.
  if (int d = g_rec.fillDelayMs) std::this_thread::sleep_for(std::chrono::milliseconds(d));
  std::lock_guard<std::mutex> g(g_rec.lock);
  const auto* s = reinterpret_cast<const int16_t*>(data);
  // The size is in bytes, and the samples are copied because the buffer belongs to the player.
  g_rec.samples.insert(g_rec.samples.end(), s, s + *bytes / 2);
  g_rec.times.push_back(time);
  g_rec.sizes.push_back(*bytes);
  g_rec.changed.notify_all();
}

void onEnd() {
  if (g_rec.stopped) ++g_rec.afterStop;
  std::lock_guard<std::mutex> g(g_rec.lock);
  ++g_rec.ends;
  g_rec.changed.notify_all();
}

class PlayerTest : public testing::Test {
 protected:
  void SetUp() override {
    Os::setNullAudio(true);
    // Some tests raise the speed; here and in TearDown it goes back to 1 so that it cannot leak
    // into another test.
    Os::setNullAudioSpeed(1.0);
    ASSERT_TRUE(TunePlayerInit());
    g_rec.reset();
  }
  void TearDown() override {
    // Release joins the render thread, so no callback of this test can write into the next test's
    // record.
    for (IPlayer* p : m_players) p->Release();
    TunePlayerUnInit();
    Os::setNullAudioSpeed(1.0);
  }
  IPlayer* player(bool callbacks = true) {
    IPlayer* p = CreatePlayer();
    EXPECT_NE(p, nullptr);
    // Kept here so that a test cut short by a failed assertion still gets its player released.
    m_players.push_back(p);
    if (callbacks)
      p->Initialize(&onFill, &onEnd, nullptr, 0);
    else
      p->Initialize(nullptr, nullptr, nullptr, 0);
    return p;
  }
  std::wstring wav(const std::string& name, const std::vector<int16_t>& samples, int rate = 16000) {
    const std::string path = m_dir.file(name);
    EXPECT_TRUE(fixtures::writeWav(path, rate, 2, samples));
    return Os::utf8ToWide(path);
  }
  static int peak(const std::vector<int16_t>& s, size_t from, size_t to, int channel) {
    int p = 0;
    // from and to are frames: frame 1000 of channel 1 is index 2001. The range is also cut to the
    // samples at hand.
    for (size_t i = from * 2 + channel; i < to * 2 && i < s.size(); i += 2) p = std::max(p, std::abs(int(s[i])));
    return p;
  }

  testsupport::TempDir m_dir{"tuneplayer"};
  std::vector<IPlayer*> m_players;
};

TEST_F(PlayerTest, EngineFormatWavPlaysWholeAndEndsOnce) {
  std::vector<int16_t> source(32000 * 2);
  // Neighbouring samples differ by 37 until the pattern wraps, so lost, doubled or shifted data
  // breaks the exact comparison below.
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<int16_t>((i * 37) % 20000 - 10000);
  IPlayer* p = player();
  ASSERT_TRUE(p->SetFileName(wav("two.wav", source).c_str(), 0, 0));
  double duration = 0;
  p->GetDuration(&duration);
  EXPECT_NEAR(duration, 2.0, 0.05);
  ASSERT_TRUE(p->Start());

  std::vector<double> positions;
  while (true) {
    double pos = -1;
    p->GetCurrentPosition(&pos);
    positions.push_back(pos);
    {
      std::lock_guard<std::mutex> g(g_rec.lock);
      if (g_rec.ends) break;
    }
    std::this_thread::sleep_for(50ms);
    // 400 rounds of 50 ms bound the loop to about 20 s if no end ever comes.
    ASSERT_LT(positions.size(), 400u);
  }
  ASSERT_TRUE(g_rec.waitEnd());
  // Positions never go back, pass through the middle and end at the end.
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  EXPECT_TRUE(std::any_of(positions.begin(), positions.end(), [](double x) { return x > 0.5 && x < 1.5; }));
  double last = 0;
  p->GetCurrentPosition(&last);
  // The output stays open after a natural end, so the final position can still be read.
  EXPECT_NEAR(last, 2.0, 0.01);

  // Leaves time for a second, unwanted end callback to show up.
  std::this_thread::sleep_for(100ms);
  std::lock_guard<std::mutex> g(g_rec.lock);
  EXPECT_EQ(g_rec.ends, 1);
  uint32_t bytes = 0;
  for (uint32_t s : g_rec.sizes) bytes += s;
  // 32000 frames of 4 bytes.
  EXPECT_EQ(bytes, 128000u);
  EXPECT_EQ(g_rec.samples, source);
  ASSERT_GT(g_rec.times.size(), 1u);
  EXPECT_DOUBLE_EQ(g_rec.times[0], 0.0);
  // The second buffer starts where the first one ended; 64000 bytes make a second.
  EXPECT_NEAR(g_rec.times[1], g_rec.sizes[0] / 64000.0, 1e-9);
}

TEST_F(PlayerTest, StopReturnsOnlyWhenNoCallbackRuns) {
  IPlayer* p = player();
  ASSERT_TRUE(p->SetFileName(wav("tone.wav", fixtures::tone(16000, 3, 440, 8000, true)).c_str(), 0, 0));
  // A slow callback makes it likely that Stop arrives while one is running.
  g_rec.fillDelayMs = 40;
  ASSERT_TRUE(p->Start());
  // 2000 samples are 1000 stereo frames, so the first buffer of 1152 is enough.
  ASSERT_TRUE(g_rec.waitSamples(2000));
  ASSERT_TRUE(p->Stop());
  // Set after Stop has returned, so just the callbacks that come too late are counted.
  g_rec.stopped = true;
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(g_rec.afterStop, 0);
  std::lock_guard<std::mutex> g(g_rec.lock);
  // A stopped run must not report an end.
  EXPECT_EQ(g_rec.ends, 0);
}

TEST_F(PlayerTest, StreamNamesAndStreamSwitch) {
  const std::string path = m_dir.file("two.mka");
  // The streams differ in amplitude, 8000 against 2000, so a peak tells which one was heard.
  ASSERT_TRUE(fixtures::writeTwoStreams(path, 16000, 2, u8"英语", fixtures::tone(16000, 3, 500, 8000, true), u8"中文",
                                        fixtures::tone(16000, 3, 1000, 2000, true)));
  IPlayer* p = player();
  ASSERT_TRUE(p->SetFileName(Os::utf8ToWide(path).c_str(), 0, 0));
  wchar_t names[kStreamNamesLength];
  p->GetStreamNames(names);
  EXPECT_EQ(std::wstring(names), L"英语;中文");
  // Two streams make 0 and 1 the valid positions.
  EXPECT_FALSE(p->SelectStream(2));
  EXPECT_FALSE(p->SelectStream(-1));

  Os::setNullAudioSpeed(4.0);
  ASSERT_TRUE(p->Start());
  ASSERT_TRUE(g_rec.waitSamples(16000 * 2));  // a second of the first stream
  ASSERT_TRUE(p->SelectStream(1));
  ASSERT_TRUE(g_rec.waitEnd());
  const size_t frames = g_rec.samples.size() / 2;
  // These frames lie within the first half second, well before the switch, which is asked for
  // after 16000 frames. The second window sits near the end, where the other stream must be
  // playing.
  EXPECT_NEAR(peak(g_rec.samples, 1000, 8000, 0), 8000, 50);
  EXPECT_NEAR(peak(g_rec.samples, frames - 8000, frames - 1000, 0), 2000, 50);

  // Chosen before the start, the second stream plays from the beginning.
  g_rec.reset();
  // Joins the finished run and rewinds; the choice below is then applied directly instead of being
  // queued.
  ASSERT_TRUE(p->Stop());
  ASSERT_TRUE(p->SelectStream(1));
  ASSERT_TRUE(p->Start());
  ASSERT_TRUE(g_rec.waitSamples(8000 * 2));
  EXPECT_NEAR(peak(g_rec.samples, 0, 8000, 1), 2000, 50);
}

// Left tone, silent right: what each switch does to the delivered samples.
TEST_F(PlayerTest, TracksVolumeMuteAndFades) {
  const auto source = fixtures::tone(16000, 8, 250, 10000, false);
  const std::wstring file = wav("left.wav", source);
  Os::setNullAudioSpeed(32.0);
  struct Row {
    const char* name;
    void (*setUp)(IPlayer*);
    void (*check)(const std::vector<int16_t>& out, const std::vector<int16_t>& src);
  } rows[] = {
      {"as it is", [](IPlayer*) {},
       [](const std::vector<int16_t>& out, const std::vector<int16_t>& src) { EXPECT_EQ(out, src); }},
      {"track A", [](IPlayer* p) { p->UseTrackA(); },
       [](const std::vector<int16_t>& out, const std::vector<int16_t>& src) {
         // The left sample must appear on both channels.
         for (size_t i = 0; i < out.size(); i += 2) {
           ASSERT_EQ(out[i], src[i]);
           ASSERT_EQ(out[i + 1], src[i]);
         }
       }},
      {"track B", [](IPlayer* p) { p->UseTrackB(); },
       [](const std::vector<int16_t>& out, const std::vector<int16_t>&) {
         // Track B copies the silent right channel over the left tone.
         EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; }));
       }},
      {"half volume", [](IPlayer* p) { p->SetVolume(0.5f); },
       [](const std::vector<int16_t>& out, const std::vector<int16_t>& src) {
         // One unit of slack covers the rounding of halves.
         for (size_t i = 0; i < out.size(); ++i) ASSERT_LE(std::abs(out[i] - src[i] / 2.0), 1.0) << i;
       }},
      {"mute", [](IPlayer* p) { p->SetMute(true); },
       [](const std::vector<int16_t>& out, const std::vector<int16_t>&) {
         EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; }));
       }},
      {"fades", [](IPlayer* p) { p->SetFadeIO(true, 3.0f); },
       [](const std::vector<int16_t>& out, const std::vector<int16_t>&) {
         auto level = [&](double from, double to) { return peak(out, size_t(from * 16000), size_t(to * 16000), 0); };
         // After 0.5 s of a 3 s fade the gain is 1/6, which makes 10000 about 1667. The last half
         // second mirrors this.
         EXPECT_LT(level(0.0, 0.5), 1800);
         EXPECT_LT(level(0.5, 1.0), level(2.0, 2.5));
         // The fade-in is over at 3 s and the fade-out starts at 8 - 3 = 5 s, so this window has
         // full level.
         EXPECT_NEAR(level(3.5, 4.5), 10000, 20);
         EXPECT_LT(level(6.0, 6.5), level(5.0, 5.5));
         EXPECT_LT(level(7.5, 8.0), 1800);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    g_rec.reset();
    // Each row gets a new player because track, volume, mute and fades stay set on the old one.
    IPlayer* p = player();
    ASSERT_TRUE(p->SetFileName(file.c_str(), 0, 0));
    row.setUp(p);
    ASSERT_TRUE(p->Start());
    ASSERT_TRUE(g_rec.waitEnd());
    double pos = 0;
    p->GetCurrentPosition(&pos);
    EXPECT_NEAR(pos, 8.0, 0.01);  // the clock runs on whatever the samples are
    std::lock_guard<std::mutex> g(g_rec.lock);
    // Switches change sample values but not their number.
    ASSERT_EQ(g_rec.samples.size(), source.size());
    row.check(g_rec.samples, source);
  }
}

TEST_F(PlayerTest, PauseHoldsOutputAndClock) {
  std::vector<int16_t> source(24000 * 2);
  // The ramp repeats only after 30011 samples, so a skipped or repeated buffer shows in the final
  // comparison.
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<int16_t>(i % 30011);
  IPlayer* p = player();
  ASSERT_TRUE(p->SetFileName(wav("pause.wav", source).c_str(), 0, 0));
  ASSERT_TRUE(p->Start());
  // 8000 frames are half a second of audio, which leaves a full second still to come after the
  // pause.
  ASSERT_TRUE(g_rec.waitSamples(8000 * 2));
  ASSERT_TRUE(p->Pause());
  std::this_thread::sleep_for(150ms);  // a buffer already under way may still arrive
  double held = 0, later = 0;
  p->GetCurrentPosition(&held);
  const size_t buffers = g_rec.count();
  std::this_thread::sleep_for(300ms);
  p->GetCurrentPosition(&later);
  // Exact equality is fair here: with no frames consumed, both positions come from the same count.
  EXPECT_EQ(held, later);
  EXPECT_EQ(g_rec.count(), buffers);
  EXPECT_GT(held, 0.2);
  // Start on a paused player goes on from the held place instead of starting over.
  ASSERT_TRUE(p->Start());
  ASSERT_TRUE(g_rec.waitEnd());
  std::lock_guard<std::mutex> g(g_rec.lock);
  EXPECT_EQ(g_rec.samples, source);  // nothing lost, nothing repeated
}

TEST_F(PlayerTest, TwoPlayersAtOnceAndTheBackgroundPlayer) {
  Os::setNullAudioSpeed(4.0);
  IPlayer* song = player();
  // Without callbacks this player leaves no trace in g_rec, so the record holds the song alone.
  IPlayer* background = player(false);
  ASSERT_TRUE(song->SetFileName(wav("song.wav", fixtures::tone(16000, 2, 440, 5000, true)).c_str(), 0, 0));
  ASSERT_TRUE(background->SetFileName(wav("bg.wav", fixtures::tone(16000, 4, 300, 5000, true)).c_str(), 0, 0));
  // Start must accept an output that Open has already prepared.
  ASSERT_TRUE(background->Open());
  ASSERT_TRUE(background->Start());
  ASSERT_TRUE(song->Start());
  ASSERT_TRUE(g_rec.waitEnd());
  double bgPos = 0;
  background->GetCurrentPosition(&bgPos);
  // The background file is twice as long as the song, so it is well under way when the song ends.
  EXPECT_GT(bgPos, 0.5);
  std::lock_guard<std::mutex> g(g_rec.lock);
  // 2 s at 16000 Hz, two samples a frame.
  EXPECT_EQ(g_rec.samples.size(), 32000u * 2);
}

TEST_F(PlayerTest, FailurePaths) {
  IPlayer* p = player();
  EXPECT_FALSE(p->Open());  // no file yet
  EXPECT_FALSE(p->Start());
  EXPECT_FALSE(p->SetFileName(Os::utf8ToWide(m_dir.file("missing.wav")).c_str(), 0, 0));
  // A file that exists but holds no known media format, unlike the missing one above.
  const std::string junk = m_dir.write("junk.wav", std::string(4000, 'x'));
  EXPECT_FALSE(p->SetFileName(Os::utf8ToWide(junk).c_str(), 0, 0));
  EXPECT_FALSE(p->SetFileName(nullptr, 0, 0));

  // An unknown device is refused and the one before is kept.
  EXPECT_TRUE(p->SetRenderName(Os::utf8ToWide(Os::kNullOutputName).c_str()));
  EXPECT_FALSE(p->SetRenderName(L"DirectSound: No Such Card"));
  EXPECT_FALSE(p->SetRenderName(nullptr));
  Os::setNullAudioSpeed(8.0);
  // After all the refusals the same player must still load a file and play it to the end.
  ASSERT_TRUE(p->SetFileName(wav("ok.wav", fixtures::tone(16000, 1, 440, 1000, true)).c_str(), 0, 0));
  ASSERT_TRUE(p->Start());
  EXPECT_TRUE(g_rec.waitEnd());

  WAVEFORMATEX bad{};
  bad.wFormatTag = WAVE_FORMAT_PCM;
  bad.nChannels = 2;
  bad.nSamplesPerSec = 16000;
  // The other checked fields are acceptable, so the refusal comes from the sample size.
  bad.wBitsPerSample = 8;
  EXPECT_FALSE(p->SetOutputFormat(bad));
}

TEST(AudioOutputs, NamesKeepTheSystemForm) {
  Os::setNullAudio(true);
  const auto devices = Os::listAudioOutputs();
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].name, "Default DirectSound Device");
  // Searching backwards from index 0 can match only at the start, so this tests for the prefix.
  EXPECT_EQ(devices[1].name.rfind("DirectSound: ", 0), 0u);
  EXPECT_TRUE(Os::CAudioOutput::open(devices[0].name, 16000, 2));
  EXPECT_FALSE(Os::CAudioOutput::open("DirectSound: No Such Card", 16000, 2));
  // The device name is valid here; the zero rate is what must be refused.
  EXPECT_FALSE(Os::CAudioOutput::open(devices[1].name, 0, 2));
}

}  // namespace
