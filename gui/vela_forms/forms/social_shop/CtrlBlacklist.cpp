/*
 * Keeps one row per blocked player and passes what the user does to the friend list's listener.
 * Rows are found by player id, so a second record for a player rewrites the row. The number box is
 * filtered on each change by falling back to the last accepted text.
 */
#include "vela_forms/forms/social_shop/CtrlBlacklist.h"

#include "stagecore/CUtility.h"

namespace {

const char* const kNumberHint = "请输入玩家号码";

// An empty text passes, which lets the user clear the box; 16 digits pass and a 17th does not.
bool isNumber(const std::string& text) {
  if (static_cast<int>(text.size()) > CGuiCtrlBlacklist::MaxNumberLength) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

CGuiCtrlBlacklist::CGuiCtrlBlacklist(CGuiFriendListOwner* owner) : CGuiCtrlFriendRows(owner, kNumberHint) {}

CGuiCtrlBlacklist::~CGuiCtrlBlacklist() { ListCtrl::detach(); }

void CGuiCtrlBlacklist::setBlack(const Gui::_tGuiBlackInfo& info) {
  Item item;
  item.texts = {nameWithId(info.name, info.id), CEGUI::String()};
  item.numbers = {info.id};
  item.dynamicImages = {info.flag ? 1 : 0};
  const std::vector<Item*> found = findItems(info.id);
  if (found.empty())
    addItem(item, true);
  else
    setItem(found.front()->index, item, true);
}

void CGuiCtrlBlacklist::removeBlack(int playerId) { removePlayer(playerId); }

void CGuiCtrlBlacklist::onItemEnter(int index) { askCard(index); }

void CGuiCtrlBlacklist::onItemRightDown(int index) {
  // The row is checked before its player is read, so a click past the last row reports nothing.
  if (!getItem(index)) return;
  if (IGuiFriendList::IListener* l = listener()) l->onBlackMenu(playerAt(index));
}

void CGuiCtrlBlacklist::onButton(int) {
  if (IGuiFriendList::IListener* l = listener()) l->onAddBlack(Ci::CUtility::CeguiString2mbc(getEditText(0)));
}

// The entry counted from the list's first, whatever the scroll position.
void CGuiCtrlBlacklist::onTextButton(int index) {
  if (!getItem(index)) return;
  if (IGuiFriendList::IListener* l = listener()) l->onBlackTextButton(playerAt(index));
}

void CGuiCtrlBlacklist::onEditChanged(int index, const CEGUI::String& text) {
  if (index != 0) return;
  const std::string gbk = Ci::CUtility::CeguiString2mbc(text);
  if (isNumber(gbk)) {
    m_lastNumber = gbk;
    return;
  }
  // After "12" is accepted, typing "12a" puts "12" back.
  setEditText(0, Ci::CUtility::mbc2CeguiString(m_lastNumber), false);
}
