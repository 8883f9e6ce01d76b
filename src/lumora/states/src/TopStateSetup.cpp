// The top state's answers to the setup window's audio and video page, and the audio/video
// relay's address, which takes the camera chosen there.
#include <cstdio>
#include <cstdlib>

#include "lumora/features/CChat.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CGameSetting.h"
#include "lumora/states/CStateGameNew.h"
#include "sound/AvDeviceList.h"
#include "stagecore/CUtility.h"

namespace {

// Returns null for missing services as well as for a missing GUI, so a caller that has checked the
// result may use `services` without another test.
IGuiSetup* setupWindow(CStateGameNew::Box* services) {
  return services && services->mGui ? services->mGui->getSetup() : nullptr;
}

// The camera selected in the setup window (0 without one); `changed` tells whether it
// differs from the one last applied.
int selectedCamera(IGuiSetup* setup, bool* changed = nullptr) {
  // Without a window the record keeps its defaults and `changed` becomes false. The device path is
  // read as a decimal number: "2" gives 2, while text that doesn't start with a number gives 0,
  // the same as the first camera index.
  Gui::_tGuiVideoSet video;
  const bool differs = setup ? setup->getVideoSet(&video) : false;
  if (changed) *changed = differs;
  return std::atoi(video.devicePath.c_str());
}

// A null list or null name array gives an empty vector.
std::vector<std::string> deviceNames(const _tAvDeviceList* list) {
  std::vector<std::string> names;
  if (!list || !list->names) return names;
  // A null name becomes an empty string instead of being skipped, so each position still matches
  // the device's index in the list.
  for (int i = 0; i < list->count; ++i) names.push_back(list->names[i] ? list->names[i] : "");
  return names;
}

// 0 stands for no known player; eventGuiSetupOnApplyVideoSet tests for it before prompting.
int selfId(CStateGameNew::Box* services) {
  return services && services->mGameInfo ? services->mGameInfo->getSelfInfo()->idx : 0;
}

}  // namespace

void CStateGameNew::eventGuiSetupOnShow() {
  Box* services = box();
  IGuiSetup* setup = setupWindow(services);
  if (!setup || !services->mGameInfo) return;
  const Net::_tNetPlayerInfo* self = services->mGameInfo->getSelfInfo();
  setup->setProfile(Ci::CUtility::mbc2CeguiString(self->male ? "男" : "女"), Ci::CUtility::mbc2CeguiString(self->nick),
                    Ci::CUtility::mbc2CeguiString(std::to_string(self->idx)));
}

// Fills the window's camera list, then starts the preview on the selected camera.
void CStateGameNew::eventGuiSetupOnEnumVideoDevice() {
  Box* services = box();
  if (!services || !services->mAv) return;
  _tAvDeviceList* cameras = nullptr;
  services->mAv->enumVideoDevice(&cameras);
  IGuiSetup* setup = setupWindow(services);
  // The pointer is still null if the enumeration supplied no list.
  if (!cameras || !setup) return;
  setup->setVideoDeviceList(cameras);
  const int camera = selectedCamera(setup);
  // An empty list has already reached the window by now, but there is no camera to preview or
  // select.
  if (cameras->count < 1) return;
  services->mAv->openSetupVideo(camera);
  setup->setVideoDevice(camera);
}

void CStateGameNew::eventGuiSetupOnEnumAudioDevice() {
  Box* services = box();
  if (!services || !services->mAv) return;
  _tAvDeviceList* inputs = nullptr;
  _tAvDeviceList* outputs = nullptr;
  services->mAv->enumAudioInputDevice(&inputs);
  services->mAv->enumAudioOutputDevice(&outputs);
  // A list that stayed null arrives as an empty one, so the window receives both lists in any
  // case.
  if (IGuiSetup* setup = setupWindow(services)) setup->setDeviceLists(deviceNames(inputs), deviceNames(outputs));
}

void CStateGameNew::eventGuiSetupOnClose() {
  Box* services = box();
  if (services && services->mAv) services->mAv->closeSetupVideo();
  // The window's preview is reset even when there is no audio/video service.
  if (IGuiSetup* setup = setupWindow(services)) setup->resetVideoPreview();
}

