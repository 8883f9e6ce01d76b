/*
 * Keeps the list of lobbies in step with the reports it is given and sends the chosen one to the
 * listener. Rows are found by lobby ID and built by CGuiCtrlLobbylist::buildRow() with the current
 * m_enabled, so new and changed rows match the state set by setEnabled(). onOK() and the list's
 * owner callback both end in enterLobby().
 */
#include "vela_forms/forms/lobby_room_stage/FormLobbyList.h"

#include <vector>

#include "stagecore/CUtility.h"
#include "vela_forms/core/Names.h"

namespace {

void enable(const CEGUI::String& name, bool enabled) {
  if (CEGUI::Window* window = Gui::Core::Window::findCeguiWindow(name)) window->setEnabled(enabled);
}

}  // namespace

// The list is given this form as its owner and calls enterLobby() through that interface.
CGuiFormLobbyList::CGuiFormLobbyList() : m_list(new CGuiCtrlLobbylist(this)) {}

CGuiFormLobbyList::~CGuiFormLobbyList() {
  delete m_list;
  m_list = nullptr;
}

void CGuiFormLobbyList::setListener(void* listener) { m_listener = static_cast<IGuiLobbyList::IListener*>(listener); }

void CGuiFormLobbyList::onAttached() {
  Gui::Core::Form::onAttached();
  setLabelText(0, Ci::CUtility::mbc2CeguiString("请选择您要登录的大厅"));
  const CEGUI::String name = m_windowName + "/" + Gui::Core::Names::ListCtrl;
  // Rows are kept in m_list, and the methods below use it without asking whether this attachment
  // took place.
  if (findCeguiWindow(name)) m_list->attachByName(name);
  m_list->setFirstVisible(0);
}

void CGuiFormLobbyList::onDetached() {
  // Detaches the list before the form; the qualified call goes straight to the base version.
  if (m_list) m_list->Gui::Core::Window::detach();
  Gui::Core::Form::onDetached();
}

// ---- rows -----------------------------------------------------------------------------------

void CGuiFormLobbyList::addLobby(const Gui::_tGuiLobbyInfo& lobby) {
  // When addItem() answers 1, row 0 is selected, so that OK has a selected row to work with.
  if (m_list->addItem(CGuiCtrlLobbylist::buildRow(lobby, m_enabled), true) == 1) m_list->setSelected(0);
}

void CGuiFormLobbyList::updateLobby(const Gui::_tGuiLobbyInfo& lobby) {
  const std::vector<Gui::Core::ListCtrl::Item*> rows = m_list->findItems(lobby.lobbyId);
  // An update for an unknown ID is dropped; it does not add a row.
  if (rows.empty()) return;
  const int index = rows.front()->index;
  // The whole row is replaced, not just the changed fields, and takes its colour from m_enabled.
  m_list->setItem(index, CGuiCtrlLobbylist::buildRow(lobby, m_enabled), true);
  if (index == 0) m_list->setSelected(0);
}

void CGuiFormLobbyList::removeLobby(int id) {
  const std::vector<Gui::Core::ListCtrl::Item*> rows = m_list->findItems(id);
  // Removes the first match only; an unknown ID changes nothing.
  if (!rows.empty()) m_list->removeItem(rows.front()->index);
}

void CGuiFormLobbyList::clearLobbies() { m_list->clear(); }

void CGuiFormLobbyList::setButtonsEnabled(bool enabled) {
  if (!isAttached()) return;
  enable(m_windowName + "/ButtonOK", enabled);
  enable(m_windowName + "/ButtonCancel", enabled);
}

void CGuiFormLobbyList::setEnabled(bool enabled) {
  // Stored first, so that rows added or updated later get the same colour.
  m_enabled = enabled;
  if (CEGUI::Window* window = m_list->getCeguiWindow()) window->setEnabled(enabled);
  const CEGUI::String colour = CGuiCtrlLobbylist::nameColour(enabled);
  for (int i = 0; i < m_list->getItemCount(); ++i) {
    Gui::Core::ListCtrl::Item* row = m_list->getItem(i);
    // Entry 0 is the colour of the name. Further entries stay as they are, and a row without
    // colours gets its first one.
    if (row->textColours.empty())
      row->textColours.push_back(colour);
    else
      row->textColours[0] = colour;
  }
  // The loop writes to the row data directly, so the list is redrawn once at the end.
  m_list->refresh();
}

// ---- entering -------------------------------------------------------------------------------

void CGuiFormLobbyList::onOK() {
  const Gui::Core::ListCtrl::Item* row = m_list->getSelectedItem();
  // With nothing selected, OK takes the first row; an empty list does nothing.
  if (!row) row = m_list->getItem(0);
  // The first number of a row is its lobby ID.
  if (row && !row->numbers.empty()) enterLobby(row->numbers[0]);
}

void CGuiFormLobbyList::onCancel() {
  if (m_listener) m_listener->onCancel();
}

void CGuiFormLobbyList::enterLobby(int lobbyId) {
  if (m_listener) m_listener->onEnterLobby(lobbyId);
}
