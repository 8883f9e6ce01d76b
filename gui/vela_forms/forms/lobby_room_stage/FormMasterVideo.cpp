#include "vela_forms/forms/lobby_room_stage/FormMasterVideo.h"

CGuiFormMasterVideo::CGuiFormMasterVideo() = default;
CGuiFormMasterVideo::~CGuiFormMasterVideo() = default;

void CGuiFormMasterVideo::setListener(void* listener) {
  m_listener = static_cast<IGuiMasterVideo::IListener*>(listener);
}

void CGuiFormMasterVideo::onTimer(float elapsed) { noteTimer(elapsed); }

void CGuiFormMasterVideo::setMuted(bool /*muted*/) {}
void CGuiFormMasterVideo::setVideoOn(bool /*closed*/, bool /*flag*/) {}
std::string CGuiFormMasterVideo::resetVideo() { return std::string(); }
bool CGuiFormMasterVideo::isVideoOn() { return false; }
void CGuiFormMasterVideo::setSinger(const std::string& /*name*/, int /*id*/) {}
void CGuiFormMasterVideo::clearImage() {}
void CGuiFormMasterVideo::reserved(int /*value*/) {}
void CGuiFormMasterVideo::setButtonsEnabled(bool /*b1*/, bool /*b2*/, bool /*b3*/, bool /*b4*/, bool /*b5*/,
                                            bool /*b6*/) {}
void CGuiFormMasterVideo::setButton1Enabled(bool /*enabled*/) {}
void CGuiFormMasterVideo::setButton2Enabled(bool /*enabled*/) {}
void CGuiFormMasterVideo::setButton6Enabled(bool /*enabled*/) {}
void CGuiFormMasterVideo::setButton7Enabled(bool /*enabled*/) {}
void CGuiFormMasterVideo::setButton3Enabled(bool /*enabled*/) {}
void CGuiFormMasterVideo::hideButton1() {}
void CGuiFormMasterVideo::showButton1() {}
void CGuiFormMasterVideo::setBusy(bool /*busy*/) {}
void CGuiFormMasterVideo::setWaiting(bool /*waiting*/) {}
void CGuiFormMasterVideo::setButtonEnabled(int /*n*/, bool /*enabled*/) {}
void CGuiFormMasterVideo::setSignal(int /*playerId*/, unsigned /*level*/, const std::string& /*tooltip*/) {}
