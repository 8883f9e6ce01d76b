/*
 * Runs the shop window, where a goods grid and a cart take turns in front, beside a preview avatar
 * and a choice of model. onRadio() sets m_sheet and m_queryGender, sends a query through
 * queryGoods(), which reads both, and lets showSheet() arrange the windows. The goods arrive later
 * through addItem() and go to the grid. The grid and the cart are attached after the form and
 * detached before it. Closing with hide() empties the cart.
 */
#include "vela_forms/forms/social_shop/FormShop.h"

#include "gui/IGuiMgr.h"
#include "gui/IGuiShellWindows.h"
#include "stagecore/CUtility.h"
#include "vela_forms/core/GuiParticles.h"
#include "vela_forms/forms/social_shop/ShopRows.h"

namespace {

const CEGUI::String kGridWindow("ShopRecommendCtrl");
const CEGUI::String kCartWindow("ShopCarCtrl");
const int kGridRadios = 10;
const size_t kEditDigits = 9;

void showWindow(CEGUI::Window* window, bool visible) {
  if (window) window->setVisible(visible);
}

void toFront(CEGUI::Window* window) {
  if (!window) return;
  window->moveToFront();
  window->show();
}

// Builds the name of a numbered child: "/Radio" and 3 give "ShopRecommendCtrl/Radio3".
CEGUI::String gridChild(const char* kind, int n) {
  return kGridWindow + kind + CEGUI::PropertyHelper<int>::toString(n);
}

}  // namespace

CGuiFormShop::CGuiFormShop() : m_grid(new CGuiCtrlRecommend(this)), m_cart(new CGuiCtrlShopCar(this)) {
  setDraggable(true);
}

CGuiFormShop::~CGuiFormShop() {
  delete m_cart;
  delete m_grid;
}

void CGuiFormShop::setListener(void* listener) { m_listener = static_cast<IGuiShop::IListener*>(listener); }

IGuiShop::IListener* CGuiFormShop::getListener() { return m_listener; }

// Null while the shop is detached; showWindow() accepts that.
CEGUI::Window* CGuiFormShop::child(const char* name) const {
  return isAttached() ? findCeguiWindow(m_windowName + name) : nullptr;
}

void CGuiFormShop::select(const CEGUI::String& radio) {
  // A missing window or one that is no radio button gives null here, and the call does nothing.
  if (auto* button = dynamic_cast<CEGUI::RadioButton*>(findCeguiWindow(radio))) button->setSelected(true);
}

void CGuiFormShop::onAttached() {
  Gui::Core::Form::onAttached();
  if (findCeguiWindow(kGridWindow)) m_grid->attachByName(kGridWindow);
  if (findCeguiWindow(kCartWindow)) m_cart->attachByName(kCartWindow);
}

void CGuiFormShop::onDetached() {
  // The qualified calls run the base class's detach() even if the controls override it.
  m_cart->Gui::Core::Window::detach();
  m_grid->Gui::Core::Window::detach();
  Gui::Core::Form::onDetached();
}

void CGuiFormShop::onZOrderRefreshed() {
  if (CEGUI::Window* window = getCeguiWindow()) {
    window->setAlwaysOnTop(true);
    window->moveToFront();
  }
}

// ---- the window's operations --------------------------------------------------------------------

void CGuiFormShop::show() {
  // Only the first show queries goods and picks sheet 0; later ones come back to the sheet and
  // page left behind.
  if (!m_initialised) {
    queryGoods(1, 0, 2, 0, std::string(), CGuiCtrlRecommend::PageSize);
    m_initialised = true;
    if (isAttached()) select(m_windowName + "/Radio1");
    showSheet(0);
  }
  Gui::placePreviewWindow(m_windowName);
  showModal();
}

void CGuiFormShop::hide() {
  // The cart does not survive closing the shop, and that includes the way to the pack through
  // openPack().
  m_cart->empty();
  endModal();
  Gui::Core::Window::hide();
}

void CGuiFormShop::showTip(const std::string& text) {
  IGuiMsgTips* tips = m_mgr ? m_mgr->getMsgTips() : nullptr;
  if (tips) tips->addTip(Ci::CUtility::CeguiString2mbc(m_windowName), text, "", 4.0f, 256);
}

// Changes the grid, the radio and the gender of later queries together. The listener is not told
// and no query is sent.
void CGuiFormShop::setModelGender(bool male) {
  m_grid->setModelGender(male);
  selectModelRadio(male);
}

