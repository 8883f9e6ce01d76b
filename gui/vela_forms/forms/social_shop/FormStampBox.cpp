/*
 * Sorts incoming stamps into one list per kind and hands the list of the chosen kind to the list
 * control. setStamps() fills the lists and redraws, onRadio() changes the kind on view, and images
 * and the target go straight to the control. The form owns both controls, attaching them with its
 * window and detaching them before it.
 */
#include "vela_forms/forms/social_shop/FormStampBox.h"

namespace {

const CEGUI::String kListWindow("StampItemsCtrl");

}  // namespace

CGuiFormStampBox::CGuiFormStampBox() : m_sheets(new Gui::Core::SheetCtrl()), m_list(new CGuiCtrlStampList(this)) {
  setDraggable(true);
}

CGuiFormStampBox::~CGuiFormStampBox() {
  delete m_list;
  delete m_sheets;
}

void CGuiFormStampBox::setListener(void* listener) { m_listener = static_cast<IGuiStampBox::IListener*>(listener); }

void CGuiFormStampBox::onAttached() {
  Gui::Core::Form::onAttached();
  if (findCeguiWindow(kListWindow)) m_list->attachByName(kListWindow);
  m_sheets->attach(getCeguiWindow());
  m_sheets->clearSheets();
}

void CGuiFormStampBox::onDetached() {
  // The qualified call runs the base class version directly, bypassing any override in the list.
  m_list->Gui::Core::Window::detach();
  m_sheets->detach();
  Gui::Core::Form::onDetached();
}

void CGuiFormStampBox::onZOrderRefreshed() {
  if (CEGUI::Window* window = getCeguiWindow()) {
    window->setAlwaysOnTop(true);
    window->moveToFront();
  }
}

void CGuiFormStampBox::show() { setVisible(true); }

void CGuiFormStampBox::hide() { Gui::Core::Window::hide(); }

void CGuiFormStampBox::setStamps(const std::vector<Gui::_tStampItem>& stamps) {
  // Kinds count from 1 and the array from 0, so kind 3 lands in m_stamps[2]. Later calls append to
  // earlier stamps.
  for (const Gui::_tStampItem& stamp : stamps)
    if (stamp.kind >= 1 && stamp.kind <= Kinds) m_stamps[stamp.kind - 1].push_back(stamp);
  showKind(m_stampKind);
}

void CGuiFormStampBox::setItemImage(int stampId, const std::string& pictureFile) {
  m_list->setItemImage(stampId, pictureFile);
}

void CGuiFormStampBox::setTarget(int playerId) { m_list->setTarget(playerId); }

void CGuiFormStampBox::showKind(int index) {
  if (index >= 0 && index < Kinds) m_list->setStamps(m_stamps[index]);
}

void CGuiFormStampBox::onButton(int index) {
  if (index == 0) hide();
}

void CGuiFormStampBox::onRadio(int index) {
  // Checked before storing, so m_stampKind stays a valid index for setStamps().
  if (index < 0 || index >= Kinds) return;
  m_stampKind = index;
  showKind(index);
}
