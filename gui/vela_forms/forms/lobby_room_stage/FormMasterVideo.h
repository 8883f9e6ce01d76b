#pragma once
// The host's video panel (window 17, "FormMasterVideoPanel"): the host's picture in
// "VJVideoRenderTarget", name, signal, the microphone, mute, picture, video and gift
// buttons, and the waiting images on the give-up button.
#include "gui/IGuiStageWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/forms/lobby_room_stage/VideoPanel.h"
#include "vela_forms/forms/lobby_room_stage/WaitMarks.h"

class VELA_FORMS_API CGuiFormMasterVideo : public CGuiVideoPanel, public IGuiBase, public IGuiMasterVideo {
 public:
  CGuiFormMasterVideo();
  ~CGuiFormMasterVideo() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiMasterVideo::IListener* listener() const { return m_listener; }

  void setMuted(bool muted) override;
  void setVideoOn(bool on, bool remember) override;
  // The video back on as the user's choice; answers the video window's name.
  std::string resetVideo() override;
  bool isVideoOn() override;
  void setSinger(const std::string& name, int id) override;
  void clearImage() override;
  void reserved(int value) override;
  void setButtonsEnabled(bool getMic, bool takePic, bool mute, bool giveUpMic, bool gift, bool video) override;
  void setButton1Enabled(bool enabled) override;
  void setButton2Enabled(bool enabled) override;
  void setButton6Enabled(bool enabled) override;
  void setButton7Enabled(bool enabled) override;
  void setButton3Enabled(bool enabled) override;
  void hideButton1() override;
  void showButton1() override;
  void setBusy(bool busy) override;
  void setWaiting(bool waiting) override;
  void setButtonEnabled(int n, bool enabled) override;
  void setSignal(int playerId, unsigned level, const std::string& tooltip) override;

  // The manager's timed update: the waiting images.
  virtual void onTick(float elapsed);

  void onButton(int index) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiMasterVideo::IListener* m_listener = nullptr;
  Gui::CWaitMarks m_wait;
};
