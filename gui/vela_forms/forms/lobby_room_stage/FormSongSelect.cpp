/*
 * Offers the same stages on two pages, standard and free, of which one is visible at a time.
 * m_currentTab picks the page that is read on OK and the listener call that takes the result:
 * onSelectSong for the standard page, onOrderSong for the free one. The form owns both pages; they
 * are attached and detached along with it.
 */
#include "vela_forms/forms/lobby_room_stage/FormSongSelect.h"

#include "stagecore/CUtility.h"

CGuiFormSongSelect::CGuiFormSongSelect()
    : m_standard(new CGuiCtrlSongSelectStandard()), m_free(new CGuiCtrlSongSelectFreedom()) {
  setDraggable(true);
}

CGuiFormSongSelect::~CGuiFormSongSelect() {
  delete m_standard;
  delete m_free;
  m_standard = nullptr;
  m_free = nullptr;
}

void CGuiFormSongSelect::setListener(void* listener) { m_listener = static_cast<IGuiSongSelect::IListener*>(listener); }

void CGuiFormSongSelect::onAttached() {
  Gui::Core::Form::onAttached();
  m_standard->attachByName("SongSelectStandardCtrl");
  m_free->attachByName("SongSelectFreedomCtrl");
}

void CGuiFormSongSelect::onDetached() {
  // Both pages let go of their windows before the form itself is detached.
  if (m_standard) m_standard->Gui::Core::Window::detach();
  if (m_free) m_free->Gui::Core::Window::detach();
  Gui::Core::Form::onDetached();
}

void CGuiFormSongSelect::show(const std::vector<Gui::_tStageInfo>& entries,
                              const std::map<int, std::wstring>& choices) {
  // Both pages are filled up front, so switching tabs needs no new data. Each show starts again on
  // the standard page.
  m_standard->fill(entries, choices);
  m_free->fill(entries, choices);
  selectTab(0);
  showModal();
}

void CGuiFormSongSelect::hide() {
  endModal();
  Gui::Core::Window::hide();
}

// The header's first argument carries nothing.
void CGuiFormSongSelect::setTitle(int /*unused*/, const std::wstring& title) {
  setText(0, Ci::CUtility::wc2CeguiString(title));
}

void CGuiFormSongSelect::setBusy(bool busy) {
  m_wait.setBusy(busy);
  // Clears the marks on the OK button right away, without waiting for a tick.
  if (!busy) setWaiting(false);
}

void CGuiFormSongSelect::setWaiting(bool waiting) {
  if (isAttached()) Gui::CWaitMarks::show(m_windowName + "/ButtonOK", waiting);
}

void CGuiFormSongSelect::onTick(float elapsed) {
  bool visible = false;
  if (m_wait.tick(elapsed, visible)) setWaiting(visible);
}

void CGuiFormSongSelect::setCloseEnabled(bool enabled) {
  if (CEGUI::Window* close = isAttached() ? findCeguiWindow(m_windowName + "/ButtonClose") : nullptr)
    close->setEnabled(enabled);
}

void CGuiFormSongSelect::selectTab(int tab) {
  // Any value but 1 shows the standard page, while onOK reads that page only for 0; onRadio
  // therefore lets through just 0 and 1.
  const bool free = tab == 1;
  m_free->setVisible(free);
  m_standard->setVisible(!free);
  const char* radio = free ? "/Radio2" : "/Radio1";
  if (auto* button = dynamic_cast<CEGUI::RadioButton*>(isAttached() ? findCeguiWindow(m_windowName + radio) : nullptr))
    button->setSelected(true);
  m_currentTab = tab;
}

void CGuiFormSongSelect::onRadio(int index) {
  if (index == 0 || index == 1) selectTab(index);
}

void CGuiFormSongSelect::onOK() {
  // The free page is used through a pointer to the standard type, so the reading below serves
  // both.
  CGuiCtrlSongSelectStandard* page = m_currentTab == 0 ? m_standard : m_free;
  int option = 0;
  // With no option selected, m_chosenOption keeps its earlier value and that is sent; the stage is
  // read anew each time.
  if (page->selectedOption(option)) m_chosenOption = option;
  m_chosenStage = page->selectedStage();
  if (m_listener) {
    if (m_currentTab == 0)
      m_listener->onSelectSong(m_chosenStage, m_chosenOption);
    else
      m_listener->onOrderSong(m_chosenStage, m_chosenOption);
  }
  // The form closes after the listener has been called, and also when there is none.
  hide();
}
