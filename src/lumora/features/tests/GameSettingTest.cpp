// The per-user settings over a temporary media root, the kit's recording facade, scene and
// windows, and a setup window that keeps what it is given.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "clientkit/Doubles.h"
#include "clientkit/MediaDoubles.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CGameSetting.h"
#include "lumora/features/GameSettingFiles.h"
#include "lumora/features/GameSettingHost.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/frame/FrameConfig.h"
#include "lumora/frame/FrameHelpers.h"
#include "support/TempDir.h"
#include "vela_root/testing/RecordingLog.h"

namespace {

namespace fs = std::filesystem;

// The setup window keeps the audio record, the camera and the show page as a window does.
class SetupWindow : public kit::RecIGuiSetup {
 public:
  using kit::RecIGuiSetup::RecIGuiSetup;
  // The base class records the call first; the copy kept here is what later reads return.
  void setAudioSet(Gui::_tGuiAudioSet audio) override {
    kit::RecIGuiSetup::setAudioSet(audio);
    m_audio = audio;
  }
  // The base records the read, then the kept record overwrites whatever the base put there.
  void getAudioSet(Gui::_tGuiAudioSet* audio) override {
    kit::RecIGuiSetup::getAudioSet(audio);
    *audio = m_audio;
  }
  void setVideoDevice(int index) override {
    kit::RecIGuiSetup::setVideoDevice(index);
    camera = index;
  }
  // The camera index comes back as text, so camera 2 gives the path "2". The false result does not
  // keep that path out of the saved file, as the save test shows.
  bool getVideoSet(Gui::_tGuiVideoSet* video) override {
    kit::RecIGuiSetup::getVideoSet(video);
    video->devicePath = std::to_string(camera);
    return false;
  }
  // The stage is also public, so a test can change the page directly without adding a call to the
  // log.
  void setStageSet(const Gui::_tGuiStageSet& stage) override {
    kit::RecIGuiSetup::setStageSet(stage);
    this->stage = stage;
  }
  void getStageSet(Gui::_tGuiStageSet* stage) override {
    kit::RecIGuiSetup::getStageSet(stage);
    *stage = this->stage;
  }
  int camera = 0;
  Gui::_tGuiStageSet stage;

 private:
  Gui::_tGuiAudioSet m_audio;
};

// Puts the setup window above in place of the base's own one, while the lookup is still recorded.
// Both write to the same log.
class Windows : public kit::RecIGuiMgr {
 public:
  explicit Windows(kit::CallLog* log) : kit::RecIGuiMgr(log), setup(log, "Setup") {}
  IGuiSetup* getSetup() override {
    kit::RecIGuiMgr::getSetup();
    return &setup;
  }
  SetupWindow setup;
};

// A media root "<tmp>/media/Sonara" for the program folder "<tmp>/bin/release".
class Host : public IGameSettingHost {
 public:
  // The comma expression runs write() first, so the folders and Media.dog exist when m_media is
  // built from the program folder. The constructor's body would be too late, because members are
  // initialised before it. The body then makes this host the current one, and the destructor
  // releases it.
  explicit Host(const std::string& root) : m_media((write(root), root + "/bin/release")) { GameSettingHost::set(this); }
  ~Host() override { GameSettingHost::release(this); }
  const CFrameMedia* media() const override { return &m_media; }
  _tFrameConfig* config() override { return &frameConfig; }
  // Keeps each requested limit, so a test can tell no request from a repeated one.
  void setFrameLimit(int fps) override { frameLimits.push_back(fps); }

  _tFrameConfig frameConfig;
  std::vector<int> frameLimits;

