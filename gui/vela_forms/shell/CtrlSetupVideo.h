#pragma once
// The video page of the setup window ("VideoSetupCtrl"): the camera list, the preview
// window the main program draws into, and the camera chosen against the one applied.
#include "gui/GuiContract.h"
#include "gui/IGuiShellWindows.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/shell/SetupOwner.h"

class VELA_FORMS_API CGuiCtrlSetupVideo : public Gui::Core::Form {
 public:
  explicit CGuiCtrlSetupVideo(ISetupOwner* owner);
  ~CGuiCtrlSetupVideo() override;

  void onAttached() override;
  void onZOrderRefreshed() override;
  // The manager's tick through the form: shows the preview window.
  virtual void onTimer(float elapsed);
  // Shows the page and the preview, then asks for the cameras.
  virtual void openPreview();
  // Hides the page, then reports the camera closed.
  virtual void closePreview();

  void resetPreview();
  void setDeviceList(const DeviceNameList& devices);
  void setDevice(int index);
  // The selected camera as decimal text; true when it differs from the applied one.
  bool getVideoSet(Gui::_tGuiVideoSet* video) const;

  int selectedCamera() const { return m_selected; }
  int appliedCamera() const { return m_applied; }

 private:
  bool evCameraChosen(const CEGUI::EventArgs& args);
  CEGUI::Combobox* cameras() const;

  ISetupOwner* m_owner;
  CEGUI::String m_previewWindow;
  CEGUI::String m_placeholder;
  int m_selected = 0;
  int m_applied = 0;
};
