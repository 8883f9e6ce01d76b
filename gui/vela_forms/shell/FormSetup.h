#pragma once
// Stand-in of window 55 ("FormSetupPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiShellWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormSetup : public Gui::Core::Form,
                                     public IGuiBase,
                                     public IGuiSetup,
                                     public Gui::CStandInLog {
 public:
  CGuiFormSetup();
  ~CGuiFormSetup() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiSetup::IListener* listener() const { return m_listener; }
  virtual void onTimer(float elapsed);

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
  IGuiMgr* m_mgr = nullptr;
  IGuiSetup::IListener* m_listener = nullptr;
};
