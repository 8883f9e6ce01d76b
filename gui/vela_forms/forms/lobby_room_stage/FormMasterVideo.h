#pragma once
// Stand-in of window 17 ("FormMasterVideoPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiStageWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormMasterVideo : public Gui::Core::Form,
                                           public IGuiBase,
                                           public IGuiMasterVideo,
                                           public Gui::CStandInLog {
 public:
  CGuiFormMasterVideo();
  ~CGuiFormMasterVideo() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiMasterVideo::IListener* listener() const { return m_listener; }
  virtual void onTimer(float elapsed);

  void setMuted(bool muted) override;
  void setVideoOn(bool closed, bool flag) override;
  std::string resetVideo() override;
  bool isVideoOn() override;
  void setSinger(const std::string& name, int id) override;
  void clearImage() override;
  void reserved(int value) override;
  void setButtonsEnabled(bool b1, bool b2, bool b3, bool b4, bool b5, bool b6) override;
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

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiMasterVideo::IListener* m_listener = nullptr;
};
