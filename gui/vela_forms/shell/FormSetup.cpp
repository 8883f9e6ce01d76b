/*
 * Runs the setup dialog as a thin layer between the listener and five page objects that it owns.
 * Attaching the form attaches the pages to their own windows, and from then on each call from
 * outside is passed to its page only while that page is attached. show resets the dialog, lets the
 * listener load the settings and then goes modal. It is left by onOK, which can refuse to close,
 * or by onCancel; both stop a running microphone test first and have the listener close the video.
 */
#include "vela_forms/shell/FormSetup.h"

#include "stagecore/CUtility.h"
#include "vela_forms/shell/CtrlSetupAudio.h"
#include "vela_forms/shell/CtrlSetupPass.h"
#include "vela_forms/shell/CtrlSetupProfile.h"
#include "vela_forms/shell/CtrlSetupShow.h"
#include "vela_forms/shell/CtrlSetupVideo.h"

const char* const CGuiFormSetup::PageWindows[PageCount] = {"UserInfoSetupCtrl", "AudioSetupCtrl", "VideoSetupCtrl",
                                                           "PasswordSetupCtrl", "ShowSetupCtrl"};

// Each page gets this form while it is still being built, so a page's constructor must not ask it
// for pages created after it: their pointers are not set yet.
CGuiFormSetup::CGuiFormSetup()
    : m_profile(new CGuiCtrlSetupProfile(this)),
      m_audio(new CGuiCtrlSetupAudio(this)),
      m_video(new CGuiCtrlSetupVideo(this)),
      m_pass(new CGuiCtrlSetupPass(this)),
      m_show(new CGuiCtrlSetupShow(this)) {
  setDraggable(true);
}

// The page headers are included above so that each delete sees the complete type and runs its
// destructor.
CGuiFormSetup::~CGuiFormSetup() {
  delete m_profile;
  delete m_audio;
  delete m_video;
  delete m_pass;
  delete m_show;
}

// The array order must match the Page enum and PageWindows, since the same number indexes all
// three. Numbers outside 0 to 4 give null.
Gui::Core::Window* CGuiFormSetup::page(int number) const {
  Gui::Core::Window* const pages[PageCount] = {m_profile, m_audio, m_video, m_pass, m_show};
  return number >= 0 && number < PageCount ? pages[number] : nullptr;
}

// The caller must pass what was an IGuiSetup::IListener*, because the cast from void* cannot check
// it.
void CGuiFormSetup::setListener(void* listener) { m_listener = static_cast<IGuiSetup::IListener*>(listener); }

void CGuiFormSetup::onAttached() {
  Gui::Core::Form::onAttached();
  // The names are absolute, so the pages do not depend on this form's window name.
  for (int i = 0; i < PageCount; ++i) page(i)->attachByName(PageWindows[i]);
  onRadio(ProfilePage);
}

void CGuiFormSetup::onDetached() {
  // The pages let go of their windows before the form lets go of its own, the reverse of
  // onAttached.
  for (int i = 0; i < PageCount; ++i) page(i)->detach();
  Gui::Core::Form::onDetached();
}

void CGuiFormSetup::onTimer(float elapsed) {
  // Of the five pages only the video page needs the tick.
  if (m_video->isAttached()) m_video->onTimer(elapsed);
}

void CGuiFormSetup::onRadio(int index) {
  if (index >= 0 && index < PageCount) {
    // The video page is left out of the loop because it is switched through openPreview and
    // closePreview, so leaving the page also closes the preview.
    for (int i = 0; i < PageCount; ++i)
      if (i != VideoPage && page(i)->isAttached()) page(i)->setVisible(i == index);
    if (m_video->isAttached()) {
      if (index == VideoPage)
        m_video->openPreview();
      else
        m_video->closePreview();
    }
  }
  // Also reached with an index out of range, which selectPage turns into the profile page.
  selectPage(index);
}

// Works on the windows by name, so it needs no attached page objects. The preview is not touched
// here; onRadio opens and closes it.
void CGuiFormSetup::selectPage(int page) {
  if (page < AudioPage || page > DisplayPage) page = ProfilePage;
  for (int i = 0; i < PageCount; ++i) {
    if (CEGUI::Window* window = findCeguiWindow(PageWindows[i])) window->setVisible(i == page);
  }
  // The radio buttons count from 1: VideoPage, which is 2, selects "/Radio3".
  const CEGUI::String radio = m_windowName + "/Radio" + CEGUI::PropertyHelper<int>::toString(page + 1);
  if (auto* button = dynamic_cast<CEGUI::RadioButton*>(findCeguiWindow(radio))) button->setSelected(true);
}

void CGuiFormSetup::selectFirstPage() {
  selectPage(ProfilePage);
  if (m_listener) m_listener->onEnumAudioDevice();
}

// The settings are loaded before the form becomes visible, so the listener can fill the pages
// first. The requested page is selected last, since selectFirstPage has put the dialog on the
// profile page.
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
  // The page is told directly as well, so that its state does not depend on the check box
  // reporting a change.
  if (m_pass->isAttached()) m_pass->onCheck(0, false);
}

void CGuiFormSetup::stopMicTest() {
  if (m_audio->isAttached() && m_audio->isTestRunning()) m_audio->stopTest();
}

void CGuiFormSetup::hide() {
  stopMicTest();
  Gui::Core::Window::hide();
}

