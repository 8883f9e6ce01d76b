/*
 * Keeps the friend bar on top and lets its first button toggle the friend window, which is looked
 * up by name at each press; toggle ignores a null result.
 */
#include "vela_forms/forms/social_shop/FormFriendMenu.h"

#include "vela_forms/forms/social_shop/FormFriendList.h"

CGuiFormFriendMenu::CGuiFormFriendMenu() = default;
CGuiFormFriendMenu::~CGuiFormFriendMenu() = default;

// Reports nothing: the listener is ignored.
void CGuiFormFriendMenu::setListener(void*) {}

void CGuiFormFriendMenu::onZOrderRefreshed() {
  if (CEGUI::Window* window = getCeguiWindow()) {
    window->setAlwaysOnTop(true);
    window->moveToFront();
  }
}

void CGuiFormFriendMenu::onButton(int index) {
  if (index == 0) CGuiFormFriendList::toggle(findCeguiWindow("FormFriendPanel"));
}
