/*
 * Ties a list of quality presets to four option boxes. Choosing one of the first four presets sets
 * the boxes and locks them, while the last one unlocks them for free choice. The boxes form a
 * chain kept by onCheck: box 1 gates box 2, and box 2 gates boxes 3 and 4. setStageSet loads
 * stored settings and remembers them, and getStageSet reads the page back and reports a changed
 * actor setting.
 */
#include "vela_forms/shell/CtrlSetupShow.h"

#include <cstdint>

#include "vela_forms/core/Log.h"
#include "vela_forms/shell/SetupLists.h"

namespace {

// The position here is the preset's number: it is stored with the list item, indexes kPresetBoxes
// and is saved in _tGuiStageSet, so the order must not change.
const char* const kPresets[] = {"高配置（30Fps）", "高配置（60Fps）", "中配置", "低配置", "自定义"};
const int kPresetCount = 5;
// Boxes 1 to 4 of the presets that set them.
const bool kPresetBoxes[4][4] = {
    {true, true, true, true}, {true, true, true, true}, {true, true, false, false}, {true, false, false, false}};

int presetOf(const CEGUI::ListboxItem* item) {
  // The user data is the preset number cast to a pointer; it points to nothing and must not be
  // dereferenced or freed.
  return static_cast<int>(reinterpret_cast<intptr_t>(item->getUserData()));
}

}  // namespace

CGuiCtrlSetupShow::CGuiCtrlSetupShow(ISetupOwner* owner) : m_owner(owner) {}
CGuiCtrlSetupShow::~CGuiCtrlSetupShow() = default;

CEGUI::Combobox* CGuiCtrlSetupShow::presets() const {
  return dynamic_cast<CEGUI::Combobox*>(findCeguiWindow(m_windowName + "/Combobox1"));
}

CEGUI::ToggleButton* CGuiCtrlSetupShow::box(int n) const {
  return dynamic_cast<CEGUI::ToggleButton*>(
      findCeguiWindow(m_windowName + "/Check" + CEGUI::PropertyHelper<int>::toString(n)));
}

void CGuiCtrlSetupShow::setBox(int n, bool selected) {
  if (CEGUI::ToggleButton* b = box(n)) b->setSelected(selected);
}

void CGuiCtrlSetupShow::enableBox(int n, bool enabled) {
  if (CEGUI::ToggleButton* b = box(n)) b->setEnabled(enabled);
}

void CGuiCtrlSetupShow::onAttached() {
  Gui::Core::Form::onAttached();
  CEGUI::Combobox* list = presets();
  if (!list) {
    Gui::Core::gameLog(1, "Invalid Combobox");
    return;
  }
  // Without the reset, attaching again would append the presets a second time.
  list->resetList();
  for (int i = 0; i < kPresetCount; ++i)
    Gui::addListItem(list, kPresets[i], static_cast<unsigned>(i), reinterpret_cast<void*>(static_cast<intptr_t>(i)));
  if (list->getItemCount() > 0) Gui::selectListItem(list, 0);
  // Subscribed after the first selection, so that selection cannot run evPresetChosen and
  // overwrite the boxes.
  subscribeNamed(m_windowName + "/Combobox1", CEGUI::Combobox::EventListSelectionAccepted,
                 &CGuiCtrlSetupShow::evPresetChosen, this);
}

bool CGuiCtrlSetupShow::evPresetChosen(const CEGUI::EventArgs&) {
  CEGUI::Combobox* list = presets();
  if (!list) {
    Gui::Core::gameLog(1, "Invalid control name Combobox1");
    return false;
  }
  const CEGUI::ListboxItem* item = list->getSelectedItem();
  if (!item) return false;
  m_current = presetOf(item);
  // kPresetBoxes has four rows, so the fifth preset must stay out of this branch. Preset 2, for
  // example, ticks boxes 1 and 2 and clears 3 and 4.
  if (m_current >= 0 && m_current < 4) {
    for (int n = 1; n <= 4; ++n) {
      setBox(n, kPresetBoxes[m_current][n - 1]);
      // Locked after being set and in rising order, so a later box that onCheck enables for a
      // ticked one is still locked in its own turn.
      enableBox(n, false);
    }
  } else {
    // The ticks stay as they were, so free choice starts from the boxes as last set.
    for (int n = 1; n <= 4; ++n) enableBox(n, true);
  }
  return false;
}

void CGuiCtrlSetupShow::onCheck(int index, bool selected) {
  if (index == 0) {
    if (selected) {
      // Only box 2 opens; boxes 3 and 4 wait until box 2 is ticked.
      enableBox(2, true);
      return;
    }
    // Clearing box 1 clears and locks everything below it in the chain, so no dependent option
    // stays on alone.
    for (int n = 2; n <= 4; ++n) setBox(n, false);
    for (int n = 2; n <= 4; ++n) enableBox(n, false);
  } else if (index == 1) {
    if (selected) {
      enableBox(3, true);
      enableBox(4, true);
      return;
    }
    for (int n = 3; n <= 4; ++n) setBox(n, false);
    for (int n = 3; n <= 4; ++n) enableBox(n, false);
  }
}

void CGuiCtrlSetupShow::setStageSet(const Gui::_tGuiStageSet& stage) {
  m_lastParticle = stage.particle;
  m_lastGift = stage.gift;
  m_lastActor = stage.actor;
  m_lastStage = stage.stage;
  m_lastPreset = stage.preset;
  if (CEGUI::Combobox* list = presets())
    if (stage.preset < list->getItemCount()) Gui::selectListItem(list, stage.preset);
  if (stage.preset == 3) {
    for (int n = 2; n <= 4; ++n) enableBox(n, true);
    setBox(1, stage.actor);
    CEGUI::ToggleButton* actor = box(1);
    if (actor && actor->isSelected()) {
      setBox(2, stage.stage);
    } else {
      setBox(2, false);
      enableBox(2, false);
    }
    CEGUI::ToggleButton* scene = box(2);
    if (!scene || !scene->isSelected()) {
      for (int n = 3; n <= 4; ++n) {
        setBox(n, false);
        enableBox(n, false);
      }
      return;
    }
    setBox(3, stage.particle);
    setBox(4, stage.gift);
    return;
  }
  for (int n = 1; n <= 4; ++n) enableBox(n, false);
  setBox(1, stage.actor);
  setBox(2, stage.stage);
  setBox(3, stage.particle);
  setBox(4, stage.gift);
}

void CGuiCtrlSetupShow::getStageSet(Gui::_tGuiStageSet* stage) {
  CEGUI::Combobox* list = presets();
  if (!list) {
    Gui::Core::gameLog(1, "Invalid control name Combobox1");
    return;
  }
  const CEGUI::ListboxItem* item = list->getSelectedItem();
  // Without a selected preset nothing is written, so the caller's struct keeps its values.
  if (!item || !stage) return;
  m_current = presetOf(item);
  stage->preset = static_cast<uint8_t>(m_current);
  auto on = [this](int n) {
    // A missing box reads as off.
    CEGUI::ToggleButton* b = box(n);
    return b && b->isSelected();
  };
  stage->actor = on(1);
  stage->stage = on(2);
  stage->particle = on(3);
  stage->gift = on(4);
  // Compared with the value last given to setStageSet, so the listener hears of a difference from
  // the loaded settings, not of each click.
  if (stage->actor != m_lastActor)
    if (IGuiSetup::IListener* listener = m_owner->listener()) listener->onShowActorChanged();
}
