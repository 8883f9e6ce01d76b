#pragma once
// The setup window: a modal dialog of five pages switched by five radio buttons, which
// shows what the main program pushes in and reports every user action to its listener.
// A page whose window is missing leaves the operations addressing it without effect.
#include "gui/IGuiShellWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/shell/SetupOwner.h"

class CGuiCtrlSetupProfile;
class CGuiCtrlSetupAudio;
class CGuiCtrlSetupVideo;
class CGuiCtrlSetupPass;
class CGuiCtrlSetupShow;

class VELA_FORMS_API CGuiFormSetup : public Gui::Core::Form, public IGuiBase, public IGuiSetup, private ISetupOwner {
 public:
  // Page numbers of show and the radio buttons.
  enum Page { ProfilePage = 0, AudioPage, VideoPage, PasswordPage, DisplayPage, PageCount };
  // The page windows' absolute names, by page number.
  static const char* const PageWindows[PageCount];

  CGuiFormSetup();
  ~CGuiFormSetup() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const override { return m_mgr; }
  IGuiSetup::IListener* listener() const override { return m_listener; }
  CGuiCtrlSetupProfile* profilePage() const { return m_profile; }
  CGuiCtrlSetupAudio* audioPage() const { return m_audio; }
  CGuiCtrlSetupVideo* videoPage() const { return m_video; }
  CGuiCtrlSetupPass* passwordPage() const { return m_pass; }
  CGuiCtrlSetupShow* displayPage() const { return m_show; }
  // The manager's tick.
  virtual void onTimer(float elapsed);
  // Shows one page's window and selects its radio button; out-of-range numbers show the
  // profile page.
  void selectPage(int page);
  // The listener's apply, then the password change when one is asked; false keeps the
  // window open.
  bool applySettings();

  void onAttached() override;
  void onDetached() override;
  void onOK() override;
  void onCancel() override;
  void onRadio(int index) override;

  void selectFirstPage() override;
  void show(int page) override;
  void hide() override;
  void setProfile(CEGUI::String sex, CEGUI::String nickname, CEGUI::String userNumber) override;
  CEGUI::String getNickname() override;
  void setAudioSet(Gui::_tGuiAudioSet audio) override;
  void getAudioSet(Gui::_tGuiAudioSet* audio) override;
  void reserved(std::string value) override;
  bool getVideoSet(Gui::_tGuiVideoSet* video) override;
  void setVideoDeviceList(DeviceNameList* devices) override;
  void setVideoDevice(int index) override;
  void setDeviceLists(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs) override;
  void setAudioDevices(const std::string& input, const std::string& output) override;
  void setReverbMix(float mix) override;
  void setReverbTime(float time) override;
  void setTestLevel(int percent) override;
  void setMicEffectEnabled(bool enabled) override;
  void setAutoToneEnabled(bool enabled) override;
  void setSoftwareMixEnabled(bool enabled) override;
  void enableSoftwareMixCheck(bool enabled) override;
  CEGUI::String getNewPassword() override;
  void resetVideoPreview() override;
  void enableMicTest(bool enabled) override;
  void enableDeviceLists(bool enabled) override;
  void setStageSet(const Gui::_tGuiStageSet& stage) override;
  void getStageSet(Gui::_tGuiStageSet* stage) override;

 private:
  void stopMicTest();
  Gui::Core::Window* page(int number) const;

  IGuiMgr* m_mgr = nullptr;
  IGuiSetup::IListener* m_listener = nullptr;
  CGuiCtrlSetupProfile* m_profile = nullptr;
  CGuiCtrlSetupAudio* m_audio = nullptr;
  CGuiCtrlSetupVideo* m_video = nullptr;
  CGuiCtrlSetupPass* m_pass = nullptr;
  CGuiCtrlSetupShow* m_show = nullptr;
};
