// A sung take through ALSA: the engine opens the capture device the test configuration
// names, ALSA's "file" plug-in reads the take from its infile at a microphone's pace
// (over the test clock device), and the grading plug-in scores it against the song.
// A program of its own: ALSA reads its configuration once.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "CSoundProcess.h"
#include "SungSong.h"
#include "VoxTestKit.h"
#include "oskit/AudioOut.h"
#include "support/TempDir.h"

namespace {

using voxmixer::CSoundProcess;
using namespace voxtest;

const char* const kTakeDevice = "Vela Take";
const char* const kNullOutput = "Null Audio Device";

testsupport::TempDir& folder() {
  static testsupport::TempDir dir("voxalsa");
  return dir;
}
std::string takePath() { return folder().file("take.raw"); }

// Names the test configuration before ALSA reads any: a file PCM over the clock device
// whose infile is the take, listed under its description.
class AlsaConfiguration : public ::testing::Environment {
 public:
  void SetUp() override {
    folder().write("take.raw", "");
    const std::string rc = folder().write("asoundrc", "pcm_type.velaclock { lib \"" VOX_ALSA_TEST_CLOCK
                                                      "\" }\n"
                                                      "pcm.velatake {\n"
                                                      "  type file\n"
                                                      "  slave.pcm { type velaclock }\n"
                                                      "  file \"/dev/null\"\n"
                                                      "  infile \"" +
                                                          takePath() +
                                                          "\"\n"
                                                          "  format \"raw\"\n"
                                                          "  hint { show on description \"Vela Take\" }\n"
                                                          "}\n");
    ::setenv("ALSA_CONFIG_PATH", ("/usr/share/alsa/alsa.conf:" + rc).c_str(), 1);
  }
};
const auto* g_configuration = ::testing::AddGlobalTestEnvironment(new AlsaConfiguration);

bool listed(const _tAvDeviceList* list, const char* name) {
  for (int k = 0; list && k < list->count; ++k)
    if (std::strcmp(list->names[k], name) == 0) return true;
  return false;
}

class AlsaTakeTest : public testing::Test {
 protected:
  void SetUp() override {
    // The null output plays the accompaniment; the capture is ALSA's.
    Os::setNullAudioMode(Os::NullAudio::Auto);
    m_vox = new CSoundProcess();
    ASSERT_EQ(m_vox->init(), 0);
    m_data.write("trainData.dat",
                 "diff 1 volDif 0 keyDif 0 pitDif 1 tempDif 0 timbDif 0 diff 1 bril 800 char 800 Fina 800 one");
    ASSERT_EQ(m_vox->initGradeModule(&m_grades, (m_data.path() + "/").c_str()), 0);
    ASSERT_TRUE(m_vox->saveSingerSound(m_data.path().c_str()));
    m_song.writePackage(m_data.file(packageName()), m_data.file("scratch.mid"));
    std::vector<int16_t> music(size_t(SungSong::durationMs()) * 32);
    for (size_t i = 0; i < music.size(); ++i) music[i] = int16_t(2000 * std::sin(double(i / 2) * 0.05));
    writeWav(m_data.file("music.wav"), music);
  }
  void TearDown() override {
    if (m_vox) m_vox->release();
    Os::setNullAudioMode(Os::NullAudio::Auto);
  }
  // The take becomes the device's infile, which ALSA opens with the device.
  void chooseTake(const std::vector<int16_t>& take) {
    folder().write("take.raw", std::string(reinterpret_cast<const char*>(take.data()), take.size() * 2));
    _tAvDeviceList* inputs = nullptr;
    _tAvDeviceList* outputs = nullptr;
    ASSERT_EQ(m_vox->enumAudioInputDevice(&inputs), 0);
    ASSERT_EQ(m_vox->enumAudioOutputDevice(&outputs), 0);
    ASSERT_TRUE(listed(inputs, kTakeDevice));
    ASSERT_TRUE(listed(outputs, kNullOutput));
    ASSERT_EQ(m_vox->SetAudioDevice(kTakeDevice, kNullOutput), 0);
  }
  void sing() {
    _tSongInfo* info = nullptr;
    ASSERT_EQ(m_vox->loadLyricAndFto(m_data.file(packageName()).c_str(), &info), 0);
    ASSERT_EQ(m_vox->preparePlaySong(m_data.file("music.wav").c_str(), 0, false, 0, 0), 0);
    ASSERT_EQ(m_vox->playSong(), 0);
    // The accompaniment's natural end reports the final score and closes the recordings.
    ASSERT_TRUE(m_grades.waitFor([&] { return !m_grades.m_totals.empty(); }));
    ASSERT_TRUE(eventually([&] { return !m_vox->recording(voxmixer::kRecMic).isOpen(); }));
  }

  testsupport::TempDir m_data{"voxalsatake"};
  SungSong m_song;
  CSoundProcess* m_vox = nullptr;
  GradeLog m_grades;
};

TEST_F(AlsaTakeTest, ATakeCapturedThroughTheFilePlugInIsScored) {
  const struct {
    const char* name;
    bool sung;
  } cases[] = {{"the song sung", true}, {"a silent take", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int16_t> take =
        c.sung ? m_song.voice(SungSong::durationMs()) : std::vector<int16_t>(size_t(SungSong::durationMs()) * 32, 0);
    chooseTake(take);
    if (HasFatalFailure()) return;
    m_grades.m_records.clear();
    m_grades.m_totals.clear();
    sing();
    if (HasFatalFailure()) return;

    // What the engine recorded is the take, block by block from one of its first
    // blocks (those before the player's first 72 ms are dropped).
    const std::vector<int16_t> mic = wavSamples(m_data.file("VoxMic.wav"));
    ASSERT_GT(mic.size(), 40u * 2304);
    bool found = false;
    for (size_t from = 0; from < 20 * 2304 && !found; from += 2304) {
      const size_t n = std::min(mic.size(), take.size() - from);
      found = std::equal(mic.begin(), mic.begin() + long(n), take.begin() + long(from)) &&
              std::all_of(mic.begin() + long(n), mic.end(), [](int16_t s) { return s == 0; });
    }
    EXPECT_TRUE(found) << "the capture delivers the infile";

    std::vector<int> ranks;
    for (const auto& r : m_grades.records())
      if (r.sentenceScore >= 0) ranks.push_back(r.sentenceRank);
    const float total = m_grades.totals()[0];
    if (c.sung) {
      // The last sentence's report needs a block graded after its end.
      EXPECT_GE(ranks.size(), 2u);
      EXPECT_LE(ranks.size(), 3u);
      EXPECT_EQ(std::count(ranks.begin(), ranks.end(), 5), long(ranks.size())) << "each well-sung sentence";
      EXPECT_GT(total, 750.0f);
    } else {
      EXPECT_EQ(std::count(ranks.begin(), ranks.end(), 5), 0);
      EXPECT_LT(total, 100.0f);
    }
  }
}

}  // namespace
