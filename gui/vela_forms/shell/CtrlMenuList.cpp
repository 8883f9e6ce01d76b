/*
 * Turns a click on a menu row into a listener call with the row's first number, then closes the
 * menu.
 */
#include "vela_forms/shell/CtrlMenuList.h"

CGuiCtrlMenuList::CGuiCtrlMenuList(IOwner* form) : m_form(form) {}

CGuiCtrlMenuList::~CGuiCtrlMenuList() = default;

// A press on the list outside its rows.
void CGuiCtrlMenuList::onMouseButtonDown(CEGUI::MouseButton) {
  if (m_form) m_form->closeMenu();
}

void CGuiCtrlMenuList::onItemClicked(int index) {
  setSelected(index);
  const Item* item = getItem(index);
  IGuiMenu::IListener* listener = m_form ? m_form->listener() : nullptr;
  // Reported before closeMenu, while the item is still in use; a row without numbers reports 0.
  if (item && listener) listener->onClickedMenuItem(item->numbers.empty() ? 0 : item->numbers[0]);
  if (m_form) m_form->closeMenu();
}

void CGuiCtrlMenuList::onItemDoubleClicked(int index) { setSelected(index); }
