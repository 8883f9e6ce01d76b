/*
 * Keeps a list of players whose rows carry the player id as their first number, and ties it to the
 * player card and to a hinted edit box. Attaching registers the rows as hover targets of the card
 * and watches the box for losing focus. The hint is put into an empty box on deactivation and
 * taken out again on a click.
 */
#include "vela_forms/forms/social_shop/FriendRows.h"

#include "basekit/CUtility.h"
#include "stagecore/CUtility.h"
#include "vela_forms/core/Root.h"
#include "vela_forms/core/Tooltip.h"

namespace {

const char* const kPlayerCard = "TooltipPlayerinfoCard";
const int kShortNameBytes = 8;

}  // namespace

CEGUI::String nameWithId(const std::string& name, int playerId) {
  return Ci::CUtility::mbc2CeguiString(name + "(" + std::to_string(playerId) + ")");
}

// Cut on a character boundary: a halved double-byte character would garble the name.
std::string shortFriendName(const std::string& name) {
  if (static_cast<int>(name.size()) < kShortNameBytes) return name;
  return Co::CUtility::divideString(name, 0, kShortNameBytes, 0) + "...";
}

CGuiCtrlFriendRows::CGuiCtrlFriendRows(CGuiFriendListOwner* owner, const char* hint) : m_owner(owner), m_hint(hint) {}

// Detached here because virtual calls no longer reach this class's onDetached once this destructor
// has ended.
CGuiCtrlFriendRows::~CGuiCtrlFriendRows() { ListCtrl::detach(); }

void CGuiCtrlFriendRows::onAttached() {
  ListCtrl::onAttached();
  EventProxy::attach(m_windowName);
  if (Gui::Core::Tooltip* card = Gui::Core::Root::getSingleton()->getTooltip(kPlayerCard)) {
    for (int n = 1; n <= CardRows; ++n) {
      const CEGUI::String row = m_windowName + "/Item" + CEGUI::PropertyHelper<int>::toString(n);
      // Removed first, so a row still registered from an earlier attach is registered afresh.
      card->removeTarget(row);
      card->addTarget(row, 2);
    }
  }
  subscribeNamed(m_windowName + "/Edit1", CEGUI::Window::EventDeactivated, &CGuiCtrlFriendRows::evEditDeactivated,
                 this);
}

void CGuiCtrlFriendRows::onDetached() {
  EventProxy::detach();
  ListCtrl::onDetached();
}

int CGuiCtrlFriendRows::playerAt(int index) const {
  const Item* item = getItem(index);
  return item && !item->numbers.empty() ? item->numbers[0] : -1;
}

void CGuiCtrlFriendRows::removePlayer(int playerId) {
  const std::vector<Item*> found = findItems(playerId);
  // Further rows of the same player stay; an unknown player changes nothing.
  if (!found.empty()) removeItem(found.front()->index);
}

void CGuiCtrlFriendRows::askCard(int index) const {
  if (!getItem(index)) return;
  // The cast of a null tooltip is null too, so one test covers a missing card and one of another
  // type.
  auto* card = dynamic_cast<IGuiToolTip*>(Gui::Core::Root::getSingleton()->getTooltip(kPlayerCard));
  if (card) card->requestInfo(playerAt(index));
}

bool CGuiCtrlFriendRows::evEditDeactivated(const CEGUI::EventArgs&) {
  if (getEditText(0).empty()) setEditText(0, Ci::CUtility::mbc2CeguiString(m_hint), false);
  return false;
}

void CGuiCtrlFriendRows::onEditClick(int index, const CEGUI::String& text) {
  // Text the user typed differs from the hint and survives the click.
  if (index == 0 && Ci::CUtility::CeguiString2mbc(text) == m_hint) setEditText(0, CEGUI::String(), false);
}
