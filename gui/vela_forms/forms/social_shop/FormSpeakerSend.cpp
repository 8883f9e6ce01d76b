#include "vela_forms/forms/social_shop/FormSpeakerSend.h"

CGuiFormSpeakerSend::CGuiFormSpeakerSend() = default;
CGuiFormSpeakerSend::~CGuiFormSpeakerSend() = default;

void CGuiFormSpeakerSend::setListener(void* listener) {
  m_listener = static_cast<IGuiSpeakerSend::IListener*>(listener);
}

void CGuiFormSpeakerSend::onTimer(float elapsed) { noteTimer(elapsed); }

void CGuiFormSpeakerSend::show() { note("show"); }
void CGuiFormSpeakerSend::hide() {}
void CGuiFormSpeakerSend::createEdit(Ci::CUiMgr* uiMgr) {
  note("createEdit");
  m_uiMgr = uiMgr;
}
void CGuiFormSpeakerSend::setFont(const Gui::_tChatFont& /*font*/) {}
void CGuiFormSpeakerSend::insertImage(const std::string& /*imageset*/, const std::string& /*image*/,
                                      const std::string& /*file*/) {}
void CGuiFormSpeakerSend::insertImageAni(const std::string& /*imageset*/, const std::string& /*image*/,
                                         const std::string& /*frames*/) {}
void CGuiFormSpeakerSend::insertText(const std::string& /*text*/) {}
void CGuiFormSpeakerSend::setFontColour(const std::string& /*colour*/) {}
std::string CGuiFormSpeakerSend::getEditText() { return std::string(); }
std::string CGuiFormSpeakerSend::getEditPlainText() { return std::string(); }
void CGuiFormSpeakerSend::setEditText(const std::string& /*text*/) {}
void CGuiFormSpeakerSend::setRemaining(int /*characters*/, int /*emoticons*/) {}
void CGuiFormSpeakerSend::close() {}
