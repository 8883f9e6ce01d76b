/*
 * Keeps one row per barred player, found again by the player number stored as the row's first
 * number. The add and remove buttons only send a request to the listener; rows change when
 * addBlack, updatePlayer, removeBlack or clearList is called. Two flags, locked and
 * remove-enabled, decide which buttons work, and setEnabled carries them over to the window. The
 * header's flag setters do not do that, so setEnabled has to be called after them.
 */
#include "vela_forms/forms/lobby_room_stage/CtrlBlackManagelist.h"

#include <cctype>
#include <climits>

#include "stagecore/CUtility.h"
#include "vela_forms/core/Log.h"

const char* const CGuiCtrlBlackManagelist::Hint = "输入号码添加到黑名单";

// Static, so the sort directions are shared by all pages of this class and outlive each of them.
bool CGuiCtrlBlackManagelist::s_ascending[3] = {true, true, true};

CGuiCtrlBlackManagelist::CGuiCtrlBlackManagelist(IRoomManagerPageOwner* owner) : CGuiRoomManagerListPage(owner) {}

CGuiCtrlBlackManagelist::~CGuiCtrlBlackManagelist() { Gui::Core::ListCtrl::detach(); }

void CGuiCtrlBlackManagelist::showHint() {
  if (CEGUI::Window* edit = child("Edit1")) edit->setText(Ci::CUtility::mbc2CeguiString(Hint));
}

void CGuiCtrlBlackManagelist::addBlack(const Gui::_tGuiRoomBlack& black) {
  Item row;
  row.texts = {Ci::CUtility::fmtAsCeguiString("%d", black.playerId),
               Ci::CUtility::fmtAsCeguiString("%s", black.name.c_str()),
               Ci::CUtility::fmtAsCeguiString("%d", black.level)};
  row.dynamicImages = {sexPicture(black.sex)};
  row.numbers = {black.playerId};
  // A player already listed is replaced in place, so a repeated add makes no second row.
  if (Item* old = rowOf(black.playerId))
    setItem(old->index, row, false);
  else
    addItem(row, false);
  m_removeEnabled = true;
  setEnabled();
}

void CGuiCtrlBlackManagelist::updatePlayer(const Gui::_tGuiPlayerInfo& info) {
  // An update for a player who is not listed is dropped; it never adds a row.
  Item* old = rowOf(info.playerId);
  if (!old) return;
  Item row;
  row.texts = playerTexts(info);
  row.dynamicImages = {sexPicture(info.sex)};
  row.numbers = {info.playerId};
  setItem(old->index, row, true);
}

void CGuiCtrlBlackManagelist::removeBlack(int playerId) {
  if (Item* old = rowOf(playerId)) removeItem(old->index);
  // Counted after the removal, so the button comes back after a request only while rows are left.
  m_removeEnabled = getItemCount() > 0;
  setEnabled();
}

void CGuiCtrlBlackManagelist::clearList() {
  m_removeEnabled = false;
  m_locked = false;
  clear();
  showHint();
  setEnabled();
}

void CGuiCtrlBlackManagelist::setEnabled() {
  disableSave();
  enable("Button1", !m_locked);
  enable("Button2", !m_locked && m_removeEnabled);
  Gui::Core::guiLog(0, "CGuiCtrlBlackManagelist::setEnabled");
}

// "  -12ab" gives -12 and "abc" gives 0.
std::optional<int> CGuiCtrlBlackManagelist::readNumber(const std::string& text) {
  size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  long long value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
    // Stops before the value can overflow on long input, yet lets 2147483648 through, because with
    // a minus sign that is INT_MIN; without the sign the range check below rejects it.
    if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return std::nullopt;
  return static_cast<int>(value);
}

void CGuiCtrlBlackManagelist::onButton(int index) {
  switch (index) {
    case 0: {
      const std::string text = Ci::CUtility::CeguiString2mbc(getEditText(0));
      if (text.empty()) break;
      const std::optional<int> number = readNumber(text);
      if (!number) {
        Gui::Core::guiLog(1, "CGuiCtrlBlackManagelist: the number " + text + " is out of range");
        break;
      }
      if (IGuiRoomManager::IListener* heard = listener()) heard->onAddBlack(*number);
      break;
    }
    case 1:
      if (const Item* row = getSelectedItem()) {
        // Cleared before the request, so "Button2" stays off until an add or removal raises the
        // flag, even if that happens inside the listener's call.
        m_removeEnabled = false;
        // The number is copied out first, since the listener may remove the row during the call.
        const int id = row->numbers.empty() ? 0 : row->numbers[0];
        if (IGuiRoomManager::IListener* heard = listener()) heard->onRemoveBlack(id);
      }
      break;
    // Sorting changes no flag, so these cases return without refreshing the buttons.
    case 2: sortByNumber(0, nextOrder(s_ascending[0])); return;
    case 3: sortByText(1, nextOrder(s_ascending[1])); return;
    case 4: sortByText(2, nextOrder(s_ascending[2])); return;
    default: return;
  }
  setEnabled();
}

void CGuiCtrlBlackManagelist::onEditClick(int index, const CEGUI::String& text) {
  // The hint is ordinary text in the edit box, so it is recognised by comparing and cleared on a
  // click.
  if (index == 0 && Ci::CUtility::CeguiString2mbc(text) == Hint) setEditText(0, CEGUI::String(), false);
}

void CGuiCtrlBlackManagelist::onMouseButtonDown(CEGUI::MouseButton /*button*/) {
  CEGUI::Window* edit = child("Edit1");
  if (edit && edit->getText().empty()) showHint();
}
