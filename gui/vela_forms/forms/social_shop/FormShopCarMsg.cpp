/*
 * Places a small modal question centred on the mouse cursor and turns its two buttons into calls
 * on the shop, which is fetched from the manager at the time of the click. show() stores which
 * question is being asked and onButton() reads that flag later. A press on the background or on a
 * button ends in hide().
 */
#include "vela_forms/forms/social_shop/FormShopCarMsg.h"

#include "gui/IGuiMgr.h"

CGuiFormShopCarMsg::CGuiFormShopCarMsg() = default;
CGuiFormShopCarMsg::~CGuiFormShopCarMsg() = default;

void CGuiFormShopCarMsg::setListener(void* listener) { m_listener = static_cast<IGuiShopCarMsg::IListener*>(listener); }

void CGuiFormShopCarMsg::hide() {
  endModal();
  Gui::Core::Window::hide();
}

void CGuiFormShopCarMsg::show(bool closing) {
  m_closing = closing;
  CEGUI::Window* window = getCeguiWindow();
  if (!window) return;
  const CEGUI::Vector2f cursor = window->getGUIContext().getMouseCursor().getPosition();
  const CEGUI::Rectf outer = window->getUnclippedOuterRect().get();
  // Half the outer size is taken off: a window 200 wide with the cursor at x 500 starts at 400.
  window->setPosition(CEGUI::UVector2(CEGUI::UDim(0, cursor.d_x - outer.getWidth() / 2),
                                      CEGUI::UDim(0, cursor.d_y - outer.getHeight() / 2)));
  showModal();
}

void CGuiFormShopCarMsg::onMouseButtonDown(CEGUI::MouseButton /*button*/) { hide(); }

void CGuiFormShopCarMsg::onButton(int index) {
  IGuiShop* shop = m_mgr && index <= 1 ? m_mgr->getShop() : nullptr;
  if (shop && index == 0) {
    if (m_closing)
      shop->hide();
    else
      shop->openPack();
  } else if (shop && index == 1) {
    shop->showCart();
  }
  hide();
}