 private:
  // Static because it runs while the object is still being initialised, when m_media does not
  // exist yet.
  static void write(const std::string& root) {
    fs::create_directories(root + "/bin/release");
    fs::create_directories(root + "/media/Sonara");
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Media><File>"
        "<FileUserCfgSettingScene Name=\"settingscene.xml\"/>"
        "<FileUserCfgSettingVideoAudio Name=\"settingvideoaudio.xml\"/></File></Media>\n";
    FILE* f = std::fopen((root + "/media/Sonara/Media.dog").c_str(), "wb");
    // Media.dog holds its XML as pairs of hex digits, so the text is converted before it is
    // written.
    const std::string hex = Frame::toHexPairs(xml);
    std::fwrite(hex.data(), 1, hex.size(), f);
    std::fclose(f);
  }
  CFrameMedia m_media;
};

class GameSettingTest : public ::testing::Test {
 protected:
  // The log manager comes from this factory, which is how errors() can read the lines afterwards.
  void SetUp() override { createCommonMgr(&logs); }
  void TearDown() override {
    // Skips the call when a test has left no manager to destroy.
    if (getCommonMgr()) destroyCommonMgr(&logs);
  }
  std::string userData() const { return dir.file("media/Sonara/userdata"); }
  std::string avFile() const { return userData() + "/settingvideoaudio.xml"; }
  // The scene file lies in a folder named after the user, such as userdata/7, while the audio and
  // video file lies directly in userdata and is shared by the users.
  std::string sceneFile(int id) const { return userData() + "/" + std::to_string(id) + "/settingscene.xml"; }
  // Replaces the shared file with one that holds only the given audio settings, so anything else
  // must come from the defaults.
  void writeAv(const std::string& audio) const {
    dir.write("media/Sonara/userdata/settingvideoaudio.xml",
              "<?xml version='1.0'?><SetupConfig><Audio>" + audio + "</Audio><Video/></SetupConfig>");
  }
  // The audio record the last load gave the setup window.
  Gui::_tGuiAudioSet loaded() const { return log.of("IGuiSetup", "setAudioSet").back().arg<Gui::_tGuiAudioSet>(0); }
  // Keeps the lines of kind 1, the kind used for the error lines expected in these tests.
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    for (const testlog::Line& line : logs.mgr->lines)
      if (line.kind == 1) out.push_back(line.text);
    return out;
  }

  // The order of these members matters: the host writes into the folder, the doubles keep the
  // log's address, and the setting is built last from pointers to the doubles and the game info.
  testsupport::TempDir dir{"lumora_settings"};
  Host host{dir.path()};
  testlog::Factory logs;
  kit::CallLog log;
  kit::RecIAv av{&log};
  kit::RecISceneBase scene{&log};
  Windows gui{&log};
  CGameInfo gameInfo;
  CGameSetting setting{&av, &gui, &scene, &gameInfo};
};

TEST_F(GameSettingTest, LoadingWithoutAnyFileAppliesTheDefaults) {
  ASSERT_TRUE(setting.load(7));
  // The complete sequence is compared, so an added, missing or moved call fails. The volumes start
  // at 0.6 for the master and 0.9 for microphone and music.
  EXPECT_EQ(log.lines({"IAv"}),
            (std::vector<std::string>{
                "IAv.setMasterCurrentVolume(0.6)", "IAv.setMicCurrentVolume(0.9)", "IAv.setMusicCurrentVolume(0.9)",
                "IAv.setMicMixFactor(0.6)", "IAv.setMicEffectReverbMixValue(0)",
                "IAv.setMicEffectReverbTimeValue(0.45)", "IAv.enableMicMonitor(false)", "IAv.enableMicEffect(false)",
                "IAv.enableAutoTone(false)", "IAv.enableSoftwareMix(true)", "IAv.setGradeInterval(1)"}));
  EXPECT_EQ(log.lines({"IGuiSetup"}),
            (std::vector<std::string>{"IGuiSetup.setAudioSet({})", "IGuiSetup.setVideoDevice(0)",
                                      "IGuiSetup.setReverbMix(0)", "IGuiSetup.setReverbTime(0.45)",
                                      "IGuiSetup.setMicEffectEnabled(false)", "IGuiSetup.setAutoToneEnabled(false)",
                                      "IGuiSetup.setSoftwareMixEnabled(true)", "IGuiSetup.setStageSet({})"}));
  const Gui::_tGuiAudioSet audio = loaded();
  EXPECT_FLOAT_EQ(audio.allVolume, 0.6f);
  EXPECT_FLOAT_EQ(audio.micMixFactor, 0.6f);
  EXPECT_TRUE(audio.enableSoftwareMix);
  EXPECT_EQ(log.count("ISceneBase", "setShowFlags"), 1u);
  // A missing user data folder counts as a first start and logs nothing.
  EXPECT_TRUE(errors().empty());
  // With the folder but without the file the defaults stay, with an error line.
  fs::create_directories(userData());
  ASSERT_TRUE(setting.load(7));
  // Exactly one line is expected, for the audio and video file; the scene file is missing too but
  // adds no line.
  EXPECT_EQ(errors(), std::vector<std::string>{"<5>game  ：Load setting xml is error:" + avFile() + "\n"});
  EXPECT_FLOAT_EQ(loaded().musicalVolume, 0.9f);
  // Without the facade or the window manager nothing loads.
  EXPECT_FALSE(CGameSetting(nullptr, &gui, &scene, &gameInfo).load(7));
  EXPECT_FALSE(CGameSetting(&av, nullptr, &scene, &gameInfo).load(7));
}

