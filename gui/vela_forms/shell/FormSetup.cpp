#include "vela_forms/shell/FormSetup.h"

#include "stagecore/CUtility.h"
#include "vela_forms/shell/CtrlSetupPass.h"
#include "vela_forms/shell/CtrlSetupProfile.h"

const char* const CGuiFormSetup::PageWindows[PageCount] = {"UserInfoSetupCtrl", "AudioSetupCtrl", "VideoSetupCtrl",
                                                           "PasswordSetupCtrl", "ShowSetupCtrl"};

CGuiFormSetup::CGuiFormSetup() : m_profile(new CGuiCtrlSetupProfile(this)), m_pass(new CGuiCtrlSetupPass(this)) {
  setDraggable(true);
}

CGuiFormSetup::~CGuiFormSetup() {
  delete m_profile;
  delete m_pass;
}

void CGuiFormSetup::setListener(void* listener) { m_listener = static_cast<IGuiSetup::IListener*>(listener); }

void CGuiFormSetup::onAttached() {
  Gui::Core::Form::onAttached();
  Gui::Core::Window* pages[PageCount] = {m_profile, nullptr, nullptr, m_pass, nullptr};
  for (int i = 0; i < PageCount; ++i)
    if (pages[i]) pages[i]->attachByName(PageWindows[i]);
  onRadio(ProfilePage);
}

void CGuiFormSetup::onDetached() {
  m_profile->detach();
  m_pass->detach();
  Gui::Core::Form::onDetached();
}

void CGuiFormSetup::onTimer(float /*elapsed*/) {}

void CGuiFormSetup::onRadio(int index) {
  if (index >= 0 && index < PageCount) {
    Gui::Core::Window* pages[PageCount] = {m_profile, nullptr, nullptr, m_pass, nullptr};
    for (int i = 0; i < PageCount; ++i)
      if (i != VideoPage && pages[i]) pages[i]->setVisible(i == index);
  }
  selectPage(index);
}

void CGuiFormSetup::selectPage(int page) {
  if (page < AudioPage || page > DisplayPage) page = ProfilePage;
  for (int i = 0; i < PageCount; ++i) {
    if (CEGUI::Window* window = findCeguiWindow(PageWindows[i])) window->setVisible(i == page);
  }
  const CEGUI::String radio = m_windowName + "/Radio" + CEGUI::PropertyHelper<int>::toString(page + 1);
  if (auto* button = dynamic_cast<CEGUI::RadioButton*>(findCeguiWindow(radio))) button->setSelected(true);
}

void CGuiFormSetup::selectFirstPage() {
  selectPage(ProfilePage);
  if (m_listener) m_listener->onEnumAudioDevice();
}

void CGuiFormSetup::show(int page) {
  selectFirstPage();
  if (m_listener) m_listener->onLoadSettings();
  if (m_listener) m_listener->onShow();
  if (CEGUI::Window* form = getCeguiWindow()) {
    form->setAlwaysOnTop(true);
    form->moveToFront();
    form->show();
  }
  showModal();
  selectPage(page);
  if (auto* change =
          dynamic_cast<CEGUI::ToggleButton*>(findCeguiWindow(CEGUI::String(PageWindows[PasswordPage]) + "/Check1")))
    change->setSelected(false);
  if (m_pass->isAttached()) m_pass->onCheck(0, false);
}

void CGuiFormSetup::stopMicTest() {}

void CGuiFormSetup::hide() {
  stopMicTest();
  Gui::Core::Window::hide();
}

void CGuiFormSetup::onOK() {
  stopMicTest();
  if (m_profile->hasNicknameBox()) {
    const std::string nickname = Ci::CUtility::CeguiString2mbc(getNickname());
    if (static_cast<int>(nickname.size()) < CGuiCtrlSetupProfile::MinNicknameBytes) return;
    if (m_listener) m_listener->onSaveNickname(nickname);
  }
  if (!applySettings()) return;
  if (m_listener) m_listener->onCloseVideo();
  endModal();
  Gui::Core::Window::hide();
}

bool CGuiFormSetup::applySettings() {
  if (m_listener) m_listener->onApply();
  if (!m_pass->isAttached()) return true;
  CEGUI::String oldPassword, result;
  m_pass->checkPassword(oldPassword, result);
  if (result.empty()) return true;
  if (oldPassword.empty() || result == "error") return false;
  if (m_listener)
    m_listener->onChangePassword(Ci::CUtility::CeguiString2mbc(oldPassword), Ci::CUtility::CeguiString2mbc(result));
  return true;
}

void CGuiFormSetup::onCancel() {
  stopMicTest();
  endModal();
  Gui::Core::Window::hide();
  if (m_listener) m_listener->onCloseVideo();
}

void CGuiFormSetup::setProfile(CEGUI::String sex, CEGUI::String nickname, CEGUI::String userNumber) {
  if (m_profile->isAttached()) m_profile->setProfile(sex, nickname, userNumber);
}

CEGUI::String CGuiFormSetup::getNickname() {
  return m_profile->isAttached() ? m_profile->getNickname() : CEGUI::String();
}

CEGUI::String CGuiFormSetup::getNewPassword() {
  if (!m_pass->isAttached()) return CEGUI::String();
  CEGUI::String oldPassword, result;
  m_pass->checkPassword(oldPassword, result);
  if (oldPassword.empty() || result.empty() || result == "error") return CEGUI::String();
  return result;
}

// The audio, video and display pages are not there: what addresses them does nothing.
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
void CGuiFormSetup::resetVideoPreview() {}
void CGuiFormSetup::enableMicTest(bool /*enabled*/) {}
void CGuiFormSetup::enableDeviceLists(bool /*enabled*/) {}
void CGuiFormSetup::setStageSet(const Gui::_tGuiStageSet& /*stage*/) {}
void CGuiFormSetup::getStageSet(Gui::_tGuiStageSet* /*stage*/) {}
