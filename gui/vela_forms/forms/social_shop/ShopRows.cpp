/*
 * Helpers for forms that show goods: picture loading, page number checks and the preview window
 * with its turn buttons. Windows are looked up by name on each call and no pointer is kept, so a
 * form that is missing or already gone yields no turn and no placement.
 */
#include "vela_forms/forms/social_shop/ShopRows.h"

#include "stagecore/CUtility.h"
#include "vela_forms/core/GuiParticles.h"
#include "vela_forms/core/Window.h"

namespace Gui {

CEGUI::String goodsPicture(const std::string& file) {
  if (file.empty()) return CEGUI::String();
  std::string name;
  if (!CGuiImageFiles::load(file, name, CGuiImageFiles::getList())) return CEGUI::String();
  return Ci::CUtility::fmtAsCeguiString("set:%s image:full_image", name.c_str());
}

bool isDigitsText(const std::string& text, size_t maxDigits, bool loneZero) {
  if (text.empty()) return true;
  // Only the exact text "0" is refused here; "05" passes, unlike in isCountText.
  if (text.size() > maxDigits || (!loneZero && text == "0")) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

namespace {

bool pushed(const CEGUI::String& name) {
  auto* button = dynamic_cast<CEGUI::ButtonBase*>(Core::Window::findCeguiWindow(name));
  // A missing window or one that is not a button counts as not held.
  return button && button->isPushed();
}

}  // namespace

int heldTurn(const CEGUI::String& formName) {
  if (formName.empty()) return 0;
  if (pushed(formName + "/ButtonRight")) return 1;
  return pushed(formName + "/ButtonLeft") ? -1 : 0;
}

void placePreviewWindow(const CEGUI::String& formName) {
  CEGUI::Window* form = Core::Window::findCeguiWindow(formName);
  CEGUI::Window* placeholder = form ? Core::Window::findCeguiWindow(formName + "/LayoutAutoLoad2") : nullptr;
  if (!placeholder || placeholder->getText().empty()) return;
  CEGUI::Window* preview = Core::Window::findCeguiWindow(placeholder->getText());
  // A placeholder naming the form itself would otherwise make the form its own child.
  if (!preview || preview == form) return;
  if (preview->getParent() != form) form->addChild(preview);
  preview->setArea(placeholder->getArea());
  preview->moveToFront();
  preview->show();
}

}  // namespace Gui
