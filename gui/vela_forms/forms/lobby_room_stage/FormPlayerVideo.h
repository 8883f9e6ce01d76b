#pragma once
// The singer's video panel (window 26, "FormPlayerVideoPanel"): the singer's picture in
// "PlayerVideoRenderTarget" with the same buttons as the host's panel, sliding in and out
// at the right edge of the screen.
#include "gui/IGuiStageWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/forms/lobby_room_stage/VideoPanel.h"

class VELA_FORMS_API CGuiFormPlayerVideo : public CGuiVideoPanel, public IGuiBase, public IGuiPlayerVideo {
 public:
  // Out (shown), in (hidden), sliding out, sliding in.
  enum SlideState { Out = 0, In = 1, SlidingOut = 2, SlidingIn = 3 };
  static constexpr float SlideSeconds = 0.3f;

  CGuiFormPlayerVideo();
  ~CGuiFormPlayerVideo() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiPlayerVideo::IListener* listener() const { return m_listener; }

  void setMuted(bool muted) override;
  void setVideoOn(bool on, bool remember) override;
  // The panel out, no singer and the video on; answers the video window's name.
  std::string resetVideo() override;
  bool isVideoOn() override;
  void setPlayer(const std::string& name, int id) override;
  void clearImage() override;
  void reserved(int value) override;
  void setButtonsEnabled(bool mute, bool takePic, bool getMic, bool giveUpMic, bool gift, bool video) override;
  void setGetMicEnabled(bool enabled) override;
  void setPlayer2(const std::string& name, int id) override;
  void show() override;
  void hide() override;
  void refreshZOrder() override;
  void setSignal(unsigned level, const std::string& tooltip) override;

  // The manager's timed update: shows the video and moves a slide on.
  virtual void onTick(float elapsed);

  void onAttached() override;
  void onButton(int index) override;

  int slideState() const { return m_slideState; }
  float slideRemaining() const { return m_slideRemaining; }
  float slideElapsed() const { return m_slideElapsed; }

 private:
  void slide();
  void placeAtRightEdge(float visibleWidth);

  IGuiMgr* m_mgr = nullptr;
  IGuiPlayerVideo::IListener* m_listener = nullptr;
  int m_slideState = Out;
  float m_shownWidth = 230;
  float m_hiddenWidth = 19;
  float m_slideRemaining = 0;
  float m_slideElapsed = 0;
};
