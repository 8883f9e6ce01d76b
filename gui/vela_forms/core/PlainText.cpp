/*
 * Shows text literally by turning CEGUI markup parsing off before the text is set, for windows and
 * for list rows.
 */
#include "vela_forms/core/PlainText.h"

#include <CEGUI/Window.h>
#include <CEGUI/widgets/ListboxTextItem.h>

namespace Gui {
namespace Core {

void showAsText(CEGUI::Window* window, const CEGUI::String& text) {
  if (!window) return;
  // Parsing goes off first, so the new text is never read as markup.
  if (window->isTextParsingEnabled()) window->setTextParsingEnabled(false);
  window->setText(text);
}

void showAsText(CEGUI::ListboxTextItem* item, const CEGUI::String& text) {
  if (!item) return;
  item->setTextParsingEnabled(false);
  item->setText(text);
}

CEGUI::ListboxTextItem* plainTextItem(const CEGUI::String& text, unsigned id, void* userData, bool disabled,
                                      bool autoDelete) {
  // Built with an empty string because parsing is still on here; showAsText() then sets the real
  // text.
  auto* item = new CEGUI::ListboxTextItem(CEGUI::String(), id, userData, disabled, autoDelete);
  showAsText(item, text);
  return item;
}

}  // namespace Core
}  // namespace Gui
