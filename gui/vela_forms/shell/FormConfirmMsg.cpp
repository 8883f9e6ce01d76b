/*
 * Opens a modal box under the cursor for one bag item, whose number is kept in m_kind. Button 0
 * queries that item from the bag; other buttons and a mouse press on the form only go back. Each
 * way back hides the box, which clears m_kind, so the query must come first.
 */
#include "vela_forms/shell/FormConfirmMsg.h"

#include "gui/IGuiMgr.h"
#include "gui/IGuiSocialWindows.h"

CGuiFormConfirmMsg::CGuiFormConfirmMsg() = default;
CGuiFormConfirmMsg::~CGuiFormConfirmMsg() = default;

void CGuiFormConfirmMsg::setListener(void* listener) { m_listener = static_cast<IGuiConfirmMsg::IListener*>(listener); }

void CGuiFormConfirmMsg::hide() {
  Gui::Core::Window::hide();
  endModal();
  m_kind = 0;
}

void CGuiFormConfirmMsg::show(int kind) {
  m_kind = kind;
  CEGUI::Window* form = getCeguiWindow();
  if (!form) return;
  const CEGUI::Vector2f cursor = form->getGUIContext().getMouseCursor().getPosition();
  const CEGUI::Sizef size = form->getUnclippedOuterRect().get().getSize();
  // Half the size is taken off the cursor position: a box 200 wide at cursor x 300 starts at 200.
  form->setPosition(
      CEGUI::UVector2(CEGUI::UDim(0, cursor.d_x - size.d_width / 2), CEGUI::UDim(0, cursor.d_y - size.d_height / 2)));
  showModal();
}

void CGuiFormConfirmMsg::onButton(int index) {
  if (index == 0) {
    // No item is held, so the press is ignored and the box stays open.
    if (m_kind <= 0) return;
    if (m_mgr) {
      if (IGuiPack* pack = m_mgr->getPack()) pack->queryItem(m_kind);
    }
  }
  backToBag();
}

void CGuiFormConfirmMsg::onMouseButtonDown(CEGUI::MouseButton button) {
  Gui::Core::Form::onMouseButtonDown(button);
  backToBag();
}

void CGuiFormConfirmMsg::backToBag() {
  hide();
  if (!m_mgr) return;
  if (IGuiPack* pack = m_mgr->getPack()) pack->show();
}
