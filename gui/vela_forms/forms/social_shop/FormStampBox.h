#pragma once
// Stand-in of window 56 ("FormStampBox"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormStampBox : public Gui::Core::Form,
                                        public IGuiBase,
                                        public IGuiStampBox,
                                        public Gui::CStandInLog {
 public:
  CGuiFormStampBox();
  ~CGuiFormStampBox() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiStampBox::IListener* listener() const { return m_listener; }

  void show() override;
  void hide() override;
  void setStamps(const std::vector<Gui::_tStampItem>& stamps) override;
  void setItemImage(int stampId, const std::string& pictureFile) override;
  void setTarget(int playerId) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiStampBox::IListener* m_listener = nullptr;
};
