#pragma once
// Stand-in of window 24 ("FormMessageFaces"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormFaces : public Gui::Core::Form,
                                     public IGuiBase,
                                     public IGuiFaces,
                                     public Gui::CStandInLog {
 public:
  CGuiFormFaces();
  ~CGuiFormFaces() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiFaces::IListener* listener() const { return m_listener; }

  void load(const std::string& dir) override;
  void reserved() override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiFaces::IListener* m_listener = nullptr;
};
