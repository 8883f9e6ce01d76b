/*
 * An edit box for rich text, kept as a list of items: one per inserted character, link, picture or
 * animated picture. The caret is an index into that list and the selection a pair of item indexes,
 * so editing adds and removes whole items. Insertions go through _placeItem, which applies the
 * text and picture limits and updates the counts that inputCallBack reports. Keys and characters
 * arrive as CEGUI events, and populateGeometryBuffer draws from the boxes stored in the items. The
 * same list yields the network message and the text for the word filter.
 */
#include "stagecore/CCiCoreUiExEdit.h"

#include <algorithm>
#include <cstdlib>

#include "basekit/CUtility.h"
#include "oskit/Clipboard.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "stagecore/UiMgr.h"

namespace Ci {

const CEGUI::String CCiCoreUiExEdit::WidgetTypeName("CiCoreUiExEdit");

namespace {
bool isTextKind(int type) {
  return type == CCiCoreUiExEdit::ItemObject::Text || type == CCiCoreUiExEdit::ItemObject::Link;
}
// Reads the hex digits as alpha, red, green, blue: 80FF0000 is red at about half opacity. An empty
// string gives 0, which is fully transparent.
CEGUI::Colour colourOf(const CEGUI::String& argb) {
  CEGUI::Colour c;
  c.setARGB(static_cast<CEGUI::argb_t>(std::strtoul(argb.c_str(), nullptr, 16)));
  return c;
}
}  // namespace

CCiCoreUiExEdit::CCiCoreUiExEdit(const CEGUI::String& type, const CEGUI::String& name) : CEGUI::Window(type, name) {
  setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
  setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
}

// The list owns its items through raw pointers, so code that takes one out has to delete it.
CCiCoreUiExEdit::~CCiCoreUiExEdit() {
  for (ItemObject* item : items) delete item;
  items.clear();
}

void CCiCoreUiExEdit::init(CUiMgr* mgr) { uiMgr = mgr; }
void CCiCoreUiExEdit::init(CUiAniMgr* mgr) { aniMgr = mgr; }
// The manager reached through CUiMgr wins when both init overloads were used.
CUiAniMgr* CCiCoreUiExEdit::getUiAniMgr() const { return uiMgr ? uiMgr->getUiAniMgr() : aniMgr; }

void CCiCoreUiExEdit::_activate() {
  if (!isActive()) activate();
}

int CCiCoreUiExEdit::setFont(const std::string& id, const std::string& name, const std::string& argb) {
  _activate();
  fontId = CUtility::mbc2CeguiString(id);
  fontName = CUtility::mbc2CeguiString(name);
  colour = CUtility::mbc2CeguiString(argb);
  selectStart = 0;
  selectEnd = static_cast<int>(items.size()) - 1;
  caret = 0;
  _setSelectObjectFont();
  _updateShow();
  return 0;
}

int CCiCoreUiExEdit::setFontColour(const std::string& argb) {
  _activate();
  colour = CUtility::mbc2CeguiString(argb);
  _setSelectObjectColour();
  return 0;
}

int CCiCoreUiExEdit::setCursorImage(const std::string& imageset, const std::string& image) {
  CEGUI::String set = CUtility::mbc2CeguiString(imageset);
  CEGUI::String img = CUtility::mbc2CeguiString(image);
  // A throwaway item measures the image; its size is used when the caret is drawn.
  ItemImage probe(set, img, "empty");
  cursorImageset = set;
  cursorImage = img;
  cursorWidth = probe.width;
  cursorHeight = probe.height;
  return 0;
}

// Takes ownership of the item whatever the result: a refused one is deleted and gives -1. A limit
// of -1 means none. With a limit of 10 and a count of 9, an item whose number is 2 would make 11
// and is refused, while a number of 1 fits.
int CCiCoreUiExEdit::_placeItem(ItemObject* item, bool isImage) {
  int limit = isImage ? maxImageNumber : maxTextNumber;
  int count = isImage ? imageNumber : textNumber;
  if (limit != -1 && limit < count + item->number) {
    delete item;
    return -1;
  }
  items.insert(items.begin() + caret, item);
  ++caret;
  if (isImage)
    _updateImageNumber(item->number);
  else
    _updateTxtNumber(item->number);
  return 0;
}

// Replaces the selection, even when the text is empty. Each wide character becomes an item of its
// own, so the caret and the delete keys work by character. At the limit the loop stops with -1,
// and the characters placed before it stay.
int CCiCoreUiExEdit::insertText(const std::string& text) {
  _activate();
  _deleteSelectObject();
  if (text.empty()) return 0;
  if (text.size() == 1) {
    int rc = _placeItem(new ItemText(fontId, fontName, colour, CUtility::mbc2CeguiString(text)), false);
    _updateShow();
    return rc;
  }
  std::wstring wide;
  Co::CUtility::mbc2wc(text.c_str(), wide);
  for (wchar_t wc : wide) {
    if (_placeItem(new ItemText(fontId, fontName, colour, CUtility::wc2CeguiString(std::wstring(1, wc))), false) != 0) {
      _updateShow();
      return -1;
    }
  }
  _updateShow();
  return 0;
}

int CCiCoreUiExEdit::insertImage(const std::string& imageset, const std::string& image, const std::string& src) {
  _activate();
  _deleteSelectObject();
  int rc = _placeItem(new ItemImage(CUtility::mbc2CeguiString(imageset), CUtility::mbc2CeguiString(image),
                                    CUtility::mbc2CeguiString(src)),
                      true);
  if (rc == 0) _updateShow();
  return rc;
}

int CCiCoreUiExEdit::insertImageAni(const std::string& imageset, const std::string& image, const std::string& aniXml) {
  _activate();
  _deleteSelectObject();
  int rc = _placeItem(new ItemImageAni(CUtility::mbc2CeguiString(imageset), CUtility::mbc2CeguiString(image), this,
                                       CUtility::mbc2CeguiString(aniXml)),
                      true);
  if (rc == 0) _updateShow();
  return rc;
}

// A link counts towards the text limit and takes the current font but its own colour. The first
// parameter is unused.
int CCiCoreUiExEdit::insertLink(const std::string&, const std::string& linkColour, const std::string& showText,
                                const std::string& link) {
  _activate();
  _deleteSelectObject();
  int rc = _placeItem(new ItemLink(fontName, CUtility::mbc2CeguiString(linkColour), CUtility::mbc2CeguiString(showText),
                                   CUtility::mbc2CeguiString(link)),
                      false);
  if (rc == 0) _updateShow();
  return rc;
}

// Reports in two steps, pictures first: from counts of 5 text and 2 pictures, the callback gets 5
// and 0, then 0 and 0.
void CCiCoreUiExEdit::clean() {
  _activate();
  for (ItemObject* item : items) delete item;
  items.clear();
  caret = 0;
  firstVisible = 0;
  imageNumber = 0;
  if (inputCallBack) {
    _tInputStat stat{maxTextNumber, textNumber, maxImageNumber, 0};
    inputCallBack(&stat);
  }
  textNumber = 0;
  if (inputCallBack) {
    _tInputStat stat{maxTextNumber, 0, maxImageNumber, 0};
    inputCallBack(&stat);
  }
  _deleteSelect();
  _updateShow();
}

// Neighbouring text items share one txt element, and an item of another type closes it first. The
// items a, b, picture, c give the font element, one txt element around a and b, the picture's own
// protocol text, then a txt element around c. An empty box gives an empty string, without the font
// element.
std::string CCiCoreUiExEdit::getNetProtocolMsg() {
  if (items.empty()) return std::string();
  CEGUI::String out = "<font fontid=\"" + fontId + "\" colour=\"" + colour + "\"></font>";
  bool run = false;
  for (ItemObject* item : items) {
    if (item->type == ItemObject::Text) {
      if (!run) out += "<txt type=\"txt\">";
      run = true;
    } else if (run) {
      out += "</txt>";
      run = false;
    }
    out += item->getProtocolText();
  }
  if (run) out += "</txt>";
  return CUtility::CeguiString2mbc(out);
}

std::string CCiCoreUiExEdit::getShowContentForFilter() {
  CEGUI::String out;
  for (ItemObject* item : items) out += item->getFilterText();
  return CUtility::CeguiString2mbc(out);
}

// Expects the text in the item order of getShowContentForFilter. Once wide is empty, the remaining
// items keep their content.
void CCiCoreUiExEdit::replaceLawlessWord(const std::string& filtered) {
  std::wstring wide;
  Co::CUtility::mbc2wc(filtered.c_str(), wide);
  for (ItemObject* item : items) {
    if (wide.empty()) break;
    item->setFilterText(wide);
  }
}

void CCiCoreUiExEdit::update(float elapsed) {
  CEGUI::Window::update(elapsed);
  blinkTime += elapsed;
  if (blinkTime >= blinkPeriod) {
    // Time past the period is dropped, so one long frame flips the caret once.
    blinkTime = 0.0f;
    caretVisible = !caretVisible;
    if (active) invalidate();
  }
}

// ---------------------------------------------------------------- selection and counts

void CCiCoreUiExEdit::_deleteSelectObject() {
  // Both ends are inclusive: start 4 and end 2 remove items 2 to 4 and leave the caret at 2. The
  // counts change here without a call to inputCallBack, unlike in _deleteItem.
  if (!isSelect()) return;
  int low = getSelectedLowObject();
  int high = getSelectedHighObject();
  if (high >= static_cast<int>(items.size())) high = static_cast<int>(items.size()) - 1;
  for (int i = low; i <= high; ++i) {
    ItemObject* item = items[i];
    if (isTextKind(item->type))
      textNumber -= item->number;
    else
      imageNumber -= item->number;
    delete item;
  }
  if (low <= high) items.erase(items.begin() + low, items.begin() + high + 1);
  caret = low;
  _deleteSelect();
}

void CCiCoreUiExEdit::_deleteSelect() {
  selectStart = -1;
  selectEnd = -1;
}

// Equal ends count as no selection, so _pressAt, which sets both to the same item, selects nothing
// until _dragTo moves one of them.
bool CCiCoreUiExEdit::isSelect() const { return selectStart != -1 && selectEnd != -1 && selectStart != selectEnd; }

// Returns 0 when there is no range, which is also a valid index, so isSelect has to be asked
// first.
int CCiCoreUiExEdit::getSelectedLowObject() const {
  return selectStart == selectEnd ? 0 : std::min(selectStart, selectEnd);
}

int CCiCoreUiExEdit::getSelectedHighObject() const {
  return selectStart == selectEnd ? 0 : std::max(selectStart, selectEnd);
}

// Goes over the whole list, not just the selected range, and renews the sizes, since a new font
// changes them.
void CCiCoreUiExEdit::_setSelectObjectFont() {
  for (ItemObject* item : items) {
    if (item->type == ItemObject::Text) {
      auto* text = static_cast<ItemText*>(item);
      text->fontId = fontId;
      text->fontName = fontName;
      text->updateSize();
    } else if (item->type == ItemObject::Link) {
      auto* link = static_cast<ItemLink*>(item);
      link->fontName = fontName;
      link->updateSize();
    }
  }
}

void CCiCoreUiExEdit::_setSelectObjectColour() {
  for (ItemObject* item : items) {
    if (item->type == ItemObject::Text)
      static_cast<ItemText*>(item)->colour = colour;
    else if (item->type == ItemObject::Link)
      static_cast<ItemLink*>(item)->colour = colour;
  }
}

void CCiCoreUiExEdit::_updateTxtNumber(int delta) {
  textNumber += delta;
  if (inputCallBack) {
    _tInputStat stat = getInputStat();
    inputCallBack(&stat);
  }
}

void CCiCoreUiExEdit::_updateImageNumber(int delta) {
  imageNumber += delta;
  if (inputCallBack) {
    _tInputStat stat = getInputStat();
    inputCallBack(&stat);
  }
}

// Leaves the caret alone: Backspace moves it back afterwards, while Delete keeps it where it is.
// The item leaves the list before the callback runs, and is freed last because its type and number
// are still read.
void CCiCoreUiExEdit::_deleteItem(int index) {
  ItemObject* item = items[index];
  items.erase(items.begin() + index);
  if (isTextKind(item->type))
    _updateTxtNumber(-item->number);
  else
    _updateImageNumber(-item->number);
  delete item;
}

void CCiCoreUiExEdit::_updateShow() {}

// ---------------------------------------------------------------- events

void CCiCoreUiExEdit::onActivated(CEGUI::ActivationEventArgs& e) {
  CEGUI::Window::onActivated(e);
  active = true;
  _updateShow();
}

void CCiCoreUiExEdit::onDeactivated(CEGUI::ActivationEventArgs& e) {
  CEGUI::Window::onDeactivated(e);
  active = false;
  _updateShow();
}

void CCiCoreUiExEdit::onMouseMove(CEGUI::MouseEventArgs& e) { CEGUI::Window::onMouseMove(e); }

void CCiCoreUiExEdit::onMouseButtonDown(CEGUI::MouseEventArgs& e) {
  CEGUI::Window::onMouseButtonDown(e);
  if (!readOnly && clickCallBack) clickCallBack(e);
}

void CCiCoreUiExEdit::onMouseButtonUp(CEGUI::MouseEventArgs& e) { CEGUI::Window::onMouseButtonUp(e); }

void CCiCoreUiExEdit::_pressAt(const CEGUI::MouseEventArgs& e) {
  if (e.button != CEGUI::LeftButton) return;
  _hitTest(e);
  // An item's index is one less than the caret position behind it. A press at caret 3 sets both
  // ends to 2, and a drag to caret 6 then makes the range 2 to 5.
  selectStart = selectEnd = caret > 0 ? caret - 1 : 0;
  _updateShow();
}

void CCiCoreUiExEdit::_dragTo(const CEGUI::MouseEventArgs& e) {
  // Equality, not a bit test: with Shift or another button also held, the drag is ignored.
  if (e.sysKeys != CEGUI::LeftMouse) return;
  _hitTest(e);
  selectEnd = caret > 0 ? caret - 1 : 0;
  _updateShow();
}

// Copies plain text items only; links and pictures in the range are passed over. False means
// nothing was put on the clipboard, so a cut then deletes nothing. With a selection, the caret
// moves to its start either way.
bool CCiCoreUiExEdit::_copySelection() {
  if (!isSelect()) return false;
  int low = getSelectedLowObject();
  int high = std::min(getSelectedHighObject(), static_cast<int>(items.size()) - 1);
  CEGUI::String text;
  for (int i = low; i <= high; ++i)
    if (items[i]->type == ItemObject::Text) text += static_cast<ItemText*>(items[i])->text;
  caret = low;
  if (text.empty()) return false;
  Os::setClipboardText(CUtility::CeguiString2mbc(text));
  return true;
}

void CCiCoreUiExEdit::onKeyDown(CEGUI::KeyEventArgs& e) {
  CEGUI::Window::onKeyDown(e);
  if (readOnly) return;
  bool handled = false;
  // Ctrl must be the only modifier held. The second switch still runs afterwards, and handled
  // carries a shortcut past its default branch, which returns for keys the box does not use
  // without marking the event.
  if (e.sysKeys == CEGUI::Control) {
    handled = e.scancode == CEGUI::Key::V || e.scancode == CEGUI::Key::A || e.scancode == CEGUI::Key::C ||
              e.scancode == CEGUI::Key::X;
    switch (e.scancode) {
      case CEGUI::Key::V: {
        std::string text = Os::clipboardText();
        text = text.c_str();  // up to the first zero byte
        if (!text.empty()) insertText(text);
        break;
      }
      case CEGUI::Key::A:
        selectStart = 0;
        selectEnd = static_cast<int>(items.size()) - 1;
        caret = 0;
        break;
      case CEGUI::Key::C: _copySelection(); break;
      case CEGUI::Key::X:
        if (_copySelection()) _deleteSelectObject();
        break;
      default: break;
    }
  }
  int count = static_cast<int>(items.size());
  switch (e.scancode) {
    case CEGUI::Key::Backspace:
      if (isSelect()) {
        _deleteSelectObject();
      } else if (count > 0 && caret >= 1) {
        _deleteItem(caret - 1);
        --caret;
      }
      break;
    case CEGUI::Key::Delete:
      if (isSelect())
        _deleteSelectObject();
      else if (caret < count)
        _deleteItem(caret);
      break;
    case CEGUI::Key::ArrowLeft:
      _deleteSelect();
      if (caret >= 1) --caret;
      break;
    case CEGUI::Key::ArrowRight:
      _deleteSelect();
      if (caret < count) ++caret;
      break;
    default:
      if (!handled) return;
      break;
  }
  _updateShow();
  invalidate();
  ++e.handled;
}

void CCiCoreUiExEdit::onCharacter(CEGUI::KeyEventArgs& e) {
  CEGUI::Window::onCharacter(e);
  if (readOnly) return;
  CEGUI::Font* font = nullptr;
  if (!fontName.empty() && CEGUI::FontManager::getSingleton().isDefined(fontName))
    font = &CEGUI::FontManager::getSingleton().get(fontName);
  // Typing needs a defined font that has the character. Square brackets and the backslash are
  // marked as handled but not inserted. Return reaches keyDownCallBack only when the font does not
  // offer code 13.
  if (font && font->isCodepointAvailable(e.codepoint)) {
    CEGUI::String one(1, e.codepoint);
    if (one != "[" && one != "]" && one != "\\") insertText(CUtility::CeguiString2mbc(one));
    ++e.handled;
  } else if (keyDownCallBack && e.codepoint == 13) {
    keyDownCallBack(CEGUI::Key::Return);
    ++e.handled;
  }
}

// ---------------------------------------------------------------- drawing

void CCiCoreUiExEdit::populateGeometryBuffer() {
  CEGUI::GeometryBuffer& buffer = getGeometryBuffer();
  CEGUI::FontManager& fonts = CEGUI::FontManager::getSingleton();
  for (ItemObject* item : items) {
    // The box places the item and clips its text; an item whose font or image cannot be found is
    // passed over.
    CEGUI::Rectf box(item->left, item->top, item->right, item->bottom);
    switch (item->type) {
      case ItemObject::Text:
      case ItemObject::Link: {
        const bool isText = item->type == ItemObject::Text;
        const CEGUI::String& font =
            isText ? static_cast<ItemText*>(item)->fontName : static_cast<ItemLink*>(item)->fontName;
        const CEGUI::String& text =
            isText ? static_cast<ItemText*>(item)->text : static_cast<ItemLink*>(item)->showText;
        const CEGUI::String& argb =
            isText ? static_cast<ItemText*>(item)->colour : static_cast<ItemLink*>(item)->colour;
        if (!fonts.isDefined(font)) break;
        fonts.get(font).drawText(buffer, text, CEGUI::Vector2f(item->left, item->top), &box,
                                 CEGUI::ColourRect(colourOf(argb)));
        break;
      }
      case ItemObject::Image: {
        auto* image = static_cast<ItemImage*>(item);
        if (const CEGUI::Image* img = CeguiCompat::findImage(CeguiCompat::imageName(image->imageset, image->image)))
          img->render(buffer,
                      CEGUI::Rectf(CEGUI::Vector2f(item->left, item->top), CEGUI::Sizef(item->width, item->height)),
                      nullptr, CEGUI::ColourRect(CEGUI::Colour(1, 1, 1, 1)));
        break;
      }
      default: break;  // animated images draw themselves
    }
  }
  // Drawn last, so the caret lies over the items. It shows only while the box is active, has a
  // caret image and is in the visible half of the blink.
  if (!cursorImageset.empty() && !cursorImage.empty() && active && caretVisible) {
    if (const CEGUI::Image* img = CeguiCompat::findImage(CeguiCompat::imageName(cursorImageset, cursorImage)))
      img->render(buffer, CEGUI::Rectf(CEGUI::Vector2f(caretX, caretY), CEGUI::Sizef(cursorWidth, cursorHeight)),
                  nullptr, CEGUI::ColourRect(CEGUI::Colour(1, 1, 1, 1)));
  }
}

// ---------------------------------------------------------------- factory

CEGUI::Window* CCiCoreUiExEditFactory::createWindow(const CEGUI::String& name) {
  return new CCiCoreUiExEdit(d_type, name);
}

// Pairs with the new in createWindow; the window's destructor then deletes the items.
void CCiCoreUiExEditFactory::destroyWindow(CEGUI::Window* window) { delete window; }

}  // namespace Ci
