#pragma once
// Shell windows: login, message boxes and tips, message tips, menus, the system
// menu, frame statistics, setup, the console and the notice box.
#include <string>
#include <vector>

#include <CEGUI/String.h>

#include "gui/GuiRecords.h"

class VELA_FORMS_API IGuiLogin {
  VELA_GUI_INTERFACE(IGuiLogin);
  virtual void reset(int unused) = 0;
  virtual void setSoundMuted(bool muted) = 0;

  // Every report returns an int that the form ignores.
  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual int onClickedBtnLogin(const std::string& account, const std::string& password, int& line) = 0;
    virtual int onCancel() = 0;
    virtual int onClickedBtn3() = 0;
    virtual int onClickedBtn4() = 0;
    virtual int onClickedBtnRegister() = 0;
    virtual int onClickedBtnResetPassword() = 0;
    virtual int onSaveAccount(const std::string& account, const std::string& password, int& rememberKind,
                              int& line) = 0;
    // Filled by the listener.
    virtual int getAccount(std::string& account, std::string& password, int& rememberKind, int& line) = 0;
    virtual int onPlaySound(const std::string& soundKind, const std::string& soundFile) = 0;
  };
};

class VELA_FORMS_API IGuiMsgBox {
  VELA_GUI_INTERFACE(IGuiMsgBox);
  virtual void hide() = 0;
  // kind 0..4 picks the OK and Cancel reports; seconds 0 or less: no automatic cancel.
  virtual void showWithTitle(int kind, const std::string& title, const std::string& text, const int& seconds) = 0;
  virtual void show(int kind, const std::string& text) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onOK(int kind) = 0;
    virtual void onCancel(int kind) = 0;
  };
};

// The exit confirmation.
class VELA_FORMS_API IGuiMsgBoxConfirm {
  VELA_GUI_INTERFACE(IGuiMsgBoxConfirm);
  virtual void hide() = 0;
  virtual void show(const std::string& text) = 0;
  virtual void showWithoutCountdown(const std::string& text) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onOK() = 0;
    virtual void onCancel() = 0;
  };
};

// Confirmation of a bag item; it reports to the bag window.
class VELA_FORMS_API IGuiConfirmMsg {
  VELA_GUI_INTERFACE(IGuiConfirmMsg);
  virtual void hide() = 0;
  virtual void show(int kind) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
  };
};

class VELA_FORMS_API IGuiTip {
  VELA_GUI_INTERFACE(IGuiTip);
  virtual void hide() = 0;
  virtual void show(const std::string& text) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
  };
};

class VELA_FORMS_API IGuiMsgTips {
 public:
  class IListener;
  VELA_GUI_SPECIAL_MEMBERS(IGuiMsgTips);
  virtual ~IGuiMsgTips();
  // Ignored with an empty anchor.
  virtual void addTip(const std::string& anchor, const std::string& text, const std::string& caption,
                      const float& seconds, int flags) = 0;
  virtual void addTipStatus(const Gui::_tGuiMsgTipsStatus& tip) = 0;
  virtual void hide() = 0;
  virtual void setListener(IListener* listener) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    // 0 for "/Button1", 1 for "/Button2", 2 for "/Button3".
    virtual void onClickBtn(int button) = 0;
    virtual void onTimeout() = 0;
  };
};

class VELA_FORMS_API IGuiMenu {
  VELA_GUI_INTERFACE(IGuiMenu);

  // One entry of a pop-up menu.
  struct VELA_FORMS_API _tMenuInfo {
    VELA_GUI_SPECIAL_MEMBERS(_tMenuInfo);
    ~_tMenuInfo();
    int id = 0;  // reported when the entry is clicked
    std::string text;
    bool disabled = false;
  };

  virtual void show(const std::vector<_tMenuInfo>& entries) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onClickedMenuItem(int id) = 0;
  };
};

// The client's title bar.
class VELA_FORMS_API IGuiSystemMenu {
  VELA_GUI_INTERFACE(IGuiSystemMenu);
  virtual void scrollMarquee() = 0;
  virtual void setMode(const int& mode) = 0;
  virtual void setMarkupLine(const std::string& text) = 0;
  virtual void setDragDisabled(bool disabled) = 0;
  virtual void cancelDrag() = 0;
  virtual void setBlinking(bool on) = 0;
  virtual void setBlinkImagesVisible(bool visible) = 0;
  virtual void setButtonEnabled(int number, bool enabled) = 0;
  // The caller's int, not owned; null clears it.
  virtual void setMouseStateTarget(int* target) = 0;
  virtual void setSignal(int level, const std::string& tooltip) = 0;

  // Every report returns an int that the form ignores.
  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual int onClickedBtnShop() = 0;
    virtual int onClickedBtnShop2() = 0;
    virtual int onClickedBtn3() = 0;
    virtual int onClickedBtn4() = 0;
    virtual int onClickedBtn5() = 0;
    virtual int onClickedBtnSong() = 0;
    virtual int onClickedBtnSetup() = 0;
    virtual int onClickedBtnBack() = 0;
    virtual int onClickedBtnExit() = 0;
    virtual int onDragStart() = 0;
    virtual int onDragEnd() = 0;
    virtual int onClickedBtnMinimize() = 0;
  };
};

