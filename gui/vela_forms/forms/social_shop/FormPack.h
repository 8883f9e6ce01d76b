#pragma once
// The pack (window 35, "FormPackPanel"): the bag entries of four sheets in the list
// "PackClothesCtrl", the preview avatar turned while a turn button is held, saving the
// look, using an item and the way back to the shop. Every bag query is kept, so that the
// client can have the last one sent again.
#include <string>
#include <vector>

#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/forms/social_shop/CtrlPackClothes.h"

class VELA_FORMS_API CGuiFormPack : public Gui::Core::Form,
                                    public IGuiBase,
                                    public IGuiPack,
                                    private CGuiCtrlPackClothes::IOwner {
 public:
  CGuiFormPack();
  ~CGuiFormPack() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const override { return m_mgr; }
  IGuiPack::IListener* listener() const { return m_listener; }

  void show() override;
  void hide() override;
  void requery() override;
  void setMoney(int gold, int silver) override;
  void setItems(int pageCount, int page, const std::vector<Gui::_tPackItem>& items) override;
  void updateItem(const Gui::_tPackItem& item) override;
  void setItems2(int pageCount, int page, const std::vector<Gui::_tPackItem>& items) override;
  void updateItem2(const Gui::_tPackItem& item) override;
  void setItemImage(int bagId, const std::string& imageFile) override;
  void refreshAfterRemove(int ignored1, int ignored2) override;
  void queryCurrentPage() override;
  void queryItem(int bagId) override;

  // The manager's timed update: the preview turns while a turn button is held.
  virtual void onTimer(float elapsed);
  IGuiPack::IListener* getListener() override { return m_listener; }
  void queryBag(int page, int category, int kind, int sort, std::string text, int pageSize) override;

  void onAttached() override;
  void onDetached() override;
  void onZOrderRefreshed() override;
  void onButton(int index) override;
  void onRadio(int index) override;

  // The views of the sheets 0 to 3.
  void showSheet(int n);

  CGuiCtrlPackClothes* list() const { return m_list; }
  int packSheet() const { return m_packSheet; }

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiPack::IListener* m_listener = nullptr;
  CGuiCtrlPackClothes* m_list;
  int m_packSheet = 5;
  bool m_initialised = false;
  int m_lastPage = 1;
  int m_lastCategory = 0;
  int m_lastKind = 2;
  int m_lastSort = 0;
  std::string m_lastText;
  int m_lastPageSize = 6;
};
