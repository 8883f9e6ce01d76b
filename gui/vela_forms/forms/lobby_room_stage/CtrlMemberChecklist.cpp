/*
 * Lists membership applications with a tick each and answers the ticked ones together. A tick goes
 * from the row control into the list, which updateButtons then asks whether any key is checked.
 * Answering clears the ready flag, which keeps the buttons off until removeApply or reset sets it
 * again. Rows are not removed by the answer itself but by removeApply, one player at a time.
 */
#include "vela_forms/forms/lobby_room_stage/CtrlMemberChecklist.h"

#include "stagecore/CUtility.h"

namespace {

// A row whose "Check1" ticks its application in the list.
class TickRow : public Gui::Core::ListCtrl::ItemCtrl {
 public:
  explicit TickRow(int row) : ItemCtrl(row) {}
  void onCheck(int index, bool selected) override {
    // Only the first check box counts, and a row without a player number has no key to tick.
    if (index != 0 || !m_list || !m_item || m_item->numbers.empty()) return;
    const int key = m_item->numbers[0];
    const int item = m_item->index;
    m_list->setChecked(key, item, selected);
    // The answer buttons depend on whether anything is ticked, so they are brought up to date at
    // once.
    if (auto* page = dynamic_cast<CGuiCtrlMemberChecklist*>(m_list)) page->updateButtons();
  }
};

}  // namespace

const char* const CGuiCtrlMemberChecklist::SelectAll = "全选";
const char* const CGuiCtrlMemberChecklist::ClearAll = "取消全选";

// Shared by all pages of this class, so the sort directions outlast a single page.
bool CGuiCtrlMemberChecklist::s_ascending[3] = {true, true, true};

CGuiCtrlMemberChecklist::CGuiCtrlMemberChecklist(IRoomManagerPageOwner* owner) : CGuiRoomManagerListPage(owner) {}

CGuiCtrlMemberChecklist::~CGuiCtrlMemberChecklist() { Gui::Core::ListCtrl::detach(); }

Gui::Core::ListCtrl::ItemCtrl* CGuiCtrlMemberChecklist::createItemCtrl(int row) { return new TickRow(row); }

// Carries the tick over to a rebuilt row; without an old row or a check the answer is unticked.
std::vector<bool> CGuiCtrlMemberChecklist::tickOf(const Item* old) {
  return {old && !old->checks.empty() && old->checks[0]};
}

void CGuiCtrlMemberChecklist::addApply(const Gui::_tGuiRoomMemberApply& apply) {
  Item* old = rowOf(apply.playerId);
  Item row;
  row.texts = {Ci::CUtility::fmtAsCeguiString("%d", apply.playerId),
               Ci::CUtility::fmtAsCeguiString("%s", apply.name.c_str()),
               Ci::CUtility::fmtAsCeguiString("%d", apply.level), Ci::CUtility::mbc2CeguiString(apply.applyText)};
  row.dynamicImages = {sexPicture(apply.sex)};
  row.checks = tickOf(old);
  row.numbers = {apply.playerId};
  if (old)
    setItem(old->index, row, false);
  else
    addItem(row, false);
  updateButtons();
}

void CGuiCtrlMemberChecklist::updatePlayer(const Gui::_tGuiPlayerInfo& info) {
  Item* old = rowOf(info.playerId);
  if (!old) return;
  Item row;
  row.texts = playerTexts(info);
  // The fourth text is the application's own, which the player record does not supply, so it is
  // taken from the old row.
  if (old->texts.size() > 3) row.texts.push_back(old->texts[3]);
  row.dynamicImages = {sexPicture(info.sex)};
  row.checks = tickOf(old);
  row.numbers = {info.playerId};
  setItem(old->index, row, true);
}

void CGuiCtrlMemberChecklist::removeApply(int playerId) {
  if (Item* old = rowOf(playerId)) {
    // The index is copied and the tick cleared while the row still exists; after the removal the
    // old pointer must not be used.
    const int index = old->index;
    setChecked(playerId, index, false);
    removeItem(index);
  }
  m_ready = true;
  updateButtons();
}

void CGuiCtrlMemberChecklist::reset() {
  m_ready = true;
  m_locked = false;
  m_selectAllNext = true;
  if (CEGUI::Window* button = child("Button2")) button->setText(Ci::CUtility::mbc2CeguiString(SelectAll));
  clear();
  updateButtons();
}

// Select-all needs an unlocked, ready page; accepting and refusing also need at least one tick.
void CGuiCtrlMemberChecklist::updateButtons() {
  disableSave();
  const bool open = !m_locked && m_ready;
  const bool ticked = !getCheckedKeys().empty();
  enable("Button2", open);
  enable("Button3", open && ticked);
  enable("Button4", open && ticked);
}

// The flag says what this press does, and the button then shows the opposite action: after ticking
// all rows it reads as the clearing text. Ticking rows by hand does not change the flag.
void CGuiCtrlMemberChecklist::toggleSelectAll() {
  for (int i = 0; i < getItemCount(); ++i) {
    const Item* row = getItem(i);
    if (!row->numbers.empty()) setChecked(row->numbers[0], i, m_selectAllNext);
  }
  if (CEGUI::Window* button = child("Button2"))
    button->setText(Ci::CUtility::mbc2CeguiString(m_selectAllNext ? ClearAll : SelectAll));
  m_selectAllNext = !m_selectAllNext;
  updateButtons();
}

void CGuiCtrlMemberChecklist::answerApplies(bool accept) {
  for (int i = 0; i < getItemCount(); ++i) {
    const Item* row = getItem(i);
    // Collects player number to name, the name being the row's second text.
    if (!row->checks.empty() && row->checks[0] && !row->numbers.empty()) m_chosen[row->numbers[0]] = cell(*row, 1);
  }
  // With nothing ticked the listener is not called.
  if (m_chosen.empty()) return;
  if (IGuiRoomManager::IListener* heard = listener()) heard->onAnswerApplies(m_chosen, accept ? 1 : 0);
  m_chosen.clear();
}

void CGuiCtrlMemberChecklist::onButton(int index) {
  switch (index) {
    case 0:
      if (IGuiRoomManager::IListener* heard = listener())
        heard->onSearchApply(Ci::CUtility::CeguiString2mbc(getEditText(0)));
      break;
    case 1: toggleSelectAll(); break;
    case 2:
    case 3:
      // Cleared before the answer goes out, so a removeApply made during the listener's call can
      // set it again and the final updateButtons sees that.
      m_ready = false;
      answerApplies(index == 2);
      break;
    case 4: sortByNumber(0, nextOrder(s_ascending[0])); return;
    case 5: sortByText(1, nextOrder(s_ascending[1])); return;
    case 6: sortByText(2, nextOrder(s_ascending[2])); return;
    case 9:
      // Emptied before the request, so applications delivered during the call are not wiped
      // afterwards.
      reset();
      if (IGuiRoomManager::IListener* heard = listener()) heard->onRefreshApplies();
      return;
    default: return;
  }
  updateButtons();
}

void CGuiCtrlMemberChecklist::onEditChanged(int index, const CEGUI::String& text) {
  // Each change of the first edit box searches at once, with the text passed in, the same request
  // the first button sends.
  if (index != 0) return;
  if (IGuiRoomManager::IListener* heard = listener()) heard->onSearchApply(Ci::CUtility::CeguiString2mbc(text));
}