void CStateGameNew::eventGuiSetupOnApplyVideoSet() {
  Box* services = box();
  IGuiSetup* setup = setupWindow(services);
  if (!setup) return;
  bool changed = false;
  // Only the flag matters here; the camera number itself is read again in
  // eventNetOnUpdateAVIpAndPort.
  selectedCamera(setup, &changed);
  const int self = selfId(services);
  if (services->mGameSetting) services->mGameSetting->save(self);
  const int room = services->mGameInfo ? services->mGameInfo->getRoomInfo()->roomId : 0;
  // The prompt needs a changed camera, a current room and a known player, because the camera is
  // handed over together with the relay address on entering a room. Outside a room the next entry
  // picks it up anyway.
  if (changed && room != 0 && self != 0 && services->mChat)
    services->mChat->showSystemPrompt(2, "你更改了视频设备,更改将在重新进入房间后生效!");
}

void CStateGameNew::eventGuiSetupOnReload() {
  Box* services = box();
  if (services && services->mGameSetting) services->mGameSetting->load(selfId(services));
}

// Restarts the preview on the given camera: the running one is closed before the new one opens.
void CStateGameNew::eventGuiSetupOnCloseSetupVideo(int camera) {
  Box* services = box();
  if (!services || !services->mAv) return;
  services->mAv->closeSetupVideo();
  services->mAv->openSetupVideo(camera);
}

void CStateGameNew::eventGuiSetupOnSetAudioDevice(const std::string& input, const std::string& output) {
  Box* services = box();
  // Input and output are set as a pair; if either name is empty, neither changes.
  if (!services || !services->mAv || input.empty() || output.empty()) return;
  services->mAv->setAudioDevice(input.c_str(), output.c_str());
}

void CStateGameNew::eventGuiSetupOnReverbMixChanged(int value) {
  Box* services = box();
  // The value is converted without scaling, so 40 is passed as 40.0.
  if (services && services->mAv) services->mAv->setMicEffectReverbMixValue(static_cast<float>(value));
}

void CStateGameNew::eventGuiSetupOnEnableMicEffect(bool on) {
  Box* services = box();
  if (services && services->mAv) services->mAv->enableMicEffect(on);
}

void CStateGameNew::eventGuiSetupOnEnableAutoTone(bool on) {
  Box* services = box();
  if (services && services->mAv) services->mAv->enableAutoTone(on);
}

void CStateGameNew::eventGuiSetupOnEnableSoftwareMix(bool on) {
  Box* services = box();
  if (services && services->mAv) services->mAv->enableSoftwareMix(on);
}

void CStateGameNew::eventGuiSetupOnEnableMicMonitor(bool on) {
  Box* services = box();
  if (services && services->mAv) services->mAv->enableMicMonitor(on);
}

void CStateGameNew::eventGuiSetupOnMicTestStart() {
  Box* services = box();
  if (services && services->mAv) services->mAv->micTestStart();
}

void CStateGameNew::eventGuiSetupOnMicTestStop() {
  Box* services = box();
  if (services && services->mAv) services->mAv->micTestStop();
}

// The microphone volume goes first, then music, master, mix factor, reverb mix and time.
void CStateGameNew::eventGuiSetupOnApplyAudioSetting(Gui::_tGuiSoundInfo* levels) {
  Box* services = box();
  if (!services || !services->mAv || !levels) return;
  Av::IAv* av = services->mAv;
  av->setMicCurrentVolume(levels->micVolume);
  av->setMusicCurrentVolume(levels->musicVolume);
  av->setMasterCurrentVolume(levels->masterVolume);
  av->setMicMixFactor(levels->micMixFactor);
  av->setMicEffectReverbMixValue(levels->reverbMix);
  av->setMicEffectReverbTimeValue(levels->reverbTime);
}

void CStateGameNew::eventNetOnUpdateAVIpAndPort(const std::string& address, const unsigned short& port) {
  Box* services = box();
  if (!services || !services->mAv) return;
  const int camera = selectedCamera(setupWindow(services));
  // The interface takes a signed short, so ports above 32767 turn negative with the same 16 bits:
  // 40000 becomes -25536.
  const short relayPort = static_cast<short>(port);
  const int self = selfId(services);
  // The three pointers refer to locals and are valid only during this call.
  services->mAv->updateAVIpPortAndEnterRoom(address, &relayPort, &self, &camera);
}
