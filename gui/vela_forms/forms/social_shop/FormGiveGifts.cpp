/*
 * Runs the dialog that gives a chosen gift, in a chosen count, to one player. The client sets the
 * player and the gifts, then opens the dialog with setPosition; chooseGift records the choice and
 * onOK checks everything and reports it. Both setGifts and setPosition forget the chosen gift, so
 * chooseGift has to come after them. The count is read from the edit at the moment of confirming.
 */
#include "vela_forms/forms/social_shop/FormGiveGifts.h"

#include "gui/IGuiMgr.h"
#include "stagecore/CUtility.h"
#include "vela_forms/core/Log.h"
#include "vela_forms/forms/social_shop/GiftRows.h"

namespace {

const CEGUI::String kListWindow("GiftsListCtrl");

}  // namespace

CGuiFormGiveGifts::CGuiFormGiveGifts() : m_list(new CGuiCtrlGiftsListCtrl(this)) {}

CGuiFormGiveGifts::~CGuiFormGiveGifts() {
  delete m_list;
  m_list = nullptr;
}

void CGuiFormGiveGifts::setListener(void* listener) { m_listener = static_cast<IGuiGiveGifts::IListener*>(listener); }

// Looked up afresh on each use, so no pointer to the window is kept; callers have to expect null.
CEGUI::Window* CGuiFormGiveGifts::countList() const { return findCeguiWindow(m_countListName); }

void CGuiFormGiveGifts::onAttached() {
  Gui::Core::Form::onAttached();
  // Subscribed only when the drop-down exists in the layout.
  if (countList()) {
    subscribeNamed(m_countListName, CEGUI::Window::EventMouseClick, &CGuiFormGiveGifts::evCountClick, this);
    subscribeNamed(m_countListName, CEGUI::Window::EventDeactivated, &CGuiFormGiveGifts::evCountDeactivated, this);
  }
  if (findCeguiWindow(kListWindow)) m_list->attachByName(kListWindow);
  Gui::fillCountList(countList());
}

void CGuiFormGiveGifts::onDetached() {
  if (m_list) m_list->Gui::Core::Window::detach();
  Gui::Core::Form::onDetached();
}

// ---- opening ----------------------------------------------------------------------------------

void CGuiFormGiveGifts::setPosition(const CEGUI::UVector2& position) {
  // Opens the dialog as well as placing it; without a CEGUI window it does neither.
  CEGUI::Window* window = getCeguiWindow();
  if (!window) return;
  if (window->getPosition() != position) window->setPosition(position);
  // A gift chosen during an earlier opening must not be sent by this one.
  m_giftId = 0;
  showModal();
}

void CGuiFormGiveGifts::hide() {
  endModal();
  Gui::Core::Window::hide();
}

void CGuiFormGiveGifts::setPlayerId(int playerId) { m_playerId = playerId; }

void CGuiFormGiveGifts::setGiftImage(int id, const std::string& file) { m_list->setGiftImage(id, file); }

void CGuiFormGiveGifts::setGifts(const std::vector<Gui::_tGuiRoomGift>& gifts, bool hideSpecial) {
  m_giftId = 0;
  m_list->setGifts(gifts, hideSpecial);
}

void CGuiFormGiveGifts::chooseGift(int giftId) { m_giftId = giftId; }

// ---- count ------------------------------------------------------------------------------------

bool CGuiFormGiveGifts::evCountClick(const CEGUI::EventArgs&) {
  Gui::pickIntoEdit(countList(), *this, 0);
  // False leaves the click unhandled for CEGUI, unlike the deactivation handler below.
  return false;
}

bool CGuiFormGiveGifts::evCountDeactivated(const CEGUI::EventArgs&) {
  // Losing activation closes the drop-down without a pick.
  if (CEGUI::Window* list = countList()) list->hide();
  return true;
}

void CGuiFormGiveGifts::onButton(int index) {
  if (index == 0) Gui::toggleList(countList());
}

void CGuiFormGiveGifts::onEditChanged(int index, const CEGUI::String& text) {
  // Only the count edit is checked.
  if (index != 0) return;
  const std::string typed = Ci::CUtility::CeguiString2mbc(text);
  Gui::keepOrRestore(*this, 0, typed, Gui::isCountText(typed, MaxCountDigits, true), m_lastCount);
}

// ---- sending ----------------------------------------------------------------------------------

void CGuiFormGiveGifts::onOK() {
  // Id 0 means no player was set. The user cannot correct that here, so the dialog closes.
  if (m_playerId == 0) {
    Gui::Core::guiLog(1, "Give gifts error:player index is invalid.");
    endModal();
    Gui::Core::Window::hide();
    return;
  }
  const int count = Gui::leadingNumber(Ci::CUtility::CeguiString2mbc(getEditText(0)));
  // Tested before the gift, so a bad count gives its tip even when nothing is chosen. The dialog
  // stays open for another try, also when no tip window is available.
  if (count < 1) {
    IGuiMsgTips* tips = m_mgr ? m_mgr->getMsgTips() : nullptr;
    if (tips)
      tips->addTip(Ci::CUtility::CeguiString2mbc(m_windowName + "/Edit1"), "数量非法，请重新输入", "", 3.0f, 256);
    return;
  }
  // Nothing chosen since the dialog was filled or opened: nothing is charged.
  if (m_giftId == 0) return;
  // The listener runs while the dialog is still open. Player 7, gift 12 and count 3 give
  // onGiveGift(7, 12, 3); without a listener the dialog just closes.
  if (m_listener) m_listener->onGiveGift(m_playerId, m_giftId, count);
  endModal();
  Gui::Core::Window::hide();
}
