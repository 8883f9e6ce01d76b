#pragma once
// Stand-in of window 26 ("FormPlayerVideoPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiStageWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormPlayerVideo : public Gui::Core::Form,
                                           public IGuiBase,
                                           public IGuiPlayerVideo,
                                           public Gui::CStandInLog {
 public:
  CGuiFormPlayerVideo();
  ~CGuiFormPlayerVideo() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiPlayerVideo::IListener* listener() const { return m_listener; }
  virtual void onTimer(float elapsed);

  void setMuted(bool muted) override;
  void setVideoOn(bool closed, bool flag) override;
  std::string resetVideo() override;
  bool isVideoOn() override;
  void setPlayer(const std::string& name, int id) override;
  void clearImage() override;
  void reserved(int value) override;
  void setButtonsEnabled(bool b1, bool b2, bool b3, bool b4, bool b5, bool b6) override;
  void setGetMicEnabled(bool enabled) override;
  void setPlayer2(const std::string& name, int id) override;
  void show() override;
  void hide() override;
  void refreshZOrder() override;
  void setSignal(unsigned level, const std::string& tooltip) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiPlayerVideo::IListener* m_listener = nullptr;
};
