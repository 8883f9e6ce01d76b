/*
 * Shows stamps as one row per id and reports a clicked one to the owner's listener. setStamps
 * replaces the whole list and then asks the owner to show itself; setItemImage fills in a picture
 * by stamp id.
 */
#include "vela_forms/forms/social_shop/CtrlStampList.h"

#include "stagecore/CUtility.h"
#include "vela_forms/forms/social_shop/GiftRows.h"

CGuiCtrlStampList::CGuiCtrlStampList(IOwner* owner) : m_owner(owner) {}

CGuiCtrlStampList::~CGuiCtrlStampList() { Gui::Core::Window::detach(); }

void CGuiCtrlStampList::onAttached() {
  Gui::Core::ListCtrl::onAttached();
  Gui::Core::EventProxy::attach(m_windowName);
}

void CGuiCtrlStampList::onDetached() {
  Gui::Core::EventProxy::detach();
  Gui::Core::ListCtrl::onDetached();
}

CGuiCtrlStampList::Item CGuiCtrlStampList::buildRow(const Gui::_tStampItem& stamp) {
  using Ci::CUtility;
  Item row;
  const CEGUI::String picture = Gui::giftPicture(stamp.picture);
  if (!picture.empty()) row.images = {picture};
  // Gold goes before silver: 0 gold and 5 silver give the silver caption with the minutes, and a
  // stamp with neither price gets no tooltip.
  if (stamp.gold >= 1)
    row.tooltips = {
        CUtility::fmtAsCeguiString("%s, 价格: %d 金币, 时效: %d 分钟", stamp.name.c_str(), stamp.gold, stamp.minutes)};
  else if (stamp.silver >= 1)
    row.tooltips = {CUtility::fmtAsCeguiString("%s, 价格: %d 银币, 时效: %d 分钟", stamp.name.c_str(), stamp.silver,
                                               stamp.minutes)};
  // The id must stay in cell 0, where onItemClicked reads it.
  row.numbers = {stamp.id, stamp.gold, stamp.silver, stamp.minutes, stamp.kind};
  return row;
}

void CGuiCtrlStampList::setStamps(const std::vector<Gui::_tStampItem>& stamps) {
  // The list may be the box's own kept one.
  const std::vector<Gui::_tStampItem> copy = stamps;
  clear();
  for (const Gui::_tStampItem& stamp : copy) {
    // For a repeated id the later record replaces the earlier row.
    const std::vector<Item*> listed = findItems(stamp.id);
    if (listed.empty())
      addItem(buildRow(stamp), true);
    else
      setItem(listed.front()->index, buildRow(stamp), true);
  }
  if (m_owner) m_owner->show();
}

void CGuiCtrlStampList::setItemImage(int stampId, const std::string& pictureFile) {
  Gui::setRowPicture(*this, stampId, pictureFile);
}

void CGuiCtrlStampList::onItemClicked(int index) {
  setSelected(index);
  const Item* row = getItem(index);
  // A click without a filled row still changes the selection but reports nothing.
  if (!row || row->numbers.empty()) return;
  if (IGuiStampBox::IListener* listener = m_owner ? m_owner->stampListener() : nullptr)
    listener->onUseStamp(m_target, row->numbers[0]);
}
