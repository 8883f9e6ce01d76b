#pragma once
// The stamp box (window 56, "FormStampBox"): the stamp catalogue sorted into five kinds,
// one kind shown at a time in the list "StampItemsCtrl", for the player set as target.
#include <vector>

#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/core/SheetCtrl.h"
#include "vela_forms/forms/social_shop/CtrlStampList.h"

class VELA_FORMS_API CGuiFormStampBox : public Gui::Core::Form,
                                        public IGuiBase,
                                        public IGuiStampBox,
                                        private CGuiCtrlStampList::IOwner {
 public:
  static const int Kinds = 5;

  CGuiFormStampBox();
  ~CGuiFormStampBox() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiStampBox::IListener* listener() const { return m_listener; }

  void show() override;
  void hide() override;
  // Each record joins the stamps of its kind (1 to 5; others are dropped), then the kind on
  // view is shown again.
  void setStamps(const std::vector<Gui::_tStampItem>& stamps) override;
  void setItemImage(int stampId, const std::string& pictureFile) override;
  void setTarget(int playerId) override;

  void onAttached() override;
  void onDetached() override;
  void onZOrderRefreshed() override;
  void onButton(int index) override;
  void onRadio(int index) override;

  CGuiCtrlStampList* list() const { return m_list; }
  const std::vector<Gui::_tStampItem>& stamps(int kindIndex) const { return m_stamps[kindIndex]; }
  int stampKind() const { return m_stampKind; }

 private:
  IGuiStampBox::IListener* stampListener() const override { return m_listener; }
  void showKind(int index);

  IGuiMgr* m_mgr = nullptr;
  IGuiStampBox::IListener* m_listener = nullptr;
  Gui::Core::SheetCtrl* m_sheets;
  CGuiCtrlStampList* m_list;
  std::vector<Gui::_tStampItem> m_stamps[Kinds];
  int m_stampKind = 0;
};
