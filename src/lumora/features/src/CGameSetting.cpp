/*
 * Moves audio, video and stage options between disk, the frame config, the setup window, the audio
 * engine and the scene. load starts from defaults, overlays the stored audio and video file and
 * hands the result to the window, the members and the engine, while the stage options come from
 * the config. save goes the other way: it takes the setup window as its source, writes two files,
 * updates the config and applies the result. load records the user id that onClose passes to save,
 * so it has to come first. Volume changes are copied into the setup window so that a later save
 * finds them.
 */
#include "lumora/features/CGameSetting.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "av/IAv.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/GameSettingFiles.h"
#include "lumora/features/GameSettingHost.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/frame/FrameConfig.h"
#include "lumora/frame/FrameHelpers.h"
#include "scene/ISceneBase.h"

namespace fs = std::filesystem;
using GameSettingFiles::ShowOptions;

namespace {

std::string userDataFolder(const CFrameMedia& media) { return media.userData(); }

void applyToAv(Av::IAv* av, const Gui::_tGuiAudioSet& audio, bool softwareMix) {
  av->setMasterCurrentVolume(audio.allVolume);
  av->setMicCurrentVolume(audio.micVolume);
  av->setMusicCurrentVolume(audio.musicalVolume);
  av->setMicMixFactor(audio.micMixFactor);
  av->setMicEffectReverbMixValue(audio.micEffectReverbMix);
  av->setMicEffectReverbTimeValue(audio.micEffectReverbTime);
  av->enableMicMonitor(audio.soundMixing);
  av->enableMicEffect(audio.enableMicEffect);
  av->enableAutoTone(audio.enableAutoTone);
  av->enableSoftwareMix(softwareMix);
  // The devices are switched as a pair; if either name is empty the engine is not asked to change
  // them.
  if (!audio.inputDevice.empty() && !audio.outputDevice.empty())
    av->setAudioDevice(audio.inputDevice.c_str(), audio.outputDevice.c_str());
}

bool writeFile(const std::string& path, const std::string& content) {
  // The stream creates the file but no folders, so the folder must exist beforehand.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    Frame::gameLog().error("Save setting xml is error:" + path);
    return false;
  }
  out << content;
  return bool(out);
}

// Bytes 0 to 4 are particle, gift, actor, stage and preset; stageSetOf and save rely on the same
// positions.
ShowOptions showOptionsOf(const _tFrameConfig& config) {
  ShowOptions show;
  show.bytes[0] = config.byShowParticle;
  show.bytes[1] = config.byShowGift;
  show.bytes[2] = config.byShowActor;
  show.bytes[3] = config.byShowStage;
  show.bytes[4] = config.byConfigurationChange;
  return show;
}

Gui::_tGuiStageSet stageSetOf(const ShowOptions& show) {
  Gui::_tGuiStageSet stage;
  stage.particle = show.bytes[0] != 0;
  stage.gift = show.bytes[1] != 0;
  stage.actor = show.bytes[2] != 0;
  stage.stage = show.bytes[3] != 0;
  // Kept as a number, unlike the four flags, because save uses the preset as an index into
  // kLevels.
  stage.preset = show.bytes[4];
  return stage;
}

// Frames per second and grade interval of the configuration levels 0 to 3.
const struct {
  int fps;
  unsigned gradeInterval;
} kLevels[] = {{30, 1}, {60, 1}, {15, 2}, {15, 4}};

}  // namespace

CGameSetting::CGameSetting(Av::IAv* av, IGuiMgr* gui, ISceneBase* scene, CGameInfo* gameInfo)
    : m_av(av), m_gui(gui), m_scene(scene), m_gameInfo(gameInfo) {}

void CGameSetting::registerListener() {
  if (m_gui) m_gui->registerListener(GuiWnd::SetSound, static_cast<IGuiSetSound::IListener*>(this));
}

// False means that the engine or the window manager is missing; an absent file still succeeds with
// the defaults.
bool CGameSetting::load(int userId) {
  if (!m_av || !m_gui) return false;
  m_userId = userId;
  Gui::_tGuiAudioSet audio = GameSettingFiles::defaultAudio();
  std::string camera = GameSettingFiles::kDefaultCamera;

  IGameSettingHost* host = GameSettingHost::get();
  const CFrameMedia* media = host ? host->media() : nullptr;
  if (media) {
    const std::string folder = userDataFolder(*media);
    // With an error code the check returns false on failure instead of throwing.
    std::error_code error;
    if (fs::is_directory(folder, error)) {
      const std::string path = Frame::joinPath(folder, media->path(CFrameMedia::FileUserCfgSettingVideoAudio));
      std::ifstream in(path, std::ios::binary);
      if (!in) {
        Frame::gameLog().error("Load setting xml is error:" + path);
      } else {
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        GameSettingFiles::readAudioVideo(text, audio, camera);
      }
    }
  }
  audio.micMixFactor = GameSettingFiles::validMixFactor(audio.micMixFactor);
  // After a hardware change the stored software mix stays off until save has run on this object;
  // without game info the hardware counts as unchanged.
  const bool softwareMix = audio.enableSoftwareMix && (m_saved || !m_gameInfo || !m_gameInfo->isHardwareChanged());

  IGuiSetup* setup = m_gui->getSetup();
  if (setup) {
    setup->setAudioSet(audio);
    // atoi yields 0 for text that does not start with a number.
    setup->setVideoDevice(std::atoi(camera.c_str()));
    setup->setReverbMix(audio.micEffectReverbMix);
    setup->setReverbTime(audio.micEffectReverbTime);
    setup->setMicEffectEnabled(audio.enableMicEffect);
    setup->setAutoToneEnabled(audio.enableAutoTone);
    // Comes after setAudioSet, whose argument still carries the stored flag that softwareMix may
    // have overruled.
    setup->setSoftwareMixEnabled(softwareMix);
    if (!audio.inputDevice.empty() && !audio.outputDevice.empty())
      setup->setAudioDevices(audio.inputDevice, audio.outputDevice);
  }
  m_musicVolume = audio.musicalVolume;
  m_micVolume = audio.micVolume;
  m_masterVolume = audio.allVolume;
  m_micMixFactor = audio.micMixFactor;
  applyToAv(m_av, audio, softwareMix);

  if (const _tFrameConfig* config = host ? host->config() : nullptr) {
    if (config->bOpenDebug) m_av->saveSingerSound(config->strDebugPath.c_str());
    m_av->setGradeInterval(unsigned(config->iGradeInterval));
    const ShowOptions show = showOptionsOf(*config);
    if (setup) setup->setStageSet(stageSetOf(show));
    if (m_scene) m_scene->setShowFlags(show.bytes);
  }
  return true;
}

