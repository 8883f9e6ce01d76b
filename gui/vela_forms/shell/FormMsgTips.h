#pragma once
// Stand-in of window 23 ("MsgTips_"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiShellWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormMsgTips : public Gui::Core::Form,
                                       public IGuiBase,
                                       public IGuiMsgTips,
                                       public Gui::CStandInLog {
 public:
  CGuiFormMsgTips();
  ~CGuiFormMsgTips() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiMsgTips::IListener* listener() const { return m_listener; }
  virtual void onTimer(float elapsed);

  void addTip(const std::string& anchor, const std::string& text, const std::string& caption, const float& seconds,
              int flags) override;
  void addTipStatus(const Gui::_tGuiMsgTipsStatus& tip) override;
  void hide() override;
  void setListener(IListener* listener) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiMsgTips::IListener* m_listener = nullptr;
};