// The mix factor is kept from 0.3 to 0.7, both ends included, and anything outside becomes 0.5:
// 0.8 and 0.29 both give 0.5. The value 2 is read differently by each switch: it turns SoundMixing
// on but leaves EnableMicEffect and EnableSoftwareMix off. An element without a Value leaves the
// default.
TEST_F(GameSettingTest, FileValuesAsTheyAreRead) {
  const struct {
    const char* audio;  // the "Audio" element's children; null: a file that does not parse
    float mix;
    bool soundMixing;
    bool micEffect;
    bool softwareMix;
    float master;
  } cases[] = {
      {"<MicMixFactor Value=\"0.8\"/>", 0.5f, false, false, true, 0.6f},
      {"<MicMixFactor Value=\"0.29\"/>", 0.5f, false, false, true, 0.6f},
      {"<MicMixFactor Value=\"0.3\"/>", 0.3f, false, false, true, 0.6f},
      {"<MicMixFactor Value=\"0.7\"/><AllVolume Value=\"0.25\"/>", 0.7f, false, false, true, 0.25f},
      {"<EnableMicEffect Value=\"2\"/><SoundMixing Value=\"2\"/>", 0.6f, true, false, true, 0.6f},
      {"<EnableMicEffect Value=\"1\"/><EnableSoftwareMix Value=\"2\"/>", 0.6f, false, true, false, 0.6f},
      {"<AllVolume/><Other Value=\"1\"/>", 0.6f, false, false, true, 0.6f},
      {nullptr, 0.6f, false, false, true, 0.6f},
  };
  for (const auto& c : cases) {
    // The null row writes a file that breaks off after a mix factor of 0.4. The result must be the
    // default 0.6, so nothing is taken from the part before the break.
    if (c.audio)
      writeAv(c.audio);
    else
      dir.write("media/Sonara/userdata/settingvideoaudio.xml", "<SetupConfig><Audio><MicMixFactor Value=\"0.4\"/>");
    log.clear();
    ASSERT_TRUE(setting.load(7));
    const Gui::_tGuiAudioSet audio = loaded();
    const std::string what = c.audio ? c.audio : "not xml";
    EXPECT_FLOAT_EQ(audio.micMixFactor, c.mix) << what;
    EXPECT_FLOAT_EQ(audio.allVolume, c.master) << what;
    EXPECT_EQ(audio.soundMixing, c.soundMixing) << what;
    EXPECT_EQ(audio.enableMicEffect, c.micEffect) << what;
    EXPECT_EQ(audio.enableSoftwareMix, c.softwareMix) << what;
    // The facade must get the corrected factor too: for 0.8 in the file it receives 0.5.
    EXPECT_FLOAT_EQ(log.of("IAv", "setMicMixFactor").at(0).arg<float>(0), c.mix) << what;
  }
}