void CGuiFormSetup::onOK() {
  stopMicTest();
  if (m_profile->hasNicknameBox()) {
    const std::string nickname = Ci::CUtility::CeguiString2mbc(getNickname());
    // The length is counted in bytes of the converted multibyte string, not in characters. A
    // nickname that is too short keeps the dialog open, with nothing saved or applied.
    if (static_cast<int>(nickname.size()) < CGuiCtrlSetupProfile::MinNicknameBytes) return;
    if (m_listener) m_listener->onSaveNickname(nickname);
  }
  // The nickname has already gone to the listener at this point, even if a password problem now
  // keeps the dialog open.
  if (!applySettings()) return;
  if (m_listener) m_listener->onCloseVideo();
  endModal();
  Gui::Core::Window::hide();
}

bool CGuiFormSetup::applySettings() {
  // Runs before the password check, so the other settings are applied even when this method
  // returns false.
  if (m_listener) m_listener->onApply();
  if (!m_pass->isAttached()) return true;
  CEGUI::String oldPassword, result;
  m_pass->checkPassword(oldPassword, result);
  // An empty result means that no password change is asked for, which is a success.
  if (result.empty()) return true;
  // checkPassword reports a failed check through the text "error" in place of a new password. A
  // missing old password refuses the change too.
  if (oldPassword.empty() || result == "error") return false;
  if (m_listener)
    m_listener->onChangePassword(Ci::CUtility::CeguiString2mbc(oldPassword), Ci::CUtility::CeguiString2mbc(result));
  return true;
}

// Sends the listener neither onApply nor onSaveNickname, so what was typed into the pages is not
// reported.
void CGuiFormSetup::onCancel() {
  stopMicTest();
  endModal();
  Gui::Core::Window::hide();
  if (m_listener) m_listener->onCloseVideo();
}

void CGuiFormSetup::setProfile(CEGUI::String sex, CEGUI::String nickname, CEGUI::String userNumber) {
  if (m_profile->isAttached()) m_profile->setProfile(sex, nickname, userNumber);
}

// Empty both for an empty box and for a page without its window.
CEGUI::String CGuiFormSetup::getNickname() {
  return m_profile->isAttached() ? m_profile->getNickname() : CEGUI::String();
}

// Makes the same check as applySettings but reports nothing: no change asked, a missing old
// password and a failed check all come back as an empty string.
CEGUI::String CGuiFormSetup::getNewPassword() {
  if (!m_pass->isAttached()) return CEGUI::String();
  CEGUI::String oldPassword, result;
  m_pass->checkPassword(oldPassword, result);
  if (oldPassword.empty() || result.empty() || result == "error") return CEGUI::String();
  return result;
}

void CGuiFormSetup::setAudioSet(Gui::_tGuiAudioSet audio) {
  if (m_audio->isAttached()) m_audio->setAudioSet(audio);
}
void CGuiFormSetup::getAudioSet(Gui::_tGuiAudioSet* audio) {
  // Without the page the caller's structure is left untouched, so it should hold usable values
  // beforehand. getStageSet behaves the same way.
  if (m_audio->isAttached()) m_audio->getAudioSet(audio);
}
void CGuiFormSetup::reserved(std::string /*value*/) {}
bool CGuiFormSetup::getVideoSet(Gui::_tGuiVideoSet* video) {
  // False also stands for a missing page, and the structure is then not written.
  return m_video->isAttached() && m_video->getVideoSet(video);
}
void CGuiFormSetup::setVideoDeviceList(DeviceNameList* devices) {
  // A null list is ignored and does not clear the devices shown.
  if (devices && m_video->isAttached()) m_video->setDeviceList(*devices);
}
void CGuiFormSetup::setVideoDevice(int index) {
  if (m_video->isAttached()) m_video->setDevice(index);
}
void CGuiFormSetup::setDeviceLists(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs) {
  if (m_audio->isAttached()) m_audio->setDeviceLists(inputs, outputs);
}
void CGuiFormSetup::setAudioDevices(const std::string& input, const std::string& output) {
  if (m_audio->isAttached()) m_audio->setDevices(input, output);
}
void CGuiFormSetup::setReverbMix(float mix) {
  // The value is handed on as it comes; no range is enforced here, nor in the time and level
  // setters below.
  if (m_audio->isAttached()) m_audio->setReverbMix(mix);
}
void CGuiFormSetup::setReverbTime(float time) {
  if (m_audio->isAttached()) m_audio->setReverbTime(time);
}
void CGuiFormSetup::setTestLevel(int percent) {
  if (m_audio->isAttached()) m_audio->setTestLevel(percent);
}
void CGuiFormSetup::setMicEffectEnabled(bool enabled) {
  if (m_audio->isAttached()) m_audio->setMicEffect(enabled);
}
void CGuiFormSetup::setAutoToneEnabled(bool enabled) {
  if (m_audio->isAttached()) m_audio->setAutoTone(enabled);
}
void CGuiFormSetup::setSoftwareMixEnabled(bool enabled) {
  if (m_audio->isAttached()) m_audio->setSoftwareMix(enabled);
}
void CGuiFormSetup::enableSoftwareMixCheck(bool enabled) {
  if (m_audio->isAttached()) m_audio->enableSoftwareMixCheck(enabled);
}
void CGuiFormSetup::resetVideoPreview() {
  if (m_video->isAttached()) m_video->resetPreview();
}
void CGuiFormSetup::enableMicTest(bool enabled) {
  if (m_audio->isAttached()) m_audio->enableTestButton(enabled);
}
void CGuiFormSetup::enableDeviceLists(bool enabled) {
  if (m_audio->isAttached()) m_audio->enableDevices(enabled);
}
void CGuiFormSetup::setStageSet(const Gui::_tGuiStageSet& stage) {
  if (m_show->isAttached()) m_show->setStageSet(stage);
}
void CGuiFormSetup::getStageSet(Gui::_tGuiStageSet* stage) {
  if (m_show->isAttached()) m_show->getStageSet(stage);
}
