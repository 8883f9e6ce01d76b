#include "vela_forms/shell/FormSetup.h"

CGuiFormSetup::CGuiFormSetup() = default;
CGuiFormSetup::~CGuiFormSetup() = default;

void CGuiFormSetup::setListener(void* listener) { m_listener = static_cast<IGuiSetup::IListener*>(listener); }

void CGuiFormSetup::onTimer(float elapsed) { noteTimer(elapsed); }

void CGuiFormSetup::selectFirstPage() {}
void CGuiFormSetup::show(int /*page*/) {}
void CGuiFormSetup::hide() {}
void CGuiFormSetup::setProfile(CEGUI::String /*sex*/, CEGUI::String /*nickname*/, CEGUI::String /*userNumber*/) {}
CEGUI::String CGuiFormSetup::getNickname() { return CEGUI::String(); }
void CGuiFormSetup::setAudioSet(Gui::_tGuiAudioSet /*audio*/) {}
void CGuiFormSetup::getAudioSet(Gui::_tGuiAudioSet* /*audio*/) {}
void CGuiFormSetup::reserved(std::string /*value*/) {}
bool CGuiFormSetup::getVideoSet(Gui::_tGuiVideoSet* /*video*/) { return false; }
void CGuiFormSetup::setVideoDeviceList(DeviceNameList* /*devices*/) {}
void CGuiFormSetup::setVideoDevice(int /*index*/) {}
void CGuiFormSetup::setDeviceLists(const std::vector<std::string>& /*inputs*/,
                                   const std::vector<std::string>& /*outputs*/) {}
void CGuiFormSetup::setAudioDevices(const std::string& /*input*/, const std::string& /*output*/) {}
void CGuiFormSetup::setReverbMix(float /*mix*/) {}
void CGuiFormSetup::setReverbTime(float /*time*/) {}
void CGuiFormSetup::setTestLevel(int /*percent*/) {}
void CGuiFormSetup::setMicEffectEnabled(bool /*enabled*/) {}
void CGuiFormSetup::setAutoToneEnabled(bool /*enabled*/) {}
void CGuiFormSetup::setSoftwareMixEnabled(bool /*enabled*/) {}
void CGuiFormSetup::enableSoftwareMixCheck(bool /*enabled*/) {}
CEGUI::String CGuiFormSetup::getNewPassword() { return CEGUI::String(); }
void CGuiFormSetup::resetVideoPreview() {}
void CGuiFormSetup::enableMicTest(bool /*enabled*/) {}
void CGuiFormSetup::enableDeviceLists(bool /*enabled*/) {}
void CGuiFormSetup::setStageSet(const Gui::_tGuiStageSet& /*stage*/) {}
void CGuiFormSetup::getStageSet(Gui::_tGuiStageSet* /*stage*/) {}