TEST_F(GameSettingTest, DevicesAreSetOnlyWithBothNames) {
  const struct {
    const char* input;
    const char* output;
    bool set;
  } cases[] = {{"Mic", "Speakers", true}, {"Mic", "", false}, {"", "Speakers", false}};
  // With one name empty, neither the window nor the facade may be given the pair.
  for (const auto& c : cases) {
    writeAv(std::string("<InputDevice Value=\"") + c.input + "\"/><OutputDevice Value=\"" + c.output + "\"/>");
    log.clear();
    setting.load(7);
    EXPECT_EQ(log.count("IGuiSetup", "setAudioDevices"), c.set ? 1u : 0u) << c.input << "/" << c.output;
    EXPECT_EQ(log.count("IAv", "setAudioDevice"), c.set ? 1u : 0u) << c.input << "/" << c.output;
  }
  EXPECT_EQ(log.of("IAv", "setAudioDevice").size(), 0u);
}

// The file stores 1, yet the first load switches software mixing off in both the window and the
// facade. After one save the same load switches it on, though the sound card answer has not
// changed.
TEST_F(GameSettingTest, OnAChangedMachineSoftwareMixingIsOffUntilTheFirstSave) {
  kit::RecINetGameInfo net(&log);
  net.answer("isKxSoundCard", true);
  // The game info must know the network object before the load, which is when the answer matters.
  gameInfo.setNetGameInfo(&net);
  writeAv("<EnableSoftwareMix Value=\"1\"/>");
  setting.load(7);
  EXPECT_EQ(log.of("IGuiSetup", "setSoftwareMixEnabled").back().text(), "setSoftwareMixEnabled(false)");
  EXPECT_EQ(log.of("IAv", "enableSoftwareMix").back().text(), "enableSoftwareMix(false)");
  EXPECT_TRUE(loaded().enableSoftwareMix);  // the record keeps the stored value
  setting.save(7);
  log.clear();
  setting.load(7);
  EXPECT_EQ(log.of("IGuiSetup", "setSoftwareMixEnabled").back().text(), "setSoftwareMixEnabled(true)");
  EXPECT_EQ(log.of("IAv", "enableSoftwareMix").back().text(), "enableSoftwareMix(true)");
}

TEST_F(GameSettingTest, SavedValuesReadBackAndUsersShareOnlyTheAudioVideoFile) {
  // User 0 stores nothing; not even the folder is created.
  setting.save(0);
  EXPECT_FALSE(fs::exists(userData()));

  // The load comes first so that the sound panel's values change a record that is already filled.
  setting.load(7);
  Gui::_tGuiSoundInfo sound;
  // The nearest float to this number is written with nine significant digits as 0.123456791, which
  // is enough to read back exactly the same float.
  sound.musicVolume = 0.123456789f;
  sound.micVolume = 0.5f;
  sound.masterVolume = 1.0f;
  sound.micMixFactor = 0.35f;
  gui.setup.camera = 2;
  gui.setup.stage.actor = false;
  gui.setup.stage.preset = 1;
  setting.onVolumeChanged(&sound);
  setting.save(7);
  // Only the preset changes before user 8 is saved, so the two scene files can differ just by user
  // and page. User 7's file must still hold preset 1 afterwards.
  gui.setup.stage.preset = 3;
  setting.save(8);
  EXPECT_TRUE(fs::exists(sceneFile(7)));
  EXPECT_TRUE(fs::exists(sceneFile(8)));
  EXPECT_NE(testsupport::readFile(sceneFile(7)), testsupport::readFile(sceneFile(8)));
  EXPECT_NE(testsupport::readFile(sceneFile(7)).find("<ConfigurationChange Value=\"1\" />"), std::string::npos);
  const std::string stored = testsupport::readFile(avFile());
  // A match at position 0 means that the file starts with this text.
  EXPECT_EQ(stored.rfind("<?xml version='1.0'?>\n<SetupConfig>", 0), 0u);
  EXPECT_NE(stored.find("<MusicalVolume Value=\"0.123456791\" />"), std::string::npos) << stored;
  EXPECT_NE(stored.find("<DevicePath Value=\"2\" />"), std::string::npos) << stored;

  // Another reader sees what was stored.
  Gui::_tGuiAudioSet audio;
  std::string camera;
  GameSettingFiles::readAudioVideo(testsupport::readFile(avFile()), audio, camera);
  // Exact comparison is intended here: a value that loses its last bit on the way through the file
  // fails.
  EXPECT_EQ(audio.musicalVolume, 0.123456789f);
  EXPECT_EQ(audio.micVolume, 0.5f);
  EXPECT_EQ(audio.allVolume, 1.0f);
  EXPECT_EQ(audio.micMixFactor, 0.35f);
  EXPECT_EQ(camera, "2");
  // 0.45 has no exact float, so the nearest one shows its digits; 1 is exact and gets no trailing
  // zeros.
  EXPECT_EQ(GameSettingFiles::formatFloat(0.45f), "0.449999988");
  EXPECT_EQ(GameSettingFiles::formatFloat(1.0f), "1");
  EXPECT_EQ(host.frameConfig.byShowActor, 0);
  // The frame configuration follows the last save, so it holds preset 3 from user 8 and not 1 from
  // user 7.
  EXPECT_EQ(host.frameConfig.byConfigurationChange, 3);
}

