/*
 * Gives the microphone order, user and manager lists of a room their shared row behaviour, and
 * each its own button. CGuiCtrlRoomRows ties the row windows to the player card and turns clicks,
 * hovering and right presses into calls that carry the player id from numbers[0]; rows without
 * numbers are ignored. What a right press offers is left to menu(), which receives the listener
 * and the id. The user list adds a search box whose text also decides the look of its button. The
 * listener and the search itself belong to the owning form.
 */
#include "vela_forms/forms/lobby_room_stage/CtrlRoomPlayerLists.h"

#include "gui/IGuiSocialWindows.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/Root.h"
#include "vela_forms/core/Tooltip.h"

namespace {

const char* const kPlayerCard = "TooltipPlayerinfoCard";
const char* const kPlaceholder = "请输入玩家昵称或号码";
// The entries line up by index with both image tables below, so the three must keep the same order
// and length. Pushed and pushed-off share a picture, as do normal and disabled.
const char* const kImageProperties[] = {"NormalImage", "HoverImage", "PushedImage", "PushedOffImage", "DisabledImage"};
const char* const kClearImages[] = {"set:Skin2 image:BtnClearNormal", "set:Skin2 image:BtnClearHover",
                                    "set:Skin2 image:BtnClearPushed", "set:Skin2 image:BtnClearPushed",
                                    "set:Skin2 image:BtnClearNormal"};
const char* const kSearchImages[] = {"set:Skin2 image:BtnSearchNormal", "set:Skin2 image:BtnSearchHover",
                                     "set:Skin2 image:BtnSearchPushed", "set:Skin2 image:BtnSearchPushed",
                                     "set:Skin2 image:BtnSearchNormal"};

Gui::Core::Tooltip* playerCard() { return Gui::Core::Root::getSingleton()->getTooltip(kPlayerCard); }

}  // namespace

// ---- shared --------------------------------------------------------------------------------

CGuiCtrlRoomRows::CGuiCtrlRoomRows(CGuiRoomListsOwner* form) : m_form(form) {}

// The derived list is already destroyed here, so virtual calls made while detaching resolve to
// this class.
CGuiCtrlRoomRows::~CGuiCtrlRoomRows() { ListCtrl::detach(); }

// Detaching first drops the card's old registrations, so that attaching again leaves one
// per row window.
void CGuiCtrlRoomRows::onAttached() {
  ListCtrl::onAttached();
  EventProxy::attach(m_windowName);
  if (Gui::Core::Tooltip* card = playerCard()) {
    // Row windows are named from "Item1", not "Item0". The card is tied to these fixed windows,
    // not to players, so the player is looked up on entering a row.
    for (int n = 1; n <= RowWindows; ++n) {
      const CEGUI::String row = m_windowName + "/Item" + CEGUI::PropertyHelper<int>::toString(n);
      card->removeTarget(row);
      card->addTarget(row, 1);
    }
  }
}

void CGuiCtrlRoomRows::onDetached() {
  EventProxy::detach();
  ListCtrl::onDetached();
}

// Null when there is no form, so each user of the result checks it first.
IGuiRoomControl::IListener* CGuiCtrlRoomRows::listener() const { return m_form ? m_form->listener() : nullptr; }

CEGUI::Window* CGuiCtrlRoomRows::child(const char* name) const {
  return isAttached() ? findCeguiWindow(m_windowName + "/" + name) : nullptr;
}

// A row window that shows no row clears the selection and reports nothing.
void CGuiCtrlRoomRows::select(int index) {
  setSelected(index);
  const Item* row = getItem(index);
  IGuiRoomControl::IListener* heard = listener();
  if (row && !row->numbers.empty() && heard) heard->onSelectPlayer(row->numbers[0]);
}

void CGuiCtrlRoomRows::onItemClicked(int index) { select(index); }

// A double click does no more than a single one: it selects the row and reports the player.
void CGuiCtrlRoomRows::onItemDoubleClicked(int index) { select(index); }

void CGuiCtrlRoomRows::onItemEnter(int index) {
  const Item* row = getItem(index);
  if (!row || row->numbers.empty()) return;
  // The cast gives null both when the card is absent and when it is of another kind, so one test
  // covers the two cases.
  if (auto* card = dynamic_cast<IGuiToolTip*>(playerCard())) card->requestInfo(row->numbers[0]);
}

// The menu is for the row under the mouse; the selection is not changed.
void CGuiCtrlRoomRows::onItemRightDown(int index) {
  const Item* row = getItem(index);
  IGuiRoomControl::IListener* heard = listener();
  if (row && !row->numbers.empty() && heard) menu(*heard, row->numbers[0]);
}

// ---- microphone order ----------------------------------------------------------------------

CGuiCtrlRoomMicOrdlist::CGuiCtrlRoomMicOrdlist(CGuiRoomListsOwner* form) : CGuiCtrlRoomRows(form) {}

