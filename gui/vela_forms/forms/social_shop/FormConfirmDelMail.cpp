/*
 * Runs a modal question around one stored request: show() stores it and opens the box, onOK()
 * passes it to the listener, and onCancel() drops it and reports just the cancel.
 */
#include "vela_forms/forms/social_shop/FormConfirmDelMail.h"

#include "stagecore/CUtility.h"

CGuiFormConfirmDelMail::CGuiFormConfirmDelMail() = default;
CGuiFormConfirmDelMail::~CGuiFormConfirmDelMail() = default;

void CGuiFormConfirmDelMail::setListener(void* listener) {
  m_listener = static_cast<IGuiConfirmDelMail::IListener*>(listener);
}

// Leaves the stored request as it is; clearing it is the work of forget().
void CGuiFormConfirmDelMail::hide() {
  Gui::Core::Window::hide();
  endModal();
}

void CGuiFormConfirmDelMail::show(int kind, int page, int pageCount, const std::vector<int>& ids) {
  m_boxKind = kind;
  m_page = page;
  m_pageCount = pageCount;
  m_ids = ids;
  // The request is already stored here, so it is kept even when there is no window to raise.
  if (CEGUI::Window* window = getCeguiWindow()) {
    window->setAlwaysOnTop(true);
    window->moveToFront();
    window->show();
  }
  showModal();
}

void CGuiFormConfirmDelMail::onAttached() {
  Gui::Core::Form::onAttached();
  setText(0, Ci::CUtility::mbc2CeguiString("是否确认删除邮件？"));
}

void CGuiFormConfirmDelMail::forget() {
  m_boxKind = 0;
  m_ids.clear();
  m_page = 0;
  m_pageCount = 0;
}

// The request is forgotten before the listener hears it, so that a new one it shows stays.
void CGuiFormConfirmDelMail::onOK() {
  Gui::Core::Window::hide();
  endModal();
  const int kind = m_boxKind, page = m_page, pageCount = m_pageCount;
  // A copy, not a reference, because forget() empties m_ids before the listener is called.
  const std::vector<int> ids = m_ids;
  forget();
  if (m_listener) m_listener->onConfirm(kind, page, pageCount, ids);
}

void CGuiFormConfirmDelMail::onCancel() {
  hide();
  forget();
  if (m_listener) m_listener->onCancel();
}
