#pragma once
// The rows of the pop-up menu: a click on a row reports the entry's id and closes the
// menu; a double click only selects.
#include "gui/IGuiShellWindows.h"
#include "vela_forms/core/ListCtrl.h"

class VELA_FORMS_API CGuiCtrlMenuList : public Gui::Core::ListCtrl {
 public:
  // What the list asks of its menu.
  class IOwner {
   public:
    virtual ~IOwner() = default;
    virtual IGuiMenu::IListener* listener() const = 0;
    virtual void closeMenu() = 0;
  };

  explicit CGuiCtrlMenuList(IOwner* form);
  ~CGuiCtrlMenuList() override;

  void onMouseButtonDown(CEGUI::MouseButton button) override;
  void onItemClicked(int index) override;
  void onItemDoubleClicked(int index) override;

 private:
  IOwner* m_form;
};
