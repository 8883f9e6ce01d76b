#include "vela_forms/forms/lobby_room_stage/FormPlayerVideo.h"

CGuiFormPlayerVideo::CGuiFormPlayerVideo() = default;
CGuiFormPlayerVideo::~CGuiFormPlayerVideo() = default;

void CGuiFormPlayerVideo::setListener(void* listener) {
  m_listener = static_cast<IGuiPlayerVideo::IListener*>(listener);
}

void CGuiFormPlayerVideo::onTimer(float elapsed) { noteTimer(elapsed); }

void CGuiFormPlayerVideo::setMuted(bool /*muted*/) {}
void CGuiFormPlayerVideo::setVideoOn(bool /*closed*/, bool /*flag*/) {}
std::string CGuiFormPlayerVideo::resetVideo() { return std::string(); }
bool CGuiFormPlayerVideo::isVideoOn() { return false; }
void CGuiFormPlayerVideo::setPlayer(const std::string& /*name*/, int /*id*/) {}
void CGuiFormPlayerVideo::clearImage() {}
void CGuiFormPlayerVideo::reserved(int /*value*/) {}
void CGuiFormPlayerVideo::setButtonsEnabled(bool /*b1*/, bool /*b2*/, bool /*b3*/, bool /*b4*/, bool /*b5*/,
                                            bool /*b6*/) {}
void CGuiFormPlayerVideo::setGetMicEnabled(bool /*enabled*/) {}
void CGuiFormPlayerVideo::setPlayer2(const std::string& /*name*/, int /*id*/) {}
void CGuiFormPlayerVideo::show() {}
void CGuiFormPlayerVideo::hide() {}
void CGuiFormPlayerVideo::refreshZOrder() {}
void CGuiFormPlayerVideo::setSignal(unsigned /*level*/, const std::string& /*tooltip*/) {}