void CGuiFormShop::openPack() {
  // hide() ends the modal state here before the pack's show() begins its own.
  hide();
  if (IGuiPack* pack = m_mgr ? m_mgr->getPack() : nullptr) pack->show();
  if (m_listener) m_listener->onOpenPack();
}

void CGuiFormShop::showCart() {
  // Has to come first: the first show() brings the grid to the front, which would undo the switch
  // to the cart below.
  show();
  setModelChoiceVisible(false);
  if (isAttached()) select(m_windowName + "/Radio5");
  showWindow(findCeguiWindow(kGridWindow), false);
  toFront(findCeguiWindow(kCartWindow));
}

void CGuiFormShop::setMoney(int gold, int silver) {
  setText(0, Ci::CUtility::fmtAsCeguiString("%d", gold));
  setText(1, Ci::CUtility::fmtAsCeguiString("%d", silver));
}

void CGuiFormShop::addItem(int pageCount, int page, const std::vector<Gui::_tShopItem>& goods) {
  m_grid->setItems(pageCount, page, goods);
}

void CGuiFormShop::updateItem(const Gui::_tShopItem& goods) { m_grid->updateItem(goods); }

void CGuiFormShop::addItem2(int pageCount, int page, const std::vector<Gui::_tShopItem>& goods) {
  addItem(pageCount, page, goods);
}

void CGuiFormShop::updateItem2(const Gui::_tShopItem& goods) { updateItem(goods); }

void CGuiFormShop::setItemImage(int goodsId, const std::string& imageFile) { m_grid->setItemImage(goodsId, imageFile); }

void CGuiFormShop::clearCart(bool keep, int /*ignored*/) {
  if (!keep) m_cart->empty();
}

void CGuiFormShop::resetGiveItem() {
  if (IGuiGiveItem* give = m_mgr ? m_mgr->getGiveItem() : nullptr) give->reset(0, 0);
}

void CGuiFormShop::addCartItem(int goodsId, const std::string& name, int gold, int silver, int days, int count,
                               const std::string& picture) {
  m_cart->addEntry(goodsId, name, gold, silver, days, count, picture);
}

bool CGuiFormShop::getCartItem(int goodsId, Gui::_tItemBuyInfo* info) { return m_cart->getEntry(goodsId, info); }

// ---- own operations -------------------------------------------------------------------------------

void CGuiFormShop::onTimer(float elapsed) {
  const int turn = Gui::heldTurn(m_windowName);
  // The angle is proportional to the elapsed time, so the turning speed does not depend on the
  // timer's rate.
  if (m_listener && turn != 0) m_listener->onRotateAvatar(turn > 0, elapsed * Gui::TurnPerSecond);
}

void CGuiFormShop::openGiveItem(int goodsId, int type, const CEGUI::String& name, const CEGUI::String& picture,
                                int days, int gold, int silver) {
  if (IGuiGiveItem* give = m_mgr ? m_mgr->getGiveItem() : nullptr)
    give->show(goodsId, type, name, picture, days, gold, silver);
}

void CGuiFormShop::queryGoods(int page, int category, int kind, int sort, std::string text, int pageSize) {
  if (page < 1) page = 1;
  // The caller's kind counts only on sheet 0. Elsewhere m_queryGender takes its place: with kind
  // 2, sheet 0 sends 2, while sheet 2 sends the 3 that onRadio() has set.
  if (m_listener)
    m_listener->onQueryGoods(page, m_sheet, category, m_sheet == 0 ? kind : m_queryGender, sort, text, pageSize);
}

// ---- sheets and the model choice ------------------------------------------------------------------

void CGuiFormShop::setModelChoiceVisible(bool visible) {
  showWindow(child("/Radio6"), visible);
  showWindow(child("/Radio7"), visible);
  showWindow(findCeguiWindow(kGridWindow + "/Combobox1"), visible);
}

void CGuiFormShop::selectModelRadio(bool male) {
  // Set even while detached, when there is no radio to select, so the next query still carries the
  // right model: 1 for male, 0 for female.
  m_queryGender = male ? 1 : 0;
  if (isAttached()) select(m_windowName + (male ? "/Radio6" : "/Radio7"));
}