// Levels 0 and 1 ask for 30 and 60 frames with an interval of 1. Levels 2 and 3 both ask for 15
// frames but differ in the interval, 2 against 4. Levels 4 and 5 change nothing.
TEST_F(GameSettingTest, TheConfigurationLevelSetsTheFrameLimitAndTheGradeInterval) {
  const struct {
    uint8_t level;
    std::vector<int> fps;
    std::vector<std::string> intervals;
  } cases[] = {{0, {30}, {"setGradeInterval(1)"}},
               {1, {60}, {"setGradeInterval(1)"}},
               {2, {15}, {"setGradeInterval(2)"}},
               {3, {15}, {"setGradeInterval(4)"}},
               {4, {}, {}},
               {5, {}, {}}};
  for (const auto& c : cases) {
    host.frameLimits.clear();
    // No level produces 9, so finding it after the save proves that the field was not written.
    host.frameConfig.iGradeInterval = 9;
    // The facade answers with a number that differs from the one it is given. Level 2 sets 2 but
    // must leave 22 in the configuration, which shows that the stored interval is read back from
    // the facade.
    av.answer("getGradeInterval", unsigned(c.level + 20));
    gui.setup.stage.preset = c.level;
    log.clear();
    setting.save(7);
    EXPECT_EQ(host.frameLimits, c.fps) << int(c.level);
    std::vector<std::string> intervals;
    for (const kit::Call& call : log.of("IAv", "setGradeInterval")) intervals.push_back(call.text());
    EXPECT_EQ(intervals, c.intervals) << int(c.level);
    EXPECT_EQ(host.frameConfig.iGradeInterval, c.fps.empty() ? 9 : c.level + 20) << int(c.level);
  }
}

TEST_F(GameSettingTest, AUserFolderThatCannotBeMadeStillLetsTheAudioVideoFileBeWritten) {
  // A plain file named 7 blocks the creation of the folder for user 7.
  dir.write("media/Sonara/userdata/7", "a file where the folder should be");
  setting.save(7);
  // Only the scene file is reported; the failure must not stop the save before the shared file is
  // written.
  EXPECT_EQ(errors(), std::vector<std::string>{"<5>game  ：Save setting xml is error:" + sceneFile(7) + "\n"});
  EXPECT_TRUE(fs::exists(avFile()));
}

TEST_F(GameSettingTest, TheSoundPanelChangesTheVolumesAndItsCloseSaves) {
  setting.load(7);
  log.clear();
  Gui::_tGuiSoundInfo sound;
  // Four different values, so that a mix-up between the volumes shows in both the calls and the
  // record.
  sound.musicVolume = 0.1f;
  sound.micVolume = 0.2f;
  sound.masterVolume = 0.3f;
  sound.micMixFactor = 0.4f;
  setting.onVolumeChanged(&sound);
  EXPECT_EQ(log.lines({"IAv"}),
            (std::vector<std::string>{"IAv.setMicCurrentVolume(0.2)", "IAv.setMusicCurrentVolume(0.1)",
                                      "IAv.setMasterCurrentVolume(0.3)", "IAv.setMicMixFactor(0.4)"}));
  const Gui::_tGuiAudioSet audio = loaded();
  EXPECT_EQ(audio.musicalVolume, 0.1f);
  EXPECT_EQ(audio.micVolume, 0.2f);
  EXPECT_EQ(audio.allVolume, 0.3f);
  EXPECT_EQ(audio.micMixFactor, 0.4f);
  EXPECT_FLOAT_EQ(audio.micEffectReverbTime, 0.45f);  // the rest stays

  setting.onClose();  // saves for user 7
  EXPECT_TRUE(fs::exists(sceneFile(7)));
  Gui::_tGuiAudioSet stored;
  std::string camera;
  GameSettingFiles::readAudioVideo(testsupport::readFile(avFile()), stored, camera);
  EXPECT_EQ(stored.micMixFactor, 0.4f);

  // The double first reports a hidden panel and then a visible one. A single hide after both
  // closes means that the hidden panel was left alone.
  gui.double_getSetSound().answer("isVisible", false);
  setting.closeWindow();
  gui.double_getSetSound().answer("isVisible", true);
  setting.closeWindow();
  EXPECT_EQ(log.count("IGuiSetSound", "hide"), 1u);
  setting.registerListener();
  EXPECT_EQ(log.of("IGuiMgr", "registerListener").at(0).arg<unsigned short>(0), 29);
}

