/*
 * Stores the arguments of show() in members that the getters expose until OK or Cancel resets them
 * to zero and an empty list.
 */
#pragma once
// The confirmation box of a mail deletion (window 54, "FormConfirmDelMail"): it keeps one
// pending request and hands it back on OK.
#include <vector>

#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormConfirmDelMail : public Gui::Core::Form, public IGuiBase, public IGuiConfirmDelMail {
 public:
  CGuiFormConfirmDelMail();
  ~CGuiFormConfirmDelMail() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  // The pointer must have been an IGuiConfirmDelMail::IListener* when it became void*, since it is
  // cast back without a check.
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiConfirmDelMail::IListener* listener() const { return m_listener; }

  void hide() override;
  void show(int kind, int page, int pageCount, const std::vector<int>& ids) override;

  void onAttached() override;
  void onOK() override;
  void onCancel() override;

  int boxKind() const { return m_boxKind; }
  // Refers to the member itself, so a later show(), OK or Cancel changes what the caller sees.
  const std::vector<int>& ids() const { return m_ids; }
  int page() const { return m_page; }
  int pageCount() const { return m_pageCount; }

 private:
  void forget();

  IGuiMgr* m_mgr = nullptr;
  IGuiConfirmDelMail::IListener* m_listener = nullptr;
  int m_boxKind = 0;
  std::vector<int> m_ids;
  int m_page = 0;
  int m_pageCount = 0;
};
