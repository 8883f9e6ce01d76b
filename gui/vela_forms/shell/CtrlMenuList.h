#pragma once
// The rows of the pop-up menu: a click on a row reports the entry's id and closes the
// menu; a double click only selects.
#include "vela_forms/core/ListCtrl.h"

class CGuiFormMenu;

class VELA_FORMS_API CGuiCtrlMenuList : public Gui::Core::ListCtrl {
 public:
  explicit CGuiCtrlMenuList(CGuiFormMenu* form);
  ~CGuiCtrlMenuList() override;

  void onMouseButtonDown(CEGUI::MouseButton button) override;
  void onItemClicked(int index) override;
  void onItemDoubleClicked(int index) override;

 private:
  CGuiFormMenu* m_form;
};
