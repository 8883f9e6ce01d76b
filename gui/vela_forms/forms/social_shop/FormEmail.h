#pragma once
// The mail window (window 39, "FormEmailPanel"): four tabs, the inbox, the sent mail and
// the system mail as pages of the mail list, and the composer; it asks its listener for
// every page and hands it every send, open and delete.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/forms/social_shop/CtrlEmail.h"
#include "vela_forms/forms/social_shop/CtrlEmailWrite.h"
#include "vela_forms/forms/social_shop/EmailOwner.h"

class VELA_FORMS_API CGuiFormEmail : public Gui::Core::Form, public IGuiBase, public IGuiEmail, public CGuiEmailOwner {
 public:
  static const int ComposerTab = 3;

  CGuiFormEmail();
  ~CGuiFormEmail() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const override { return m_mgr; }

  void show() override;
  void hide() override;
  const int& getBoxKind() override;
  void reset() override;
  void reply(const Gui::_tEmailMsg& mail) override;
  void requestDelete(int page, int pageCount, const std::vector<int>& ids) override;
  void setEmailPage(int pageCount, int page, const std::vector<Gui::_tEmailList>& lines, int kind) override;
  void showEmail(const Gui::_tEmailMsg& mail, bool notMine) override;
  void sendResult(bool keep, int ignored) override;
  void deleteResult(bool failed, int kind, int page, int unused, int count) override;
  void refreshList() override;
  void writeTo(int id, const std::string& name) override;
  void addReceiver(int id, const std::string& name) override;
  void selectBox(const int& kind) override;
  void createEditor(Ci::CUiMgr* uiMgr) override;

  // Every timed update of the window manager; moves the composer's caret.
  virtual void onTimer(float elapsed);
  IGuiEmail::IListener* getListener() override { return m_listener; }
  void requestPage(int page) override;
  // Tabs 0 to 2 show a box of the mail list and ask for its page; tab 3 shows the composer.
  virtual void selectTab(int tab);

  void onAttached() override;
  void onDetached() override;
  void onZOrderRefreshed() override;
  void onRadio(int index) override;

  CGuiCtrlEmail* mailList() const { return m_list; }
  CGuiCtrlEmailWrite* composer() const { return m_write; }
  int page() const { return m_page; }
  bool shownOnce() const { return m_shownOnce; }

 private:
  void selectRadio(int index);

  IGuiMgr* m_mgr = nullptr;
  IGuiEmail::IListener* m_listener = nullptr;
  CGuiCtrlEmail* m_list;
  CGuiCtrlEmailWrite* m_write;
  int m_boxKind = 1;
  bool m_shownOnce = false;
  int m_page = 1;
  int m_lastTab = 1;
};
