/*
 * Runs the engine's device handling against the null audio backend, which offers one capture and
 * one output device, and checks the recording writer byte by byte. The device tests go from
 * listing to choosing to rebuilding the graph, and each stage needs the one before: init() builds
 * the graph, enumeration fills the lists and a choice is looked up in them. Volume is set through
 * the engine and read back from the mixer element itself. The audio mode and mixer elements are
 * process-wide, so the fixture restores them after each test. The writer tests need no engine,
 * only a temporary directory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "CSoundProcess.h"
#include "CWavWriter.h"
#include "VoxTestKit.h"
#include "oskit/AudioIn.h"
#include "oskit/AudioMixer.h"
#include "oskit/AudioOut.h"
#include "support/TempDir.h"

namespace {

using voxmixer::CSoundProcess;
using namespace voxtest;

const std::string kDefaultName = "Windows默认设备";  // GBK in the binary
const std::string kInput = "Null Audio Capture Device";
const std::string kOutput = "Null Audio Device";

// A null list gives an empty result. The names are copied out, so the result stays usable after a
// later enumeration has replaced the list it came from.
std::vector<std::string> names(const _tAvDeviceList* list) {
  std::vector<std::string> out;
  for (int i = 0; list && i < list->count; ++i) out.push_back(list->names[i]);
  return out;
}

class DeviceTest : public testing::Test {
 protected:
  // Creates the engine but leaves init() to the tests, because some of them check what happens
  // before it or change the null devices first.
  void SetUp() override { m_vox = new CSoundProcess(); }
  void TearDown() override {
    if (m_vox) m_vox->release();
    // Tests switch the null devices off or empty the mixer; without these two lines the next test
    // would start in that state.
    Os::setNullAudioMode(Os::NullAudio::On);
    Os::resetNullMixer();
  }
  // Fills both lists, which the choice of a device depends on: before any enumeration the answer
  // is an empty string. The list pointer is reused, as the lists themselves are not needed here.
  void initWithLists() {
    ASSERT_EQ(m_vox->init(), 0);
    _tAvDeviceList* list = nullptr;
    ASSERT_EQ(m_vox->enumAudioInputDevice(&list), 0);
    ASSERT_EQ(m_vox->enumAudioOutputDevice(&list), 0);
  }

  CSoundProcess* m_vox = nullptr;
};

TEST_F(DeviceTest, ListsBeginWithTheDefaultEntryAndOutputNamesLoseTheirPrefix) {
  ASSERT_EQ(m_vox->init(), 0);
  _tAvDeviceList* inputs = nullptr;
  _tAvDeviceList* outputs = nullptr;
  ASSERT_EQ(m_vox->enumAudioInputDevice(&inputs), 0);
  ASSERT_EQ(m_vox->enumAudioOutputDevice(&outputs), 0);
  EXPECT_EQ(names(inputs), (std::vector<std::string>{kDefaultName, kInput}));
  EXPECT_EQ(names(outputs), (std::vector<std::string>{kDefaultName, kOutput}));
  // A second enumeration replaces the list it handed out before.
  _tAvDeviceList* again = nullptr;
  // Only the new list is read from here on; the pointer from the first call may no longer be used.
  ASSERT_EQ(m_vox->enumAudioInputDevice(&again), 0);
  EXPECT_EQ(names(again), (std::vector<std::string>{kDefaultName, kInput}));
  EXPECT_EQ(m_vox->enumAudioInputDevice(nullptr), -1);
}

TEST_F(DeviceTest, WithoutDevicesOrGraphTheListsAnswerMinusOne) {
  // A non-null dummy that is not dereferenced. It shows that a failing call clears the caller's
  // pointer and does not merely leave it alone.
  _tAvDeviceList* list = reinterpret_cast<_tAvDeviceList*>(this);
  EXPECT_EQ(m_vox->enumAudioInputDevice(&list), -1) << "no graph";
  EXPECT_EQ(list, nullptr);
  ASSERT_EQ(m_vox->init(), 0);
  Os::setNullAudioMode(Os::NullAudio::Off);
  // With the null devices off the real hardware is listed, so the outcome depends on the machine;
  // the rest makes sense only where there is no capture device.
  if (!Os::listAudioInputs().empty()) GTEST_SKIP() << "this machine has a capture device";
  list = reinterpret_cast<_tAvDeviceList*>(this);
  EXPECT_EQ(m_vox->enumAudioInputDevice(&list), -1);
  EXPECT_EQ(list, nullptr);
}

TEST_F(DeviceTest, ChoiceOfDevices) {
  EXPECT_STREQ(m_vox->chooseInputDevice(kInput.c_str()), "") << "no list yet";
  initWithLists();
  // One wish is tried on both sides. An output matches when the wish begins a listed name, and the
  // answer is the prefix plus the wish as given: "Null" becomes "DirectSound: Null", not the full
  // device name. A wish longer than the name does not match. Whatever fails to match gets the
  // default output, and on the input side the one capture device.
  struct Case {
    const char* wish;
    std::string input, output;
  } cases[] = {
      {"Null Audio Capture Device", kInput, "Default DirectSound Device"},
      {"Null Audio Device", kInput, "DirectSound: Null Audio Device"},
      {"Null", kInput, "DirectSound: Null"},  // begins a longer device name
      {"Null Audio Device and more", kInput, "Default DirectSound Device"},
      {"nothing like it", kInput, "Default DirectSound Device"},
      {"Windows", kInput, "Default DirectSound Device"},  // begins only the default entry
      {"", kInput, "Default DirectSound Device"},
      {kDefaultName.c_str(), kInput, "Default DirectSound Device"},
      {nullptr, kInput, "Default DirectSound Device"},
  };
  for (const auto& c : cases) {
    // A std::string cannot be built from a null pointer, so the null wish gets a printable text of
    // its own.
    const std::string shown = c.wish ? c.wish : "(null)";
    EXPECT_EQ(m_vox->chooseInputDevice(c.wish), c.input) << shown;
    EXPECT_EQ(m_vox->chooseOutputDevice(c.wish), c.output) << shown;
  }
  // A wish longer than the choice buffer is cut, not overrun.
  const std::string longWish(400, 'N');
  EXPECT_EQ(std::strlen(m_vox->chooseOutputDevice(longWish.c_str())), std::strlen("Default DirectSound Device"));
}

TEST_F(DeviceTest, SetAudioDeviceRebuildsTheGraphWithTheChosenPairAndMovesThePlayer) {
  initWithLists();
  // The log is shared by the tests, so its length is noted first and only what is added later is
  // searched.
  const size_t from = logText().size();
  const std::string text = traced([&] { EXPECT_EQ(m_vox->SetAudioDevice(kInput.c_str(), kOutput.c_str()), 0); });
  // The order matters: the names are resolved before the filters for them are picked, and the
  // success line comes last, after both.
  inOrder(text, {"vox:call SetAudioDevice(\"Null Audio Capture Device\",\"Null Audio Device\")\n",
                 "vox:Real Device is : Null Audio Capture Device, DirectSound: Null Audio Device\n",
                 "Choose Filter:Null Audio Capture Device", "Choose Filter:DirectSound: Null Audio Device",
                 "vox:voxmixer.dll SetAudioDevice OK\n"});
  EXPECT_TRUE(m_vox->graphBuilt());
  const std::string logged = logSince(from);
  EXPECT_NE(logged.find("vox:Real Device is : Null Audio Capture Device, DirectSound: Null Audio Device\n"),
            std::string::npos);
  EXPECT_NE(logged.find("voxmixer.dll SetAudioDevice OK\n"), std::string::npos);

  // The player is handed the chosen name: one it does not know is refused.
  const size_t again = logText().size();
  // "Null" begins an output name, so the choice accepts it and gives "DirectSound: Null". No
  // device has that name, and the player turns it down.
  EXPECT_EQ(m_vox->SetAudioDevice("", "Null"), -1);
  EXPECT_NE(logSince(again).find("voxmixer.dll SetAudioDevice error m_pIPlayer->SetRenderName FAILED\n"),
            std::string::npos);
  EXPECT_NE(logSince(again).find("vox:call SetAudioDevice() Default Value\n"), std::string::npos);
  // The refused call above leaves the engine usable: the next one, with defaults, succeeds.
  EXPECT_EQ(m_vox->SetAudioDevice(nullptr, nullptr), 0) << "the default output";
}

TEST_F(DeviceTest, SetAudioDeviceWithoutAGraphFails) {
  const size_t from = logText().size();
  EXPECT_EQ(m_vox->SetAudioDevice(kInput.c_str(), kOutput.c_str()), -1);
  EXPECT_NE(logSince(from).find("voxmixer.dll SetAudioDevice error m_pIMicEffect == NULL\n"), std::string::npos);
}

// Opens the element on its own instead of asking the engine, so the tests see what reached the
// device. The -1 for an element that cannot be opened or read lies outside the range 0 to 1 and
// cannot be mistaken for a volume.
float nullMasterLevel() {
  auto master = Os::CMixerElement::open(Os::kDefaultOutputName, "Master", Os::MixerSide::Playback);
  float level = -1.0f;
  if (!master || !master->getLevel(level)) return -1.0f;
  return level;
}

TEST_F(DeviceTest, MasterVolumeOnTheNullDevicesElement) {
  ASSERT_EQ(m_vox->init(), 0);
  ASSERT_TRUE(m_vox->mixerOpen());
  // The volume is limited to 0 to 1, scaled by 65535 and truncated: 0.5 gives 32767.5 and is
  // written as 32767, 0.25 gives 16383.75 and is written as 16383, and 1.7 ends at 65535.
  struct Case {
    float set;
    long written;
  } cases[] = {{0.5f, 32767}, {1.0f, 65535}, {0.0f, 0}, {0.25f, 16383}, {1.7f, 65535}, {-0.2f, 0}};
  for (const auto& c : cases) {
    m_vox->setMasterCurrentVolume(c.set);
    // Rounded because the product of the float level and 65535 can fall slightly below the whole
    // number that was written.
    EXPECT_EQ(std::lround(nullMasterLevel() * 65535), c.written) << c.set;
    // Reading gives back the stored step and not the value set: after 0.5 it is 32767 / 65535, a
    // little less than a half.
    EXPECT_FLOAT_EQ(m_vox->getMasterCurrentVolume(), static_cast<float>(c.written) / 65535) << c.set;
  }
}

TEST_F(DeviceTest, WithoutAMixerTheVolumeWriteDoesNothingAndTheReadIsZero) {
  // Emptied before init(), since that is where the engine opens its mixer.
  Os::setNullMixerElements({});
  ASSERT_EQ(m_vox->init(), 0);
  EXPECT_FALSE(m_vox->mixerOpen());
  m_vox->setMasterCurrentVolume(0.5f);
  const std::string text = traced([&] { EXPECT_EQ(m_vox->getMasterCurrentVolume(), 0.0f); });
  EXPECT_NE(text.find("the mixer cannot be read"), std::string::npos);
  // The mixer comes back with the next init after a release.
  Os::resetNullMixer();
  // The elements exist again, but the engine still has no open mixer and keeps answering zero.
  EXPECT_EQ(m_vox->getMasterCurrentVolume(), 0.0f);
}

TEST_F(DeviceTest, SaveSingerSoundSetsTheFiveRecordingPaths) {
  // A null directory is refused and leaves the paths as they were, here still empty.
  EXPECT_FALSE(m_vox->saveSingerSound(nullptr));
  EXPECT_EQ(m_vox->recordingPath(voxmixer::kRecMic), "");
  ASSERT_TRUE(m_vox->saveSingerSound("/rec"));
  const std::pair<voxmixer::Recording, const char*> want[] = {{voxmixer::kRecMic, "/rec/VoxMic.wav"},
                                                              {voxmixer::kRecMicEffect, "/rec/VoxMicEffect.wav"},
                                                              {voxmixer::kRecMusic, "/rec/VoxMusic.wav"},
                                                              {voxmixer::kRecMix, "/rec/VoxMix.wav"},
                                                              {voxmixer::kRecDebug, "/rec/VoxDebug.wav"}};
  for (const auto& [r, path] : want) EXPECT_EQ(m_vox->recordingPath(r), path);
  ASSERT_TRUE(m_vox->saveSingerSound("/录音"));  // GBK here, UTF-8 on the file system
  EXPECT_EQ(m_vox->recordingPath(voxmixer::kRecMix), u8"/录音/VoxMix.wav");
  // 0x81 opens a two-byte GBK character and no second byte follows, so the name cannot be
  // converted. The failure must come before any path is changed.
  EXPECT_FALSE(m_vox->saveSingerSound("/\x81")) << "not GBK text";
  EXPECT_EQ(m_vox->recordingPath(voxmixer::kRecMix), u8"/录音/VoxMix.wav") << "paths kept";
}

// The recording format of the engine: 16 kHz stereo 16-bit.
WAVEFORMATEX engineFormat() { return WAVEFORMATEX{WAVE_FORMAT_PCM, 2, 16000, 64000, 4, 16, 0}; }

// Reads a little-endian value from the highest byte down: 00 12 00 00 gives 0x1200 = 4608. The
// cast to unsigned char keeps bytes from 0x80 up from being sign-extended into the result.
uint32_t u32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}
uint16_t u16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

TEST(WavWriter, ARecordingHasItsHeadersSizesAndBytes) {
  testsupport::TempDir dir("voxwav");
  // An empty take, an odd length that needs a pad byte, one block and three blocks.
  for (uint32_t bytes : {0u, 5u, 4608u, 3u * 4608u}) {
    SCOPED_TRACE(bytes);
    const std::string path = dir.file("take.wav");
    std::string data(bytes, '\0');
    // The pattern repeats after 256 bytes, and 1000 is not a multiple of that, so a chunk written
    // twice or left out would show in the comparison.
    for (uint32_t i = 0; i < bytes; ++i) data[i] = static_cast<char>(i * 7 + 1);
    voxmixer::CWavWriter wav;
    ASSERT_EQ(wav.open(path, engineFormat(), voxmixer::CWavWriter::kModeWrite), 0);
    EXPECT_EQ(wav.open(path, engineFormat(), voxmixer::CWavWriter::kModeWrite), -1) << "already open";
    uint32_t written = 0, total = 0;
    // Writes in pieces of up to 1000 bytes and advances by what the writer reports: 4608 bytes
    // take four full pieces and one of 608. For an empty take nothing is written at all.
    for (uint32_t at = 0; at < bytes; at += written) {
      ASSERT_EQ(wav.write(std::min(1000u, bytes - at), data.data() + at, &written), 0);
      total += written;
    }
    EXPECT_EQ(total, bytes);
    ASSERT_EQ(wav.close(), 0);
    EXPECT_FALSE(wav.isOpen());

    const std::string b = testsupport::readFile(path);
    // RIFF chunks start at even offsets, so an odd data chunk is followed by one more byte.
    const uint32_t pad = bytes & 1u;
    // 56 bytes of headers: 12 for RIFF and WAVE, 24 for the fmt chunk, 12 for fact and 8 for the
    // head of data. Five bytes of sound give 56 + 5 + 1 = 62.
    ASSERT_EQ(b.size(), 56u + bytes + pad);
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes but includes the pad: 54 for five bytes. The
    // data size checked further down is the plain 5, without the pad.
    EXPECT_EQ(u32(b, 4), 48u + bytes + pad);
    EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(b, 16), 16u);
    const uint16_t fmt[] = {u16(b, 20), u16(b, 22)};
    EXPECT_EQ(fmt[0], 1);
    EXPECT_EQ(fmt[1], 2);
    EXPECT_EQ(u32(b, 24), 16000u);
    EXPECT_EQ(u32(b, 28), 64000u);
    EXPECT_EQ(u16(b, 32), 4);
    EXPECT_EQ(u16(b, 34), 16);
    EXPECT_EQ(b.substr(36, 4), "fact");
    EXPECT_EQ(u32(b, 40), 4u);
    EXPECT_EQ(u32(b, 44), 0u);
    EXPECT_EQ(b.substr(48, 4), "data");
    EXPECT_EQ(u32(b, 52), bytes);
    EXPECT_EQ(b.substr(56, bytes), data);
  }
}

TEST(WavWriter, ANewTakeTruncatesTheLastOne) {
  testsupport::TempDir dir("voxwav");
  const std::string path = dir.file("take.wav");
  voxmixer::CWavWriter wav;
  uint32_t written = 0;
  ASSERT_EQ(wav.open(path, engineFormat(), voxmixer::CWavWriter::kModeWrite), 0);
  ASSERT_EQ(wav.write(4, "abcd", &written), 0);
  ASSERT_EQ(wav.close(), 0);
  // The same object can be opened again once it is closed.
  ASSERT_EQ(wav.open(path, engineFormat(), voxmixer::CWavWriter::kModeWrite), 0);
  ASSERT_EQ(wav.close(), 0);
  const std::string b = testsupport::readFile(path);
  // Headers only. Had the four bytes of the first take survived, the file would be 60 bytes long.
  ASSERT_EQ(b.size(), 56u);
  EXPECT_EQ(u32(b, 52), 0u);
}

TEST(WavWriter, ARecordingThatCannotBeCreatedTakesNoData) {
  testsupport::TempDir dir("voxwav");
  voxmixer::CWavWriter wav;
  // The writer does not create the directory, so open() fails and the object stays closed.
  EXPECT_LT(wav.open(dir.file("missing/take.wav"), engineFormat(), voxmixer::CWavWriter::kModeWrite), 0);
  EXPECT_FALSE(wav.isOpen());
  // Starts at 99 so that the zero below must come from the failing write.
  uint32_t written = 99;
  EXPECT_LT(wav.write(4, "abcd", &written), 0);
  EXPECT_EQ(written, 0u);
  EXPECT_LT(wav.close(), 0);
  EXPECT_LT(wav.open(dir.file("read.wav"), engineFormat(), 1), 0) << "write mode only";
}

}  // namespace