class VELA_FORMS_API IGuiFPS {
  VELA_GUI_INTERFACE(IGuiFPS);
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void setFrameStats(const Gui::_tGuiFrameStats& stats) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
  };
};

// The settings dialog: profile, audio, video, password and display pages.
class VELA_FORMS_API IGuiSetup {
  VELA_GUI_INTERFACE(IGuiSetup);
  virtual void selectFirstPage() = 0;
  virtual void show(int page) = 0;
  virtual void hide() = 0;
  virtual void setProfile(CEGUI::String sex, CEGUI::String nickname, CEGUI::String userNumber) = 0;
  virtual CEGUI::String getNickname() = 0;
  virtual void setAudioSet(Gui::_tGuiAudioSet audio) = 0;
  // The get...Set operations write the caller's record.
  virtual void getAudioSet(Gui::_tGuiAudioSet* audio) = 0;
  virtual void reserved(std::string value) = 0;
  // True when the camera differs from the one last applied.
  virtual bool getVideoSet(Gui::_tGuiVideoSet* video) = 0;
  // GBK camera names, copied.
  virtual void setVideoDeviceList(DeviceNameList* devices) = 0;
  virtual void setVideoDevice(int index) = 0;
  virtual void setDeviceLists(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs) = 0;
  virtual void setAudioDevices(const std::string& input, const std::string& output) = 0;
  // Slider positions 0..1.
  virtual void setReverbMix(float mix) = 0;
  virtual void setReverbTime(float time) = 0;
  // The microphone test level, 0..100.
  virtual void setTestLevel(int percent) = 0;
  virtual void setMicEffectEnabled(bool enabled) = 0;
  virtual void setAutoToneEnabled(bool enabled) = 0;
  virtual void setSoftwareMixEnabled(bool enabled) = 0;
  virtual void enableSoftwareMixCheck(bool enabled) = 0;
  virtual CEGUI::String getNewPassword() = 0;
  virtual void resetVideoPreview() = 0;
  virtual void enableMicTest(bool enabled) = 0;
  virtual void enableDeviceLists(bool enabled) = 0;
  virtual void setStageSet(const Gui::_tGuiStageSet& stage) = 0;
  virtual void getStageSet(Gui::_tGuiStageSet* stage) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onShow() = 0;
    virtual void onEnumVideoDevice() = 0;
    virtual void onEnumAudioDevice() = 0;
    virtual void onCloseVideo() = 0;
    virtual void onApply() = 0;
    virtual void onLoadSettings() = 0;
    virtual void onSelectVideoDevice(int index) = 0;
    virtual void onSelectAudioDevice(const std::string& input, const std::string& output) = 0;
    virtual void onReverbMixChanged(int mix) = 0;
    virtual void onEnableMicEffect(bool enabled) = 0;
    virtual void onEnableMicMonitor(bool enabled) = 0;
    virtual void onEnableAutoTone(bool enabled) = 0;
    virtual void onEnableSoftwareMix(bool enabled) = 0;
    virtual void onMicTestStart() = 0;
    virtual void onMicTestStop() = 0;
    // The six slider values (the mix as 0.3 + 0.4 x position), valid during the call.
    virtual void onLevelsChanged(Gui::_tGuiSoundInfo* levels) = 0;
    virtual void onChangePassword(const std::string& oldPassword, const std::string& newPassword) = 0;
    virtual void onSaveNickname(const std::string& nickname) = 0;
    virtual void onShowActorChanged() = 0;
  };
};

// Developer console.
class VELA_FORMS_API IGuiConsole {
  VELA_GUI_INTERFACE(IGuiConsole);
  virtual bool isVisible() = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void print(std::wstring text) = 0;
  // Moves the oldest queued command into command; false when none waits.
  virtual bool popCommand(std::wstring& command) = 0;
  virtual void enableHelpTips(bool enabled) = 0;
  virtual void enableAutoComplete(bool enabled) = 0;
  virtual void setReservedFlag(bool flag) = 0;
  virtual void setCommandHelp(std::wstring command, std::wstring help) = 0;
  virtual void clearCommandHelp() = 0;
  virtual void clearHistory() = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onCommand(const std::string& command) = 0;
  };
};

// The client's notice box.
class VELA_FORMS_API IGuiWndNotice {
  VELA_GUI_INTERFACE(IGuiWndNotice);
  virtual void reserved(const std::string& text, int value1, int value2) = 0;
  // seconds 0 queues the text; otherwise it becomes the repeating text.
  virtual void addNotice(const std::string& text, int seconds) = 0;
  virtual void hide() = 0;
  virtual void show() = 0;
  virtual void clear() = 0;
  virtual void reset() = 0;
};
