#pragma once
// What the host and the singer video panels share: the video window with its idle
// picture, the tool bar shown while the mouse is over the video, the mute and video
// button pictures, the signal icon, the name and menu buttons of the person shown, and
// the gift dialog opened beside a button.
#include <string>

#include "vela_forms/core/Form.h"

class IGuiMgr;

class VELA_FORMS_API CGuiVideoPanel : public Gui::Core::Form {
 public:
  // The panel's button numbers ("/Button%d") by role.
  struct Buttons {
    int getMic, giveUpMic, mute, takePic, video, name, menu, gift;
  };

  CGuiVideoPanel(const char* videoWindow, const Buttons& buttons, int tooltipTag);
  ~CGuiVideoPanel() override;

  void onAttached() override;
  void onButtonEnter(int index) override;

  int shownPlayerId() const { return m_shownPlayerId; }
  const CEGUI::String& videoWindowName() const { return m_videoWindowName; }

 protected:
  CEGUI::Window* button(int number) const;
  void setButtonEnabled(int number, bool enabled);
  void setMutedImages(bool muted);
  void setVideoImages(bool on);
  void showPerson(const std::string& name, int id);
  void setSignalIcon(unsigned level, const std::string& tip);
  void clearVideoImage();
  // Opens the gift dialog for the person shown: its top-left corner at the bottom-right
  // of the button, or its top-right corner at the bottom-left.
  void openGiftDialog(IGuiMgr* mgr, int besideButton, bool toTheRight);

  const Buttons m_buttons;
  const CEGUI::String m_videoWindowName;
  const CEGUI::String m_idleImage;
  CEGUI::String m_toolbarName;
  int m_shownPlayerId = 0;
  bool m_videoOn = true;

 private:
  bool evVideoEnters(const CEGUI::EventArgs& args);
  bool evToolbarCheck(const CEGUI::EventArgs& args);
  bool keepsToolbar(const CEGUI::Window* window) const;
  void setToolbarShown(bool shown);

  int m_tooltipTag;
};