// Only arranges windows and the grid's filter; querying is left to the caller.
void CGuiFormShop::showSheet(int n) {
  // Hidden for every sheet first; only 1, 5 and 6 show the choice again.
  setModelChoiceVisible(false);
  CEGUI::Window* grid = findCeguiWindow(kGridWindow);
  CEGUI::Window* cart = findCeguiWindow(kCartWindow);
  auto gridRadios = [](int from, bool visible) {
    for (int i = from; i <= kGridRadios; ++i) showWindow(findCeguiWindow(gridChild("/Radio", i)), visible);
  };
  switch (n) {
    case 0:
    case 1:
    case 2:
    case 3:
      if (n == 1) setModelChoiceVisible(true);
      showWindow(cart, false);
      if (n <= 1) select(gridChild("/Radio", 1));
      // Sheet 0 hides radios 2 to 10 and leaves the first as it is, sheet 1 shows all ten, and
      // sheets 2 and 3 hide all ten.
      gridRadios(n == 0 ? 2 : 1, n == 1);
      toFront(grid);
      m_grid->resetFilter();
      break;
    case 4:
      if (isAttached()) select(m_windowName + "/Radio5");
      showWindow(grid, false);
      toFront(cart);
      break;
    case 5:
    case 6:
      // 5 and 6 are the two model radios, not sheets of their own: the grid and cart keep their
      // places and only the grid's first radio is selected again.
      setModelChoiceVisible(true);
      select(gridChild("/Radio", 1));
      break;
    default: break;
  }
}

// ---- input ----------------------------------------------------------------------------------------

void CGuiFormShop::onButton(int index) {
  switch (index) {
    case 0:
      if (m_listener) m_listener->onResetAvatar();
      break;
    case 2:
    case 3:
      // With something in the cart both buttons open the message box, which learns from the flag
      // whether it was button 3. With an empty cart, 2 goes to the pack and 3 closes the shop.
      if (m_cart->getItemCount() > 0) {
        if (IGuiShopCarMsg* box = m_mgr ? m_mgr->getShopCarMsg() : nullptr) box->show(index == 3);
      } else if (index == 2) {
        openPack();
      } else {
        // No cell may keep an image of the imagesets about to go.
        for (Gui::Core::ListCtrl* list :
             {static_cast<Gui::Core::ListCtrl*>(m_grid), static_cast<Gui::Core::ListCtrl*>(m_cart)})
          for (Gui::Core::Window* row : list->getRows()) row->setImage(0, CEGUI::String());
        CGuiImageFiles::unloadAll(CGuiImageFiles::getList());
        // The steps of hide() without emptying the cart, which has no entries on this path.
        endModal();
        Gui::Core::Window::hide();
      }
      break;
    case 4:
      if (m_listener) m_listener->onClickedBtnRecharge();
      break;
    default: break;
  }
}

void CGuiFormShop::onRadio(int index) {
  const int query = CGuiCtrlRecommend::PageSize;
  switch (index) {
    case 0: m_sheet = 0; break;
    case 1: {
      m_sheet = 1;
      // The model comes from the grid, so returning to this sheet keeps the last choice.
      // selectModelRadio() also sets m_queryGender, which the query below needs.
      const bool male = m_grid->modelGender() == 1;
      if (m_listener) m_listener->onChangeModel(male);
      selectModelRadio(male);
      break;
    }
    case 2:
    case 3:
      m_sheet = index;
      m_queryGender = 3;
      break;
    case 5:
    case 6:
      // m_sheet stays as it is, so the new model's goods are asked for on the current sheet.
      if (m_listener) m_listener->onChangeModel(index == 5);
      m_queryGender = index == 5 ? 1 : 0;
      break;
    // Radio 4, the cart, and unknown indexes end here without a query.
    default: showSheet(index); return;
  }
  // Sent after the switch because queryGoods() reads the sheet and gender set there. It starts
  // again at page 1, category 0 and with no search text.
  queryGoods(1, 0, 2, 0, std::string(), query);
  showSheet(index);
}

void CGuiFormShop::onEditChanged(int index, const CEGUI::String& text) {
  if (index != 1) return;
  // A refused text empties the whole box instead of bringing back the previous one: typing a
  // letter after "12" leaves nothing.
  if (!Gui::isDigitsText(Ci::CUtility::CeguiString2mbc(text), kEditDigits, true))
    setEditText(1, CEGUI::String(), false);
}
