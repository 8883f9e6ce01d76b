/*
 * Shows the player's bag in four sheets and reports the user's actions to the listener. A radio
 * press sets the sheet number, sends a query through queryBag() and switches the view; the entries
 * arrive later through setItems() and go to the list control. The first show() loads page 1 of the
 * first sheet, and later ones ask again for the page and category the list is at.
 */
#include "vela_forms/forms/social_shop/FormPack.h"

#include "gui/IGuiMgr.h"
#include "stagecore/CUtility.h"
#include "vela_forms/forms/social_shop/ShopRows.h"

namespace {

const CEGUI::String kListWindow("PackClothesCtrl");
// The listener's sheet numbers start here: radios 0 to 3 become sheets 5 to 8.
const int kFirstSheet = 5;
// The category each sheet's first query asks for, and the one its view keeps.
const int kSheetQueryCategory[] = {0, 1, 7, 0};
// The two tables differ only for sheet 3, which asks for category 0 while its view keeps category
// 8.
const int kSheetCategory[] = {0, 1, 7, 8};

}  // namespace

CGuiFormPack::CGuiFormPack() : m_list(new CGuiCtrlPackClothes(this)) { setDraggable(true); }

CGuiFormPack::~CGuiFormPack() { delete m_list; }

void CGuiFormPack::setListener(void* listener) { m_listener = static_cast<IGuiPack::IListener*>(listener); }

void CGuiFormPack::onAttached() {
  Gui::Core::Form::onAttached();
  if (findCeguiWindow(kListWindow)) m_list->attachByName(kListWindow);
}

void CGuiFormPack::onDetached() {
  // The qualified call runs the base class's detach() even if the list overrides it. The list goes
  // before the form that holds its window.
  m_list->Gui::Core::Window::detach();
  Gui::Core::Form::onDetached();
}

void CGuiFormPack::onZOrderRefreshed() {
  if (CEGUI::Window* window = getCeguiWindow()) {
    window->setAlwaysOnTop(true);
    window->moveToFront();
  }
}

void CGuiFormPack::show() {
  if (!m_initialised) {
    queryBag(1, 0, 2, 0, std::string(), CGuiCtrlPackClothes::PageSize);
    m_initialised = true;
    if (auto* radio =
            dynamic_cast<CEGUI::RadioButton*>(isAttached() ? findCeguiWindow(m_windowName + "/Radio1") : nullptr))
      radio->setSelected(true);
    showSheet(0);
  } else {
    queryCurrentPage();
  }
  Gui::placePreviewWindow(m_windowName);
  showModal();
}

void CGuiFormPack::hide() {
  endModal();
  Gui::Core::Window::hide();
}

// Repeats the kept query, but with the sheet selected now, because queryBag() does not keep the
// sheet with the rest.
void CGuiFormPack::requery() {
  if (m_listener)
    m_listener->onQueryBag(m_lastPage, m_packSheet, m_lastCategory, m_lastKind, m_lastSort, m_lastText, m_lastPageSize);
}

void CGuiFormPack::setMoney(int gold, int silver) {
  setText(0, Ci::CUtility::fmtAsCeguiString("%d", gold));
  setText(1, Ci::CUtility::fmtAsCeguiString("%d", silver));
}

void CGuiFormPack::setItems(int pageCount, int page, const std::vector<Gui::_tPackItem>& items) {
  m_list->setItems(pageCount, page, items);
}

void CGuiFormPack::updateItem(const Gui::_tPackItem& item) { m_list->updateItem(item); }

void CGuiFormPack::setItems2(int pageCount, int page, const std::vector<Gui::_tPackItem>& items) {
  setItems(pageCount, page, items);
}

void CGuiFormPack::updateItem2(const Gui::_tPackItem& item) { updateItem(item); }

void CGuiFormPack::setItemImage(int bagId, const std::string& imageFile) { m_list->setItemImage(bagId, imageFile); }

void CGuiFormPack::refreshAfterRemove(int /*ignored1*/, int /*ignored2*/) { m_list->refreshAfterRemove(); }

void CGuiFormPack::queryCurrentPage() {
  queryBag(m_list->page(), m_list->category(), 2, 0, std::string(), CGuiCtrlPackClothes::PageSize);
}

void CGuiFormPack::queryItem(int bagId) {
  if (m_listener) m_listener->onQueryItem(bagId);
}

void CGuiFormPack::onTimer(float elapsed) {
  const int turn = Gui::heldTurn(m_windowName);
  // The sign of the turn gives the direction and 0 means no button is held. The angle grows with
  // the elapsed time, so the speed does not depend on how often the timer runs.
  if (m_listener && turn != 0) m_listener->onRotateAvatar(turn > 0, elapsed * Gui::TurnPerSecond);
}

void CGuiFormPack::queryBag(int page, int category, int kind, int sort, std::string text, int pageSize) {
  // Page 0 or less becomes 1, and the corrected number is also the one kept.
  if (page < 1) page = 1;
  if (m_listener) m_listener->onQueryBag(page, m_packSheet, category, kind, sort, text, pageSize);
  // Kept even without a listener, so a listener set later can still get this query. As this
  // follows the call, a requery() made from inside onQueryBag() would send the query before this
  // one.
  m_lastPage = page;
  m_lastCategory = category;
  m_lastKind = kind;
  m_lastSort = sort;
  m_lastText = text;
  m_lastPageSize = pageSize;
}

void CGuiFormPack::showSheet(int n) {
  if (n < 0 || n > 3) return;
  if (CEGUI::Window* list = findCeguiWindow(kListWindow)) {
    list->moveToFront();
    list->show();
  }
  // Only sheet 1 has the category radios, and it starts on the first of them.
  m_list->showRadios(n == 1);
  if (n == 1) m_list->selectFirstRadio();
  m_list->setCategory(kSheetCategory[n]);
}

void CGuiFormPack::onButton(int index) {
  switch (index) {
    case 0:
      if (m_listener) m_listener->onSaveAvatar();
      break;
    case 1:
      if (m_listener) m_listener->onUseItem();
      break;
    case 2:
      if (m_listener) m_listener->onClickedBtnRecharge();
      break;
    case 3:
      // hide() ends this window's modal state before the shop's show() begins its own.
      hide();
      if (IGuiShop* shop = m_mgr ? m_mgr->getShop() : nullptr) shop->show();
      if (m_listener) m_listener->onOpenShop();
      break;
    default: break;
  }
}

void CGuiFormPack::onRadio(int index) {
  // An unknown radio only puts the sheet number back to 5; nothing is queried and the view stays.
  if (index < 0 || index > 3) {
    m_packSheet = kFirstSheet;
    return;
  }
  // Must come before queryBag(), which reads the sheet from this field. Radio 2 gives sheet 7 and
  // asks for category 7.
  m_packSheet = kFirstSheet + index;
  queryBag(1, kSheetQueryCategory[index], 2, 0, std::string(), CGuiCtrlPackClothes::PageSize);
  showSheet(index);
}
