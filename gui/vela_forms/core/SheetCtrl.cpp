/*
 * Runs a tab control in which button i belongs to sheet i. Attaching wraps the layout's numbered
 * buttons and subscribes to their clicks; sheets are kept as window names and looked up on each
 * use, so a page may be created later than its entry. Adding or clearing sheets rebinds the
 * captions, and every route ends in selectSheet, which alone changes the selected index.
 */
#include "vela_forms/core/SheetCtrl.h"

#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/Names.h"

namespace Gui {
namespace Core {

namespace Compat = Ci::CeguiCompat;

SheetCtrl::SheetCtrl() = default;

SheetCtrl::~SheetCtrl() {
  // Detaching must happen while this is still a SheetCtrl: virtual hooks called from the base
  // destructor would no longer reach onDetached here.
  detach();
  m_sheets.clear();
}

CEGUI::Window* SheetCtrl::container() const {
  if (!getCeguiWindow()) return nullptr;
  return findCeguiWindow(m_windowName + "/Container");
}

void SheetCtrl::onAttached() {
  if (getCeguiWindow()) {
    // Counting starts at 1 and stops at the first gap: with buttons 1, 2 and 4 only two are taken,
    // as indexes 0 and 1.
    for (int n = 1;; ++n) {
      const CEGUI::String name = m_windowName + "/" + Names::SheetButton + CEGUI::PropertyHelper<int>::toString(n);
      CEGUI::Window* button = findCeguiWindow(name);
      if (!button) break;
      Window* wrapper = new Window();
      wrapper->attach(button);
      m_buttons.push_back(wrapper);
      addConnection(button->subscribeEvent(CEGUI::Window::EventMouseButtonDown,
                                           CEGUI::Event::Subscriber(&SheetCtrl::evButtonDown, this)));
    }
  }
  updateAll(0);
}

void SheetCtrl::onDetached() {
  for (Window* button : m_buttons) {
    button->detach();
    delete button;
  }
  m_buttons.clear();
}

// Selecting the same sheet again restores page visibility and radio states that something else
// changed.
void SheetCtrl::updateAll(float elapsed) {
  update(elapsed);
  selectSheet(m_selected);
}

bool SheetCtrl::evButtonDown(const CEGUI::EventArgs& args) {
  const auto& mouse = static_cast<const CEGUI::MouseEventArgs&>(args);
  // Other buttons are reported as handled; a left press returns false so that further handlers
  // still get it.
  if (mouse.button != CEGUI::LeftButton) return true;
  const int index = m_buttons.indexOf(Compat::windowName(mouse.window));
  if (index >= 0) selectSheet(index);
  return false;
}

int SheetCtrl::addSheet(const CEGUI::String& page) {
  m_sheets.push_back(page);
  bindSheets();
  updateAll(0);
  return static_cast<int>(m_sheets.size()) - 1;
}

void SheetCtrl::clearSheets() {
  m_sheets.clear();
  bindSheets();
  updateAll(0);
}

void SheetCtrl::bindSheets() {
  CEGUI::Window* box = container();
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    CEGUI::Window* button = m_buttons[i]->getCeguiWindow();
    if (!button) continue;
    // Buttons beyond the number of sheets have nothing to show and are hidden.
    if (i >= m_sheets.size()) {
      button->hide();
      continue;
    }
    if (CEGUI::Window* page = findCeguiWindow(m_sheets[i])) {
      button->setText(page->getText());
      Compat::setProperty(page, "UnifiedAreaRect", "{{0.0,0},{0.0,0},{1.0,0},{1.0,0}}");
      if (box && page->getParent() != box) box->addChild(page);
    } else {
      // Until the page window exists its name serves as the caption.
      button->setText(m_sheets[i]);
    }
    button->show();
  }
}

void SheetCtrl::selectSheet(int index) {
  const int count = static_cast<int>(m_sheets.size());
  // Clamps the index: with three sheets, 7 becomes 2 and -1 becomes 0. With none, it passes
  // through -1 to 0.
  if (index >= count) index = count - 1;
  if (index < 0) index = 0;
  for (int i = 0; i < count; ++i) {
    if (i < static_cast<int>(m_buttons.size())) {
      if (auto* radio = dynamic_cast<CEGUI::ToggleButton*>(m_buttons[i]->getCeguiWindow()))
        radio->setSelected(i == index);
    }
    if (CEGUI::Window* page = findCeguiWindow(m_sheets[i])) {
      if (i == index) {
        page->moveToFront();
        page->show();
      } else {
        page->hide();
      }
    }
  }
  m_selected = count ? index : 0;
}

// Without a container the pages hang directly under the control's own window.
void SheetCtrl::onZOrderRefreshed() {
  CEGUI::Window* parent = container();
  if (parent)
    parent->moveToFront();
  else
    parent = getCeguiWindow();
  if (!parent) return;
  for (const CEGUI::String& sheet : m_sheets) {
    CEGUI::Window* page = findCeguiWindow(sheet);
    if (page && page->getParent() != parent) parent->addChild(page);
  }
  selectSheet(m_selected);
}

}  // namespace Core
}  // namespace Gui
