/*
 * Helpers for gift lists and their count boxes. A picture file becomes an imageset, then an image
 * text, then the single image of a list row, and an empty result at one step leaves the row as it
 * was. For a count box, isCountText judges what was typed, keepOrRestore accepts or undoes it, and
 * leadingNumber turns it into a number.
 */
#include "vela_forms/forms/social_shop/GiftRows.h"

#include <climits>
#include <memory>
#include <vector>

#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/PlainText.h"

namespace Gui {

namespace {

const int kUsualCounts[] = {1, 38, 88, 99, 888, 999, 1314};

}  // namespace

CEGUI::String giftPicture(const std::string& file) {
  if (file.empty()) return CEGUI::String();
  std::string name;
  const std::string imageset = Core::Window::createImagesetFromFile(file, name);
  if (imageset.empty()) return CEGUI::String();
  return Ci::CUtility::fmtAsCeguiString("set:%s image:full_image", imageset.c_str());
}

void setRowPicture(Core::ListCtrl& list, int id, const std::string& file) {
  // Checked before the picture is made, so no imageset is created for a gift that has no row.
  if (list.findItems(id).empty()) return;
  setRowImage(list, id, giftPicture(file));
}

void setRowImage(Core::ListCtrl& list, int id, const CEGUI::String& picture) {
  const std::vector<Core::ListCtrl::Item*> rows = list.findItems(id);
  if (rows.empty() || picture.empty()) return;
  // Only the images are to change, so a clone carries the row's other values into setItem; the
  // pointer frees the clone afterwards.
  std::unique_ptr<Core::ListCtrl::Item> copy(rows.front()->clone());
  copy->images = {picture};
  list.setItem(copy->index, *copy, true);
}

bool isHiddenGift(int id, bool hideSpecial) { return hideSpecial && (id == 200001 || id == 200002); }

CEGUI::ListboxTextItem* brushedItem(const CEGUI::String& text, int id, const char* brush) {
  CEGUI::ListboxTextItem* item = Core::plainTextItem(text, static_cast<CEGUI::uint>(id));
  if (const CEGUI::Image* image = Ci::CeguiCompat::findImage(brush)) item->setSelectionBrushImage(image);
  return item;
}

void fillCountList(CEGUI::Window* window) {
  auto* list = dynamic_cast<CEGUI::Listbox*>(window);
  if (!list) return;
  list->resetList();
  for (int count : kUsualCounts) list->addItem(brushedItem(Ci::CUtility::fmtAsCeguiString("%d", count), count));
}

void toggleList(CEGUI::Window* list) {
  if (!list) return;
  if (list->isVisible()) {
    list->hide();
    return;
  }
  list->show();
  list->activate();
}

bool isCountText(const std::string& text, size_t maxDigits, bool leadingZero) {
  // Empty text passes so that the user can clear the box before typing another number.
  if (text.empty()) return true;
  // Without leadingZero both "0" and "05" are refused, so an accepted nonempty count is at least
  // 1.
  if (text.size() > maxDigits || (!leadingZero && text[0] == '0')) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

void keepOrRestore(Core::Window& window, int editIndex, const std::string& typed, bool accepted, std::string& last) {
  if (accepted)
    last = typed;
  else
    window.setEditText(editIndex, Ci::CUtility::mbc2CeguiString(last), false);
}

void pickIntoEdit(CEGUI::Window* window, Core::Window& target, int editIndex) {
  auto* list = dynamic_cast<CEGUI::Listbox*>(window);
  if (!list) return;
  if (CEGUI::ListboxItem* item = list->getFirstSelectedItem()) target.setEditText(editIndex, item->getText(), false);
  // Hidden even when nothing was selected; the edit box then keeps its text.
  list->hide();
}

int leadingNumber(const std::string& text) {
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    // Capped at each digit, so the long long cannot overflow: "12ab" gives 12, "2147483648" gives
    // INT_MAX.
    if (value > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(value);
}

}  // namespace Gui