TEST_F(GameSettingTest, AReadOnlyFileIsLoadedWithoutBeingOpenedForWriting) {
  writeAv("<AllVolume Value=\"0.25\"/>");
  // The permission alone would prove little, because a process running as root may still open the
  // file for writing. The watch below observes how the file was opened.
  ASSERT_EQ(chmod(avFile().c_str(), 0444), 0);
  // Non-blocking, so the read loop ends with -1 once the queue is empty instead of waiting for
  // another event.
  const int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  // The watch starts after the test has written the file, so its own writing is not counted. A
  // close is reported with a different bit depending on whether the file was open for writing.
  ASSERT_GE(inotify_add_watch(watch, avFile().c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE), 0);
  ASSERT_TRUE(setting.load(7));
  EXPECT_FLOAT_EQ(loaded().allVolume, 0.25f);
  uint32_t seen = 0;
  // Events are read in place from this buffer, so it needs the alignment of the event struct.
  alignas(inotify_event) char buffer[4096];
  // One read can return several events. Each is followed by len bytes of name, so the step is the
  // struct's size plus len, and the masks are gathered into one value.
  for (ssize_t n; (n = read(watch, buffer, sizeof(buffer))) > 0;)
    for (char* p = buffer; p < buffer + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
      seen |= reinterpret_cast<inotify_event*>(p)->mask;
  close(watch);
  // This check proves that the watch worked; without it, a load that never touched the file would
  // pass the next one.
  EXPECT_TRUE(seen & IN_CLOSE_NOWRITE);
  EXPECT_FALSE(seen & IN_CLOSE_WRITE);
  EXPECT_TRUE(errors().empty());
}

}  // namespace

namespace {

// A settings file nested deeper than the reader may go is not parsed: the values stay.
TEST(GameSettingFile, AFileNestedTooDeepIsNotRead) {
  // The volume stands before the 300 nested elements and is still not taken over, so the text is
  // refused as a whole rather than read up to the point where it gets too deep.
  std::string nested;
  for (int i = 0; i < 300; ++i) nested += "<b>";
  for (int i = 0; i < 300; ++i) nested += "</b>";
  const std::string text = "<SetupConfig><Audio><MicVolume Value=\"0.25\" />" + nested +
                           "</Audio><Video><DevicePath Value=\"2\" /></Video>"
                           "</SetupConfig>";
  Gui::_tGuiAudioSet audio;
  // The starting values differ from those in the text, so values left alone can be told from
  // values read.
  audio.micVolume = 0.75f;
  std::string camera = "0";
  GameSettingFiles::readAudioVideo(text, audio, camera);
  EXPECT_EQ(audio.micVolume, 0.75f);
  EXPECT_EQ(camera, "0");
  // The same without the nesting is read.
  GameSettingFiles::readAudioVideo(
      "<SetupConfig><Audio><MicVolume Value=\"0.25\" /></Audio><Video><DevicePath Value=\"2\" /></Video></SetupConfig>",
      audio, camera);
  EXPECT_EQ(audio.micVolume, 0.25f);
  EXPECT_EQ(camera, "2");
}

}  // namespace
