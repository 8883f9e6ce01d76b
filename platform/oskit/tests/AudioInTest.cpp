/*
 * Exercises capture, the capture thread and the mixer levels on the null device, which delivers a
 * WAV file at the pace of real time and then silence. Small helpers build the WAV files byte by
 * byte, so that broken ones can be made as easily as good ones. The device mode, the WAV path, the
 * fault switch and the mixer levels are shared by the whole process: a test names its file before
 * it opens the device, and the fixture resets them all afterwards. Several checks depend on
 * elapsed time and leave a margin for a slow machine.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "oskit/AudioIn.h"
#include "oskit/AudioMixer.h"
#include "oskit/AudioOut.h"
#include "support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

// Lowest byte first, as RIFF wants it: 16000 (0x3E80) in four bytes is 80 3E 00 00.
std::string le(uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
  return s;
}

// A RIFF WAVE file: the format tag, channels, rate and bits, and raw data bytes.
std::string wavBytes(int tag, int channels, int rate, int bits, const std::string& data) {
  // Bytes in one frame: two channels of 16 bits make 4, so 16000 Hz gives a byte rate of 64000.
  // The data begins at byte 44, after 12 bytes of RIFF header, 24 of "fmt " chunk and 8 of "data"
  // header.
  const int align = channels * bits / 8;
  std::string fmt = le(tag, 2) + le(channels, 2) + le(rate, 4) + le(rate * align, 4) + le(align, 2) + le(bits, 2);
  std::string body = "WAVE" + std::string("fmt ") + le(16, 4) + fmt + "data" + le(data.size(), 4) + data;
  return "RIFF" + le(body.size(), 4) + body;
}

// Negative samples go out as two's complement: -1000 is 0xFC18, written 18 FC.
std::string pcm16(const std::vector<int16_t>& samples) {
  std::string s;
  for (int16_t v : samples) s += le(static_cast<uint16_t>(v), 2);
  return s;
}

// Whether the machine has a sound card: the null device stands in only without one.
bool haveCard() {
  // Only in Auto does nullAudioInUse() tell whether a card is there. The mode is left at Off, not
  // put back to what it was; the caller relies on Off for its next checks.
  Os::setNullAudioMode(Os::NullAudio::Auto);
  const bool card = !Os::nullAudioInUse();
  Os::setNullAudioMode(Os::NullAudio::Off);
  return card;
}

class NullCapture : public ::testing::Test {
 protected:
  void SetUp() override { Os::setNullAudioMode(Os::NullAudio::On); }
  void TearDown() override {
    Os::setNullAudioMode(Os::NullAudio::Auto);
    Os::setNullCaptureWav("");
    Os::setNullCaptureFault(false);
    Os::resetNullMixer();
  }
  // The default block of 160 frames lasts 10 ms at 16000 Hz.
  std::unique_ptr<Os::CAudioInput> open(unsigned rate, unsigned channels, size_t block = 160) {
    return Os::CAudioInput::open(Os::kNullInputName, rate, channels, block, 4);
  }
  testsupport::TempDir m_dir{"audioin"};
};

TEST_F(NullCapture, ListsOneDeviceAndOffLeavesNoneWithoutACard) {
  const auto inputs = Os::listAudioInputs();
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].name, Os::kNullInputName);
  EXPECT_TRUE(inputs[0].pcm.empty());
  EXPECT_EQ(Os::CAudioInput::open("no such device", 16000, 2), nullptr);
  EXPECT_EQ(open(0, 2), nullptr);
  EXPECT_EQ(open(16000, 0), nullptr);

  Os::setNullAudioMode(Os::NullAudio::Off);
  // Skipping leaves the test here: with a card the lists need not be empty when the null device is
  // off.
  if (haveCard()) GTEST_SKIP() << "this machine has a sound card";
  EXPECT_TRUE(Os::listAudioInputs().empty());
  EXPECT_TRUE(Os::listAudioOutputs().empty());
  EXPECT_EQ(Os::CAudioInput::open(Os::kNullInputName, 16000, 2), nullptr);
}

TEST_F(NullCapture, DeliversTheWavFramesThenSilenceAtTheRealRate) {
  std::vector<int16_t> samples;
  // Runs from -1000 to 1793 in steps of 7 and never hits 0 (-6 is followed by 1), so no sample of
  // the file can pass for the silence after it.
  for (int i = 0; i < 400; ++i) samples.push_back(static_cast<int16_t>(i * 7 - 1000));  // 200 stereo frames
  Os::setNullCaptureWav(m_dir.write("in.wav", wavBytes(1, 2, 16000, 16, pcm16(samples))));
  // The device's clock starts when it opens: timed from before the open, so that the time
  // the test takes before its first read is not counted against the device.
  const auto began = Clock::now();
  auto in = open(16000, 2);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->rate(), 16000u);
  EXPECT_EQ(in->channels(), 2u);
  std::vector<int16_t> got;
  std::vector<int16_t> block(160 * 2);
  for (int i = 0; i < 5; ++i) {  // 800 frames: 50 ms
    ASSERT_TRUE(in->read(block.data(), 160));
    got.insert(got.end(), block.begin(), block.end());
  }
  // The 800 frames last 50 ms; 5 ms are allowed for clock granularity. Of the 1600 samples read,
  // the first 400 are the file's and the other 1200 must be 0.
  EXPECT_GE(Clock::now() - began, std::chrono::milliseconds(45));
  ASSERT_EQ(got.size(), 1600u);
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), got.begin()));
  for (size_t i = samples.size(); i < got.size(); ++i) ASSERT_EQ(got[i], 0) << i;
}

TEST_F(NullCapture, ConvertsChannelsAndRate) {
  // Mono 8000 Hz, one frame of 1000 then 3000: stereo 16000 Hz repeats and interpolates.
  Os::setNullCaptureWav(m_dir.write("mono.wav", wavBytes(1, 1, 8000, 16, pcm16({1000, 3000, 3000, 3000}))));
  auto in = open(16000, 2, 4);
  ASSERT_NE(in, nullptr);
  std::vector<int16_t> block(8);
  ASSERT_TRUE(in->read(block.data(), 4));
  // The output frames fall on source positions 0, 0.5, 1 and 1.5: 1000, then 2000 halfway to 3000,
  // then 3000 twice, each for left and right.
  EXPECT_EQ(block, (std::vector<int16_t>{1000, 1000, 2000, 2000, 3000, 3000, 3000, 3000}));

  // Stereo to mono mixes both; 8-bit samples are centred on 128.
  Os::setNullCaptureWav(m_dir.write("st8.wav", wavBytes(1, 2, 16000, 8, std::string("\x80\xC0\x00\x80", 4))));
  in = open(16000, 1, 2);
  ASSERT_NE(in, nullptr);
  std::vector<int16_t> mono(2);
  ASSERT_TRUE(in->read(mono.data(), 2));
  // Bytes 80 C0 are 0 and 64 * 256 = 16384, mean 8192; 00 80 are -32768 and 0, mean -16384. The
  // string above is given its length because it holds a zero byte.
  EXPECT_EQ(mono, (std::vector<int16_t>{8192, -16384}));
}

TEST_F(NullCapture, UnusableFilesGiveSilence) {
  const std::string data = pcm16({5000, 5000, 5000, 5000});
  // Each file opens as a device all the same and reads as silence. The cut at 30 leaves 10 of the
  // 16 format bytes; the cut at 36 keeps the whole format chunk and adds a data header that claims
  // almost 4 GiB with nothing behind it.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"not riff", "RIFX" + wavBytes(1, 2, 16000, 16, data).substr(4)},
      {"float", wavBytes(3, 2, 16000, 32, data)},
      {"24 bits", wavBytes(1, 2, 16000, 24, data)},
      {"no channels", wavBytes(1, 0, 16000, 16, data)},
      {"no rate", wavBytes(1, 2, 0, 16, data)},
      {"cut in the fmt chunk", wavBytes(1, 2, 16000, 16, data).substr(0, 30)},
      {"huge chunk length", wavBytes(1, 2, 16000, 16, data).substr(0, 36) + "data" + le(0xFFFFFFF0u, 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Os::setNullCaptureWav(m_dir.write("bad.wav", c.bytes));
    auto in = open(16000, 2, 2);
    ASSERT_NE(in, nullptr);
    // Filled with 1, so a read that leaves the block untouched does not look like silence.
    std::vector<int16_t> block(4, 1);
    ASSERT_TRUE(in->read(block.data(), 2));
    EXPECT_EQ(block, std::vector<int16_t>(4, 0));
  }
  Os::setNullCaptureWav(m_dir.file("missing.wav"));
  EXPECT_NE(open(16000, 2), nullptr);
}

TEST_F(NullCapture, InterruptEndsABlockedReadAndFaultFailsReads) {
  auto in = open(16000, 2, 16000);  // one-second blocks
  ASSERT_NE(in, nullptr);
  EXPECT_TRUE(in->good());
  std::vector<int16_t> block(32000);
  // Interrupts from a second thread, since the read below holds this one.
  std::thread later([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    in->setInterrupted(true);
  });
  const auto began = Clock::now();
  EXPECT_FALSE(in->read(block.data(), 16000));
  // A full block would take a second, so returning within 900 ms shows that the interrupt ended
  // the read.
  EXPECT_LT(Clock::now() - began, std::chrono::milliseconds(900));
  later.join();
  // The interrupt persists: even a short read fails until it is cleared.
  EXPECT_FALSE(in->read(block.data(), 10));
  in->setInterrupted(false);
  EXPECT_TRUE(in->read(block.data(), 10));
  Os::setNullCaptureFault(true);
  EXPECT_FALSE(in->good());
  EXPECT_FALSE(in->read(block.data(), 10));
}

// Counts the blocks a capture thread delivers.
struct Counter {
  std::mutex lock;
  // One entry for each block, so its size is the number of blocks.
  std::vector<std::thread::id> threads;
  size_t frames = 0;
  size_t count() {
    std::lock_guard<std::mutex> l(lock);
    return threads.size();
  }
  // Polls for up to 400 * 5 ms = 2 s. The caller must not hold `lock`, which count() takes.
  bool waitFor(size_t n) {
    for (int i = 0; i < 400 && count() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return count() >= n;
  }
};

TEST_F(NullCapture, CaptureThreadStartsPausesResumesAndStops) {
  // Declared before the capture and so destroyed after it: the thread still running at the end of
  // the test never calls back into a dead Counter.
  Counter c;
  Os::CAudioCapture capture(open(16000, 2), 80, [&](const int16_t*, size_t n) {
    std::lock_guard<std::mutex> l(c.lock);
    c.threads.push_back(std::this_thread::get_id());
    c.frames += n;
  });
  EXPECT_FALSE(capture.running());
  ASSERT_TRUE(capture.start());
  EXPECT_TRUE(capture.running());
  ASSERT_TRUE(c.waitFor(3));
  capture.pause();
  EXPECT_FALSE(capture.running());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a block in flight may still land
  const size_t paused = c.count();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(c.count(), paused);
  ASSERT_TRUE(capture.start());
  ASSERT_TRUE(c.waitFor(paused + 2));
  capture.stop();
  // Counted with no settling time, unlike after pause(): once stop() returns, no further block may
  // arrive.
  const size_t stopped = c.count();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(c.count(), stopped);
  {
    std::lock_guard<std::mutex> l(c.lock);
    // Each call must bring exactly the 80 frames asked for, 5 ms at 16000 Hz.
    EXPECT_EQ(c.frames, stopped * 80);
    for (const auto& id : c.threads) EXPECT_NE(id, std::this_thread::get_id());
  }
  ASSERT_TRUE(capture.start());  // a new thread on the same input
  ASSERT_TRUE(c.waitFor(stopped + 1));
}

TEST_F(NullCapture, AFailedDeviceRefusesStartUntilItIsBack) {
  Counter c;
  Os::CAudioCapture capture(open(16000, 2), 80, [&](const int16_t*, size_t) {
    std::lock_guard<std::mutex> l(c.lock);
    c.threads.push_back(std::this_thread::get_id());
  });
  Os::setNullCaptureFault(true);
  EXPECT_FALSE(capture.start());
  Os::setNullCaptureFault(false);
  ASSERT_TRUE(capture.start());
  ASSERT_TRUE(c.waitFor(1));
  Os::setNullCaptureFault(true);  // pulled out while running: the thread ends
  // Six blocks' time for the thread to meet the fault and end.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const size_t after = c.count();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(c.count(), after);
  EXPECT_FALSE(capture.start());
  Os::setNullCaptureFault(false);
  // start() has to work again after the thread ended by itself, with no stop() in between.
  ASSERT_TRUE(capture.start());
  ASSERT_TRUE(c.waitFor(after + 1));
}

TEST_F(NullCapture, NullMixerKeepsLevelsPerElementAndSide) {
  const auto elements = Os::listMixerElements(Os::kNullInputName);
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_EQ(elements[0].name, "Master");
  EXPECT_TRUE(elements[0].playback);
  EXPECT_EQ(elements[1].name, "Capture");
  EXPECT_TRUE(elements[1].capture);
  EXPECT_TRUE(Os::listMixerElements("no such device").empty());

  EXPECT_EQ(Os::CMixerElement::open(Os::kNullInputName, "Capture", Os::MixerSide::Playback), nullptr);
  EXPECT_EQ(Os::CMixerElement::open(Os::kNullInputName, "Mic", Os::MixerSide::Capture), nullptr);
  EXPECT_EQ(Os::CMixerElement::open("no such device", "Capture", Os::MixerSide::Capture), nullptr);
  auto capture = Os::CMixerElement::open(Os::kNullInputName, "Capture", Os::MixerSide::Capture);
  auto master = Os::CMixerElement::open(Os::kNullOutputName, "Master", Os::MixerSide::Playback);
  ASSERT_NE(capture, nullptr);
  ASSERT_NE(master, nullptr);
  // Levels outside 0..1 are kept at the nearer end. The last case leaves 0.5, which the second
  // handle below must read.
  struct Case {
    float set;
    float read;
  } cases[] = {{0.8f, 0.8f}, {0.0f, 0.0f}, {1.5f, 1.0f}, {-0.25f, 0.0f}, {0.5f, 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    ASSERT_TRUE(capture->setLevel(c.set));
    float level = -1;
    ASSERT_TRUE(capture->getLevel(level));
    EXPECT_FLOAT_EQ(level, c.read);
  }
  // NaN is refused and must leave the 0.5 in place.
  EXPECT_FALSE(capture->setLevel(std::nanf("")));
  float level = -1;
  ASSERT_TRUE(master->getLevel(level));
  EXPECT_FLOAT_EQ(level, 1.0f);  // another element keeps its own level
  // A second handle on the same element reads what the first one set.
  auto again = Os::CMixerElement::open(Os::kNullInputName, "Capture", Os::MixerSide::Capture);
  ASSERT_TRUE(again->getLevel(level));
  EXPECT_FLOAT_EQ(level, 0.5f);
}

}  // namespace
