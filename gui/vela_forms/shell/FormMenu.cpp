/*
 * Fills a list with the given entries and opens it as a modal pop-up at the cursor. The form owns
 * the list and binds it to its window in onAttached, after which the menu stays hidden until show.
 * A mouse press on the form closes it through closeMenu.
 */
#include "vela_forms/shell/FormMenu.h"

#include "stagecore/CUtility.h"
#include "vela_forms/core/Names.h"
#include "vela_forms/shell/CtrlMenuList.h"

CGuiFormMenu::CGuiFormMenu() : m_list(new CGuiCtrlMenuList(this)) {}

CGuiFormMenu::~CGuiFormMenu() {
  // The list goes with the form: unbind both while this class's own detach still runs.
  detach();
  delete m_list;
}

void CGuiFormMenu::setListener(void* listener) { m_listener = static_cast<IGuiMenu::IListener*>(listener); }

void CGuiFormMenu::onAttached() {
  Gui::Core::Form::onAttached();
  const CEGUI::String listName = m_windowName + "/ListCtrl";
  if (findCeguiWindow(listName)) m_list->attachByName(listName);
  m_list->setFirstVisible(0);
  Gui::Core::Window::hide();
}

void CGuiFormMenu::onDetached() {
  m_list->detach();
  Gui::Core::Form::onDetached();
}

void CGuiFormMenu::onMouseButtonDown(CEGUI::MouseButton) { closeMenu(); }

void CGuiFormMenu::show(const std::vector<_tMenuInfo>& entries) {
  m_list->clear();
  for (const _tMenuInfo& entry : entries) {
    Gui::Core::ListCtrl::Item item;
    item.numbers.push_back(entry.id);
    item.texts.push_back(Ci::CUtility::mbc2CeguiString(entry.text));
    item.buttonsDisabled.push_back(entry.disabled);
    m_list->addItem(item, true);
  }
  CEGUI::Window* form = getCeguiWindow();
  if (!form) return;
  CEGUI::GUIContext& context = form->getGUIContext();
  // The surface size serves only when there is no root window to measure.
  CEGUI::Sizef screen = context.getSurfaceSize();
  if (CEGUI::Window* root = findCeguiWindow(Gui::Core::Names::Root))
    screen = root->getUnclippedOuterRect().get().getSize();
  CEGUI::Vector2f at = context.getMouseCursor().getPosition();
  const float count = static_cast<float>(entries.size());
  // Too close to the right edge, the menu opens to the left of the cursor: on a screen 1024 wide,
  // 950 + 102 is too far, so x becomes 848.
  if (screen.d_width < at.d_x + Width) at.d_x -= Width;
  // One spare row is counted in the test but not in the move. Ten entries at y 600 on a screen 768
  // high need 600 + 200 + 20 = 820, so the menu moves up by 200 to y 400.
  if (screen.d_height < at.d_y + RowHeight * count + RowHeight) at.d_y -= RowHeight * count;
  form->setPosition(CEGUI::UVector2(CEGUI::UDim(0, at.d_x), CEGUI::UDim(0, at.d_y)));
  showModal();
}

void CGuiFormMenu::closeMenu() {
  endModal();
  Gui::Core::Window::hide();
  m_list->setSelected(-1);
}
