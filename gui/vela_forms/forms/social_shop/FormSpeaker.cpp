#include "vela_forms/forms/social_shop/FormSpeaker.h"

CGuiFormSpeaker::CGuiFormSpeaker() = default;
CGuiFormSpeaker::~CGuiFormSpeaker() = default;

void CGuiFormSpeaker::setListener(void* listener) { m_listener = static_cast<IGuiSpeaker::IListener*>(listener); }

void CGuiFormSpeaker::createView(Ci::CUiMgr* uiMgr) {
  note("createView");
  m_uiMgr = uiMgr;
}
void CGuiFormSpeaker::setSettingsDisabled(bool /*disabled*/) {}
void CGuiFormSpeaker::insertBeginRow() {}
void CGuiFormSpeaker::insertLink(const std::string& /*text1*/, const std::string& /*text2*/,
                                 const std::string& /*text3*/, const std::string& /*text4*/,
                                 const std::string& /*text5*/, const std::string& /*text6*/) {}
void CGuiFormSpeaker::insertImage(const std::string& /*imageset*/, const std::string& /*image*/) {}
void CGuiFormSpeaker::insertImageAni(const std::string& /*imageset*/, const std::string& /*image*/,
                                     const std::string& /*frames*/) {}
void CGuiFormSpeaker::insertText(const std::string& /*text*/, const std::string& /*font*/,
                                 const std::string& /*colour*/) {}
void CGuiFormSpeaker::insertEndRow() {}
void CGuiFormSpeaker::clean() {}
void CGuiFormSpeaker::cleanFirst() {}
void CGuiFormSpeaker::setEnabled(bool /*enabled*/) {}
