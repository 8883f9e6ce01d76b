/*
 * Fills a song selection tab and tracks which stage is chosen. Every list item carries its option
 * or stage id, so a selection is read back by id and not by position. fill stores the stages by id
 * in m_stages, and a click in the list looks its stage up there to show the preview.
 */
#include "vela_forms/forms/lobby_room_stage/CtrlSongSelect.h"

#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/PlainText.h"

namespace {

CEGUI::ListboxTextItem* listItem(const CEGUI::String& text, int id) {
  CEGUI::ListboxTextItem* item = Gui::Core::plainTextItem(text, static_cast<unsigned>(id));
  if (const CEGUI::Image* brush = Ci::CeguiCompat::findImage("set:Skin_Button image:FriendList-ButtonHover"))
    item->setSelectionBrushImage(brush);
  return item;
}

}  // namespace

CGuiCtrlSongSelectStandard::CGuiCtrlSongSelectStandard() = default;
CGuiCtrlSongSelectStandard::~CGuiCtrlSongSelectStandard() = default;

CGuiCtrlSongSelectFreedom::CGuiCtrlSongSelectFreedom() = default;
CGuiCtrlSongSelectFreedom::~CGuiCtrlSongSelectFreedom() = default;

CEGUI::Window* CGuiCtrlSongSelectStandard::child(const char* suffix) const {
  return isAttached() ? findCeguiWindow(m_windowName + suffix) : nullptr;
}

void CGuiCtrlSongSelectStandard::onAttached() {
  Gui::Core::Form::onAttached();
  subscribeNamed(m_windowName + "/Listbox1", CEGUI::Window::EventMouseClick, &CGuiCtrlSongSelectStandard::evListClick,
                 this);
}

void CGuiCtrlSongSelectStandard::fill(const std::vector<Gui::_tStageInfo>& stages,
                                      const std::map<int, std::wstring>& options) {
  if (auto* box = dynamic_cast<CEGUI::Combobox*>(child("/Combobox1"))) {
    box->resetList();
    box->setText(CEGUI::String());
    for (const auto& option : options)
      box->addItem(listItem(Ci::CUtility::wc2CeguiString(option.second), option.first));
    // Index 1 is the second option. With a single option nothing is selected, the text stays empty
    // and selectedOption returns false.
    if (box->getItemCount() > 1) {
      box->setItemSelectState(static_cast<size_t>(1), true);
      Gui::Core::showAsText(box, box->getListboxItemFromIndex(1)->getText());
    }
  }
  auto* list = dynamic_cast<CEGUI::Listbox*>(child("/Listbox1"));
  if (!list) return;
  list->resetList();
  for (const Gui::_tStageInfo& stage : stages) {
    list->addItem(listItem(Ci::CUtility::mbc2CeguiString(stage.name), stage.stageId));
    m_stages[stage.stageId] = stage;
  }
  if (stages.empty()) return;
  // The cast picks the overload by index; a bare 0 would also fit the item pointer overload as a
  // null pointer.
  if (list->getItemCount() > 0) list->setItemSelectState(static_cast<size_t>(0), true);
  // The tab reacts to mouse clicks in the list, not to selections made from code, so the preview
  // and the chosen id are set by hand here.
  preview(stages.front().image);
  m_selectedStage = stages.front().stageId;
}

bool CGuiCtrlSongSelectStandard::selectedOption(int& id) const {
  auto* box = dynamic_cast<CEGUI::Combobox*>(child("/Combobox1"));
  const CEGUI::ListboxItem* item = box ? box->getSelectedItem() : nullptr;
  // Leaves `id` untouched when nothing is selected, so the caller has to check the result first.
  if (!item) return false;
  id = static_cast<int>(item->getID());
  return true;
}

void CGuiCtrlSongSelectStandard::preview(const std::string& image) {
  if (CEGUI::Window* picture = child("/DynamicImage1"))
    Ci::CeguiCompat::setProperty(picture, "Image",
                                 Ci::CUtility::fmtAsCeguiString("set:Skin_Stage image:%s", image.c_str()));
}

bool CGuiCtrlSongSelectStandard::evListClick(const CEGUI::EventArgs&) {
  auto* list = dynamic_cast<CEGUI::Listbox*>(child("/Listbox1"));
  const CEGUI::ListboxItem* item = list ? list->getFirstSelectedItem() : nullptr;
  // A click that leaves no item selected keeps the earlier stage and its preview.
  if (!item) return true;
  m_selectedStage = static_cast<int>(item->getID());
  auto it = m_stages.find(m_selectedStage);
  if (it != m_stages.end()) preview(it->second.image);
  return true;
}