void CGameSetting::save(int userId) {
  if (userId == 0 || !m_gui) return;
  // Set before the files are written, so a failed write still counts as saved for the software mix
  // rule in load.
  m_saved = true;
  IGameSettingHost* host = GameSettingHost::get();
  const CFrameMedia* media = host ? host->media() : nullptr;
  _tFrameConfig* config = host ? host->config() : nullptr;

  std::string folder, userFolder;
  if (media) {
    folder = userDataFolder(*media);
    userFolder = Frame::joinPath(folder, std::to_string(userId));
    std::error_code error;
    // Creates missing parents too, so this one call prepares the folders of both files written
    // below.
    fs::create_directories(userFolder, error);
  }

  IGuiSetup* setup = m_gui->getSetup();
  Gui::_tGuiAudioSet audio;
  Gui::_tGuiVideoSet video;
  Gui::_tGuiStageSet stage = stageSetOf(ShowOptions());
  if (setup) {
    setup->getAudioSet(&audio);
    setup->getVideoSet(&video);
    setup->getStageSet(&stage);
  }
  audio.micMixFactor = GameSettingFiles::validMixFactor(audio.micMixFactor);
  ShowOptions show;
  show.bytes[0] = stage.particle;
  show.bytes[1] = stage.gift;
  show.bytes[2] = stage.actor;
  show.bytes[3] = stage.stage;
  show.bytes[4] = stage.preset;
  if (config) {
    config->byShowParticle = show.bytes[0];
    config->byShowGift = show.bytes[1];
    config->byShowActor = show.bytes[2];
    config->byShowStage = show.bytes[3];
    config->byConfigurationChange = show.bytes[4];
  }

  // Presets of 4 and above have no row and leave the frame limit and grade interval alone; preset
  // 2 gives 15 frames per second and interval 2.
  if (show.bytes[4] < sizeof(kLevels) / sizeof(kLevels[0])) {
    const auto& level = kLevels[show.bytes[4]];
    if (host) host->setFrameLimit(level.fps);
    if (m_av) {
      m_av->setGradeInterval(level.gradeInterval);
      // Reads the interval back so that the config holds what the engine reports; load applies it
      // from there.
      if (config) config->iGradeInterval = int32_t(m_av->getGradeInterval());
    }
  }

  if (media) {
    // Scene options go into the user's own folder, audio and video options into the folder above
    // it, which does not depend on the user id.
    writeFile(Frame::joinPath(userFolder, media->path(CFrameMedia::FileUserCfgSettingScene)),
              GameSettingFiles::sceneDocument(show));
    writeFile(Frame::joinPath(folder, media->path(CFrameMedia::FileUserCfgSettingVideoAudio)),
              GameSettingFiles::audioVideoDocument(audio, video.devicePath));
  }

  if (m_av) applyToAv(m_av, audio, audio.enableSoftwareMix);
  if (m_scene) m_scene->setShowFlags(show.bytes);
}

void CGameSetting::closeWindow() {
  IGuiSetSound* panel = m_gui ? m_gui->getSetSound() : nullptr;
  if (panel && panel->isVisible()) panel->hide();
}

void CGameSetting::onVolumeChanged(const Gui::_tGuiSoundInfo* sound) {
  if (!sound) return;
  m_musicVolume = sound->musicVolume;
  m_micVolume = sound->micVolume;
  m_masterVolume = sound->masterVolume;
  m_micMixFactor = sound->micMixFactor;
  if (m_av) {
    m_av->setMicCurrentVolume(m_micVolume);
    m_av->setMusicCurrentVolume(m_musicVolume);
    m_av->setMasterCurrentVolume(m_masterVolume);
    m_av->setMicMixFactor(m_micMixFactor);
  }
  IGuiSetup* setup = m_gui ? m_gui->getSetup() : nullptr;
  if (!setup) return;
  Gui::_tGuiAudioSet audio;
  // Read, change and write back, so that fields the sound panel does not carry, such as the
  // devices, keep their values.
  setup->getAudioSet(&audio);
  audio.allVolume = m_masterVolume;
  audio.micVolume = m_micVolume;
  audio.musicalVolume = m_musicVolume;
  audio.micMixFactor = m_micMixFactor;
  setup->setAudioSet(audio);
}

void CGameSetting::onClose() { save(m_userId); }
