/*
 * Keeps a paged list of gifts sorted by count, and the window with the tabs around it. The window
 * passes each gift to the list control, which builds a row, finds its place by reading the counts
 * back from the rows already there, and then updates the page count and label. Hovering over a
 * name looks up the player id stored in the row and asks the shared tooltip card for it. The
 * window owns the list control, attaching it after itself and detaching it before itself.
 */
#include "vela_forms/forms/lobby_room_stage/FormRankingList.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "gui/IGuiSocialWindows.h"
#include "stagecore/CUtility.h"
#include "vela_forms/core/Root.h"
#include "vela_forms/core/Tooltip.h"

namespace {

const CEGUI::String kListWindow("RankinglistGiftCtrl");
const char* const kCardName = "TooltipPlayerinfoCard";

CEGUI::String number(int n) { return CEGUI::PropertyHelper<int>::toString(n); }

}  // namespace

// ---- the list ---------------------------------------------------------------------------

CGuiCtrlRankingList::CGuiCtrlRankingList(CGuiFormRankingList* owner)
    : m_owner(owner), m_pages(PageSize, Gui::CListPages::BoxRule{4, false}) {
  // Row events come from the name: the mouse on it asks the player card.
  m_eventSuffix = "/Text1";
}

// The qualifier picks the window's detach, as EventProxy has one too. Called here, virtual calls
// still reach this class's overrides, which they no longer would from a base destructor.
CGuiCtrlRankingList::~CGuiCtrlRankingList() { Gui::Core::Window::detach(); }

void CGuiCtrlRankingList::onAttached() {
  Gui::Core::ListCtrl::onAttached();
  Gui::Core::EventProxy::attach(m_windowName);
  // Without the card the list still works; its names just get no tooltip.
  Gui::Core::Tooltip* card = Gui::Core::Root::getSingleton()->getTooltip(kCardName);
  if (!card) return;
  for (int n = 1; n <= PageSize; ++n) {
    const CEGUI::String name = m_windowName + "/Item" + number(n) + "/Text1";
    CEGUI::Window* text = findCeguiWindow(name);
    if (!text) continue;
    // The name text must take the mouse itself, or hovering over it would go to the window behind.
    text->setMousePassThroughEnabled(false);
    // Removed before it is added, so that attaching again does not register the same name twice.
    card->removeTarget(name);
    card->addTarget(name, Gui::Core::Tooltip::PlaceRight);
  }
}

void CGuiCtrlRankingList::onDetached() {
  Gui::Core::EventProxy::detach();
  Gui::Core::ListCtrl::onDetached();
}

// A picture that gives no imageset leaves an empty image, so that a row window does not
// keep the picture of the row it showed before.
CGuiCtrlRankingList::Item CGuiCtrlRankingList::buildRow(const Gui::_tGuiRankingListGiftItem& item) {
  // The positions matter to other methods: numbers[0] is the gift id that addGiftRank searches
  // for, numbers[1] the player id that onItemEnter asks for, and texts[1] the count that
  // shownCount reads back.
  Item row;
  row.numbers = {item.giftId, item.playerId};
  std::string imageset, made;
  if (!item.giftPicture.empty()) made = Gui::Core::Window::createImagesetFromFile(item.giftPicture, imageset);
  row.images = {made.empty() ? CEGUI::String()
                             : Ci::CUtility::fmtAsCeguiString("set:%s image:full_image", made.c_str())};
  row.texts = {Ci::CUtility::mbc2CeguiString(item.playerName), Ci::CUtility::fmtAsCeguiString("%d", item.giftCount),
               Ci::CUtility::mbc2CeguiString(item.extraText)};
  return row;
}

