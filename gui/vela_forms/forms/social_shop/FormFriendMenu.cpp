#include "vela_forms/forms/social_shop/FormFriendMenu.h"

CGuiFormFriendMenu::CGuiFormFriendMenu() = default;
CGuiFormFriendMenu::~CGuiFormFriendMenu() = default;

// Reports nothing: the listener is ignored.
void CGuiFormFriendMenu::setListener(void*) {}
