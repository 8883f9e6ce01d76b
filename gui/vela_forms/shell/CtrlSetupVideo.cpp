/*
 * Fills the camera list, tracks the selected camera against the applied one, and shows or hides
 * the page and its preview window. setDevice puts the same index in both numbers, while a choice
 * in the list moves only the selected one, so getVideoSet can report a pending change. The owner's
 * listener is fetched anew for each report and may be null. Windows are looked up by name on each
 * use, so a missing one is skipped.
 */
#include "vela_forms/shell/CtrlSetupVideo.h"

#include <cstdio>

#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/shell/SetupLists.h"

CGuiCtrlSetupVideo::CGuiCtrlSetupVideo(ISetupOwner* owner)
    : m_owner(owner), m_previewWindow("VideoSetupRenderTarget"), m_placeholder("set:Skin_Stage image:stage0006") {}
CGuiCtrlSetupVideo::~CGuiCtrlSetupVideo() = default;

CEGUI::Combobox* CGuiCtrlSetupVideo::cameras() const {
  return dynamic_cast<CEGUI::Combobox*>(findCeguiWindow(m_windowName + "/Combobox1"));
}

void CGuiCtrlSetupVideo::onAttached() {
  Gui::Core::Form::onAttached();
  subscribeNamed(m_windowName + "/Combobox1", CEGUI::Combobox::EventListSelectionAccepted,
                 &CGuiCtrlSetupVideo::evCameraChosen, this);
  resetPreview();
}

void CGuiCtrlSetupVideo::onZOrderRefreshed() {
  if (CEGUI::Window* page = getCeguiWindow()) {
    page->setAlwaysOnTop(true);
    page->moveToFront();
  }
}

void CGuiCtrlSetupVideo::onTimer(float /*elapsed*/) {
  if (CEGUI::Window* preview = findCeguiWindow(m_previewWindow)) preview->show();
}

void CGuiCtrlSetupVideo::openPreview() {
  if (CEGUI::Window* page = getCeguiWindow()) page->show();
  if (CEGUI::Window* preview = findCeguiWindow(m_previewWindow)) {
    preview->setAlwaysOnTop(true);
    preview->moveToFront();
    preview->show();
  }
  if (IGuiSetup::IListener* listener = m_owner->listener()) listener->onEnumVideoDevice();
}

void CGuiCtrlSetupVideo::closePreview() {
  hide();
  if (IGuiSetup::IListener* listener = m_owner->listener()) listener->onCloseVideo();
}

void CGuiCtrlSetupVideo::resetPreview() {
  CEGUI::Window* preview = findCeguiWindow(m_previewWindow);
  if (!preview) return;
  Ci::CeguiCompat::setProperty(preview, "Image", m_placeholder);
  preview->show();
}

void CGuiCtrlSetupVideo::setDeviceList(const DeviceNameList& devices) {
  CEGUI::Combobox* list = cameras();
  if (!list) return;
  list->resetList();
  // The item ID is the camera's index, which evCameraChosen reads back. A null name still gets an
  // empty entry, so the cameras after it keep their indexes.
  for (int i = 0; i < devices.count; ++i)
    Gui::addListItem(list, devices.names && devices.names[i] ? devices.names[i] : "", static_cast<unsigned>(i));
  // A selection survives a refill only while it still indexes an entry. With m_selected at 2,
  // three cameras select entry 2 again; two cameras reset m_selected to 0.
  if (m_selected >= 0 && static_cast<size_t>(m_selected) < list->getItemCount()) {
    Gui::selectListItem(list, static_cast<size_t>(m_selected));
  } else {
    m_selected = 0;
    Gui::selectListItem(list, list->getItemCount());
  }
}

void CGuiCtrlSetupVideo::setDevice(int index) {
  m_selected = m_applied = index;
  CEGUI::Combobox* list = cameras();
  // A negative index becomes a huge unsigned number and fails this test, so the list stays as it
  // is although both fields have taken the value.
  if (list && static_cast<unsigned>(index) < list->getItemCount())
    Gui::selectListItem(list, static_cast<size_t>(index));
}

bool CGuiCtrlSetupVideo::getVideoSet(Gui::_tGuiVideoSet* video) const {
  if (video) {
    char text[16];
    // Sixteen bytes hold the longest 32-bit value, "-2147483648", with its terminator.
    std::snprintf(text, sizeof text, "%d", m_selected);
    video->devicePath = text;
  }
  return m_selected != m_applied;
}

bool CGuiCtrlSetupVideo::evCameraChosen(const CEGUI::EventArgs&) {
  CEGUI::Combobox* list = cameras();
  const CEGUI::ListboxItem* item = list ? list->getSelectedItem() : nullptr;
  if (!item) return false;
  const int id = static_cast<int>(item->getID());
  // The listener is told first: during this call selectedCamera() still gives the previous camera.
  if (IGuiSetup::IListener* listener = m_owner->listener()) listener->onSelectVideoDevice(id);
  m_selected = id;
  return false;
}