CGuiCtrlRoomMicOrdlist::~CGuiCtrlRoomMicOrdlist() = default;

void CGuiCtrlRoomMicOrdlist::onButton(int index) {
  IGuiRoomControl::IListener* heard = listener();
  if (index != 0 || !heard) return;
  // The form's queue state decides, not the caption: a queued user leaves the order, any other
  // asks to join it.
  if (m_form && m_form->inMicOrder())
    heard->onLeaveMicOrder();
  else
    heard->onClickedBtnJoinMic();
}

// Changes the caption alone. A press reads inMicOrder() from the form, so the form has to call
// this whenever that state changes to keep the two in step.
void CGuiCtrlRoomMicOrdlist::setInMicOrder(bool queued) {
  if (CEGUI::Window* button = child("Button1"))
    button->setText(Ci::CUtility::mbc2CeguiString(queued ? "离开麦序" : "点歌上麦"));
}

// ---- users ---------------------------------------------------------------------------------

CGuiCtrlRoomPlayerlist::CGuiCtrlRoomPlayerlist(CGuiRoomListsOwner* form)
    : CGuiCtrlRoomRows(form), m_placeholder(kPlaceholder) {}

CGuiCtrlRoomPlayerlist::~CGuiCtrlRoomPlayerlist() = default;

// The rows take the mouse themselves, for the card and the menus.
void CGuiCtrlRoomPlayerlist::onAttached() {
  CGuiCtrlRoomRows::onAttached();
  for (int n = 1; n <= RowWindows; ++n) {
    const std::string row = "Item" + std::to_string(n);
    if (CEGUI::Window* window = child(row.c_str())) window->setMousePassThroughEnabled(false);
  }
  // Losing the focus is what brings the hint back into an empty box, through evEditDeactivated().
  subscribeNamed(m_windowName + "/Edit1", CEGUI::Window::EventDeactivated, &CGuiCtrlRoomPlayerlist::evEditDeactivated,
                 this);
}

// Each state picture is set on its own. A property the button lacks, or a picture the skin lacks,
// is passed over and the rest still change.
void CGuiCtrlRoomPlayerlist::setButtonImages(bool clear) const {
  CEGUI::Window* button = child("Button1");
  if (!button) return;
  const char* const* images = clear ? kClearImages : kSearchImages;
  for (int i = 0; i < 5; ++i)
    if (button->isPropertyPresent(kImageProperties[i]) && Ci::CeguiCompat::findImage(images[i]))
      Ci::CeguiCompat::setProperty(button, kImageProperties[i], images[i]);
}

// Empties the box and gives it the focus; the change reports the empty search.
void CGuiCtrlRoomPlayerlist::onButton(int index) {
  if (index != 0) return;
  // The last argument asks for the focus here; the other calls in this class pass false and leave
  // it where it is.
  setEditText(0, CEGUI::String(), true);
  setButtonImages(false);
}

void CGuiCtrlRoomPlayerlist::onEditChanged(int index, const CEGUI::String& text) {
  if (index != 0) return;
  const std::string gbk = Ci::CUtility::CeguiString2mbc(text);
  // The hint written into the box also counts as a change, so it is stopped here; otherwise it
  // would be searched as a nickname.
  if (gbk == m_placeholder) {
    setButtonImages(false);
    return;
  }
  // Typing "ab" shows the clear pictures and searches for "ab". Deleting it brings the search
  // pictures back and sends an empty search, which lets the form drop the filter.
  setButtonImages(!gbk.empty());
  if (m_form) m_form->searchUsers(gbk);
}

void CGuiCtrlRoomPlayerlist::onEditAccepted(int index, const CEGUI::String& text) {
  // Accepting the text searches again even if it has not changed since onEditChanged() last sent
  // it.
  if (index == 0 && m_form) m_form->searchUsers(Ci::CUtility::CeguiString2mbc(text));
}

void CGuiCtrlRoomPlayerlist::onEditClick(int index, const CEGUI::String& text) {
  if (index == 0 && Ci::CUtility::CeguiString2mbc(text) == m_placeholder) setEditText(0, CEGUI::String(), false);
}

bool CGuiCtrlRoomPlayerlist::evEditDeactivated(const CEGUI::EventArgs&) {
  if (getEditText(0).empty()) setEditText(0, Ci::CUtility::mbc2CeguiString(m_placeholder), false);
  // Returning true tells CEGUI that the event was handled.
  return true;
}

// ---- managers ------------------------------------------------------------------------------

CGuiCtrlRoomManagelist::CGuiCtrlRoomManagelist(CGuiRoomListsOwner* form) : CGuiCtrlRoomRows(form) {}

CGuiCtrlRoomManagelist::~CGuiCtrlRoomManagelist() = default;

// The single button asks the listener for the manager window; without a listener the press is
// dropped.
void CGuiCtrlRoomManagelist::onButton(int index) {
  IGuiRoomControl::IListener* heard = listener();
  if (index == 0 && heard) heard->onClickedBtnManage();
}
