#pragma once
// Stand-in of window 39 ("FormEmailPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormEmail : public Gui::Core::Form,
                                     public IGuiBase,
                                     public IGuiEmail,
                                     public Gui::CStandInLog {
 public:
  CGuiFormEmail();
  ~CGuiFormEmail() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiEmail::IListener* listener() const { return m_listener; }
  virtual void onTimer(float elapsed);
  Ci::CUiMgr* uiMgr() const { return m_uiMgr; }

  void show() override;
  void hide() override;
  const int& getBoxKind() override;
  void reset() override;
  void reply(const Gui::_tEmailMsg& mail) override;
  void requestDelete(int value1, int value2, int value3) override;
  void setEmailPage(int page, int pageCount, const std::vector<Gui::_tEmailList>& lines, int kind) override;
  void showEmail(const Gui::_tEmailMsg& mail, bool sent) override;
  void sendResult(bool keep, int ignored) override;
  void deleteResult(bool flag, int kind, int value1, int value2, int state) override;
  void refreshList() override;
  void writeTo(int id, const std::string& name) override;
  void addReceiver(int id, const std::string& name) override;
  void selectBox(const int& kind) override;
  void createEditor(Ci::CUiMgr* uiMgr) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiEmail::IListener* m_listener = nullptr;
  Ci::CUiMgr* m_uiMgr = nullptr;
  int m_boxKind = 0;
};
