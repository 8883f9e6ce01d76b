/*
 * Switches one window between three mail boxes and a composer, and passes requests between these
 * controls and the listener. selectTab() is the centre: it sets the box kind, asks for the page
 * and swaps the visible control. The pages themselves come back later through setEmailPage(). Box
 * kinds are the tab plus one, with 0 while the composer is shown, and deletions and page requests
 * carry the kind to the listener.
 */
#include "vela_forms/forms/social_shop/FormEmail.h"

#include "gui/IGuiMgr.h"
#include "stagecore/CUtility.h"

namespace {

const char* const kList = "EMailShowListCtrl";
const char* const kComposer = "EMailWriteCtrl";
const char* const kHeader = "EMailShowListCtrl/HeaderCtrl/Text3";

// Shows the control first, then raises its window above its siblings if it has one.
void bringForward(Gui::Core::Window* window) {
  window->setVisible(true);
  if (CEGUI::Window* w = window->getCeguiWindow()) w->moveToFront();
}

}  // namespace

// Both controls receive the form as their owner interface, while the form owns their memory and
// deletes them in its destructor.
CGuiFormEmail::CGuiFormEmail() : m_list(new CGuiCtrlEmail(this)), m_write(new CGuiCtrlEmailWrite(this)) {
  setDraggable(true);
}

CGuiFormEmail::~CGuiFormEmail() {
  delete m_write;
  delete m_list;
}

void CGuiFormEmail::setListener(void* listener) { m_listener = static_cast<IGuiEmail::IListener*>(listener); }

void CGuiFormEmail::selectRadio(int index) {
  if (auto* radio = dynamic_cast<CEGUI::RadioButton*>(numberedChild("Radio", index))) radio->setSelected(true);
}

void CGuiFormEmail::show() {
  // Only the first opening, or the first after reset(), goes to the inbox; later ones keep the tab
  // last used.
  if (!m_shownOnce) {
    m_shownOnce = true;
    selectRadio(0);
    selectTab(0);
  }
  showModal();
}

void CGuiFormEmail::hide() {
  endModal();
  Gui::Core::Window::hide();
}

// Returns a reference to the live member, so a caller that switches tabs must copy the value first
// if it needs the old one.
const int& CGuiFormEmail::getBoxKind() { return m_boxKind; }

void CGuiFormEmail::reset() {
  m_list->clearMarks();
  m_shownOnce = false;
}

void CGuiFormEmail::reply(const Gui::_tEmailMsg& mail) {
  m_write->setSubject("[re]" + mail.subject);
  m_write->setReceiverId(mail.senderId);
  selectRadio(ComposerTab);
  selectTab(ComposerTab);
}

void CGuiFormEmail::requestDelete(int page, int pageCount, const std::vector<int>& ids) {
  if (m_listener) m_listener->onDeleteEmails(m_boxKind, page, pageCount, ids);
}

void CGuiFormEmail::setEmailPage(int pageCount, int page, const std::vector<Gui::_tEmailList>& lines, int kind) {
  m_list->setPage(pageCount, page, lines, kind);
}

void CGuiFormEmail::showEmail(const Gui::_tEmailMsg& mail, bool notMine) {
  if (IGuiEmailShow* view = m_mgr ? m_mgr->getEmailShow() : nullptr) view->show(mail, notMine);
}

// The sent box is asked for again while the composer stays shown.
void CGuiFormEmail::sendResult(bool keep, int) {
  m_write->sendResult(keep ? 1 : 0);
  // The order matters: tab 1 hides the composer, and the second call brings it back and sets the
  // box kind to 0 again.
  selectTab(1);
  selectTab(ComposerTab);
}

void CGuiFormEmail::deleteResult(bool failed, int kind, int page, int, int count) {
  // A result for a box that is no longer shown is dropped, since the list now holds another box.
  if (!failed && kind == m_boxKind) m_list->onDeleted(page, count);
}

void CGuiFormEmail::refreshList() { requestPage(m_list->currentPage()); }

void CGuiFormEmail::writeTo(int id, const std::string&) {
  m_write->setReceiverId(id);
  selectRadio(ComposerTab);
  selectTab(ComposerTab);
  // Marks the window as opened, so that a later show() does not replace the composer with the
  // inbox.
  m_shownOnce = true;
  showModal();
}

void CGuiFormEmail::addReceiver(int id, const std::string& name) { m_write->addReceiver(id, name); }

// Kind 2 gives tab 1 and kind 4 the composer. The 0 that getBoxKind() reports for the composer
// leads to the inbox instead.
void CGuiFormEmail::selectBox(const int& kind) { selectTab(kind == 0 ? 0 : kind - 1); }

void CGuiFormEmail::createEditor(Ci::CUiMgr* uiMgr) { m_write->createEditor(uiMgr); }

void CGuiFormEmail::onTimer(float) { m_write->onTimer(0); }

void CGuiFormEmail::requestPage(int page) {
  // The composer has no pages to ask for.
  if (m_boxKind == 0) return;
  if (page <= 0) page = 1;
  if (m_listener) m_listener->onRequestPage(m_boxKind, page, CGuiCtrlEmail::PageSize);
  m_page = page;
  m_list->restoreMarks(page);
}

void CGuiFormEmail::selectTab(int tab) {
  if (tab >= 0 && tab < ComposerTab) {
    m_boxKind = tab + 1;
    if (CEGUI::Window* header = findCeguiWindow(kHeader))
      header->setText(Ci::CUtility::mbc2CeguiString(tab == 1 ? "收件人" : "发件人"));
    // The composer leaves m_lastTab alone, so going from page 3 of the sent mail to the composer
    // and back asks for page 3 again, while another box starts at page 1.
    if (tab != m_lastTab) m_page = 1;
    m_lastTab = tab;
    if (m_listener) m_listener->onRequestPage(m_boxKind, m_page, CGuiCtrlEmail::PageSize);
    m_write->hide();
    bringForward(m_list);
  } else if (tab == ComposerTab) {
    m_boxKind = 0;
    m_list->hide();
    bringForward(m_write);
  } else {
    // An unknown tab changes nothing, not even the marks.
    return;
  }
  m_list->clearMarks();
}

void CGuiFormEmail::onAttached() {
  Gui::Core::Form::onAttached();
  if (findCeguiWindow(kList)) m_list->attachByName(kList);
  if (findCeguiWindow(kComposer)) m_write->attachByName(kComposer);
}

void CGuiFormEmail::onDetached() {
  // The controls let go of their windows before the base class detaches the form.
  m_list->detach();
  m_write->detach();
  Gui::Core::Form::onDetached();
}

void CGuiFormEmail::onZOrderRefreshed() {
  if (CEGUI::Window* window = getCeguiWindow()) {
    window->setAlwaysOnTop(true);
    window->moveToFront();
  }
}

void CGuiFormEmail::onRadio(int index) { selectTab(index); }
