/*
 * Passes the phrase of a clicked row to the owning form and reaches the phrase editor through that
 * form's window manager.
 */
#include "vela_forms/forms/social_shop/CtrlPhraselist.h"

#include "stagecore/CUtility.h"

CGuiCtrlPhraselist::CGuiCtrlPhraselist(IOwner* form) : m_form(form) {}

// Detaches while this class's overrides can still be called.
CGuiCtrlPhraselist::~CGuiCtrlPhraselist() { ListCtrl::detach(); }

void CGuiCtrlPhraselist::onAttached() {
  ListCtrl::onAttached();
  EventProxy::attach(m_windowName);
}

void CGuiCtrlPhraselist::onDetached() {
  EventProxy::detach();
  ListCtrl::onDetached();
}

void CGuiCtrlPhraselist::choose(int index) {
  setSelected(index);
  const Item* item = getItem(index);
  if (!item || !m_form) return;
  // A row without texts chooses the empty phrase.
  m_form->choosePhrase(item->texts.empty() ? std::string() : Ci::CUtility::CeguiString2mbc(item->texts[0]));
}

void CGuiCtrlPhraselist::onItemClicked(int index) { choose(index); }
void CGuiCtrlPhraselist::onItemDoubleClicked(int index) { choose(index); }

void CGuiCtrlPhraselist::onItemEnter(int index) {
  const Item* item = getItem(index);
  // m_rows holds the rows on the screen, so item 7 with first visible item 5 is place 2; a place
  // outside the shown rows is skipped.
  const int place = index - m_firstVisible;
  if (!item || item->texts.empty() || place < 0 || place >= getRowCount()) return;
  m_rows[place]->setTooltipText(item->texts[0]);
}

void CGuiCtrlPhraselist::onButton(int) {
  IGuiMgr* mgr = m_form ? m_form->guiMgr() : nullptr;
  if (!mgr) return;
  if (IGuiAddPhrase* editor = mgr->getAddPhrase()) editor->show();
}
