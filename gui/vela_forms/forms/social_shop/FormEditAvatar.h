#pragma once
// Stand-in of window 33 ("FormEditAvatarPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormEditAvatar : public Gui::Core::Form,
                                          public IGuiBase,
                                          public IGuiEditAvatar,
                                          public Gui::CStandInLog {
 public:
  CGuiFormEditAvatar();
  ~CGuiFormEditAvatar() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiEditAvatar::IListener* listener() const { return m_listener; }

  void show(bool firstTime, const std::string& nickname, const std::vector<Gui::_tGuiAvatarPartInfo>& parts1,
            const std::vector<Gui::_tGuiAvatarPartInfo>& parts2, const std::vector<Gui::_tGuiAvatarPartInfo>& parts3,
            const std::vector<Gui::_tGuiAvatarPartInfo>& parts4) override;
  void enableButtons() override;
  void setButtonsEnabled(bool enabled) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiEditAvatar::IListener* m_listener = nullptr;
};