// The count as the row shows it.
int CGuiCtrlRankingList::shownCount(const Item& row) {
  // A row without a count text ranks as 0, and so does a text with no leading number, for which
  // strtol gives 0.
  if (row.texts.size() < 2) return 0;
  const std::string text = Ci::CUtility::CeguiString2mbc(row.texts[1]);
  errno = 0;
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (errno == ERANGE || value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

void CGuiCtrlRankingList::addGiftRank(const Gui::_tGuiRankingListGiftItem& item) {
  // The old row goes first, so a changed count moves the gift up or down instead of listing it
  // twice.
  const std::vector<Item*> same = findItems(item.giftId);
  if (!same.empty()) removeItem(same.front()->index);
  const Item row = buildRow(item);
  const int count = getItemCount();
  int position = count;
  for (int i = 0; i < count; ++i) {
    // The strict comparison puts a newcomer behind its equals: with counts 9, 7, 7, 3 a new 7
    // stops at the 3 and is inserted at position 3. If no row is lower, it goes to the end.
    if (shownCount(*getItem(i)) < item.giftCount) {
      position = i;
      break;
    }
  }
  insertItem(position, row);
  // The pages must be recounted before the label is drawn from them.
  m_pages.recount(getItemCount());
  updatePageLabel();
}

void CGuiCtrlRankingList::clearRanks() {
  m_pages.reset();
  setText(0, "0/0");
  clear();
}

void CGuiCtrlRankingList::updatePageLabel() { m_pages.show(*this, 0); }

void CGuiCtrlRankingList::onButton(int index) {
  switch (index) {
    case 0: m_pages.previous(); break;
    case 1: m_pages.next(); break;
    case 2: m_pages.gotoTyped(Ci::CUtility::CeguiString2mbc(getEditText(0))); break;
    default: break;
  }
  updatePageLabel();
}

void CGuiCtrlRankingList::onEditChanged(int index, const CEGUI::String& text) {
  if (index == 0) m_pages.checkBox(*this, 0, text);
}

void CGuiCtrlRankingList::onItemEnter(int index) {
  const Item* row = getItem(index);
  if (!row || row->numbers.size() < 2) return;
  // The cast gives null both for a missing card and for a tooltip without the IGuiToolTip
  // interface.
  auto* card = dynamic_cast<IGuiToolTip*>(Gui::Core::Root::getSingleton()->getTooltip(kCardName));
  if (card) card->requestInfo(row->numbers[1]);
}

// ---- the window -----------------------------------------------------------------------------

CGuiFormRankingList::CGuiFormRankingList() : m_list(new CGuiCtrlRankingList(this)) {}

CGuiFormRankingList::~CGuiFormRankingList() {
  delete m_list;
  m_list = nullptr;
}

void CGuiFormRankingList::setListener(void* listener) {
  m_listener = static_cast<IGuiRankingList::IListener*>(listener);
}

void CGuiFormRankingList::onAttached() {
  Gui::Core::Form::onAttached();
  // A layout without the list window leaves the control unattached; it can still be filled, since
  // it exists from the constructor on.
  if (findCeguiWindow(kListWindow)) {
    m_list->attachByName(kListWindow);
    m_list->setVisible(true);
  }
}

void CGuiFormRankingList::onDetached() {
  // The list lets go of its window before the form does.
  if (m_list) m_list->Gui::Core::Window::detach();
  Gui::Core::Form::onDetached();
}

// Resets the view to the first tab and its list; making the panel itself visible is left to
// showList.
void CGuiFormRankingList::show() {
  m_list->setVisible(true);
  if (!isAttached()) return;
  if (auto* radio = dynamic_cast<CEGUI::RadioButton*>(findCeguiWindow(m_windowName + "/Radio1")))
    radio->setSelected(true);
}

void CGuiFormRankingList::addGiftRank(const Gui::_tGuiRankingListGiftItem& item) { m_list->addGiftRank(item); }

void CGuiFormRankingList::clear() { m_list->clearRanks(); }

// Without a listener nobody would answer: the rows stay.
void CGuiFormRankingList::showList() {
  if (m_listener) {
    // Cleared before the call, so that rows the listener adds from within onRefresh are kept.
    clear();
    m_listener->onRefresh();
  }
  if (isAttached()) setVisible(true);
}

void CGuiFormRankingList::hide() { Gui::Core::Window::hide(); }

// Only the first tab has a list; the other two hide it.
void CGuiFormRankingList::onRadio(int index) {
  if (index == 0)
    m_list->setVisible(true);
  else if (index == 1 || index == 2)
    m_list->setVisible(false);
}
