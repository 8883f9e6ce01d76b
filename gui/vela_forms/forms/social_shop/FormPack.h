#pragma once
// Stand-in of window 35 ("FormPackPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormPack : public Gui::Core::Form, public IGuiBase, public IGuiPack, public Gui::CStandInLog {
 public:
  CGuiFormPack();
  ~CGuiFormPack() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiPack::IListener* listener() const { return m_listener; }
  virtual void onTimer(float elapsed);

  void show() override;
  void hide() override;
  void requery() override;
  void setMoney(int gold, int silver) override;
  void setItems(int page, int pageCount, const std::vector<Gui::_tPackItem>& items) override;
  void updateItem(const Gui::_tPackItem& item) override;
  void setItems2(int page, int pageCount, const std::vector<Gui::_tPackItem>& items) override;
  void updateItem2(const Gui::_tPackItem& item) override;
  void setItemImage(int id, const std::string& imageset) override;
  void refreshAfterRemove(int ignored1, int ignored2) override;
  void queryCurrentPage() override;
  void queryItem(int itemId) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiPack::IListener* m_listener = nullptr;
};
