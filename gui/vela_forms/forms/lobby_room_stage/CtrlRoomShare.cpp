/*
 * Shows the share log as rows keyed by log index and keeps the collect button in step with the
 * waiting income. A reload empties the list and asks the listener for the log; rows enter through
 * addShareLog. Collecting greys the button, and setIncome, setCollectEnabled or clearList can
 * enable it again.
 */
#include "vela_forms/forms/lobby_room_stage/CtrlRoomShare.h"

#include "stagecore/CUtility.h"

CGuiCtrlRoomShare::CGuiCtrlRoomShare(IRoomManagerPageOwner* owner) : CGuiRoomManagerListPage(owner) {}

CGuiCtrlRoomShare::~CGuiCtrlRoomShare() { Gui::Core::ListCtrl::detach(); }

void CGuiCtrlRoomShare::onPageShown(bool reload) {
  if (!reload) return;
  clear();
  if (IGuiRoomManager::IListener* heard = listener()) heard->onRequestShareLog();
}

void CGuiCtrlRoomShare::addShareLog(const Gui::_tGuiRoomShareLog& log) {
  Item row;
  row.texts = {Ci::CUtility::fmtAsCeguiString("%d", log.value), Ci::CUtility::fmtAsCeguiString("%s", log.text.c_str())};
  // The log index is the row's key: a repeated index replaces its row instead of adding a second
  // one.
  row.numbers = {log.index};
  if (Item* old = rowOf(log.index))
    setItem(old->index, row, true);
  else
    addItem(row, true);
}

void CGuiCtrlRoomShare::setIncome(int amount) {
  if (CEGUI::Window* income = child("Text1")) income->setText(Ci::CUtility::fmtAsCeguiString("%d", amount));
  setCollectEnabled(amount != 0);
}

void CGuiCtrlRoomShare::setCollectEnabled(bool enabled) { enable("Button1", enabled); }

void CGuiCtrlRoomShare::clearList() {
  enable("Button1", true);
  clear();
}

void CGuiCtrlRoomShare::onButton(int index) {
  if (index != 0) return;
  if (IGuiRoomManager::IListener* heard = listener()) heard->onCollectShare();
  enable("Button1", false);
}
