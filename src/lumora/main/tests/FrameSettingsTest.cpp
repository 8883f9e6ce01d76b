// The frame hosts the per-user settings: what the setup window saves is in the user
// data's files and comes back to the window after the frame is made again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "clientkit/Doubles.h"
#include "clientkit/MediaDoubles.h"
#include "lumora/features/CGameSetting.h"
#include "lumora/features/GameSettingHost.h"
#include "lumora/frame/FrameHelpers.h"
#include "lumora/main/CFrameApp.h"
#include "support/EnvVar.h"
#include "support/TempDir.h"
#include "vela_root/testing/RecordingLog.h"

namespace {

namespace fs = std::filesystem;

// A setup window that keeps the audio record and the show page it is given.
class SetupWindow : public kit::RecIGuiSetup {
 public:
  using kit::RecIGuiSetup::RecIGuiSetup;
  // The parameter hides the member of the same name, so `this->` is needed here and in the three
  // methods below.
  void setAudioSet(Gui::_tGuiAudioSet audio) override { this->audio = audio; }
  void getAudioSet(Gui::_tGuiAudioSet* audio) override { *audio = this->audio; }
  void setStageSet(const Gui::_tGuiStageSet& stage) override { this->stage = stage; }
  void getStageSet(Gui::_tGuiStageSet* stage) override { *stage = this->stage; }
  Gui::_tGuiAudioSet audio;
  Gui::_tGuiStageSet stage;
};

class Windows : public kit::RecIGuiMgr {
 public:
  explicit Windows(kit::CallLog* log) : kit::RecIGuiMgr(log), setup(log, "Setup") {}
  // Returns the same object each time, so the test can read and change what CGameSetting exchanges
  // with the window.
  IGuiSetup* getSetup() override { return &setup; }
  SetupWindow setup;
};

// The program folder "<tmp>/bin/release" beside the tree's media table, with its user data.
class FrameSettingsTest : public ::testing::Test {
 protected:
  // Builds the folder layout the frame expects, with the real media table copied from the source
  // tree. All of it has to exist before a test makes its CFrameApp.
  void SetUp() override {
    ASSERT_TRUE(m_dir.ok());
    fs::create_directories(m_dir.file("bin/release"));
    fs::create_directories(m_dir.file("media/Sonara/userdata"));
    fs::copy_file(std::string(LUMORA_SOURCE_ROOT) + "/data/media/Sonara/Media.dog",
                  m_dir.file("media/Sonara/Media.dog"));
    Frame::setProgramFolderOverride(m_dir.file("bin/release") + "/");
    createCommonMgr(&m_logs);
  }
  void TearDown() override {
    if (getCommonMgr()) destroyCommonMgr(&m_logs);
    Frame::setProgramFolderOverride("");
  }

  testsupport::TempDir m_dir{"lumora_frame_settings"};
  testsupport::EnvVar m_ownUserData{CFrameMedia::kUserDataVariable, nullptr};
  testlog::Factory m_logs;
  // Declared before m_av, which is given its address.
  kit::CallLog m_calls;
  kit::RecIAv m_av{&m_calls};
};

TEST_F(FrameSettingsTest, SavedSettingsAreInTheUserDataAndComeBackAfterARestart) {
  Gui::_tGuiAudioSet chosen;
  std::string sceneFile, audioFile;
  {
    CFrameApp frame;
    // The constructor alone registers the frame as host; no start of the machine is needed.
    IGameSettingHost* host = GameSettingHost::get();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->media(), &frame.media());
    EXPECT_EQ(host->config(), &frame.config());
    // The scene settings lie in a folder named after the user id, 1001, while the audio settings
    // lie directly in the user data folder.
    sceneFile =
        Frame::joinPath(frame.media().userData(), "1001/" + frame.media().path(CFrameMedia::FileUserCfgSettingScene));
    audioFile =
        Frame::joinPath(frame.media().userData(), frame.media().path(CFrameMedia::FileUserCfgSettingVideoAudio));

    Windows gui(&m_calls);
    CGameSetting setting(&m_av, &gui, nullptr, nullptr);
    ASSERT_TRUE(setting.load(1001));
    // Starts from the record that load() put into the window, so the fields not set below keep
    // their loaded values.
    chosen = gui.setup.audio;
    // Four different values, so that two swapped fields would show up after the reload.
    chosen.micVolume = 0.35f;
    chosen.musicalVolume = 0.45f;
    chosen.allVolume = 0.55f;
    chosen.micMixFactor = 0.4f;
    gui.setup.audio = chosen;
    gui.setup.stage.preset = 2;  // the third configuration level: 15 frames a second
    // Takes both records back from the window, writes the files and applies the preset to the
    // frame: the limit becomes 15 and the config stores level 2.
    setting.save(1001);
    EXPECT_TRUE(fs::is_regular_file(sceneFile)) << sceneFile;
    EXPECT_TRUE(fs::is_regular_file(audioFile)) << audioFile;
    EXPECT_EQ(frame.getFrameLimit(), 15);
    EXPECT_EQ(frame.config().byConfigurationChange, 2);
  }
  // The host pointer is cleared with the frame, so nothing can reach a destroyed one.
  EXPECT_EQ(GameSettingHost::get(), nullptr);

  CFrameApp again;
  // A new window object with its own records: the saved numbers can reach it only through the
  // files.
  Windows gui(&m_calls);
  CGameSetting setting(&m_av, &gui, nullptr, nullptr);
  ASSERT_TRUE(setting.load(1001));
  EXPECT_FLOAT_EQ(gui.setup.audio.micVolume, 0.35f);
  EXPECT_FLOAT_EQ(gui.setup.audio.musicalVolume, 0.45f);
  EXPECT_FLOAT_EQ(gui.setup.audio.allVolume, 0.55f);
  EXPECT_FLOAT_EQ(gui.setup.audio.micMixFactor, 0.4f);
  // The call log is shared by both halves of the test, so the last call is taken, the one from the
  // second load.
  EXPECT_FLOAT_EQ(m_calls.of("IAv", "setMicCurrentVolume").back().arg<float>(0), 0.35f);
}

}  // namespace
