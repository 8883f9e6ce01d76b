// The ALSA path of playback and capture, through ALSA's own "file" plug-in: a test
// configuration names a file PCM that writes what is played into a WAV file and reads
// what is captured from a raw file, so the real ALSA calls run without a sound card.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "ToneSupport.h"
#include "oskit/AudioIn.h"
#include "oskit/AudioMixer.h"
#include "oskit/AudioOut.h"
#include "support/TempDir.h"

namespace {

// The same PCM under two names: the output list puts "DirectSound: " before the description, the
// input list gives it bare. The listing test expects pcm "velafile" behind both.
const char* const kOutput = "DirectSound: Vela File Device";
const char* const kInput = "Vela File Device";

// Made at the first call and kept for the whole run, so the paths written into the configuration
// stay valid for every test.
testsupport::TempDir& folder() {
  static testsupport::TempDir dir("alsafile");
  return dir;
}
std::string playedPath() { return folder().file("played.wav"); }
std::string capturedPath() { return folder().file("capture.raw"); }
std::string levelsPath() { return folder().file("levels"); }

// Names the test configuration before ALSA reads any.
class AlsaConfiguration : public ::testing::Environment {
 public:
  // The path list puts ALSA's standard file first and the test's file after it, so the usual
  // definitions load and the test's are added to them. The "!" in "ctl.!default" replaces the
  // standard definition instead of merging with it. The hint block is what puts the PCM into
  // ALSA's device listing.
  void SetUp() override {
    const std::string rc = folder().write("asoundrc",
                                          "pcm.velafile {\n"
                                          "  type file\n"
                                          "  slave.pcm \"null\"\n"
                                          "  file \"" +
                                              playedPath() +
                                              "\"\n"
                                              "  infile \"" +
                                              capturedPath() +
                                              "\"\n"
                                              "  format \"wav\"\n"
                                              "  hint { show on description \"Vela File Device\" }\n"
                                              "}\n"
                                              "ctl_type.velamix { lib \"" OSKIT_ALSA_TEST_MIXER
                                              "\" }\n"
                                              "ctl.!default { type velamix levels \"" +
                                              levelsPath() + "\" }\n");
    ::setenv("ALSA_CONFIG_PATH", ("/usr/share/alsa/alsa.conf:" + rc).c_str(), 1);
  }
};
// Registered while globals are initialised, before the tests run; the variable exists only for its
// initialiser. GoogleTest takes ownership of the object.
const auto* g_configuration = ::testing::AddGlobalTestEnvironment(new AlsaConfiguration);

// Two bytes a sample in the machine's own byte order. The explicit length keeps zero bytes inside
// the string.
std::string bytesOf(const std::vector<int16_t>& samples) {
  return std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
}

class AlsaFile : public ::testing::Test {
 protected:
  // With the null devices off, a test cannot pass on one of them by mistake. The mode is shared by
  // the process, so TearDown sets it back to Auto.
  void SetUp() override { Os::setNullAudioMode(Os::NullAudio::Off); }
  void TearDown() override { Os::setNullAudioMode(Os::NullAudio::Auto); }
};

TEST_F(AlsaFile, TheConfiguredDeviceIsListedByItsDescriptionBeforeTheNullDevices) {
  // For each mode, whether the file device and the null devices must be listed: Off gives the file
  // alone, Auto both, On the null ones alone.
  struct {
    Os::NullAudio mode;
    bool file, null;
  } cases[] = {{Os::NullAudio::Off, true, false}, {Os::NullAudio::Auto, true, true}, {Os::NullAudio::On, false, true}};
  for (const auto& c : cases) {
    Os::setNullAudioMode(c.mode);
    const auto outputs = Os::listAudioOutputs();
    const auto inputs = Os::listAudioInputs();
    // Hands back an iterator rather than a bool, so one search serves for presence, for the fields
    // and for the place in the list.
    auto output = [&](const std::string& name) {
      return std::find_if(outputs.begin(), outputs.end(), [&](const auto& d) { return d.name == name; });
    };
    auto input = [&](const std::string& name) {
      return std::find_if(inputs.begin(), inputs.end(), [&](const auto& d) { return d.name == name; });
    };
    const int mode = static_cast<int>(c.mode);
    // These must be ASSERTs: the checks below dereference the iterators, which a missing device
    // would leave at end().
    ASSERT_EQ(output(kOutput) != outputs.end(), c.file) << mode;
    ASSERT_EQ(input(kInput) != inputs.end(), c.file) << mode;
    ASSERT_EQ(output(Os::kNullOutputName) != outputs.end(), c.null) << mode;
    ASSERT_EQ(input(Os::kNullInputName) != inputs.end(), c.null) << mode;
    if (c.file) {
      EXPECT_EQ(output(kOutput)->pcm, "velafile");
      EXPECT_EQ(input(kInput)->pcm, "velafile");
    }
    if (c.file && c.null) {
      EXPECT_LT(output(kOutput), output(Os::kNullOutputName));
      // Without a card the null capture comes first and serves for the default.
      if (Os::nullAudioInUse()) {
        EXPECT_EQ(inputs.front().name, Os::kNullInputName);
      } else {
        EXPECT_LT(input(kInput), input(Os::kNullInputName));
      }
    }
    // The default output leads, but for a machine without a card and the null device off.
    if (c.mode != Os::NullAudio::Off) {
      EXPECT_EQ(outputs.front().name, Os::kDefaultOutputName) << mode;
    }
  }
}

TEST_F(AlsaFile, PlaybackWritesEveryFrameThroughTheDevice) {
  // A file left by an earlier run must not be taken for the result of this one.
  std::remove(playedPath().c_str());
  const auto tone = tones::sine(523.25, 44100, 2, 0.5);
  {
    auto out = Os::CAudioOutput::open(kOutput, 44100, 2);
    ASSERT_NE(out, nullptr);
    // Ten milliseconds a call: 441 frames are 882 interleaved samples. The tone's length must be a
    // multiple of 882, or the last call would read past its end.
    for (size_t at = 0; at < tone.size(); at += 441 * 2) ASSERT_TRUE(out->write(tone.data() + at, 441));
    out->drain();
    EXPECT_LE(out->framesConsumed(), tone.size() / 2);
  }
  const tones::Wav wav = tones::readWav(testsupport::readFile(playedPath()));
  EXPECT_EQ(wav.rate, 44100u);
  EXPECT_EQ(wav.channels, 2u);
  // The file may run on after the tone, so only its beginning is compared.
  ASSERT_GE(wav.samples.size(), tone.size());
  EXPECT_TRUE(std::equal(tone.begin(), tone.end(), wav.samples.begin()));
}

TEST_F(AlsaFile, CaptureReadsTheDevicesFramesBlockByBlock) {
  const auto tone = tones::sine(440, 16000, 1, 0.5);
  // The file the configuration names as "infile"; it has to be there before the device is opened.
  folder().write("capture.raw", bytesOf(tone));
  std::vector<int16_t> got;
  std::mutex lock;
  std::condition_variable changed;
  {
    auto in = Os::CAudioInput::open(kInput, 16000, 1, 160, 4);
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(in->good());
    // The callback runs on the capture's own thread, hence the lock around `got`. Once the tone is
    // complete, later blocks are dropped, so `got` exceeds it by less than one block.
    Os::CAudioCapture capture(std::move(in), 160, [&](const int16_t* frames, size_t count) {
      std::lock_guard<std::mutex> hold(lock);
      if (got.size() < tone.size()) got.insert(got.end(), frames, frames + count);
      changed.notify_all();
    });
    ASSERT_TRUE(capture.start());
    // Declared after `capture` and so destroyed before it: the lock is free again when the capture
    // is torn down, and a callback waiting for it can finish. After the block `got` is read
    // without the lock.
    std::unique_lock<std::mutex> hold(lock);
    changed.wait_for(hold, std::chrono::seconds(5), [&] { return got.size() >= tone.size(); });
  }
  ASSERT_GE(got.size(), tone.size());
  EXPECT_TRUE(std::equal(tone.begin(), tone.end(), got.begin()));
  EXPECT_GT(tones::strength(got, 16000, 1, 440), 7000);
}

// The volume controls of the device's card: the simple mixer over the control plug-in
// the configuration names for it, the levels read back from the plug-in's own file.
TEST_F(AlsaFile, VolumeControlsSetAndReadTheCardsElements) {
  // Four numbers: Master left and right, then Capture left and right.
  folder().write("levels", "100 100 100 100\n");
  const auto elements = Os::listMixerElements(kOutput);
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_EQ(elements[0].name, "Master");
  EXPECT_TRUE(elements[0].playback && !elements[0].capture);
  EXPECT_EQ(elements[1].name, "Capture");
  EXPECT_TRUE(elements[1].capture && !elements[1].playback);
  EXPECT_EQ(Os::CMixerElement::open(kOutput, "Master", Os::MixerSide::Capture), nullptr);

  auto master = Os::CMixerElement::open(kOutput, "Master", Os::MixerSide::Playback);
  auto capture = Os::CMixerElement::open(kInput, "Capture", Os::MixerSide::Capture);
  ASSERT_NE(master, nullptr);
  ASSERT_NE(capture, nullptr);
  // Level 0.4 becomes 40 of 100 on both channels of Master, and 0.25 becomes 25 on Capture. The
  // file is compared after both calls, so it also shows that setting one element keeps the other's
  // pair.
  const struct {
    float master, capture;
    const char* file;
    float readMaster, readCapture;
  } cases[] = {{0.4f, 0.25f, "40 40 25 25\n", 0.4f, 0.25f},
               {1.5f, -1.0f, "100 100 0 0\n", 1.0f, 0.0f},  // kept inside 0..1
               {0.0f, 1.0f, "0 0 100 100\n", 0.0f, 1.0f}};
  for (const auto& c : cases) {
    EXPECT_TRUE(master->setLevel(c.master));
    EXPECT_TRUE(capture->setLevel(c.capture));
    EXPECT_EQ(testsupport::readFile(levelsPath()), c.file);
    // Outside 0..1, so a getLevel that succeeds without storing anything is noticed.
    float level = -1;
    EXPECT_TRUE(master->getLevel(level));
    EXPECT_FLOAT_EQ(level, c.readMaster);
    EXPECT_TRUE(capture->getLevel(level));
    EXPECT_FLOAT_EQ(level, c.readCapture);
  }
  // A level another program sets is read from the card.
  folder().write("levels", "70 70 10 10\n");
  float level = -1;
  // A new handle, as the plug-in reports no change events to those already open; 70 of 100 reads
  // as 0.7.
  auto again = Os::CMixerElement::open(kOutput, "Master", Os::MixerSide::Playback);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->getLevel(level));
  EXPECT_FLOAT_EQ(level, 0.7f);
}

}  // namespace
