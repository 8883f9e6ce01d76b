#pragma once
// The mail view (window 40, "FormEmailShowPanel"): one mail, shown modal above the mail
// window, with a reply button for mails the user did not send.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormEmailShow : public Gui::Core::Form, public IGuiBase, public IGuiEmailShow {
 public:
  CGuiFormEmailShow();
  ~CGuiFormEmailShow() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiEmailShow::IListener* listener() const { return m_listener; }

  void show(const Gui::_tEmailMsg& mail, bool notMine) override;
  void hide() override;

  // 0 reply, 1 back to the box; both close the view.
  void onButton(int index) override;
  // Back to the mail window, which asks for its page again.
  void onClose() override;

  const Gui::_tEmailMsg& mail() const { return m_mail; }

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiEmailShow::IListener* m_listener = nullptr;
  Gui::_tEmailMsg m_mail;
};
