// The chat history window: rows of items wrapped to the width, a scrollbar that follows
// new rows, link clicks and animated images parked while out of view.
#include "stagecore/CCiCoreUiExShow.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "RichItemKit.h"
#include "basekit/CUtility.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "stagecore/UiAni.h"
#include "stagecore/UiAniMgr.h"
#include "stagecore/UiMgr.h"

namespace Ci {

const CEGUI::String CCiCoreUiExShow::WidgetTypeName("CiCoreUiExShow");

namespace {
CEGUI::Colour colourOf(const CEGUI::String& argb) {
  CEGUI::Colour c;
  c.setARGB(static_cast<CEGUI::argb_t>(std::strtoul(argb.c_str(), nullptr, 16)));
  return c;
}
std::wstring wide(const std::string& gbk) {
  std::wstring out;
  Co::CUtility::mbc2wc(gbk.c_str(), out);
  return out;
}
CEGUI::String oneChar(wchar_t c) { return CEGUI::String(1, static_cast<CEGUI::utf32>(c)); }
// Where a parked animation waits: outside the window on both axes.
const char* const kParkedPosition = "x:-100 y:-100";
}  // namespace

CCiCoreUiExShow::CCiCoreUiExShow(const CEGUI::String& type, const CEGUI::String& name) : CEGUI::Window(type, name) {
  setPosition(CEGUI::UVector2(CEGUI::UDim(0, 5), CEGUI::UDim(0, 5)));
  setSize(CEGUI::USize(CEGUI::UDim(1, -10), CEGUI::UDim(1, -10)));
  clean();
}

CCiCoreUiExShow::~CCiCoreUiExShow() {
  clean();
  linkCallBack = nullptr;
}

CUiAniMgr* CCiCoreUiExShow::getUiAniMgr() const { return uiMgr ? uiMgr->getUiAniMgr() : aniMgr; }

void CCiCoreUiExShow::init(CUiMgr* mgr, const CEGUI::String& scrollbarType, const CEGUI::String& name, float width,
                           LinkCallBack callBack) {
  uiMgr = mgr;
  _init(scrollbarType, name, width, std::move(callBack));
}

void CCiCoreUiExShow::init(CUiAniMgr* mgr, const CEGUI::String& scrollbarType, const CEGUI::String& name, float width,
                           LinkCallBack callBack) {
  aniMgr = mgr;
  _init(scrollbarType, name, width, std::move(callBack));
}

void CCiCoreUiExShow::_init(const CEGUI::String& scrollbarType, const CEGUI::String& name, float width,
                            LinkCallBack callBack) {
  CEGUI::WindowManager& wm = CEGUI::WindowManager::getSingleton();
  if (CEGUI::Scrollbar* old = _findScrollbar()) {
    removeChild(old);
    wm.destroyWindow(old);
  }
  scrollbar = nullptr;
  scrollbarName = name;
  scrollbarWidth = width;
  CEGUI::Window* created = wm.createWindow(scrollbarType, name);
  auto* bar = dynamic_cast<CEGUI::Scrollbar*>(created);
  if (!bar) {
    wm.destroyWindow(created);
    CEGUI_THROW(CEGUI::InvalidRequestException("window type '" + scrollbarType + "' is no scrollbar"));
  }
  bar->setVisible(true);
  bar->setDocumentSize(0);
  bar->setScrollPosition(0);
  addChild(bar);
  bar->setArea(CEGUI::URect(CEGUI::UDim(1, -width), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, -1)));
  bar->subscribeEvent(CEGUI::Scrollbar::EventScrollPositionChanged,
                      CEGUI::Event::Subscriber(&CCiCoreUiExShow::_eventScrollPositionChanged, this));
  // An owner may destroy the bar on its own: forget it then.
  bar->subscribeEvent(CEGUI::Window::EventDestructionStarted,
                      CEGUI::Event::Subscriber([this, bar](const CEGUI::EventArgs&) {
                        if (scrollbar == bar) scrollbar = nullptr;
                        return true;
                      }));
  scrollbar = bar;
  linkCallBack = std::move(callBack);
}

CEGUI::Scrollbar* CCiCoreUiExShow::_findScrollbar() const {
  if (scrollbarName.empty() || !isChild(scrollbarName)) return nullptr;
  return dynamic_cast<CEGUI::Scrollbar*>(getChild(scrollbarName));
}

// ---------------------------------------------------------------- insertions

int CCiCoreUiExShow::insertBeginRow() {
  if (maxRow > 0 && static_cast<int>(rows.size()) >= maxRow) cleanFirst();
  return 0;
}

CCiCoreUiExShow::_tRow& CCiCoreUiExShow::_row(int number) {
  auto found = rows.find(number);
  if (found != rows.end()) return found->second;
  const auto made = rows.emplace(number, _tRow()).first;
  // Rows are made in number order: a new row follows the last one.
  if (!order.empty()) made->second.top = order.back()->second.top + order.back()->second.height;
  order.push_back(made);
  return made->second;
}

void CCiCoreUiExShow::_appendItem(ItemObject* item) {
  std::unique_ptr<ItemObject> owned(item);
  _row(rowNumber).items.push_back(owned.get());
  owned.release();
}

namespace {
// The characters of a text in one font, each with its extent and GBK length; the font is
// looked up once (CEGUI's exception when it is unknown).
struct MeasuredRun {
  struct Char {
    CEGUI::String text;
    float width;
    int number;
  };
  std::vector<Char> chars;
  float height = 0.0f;

  MeasuredRun(const CEGUI::String& fontName, const std::wstring& text) {
    if (text.empty()) return;
    CEGUI::Font& font = CEGUI::FontManager::getSingleton().get(fontName);
    height = font.getFontHeight(1.0f);
    chars.reserve(text.size());
    for (wchar_t c : text) {
      CEGUI::String one = oneChar(c);
      const float width = font.getTextExtent(one, 1.0f);
      const int number = c > 0 && c < 0x80 ? 1 : RichItemKit::gbkLength(one);
      chars.push_back({std::move(one), width, number});
    }
  }
};
}  // namespace

int CCiCoreUiExShow::insertText(const std::string& fontName, const std::string& colour, const std::string& text) {
  const CEGUI::String font = CUtility::mbc2CeguiString(fontName);
  const CEGUI::String argb = CUtility::mbc2CeguiString(colour);
  _row(rowNumber);
  const MeasuredRun run(font, wide(text));
  for (const MeasuredRun::Char& c : run.chars)
    _appendItem(new ItemText("1", font, argb, c.text, c.width, run.height, c.number));
  return 0;
}

int CCiCoreUiExShow::insertImage(const std::string& imageset, const std::string& image) {
  _appendItem(new ItemImage(CUtility::mbc2CeguiString(imageset), CUtility::mbc2CeguiString(image), "empty"));
  return 0;
}

int CCiCoreUiExShow::insertImageAni(const std::string& imageset, const std::string& image, const std::string& aniXml) {
  _appendItem(new ItemImageAni(CUtility::mbc2CeguiString(imageset), CUtility::mbc2CeguiString(image), this,
                               CUtility::mbc2CeguiString(aniXml)));
  ++_row(rowNumber).anis;
  unparked.insert(rowNumber);
  return 0;
}

int CCiCoreUiExShow::insertLink(const std::string& fontName, const std::string& colour, const std::string&,
                                const std::string&, const std::string& showText, const std::string& link) {
  const CEGUI::String font = CUtility::mbc2CeguiString(fontName);
  const CEGUI::String argb = CUtility::mbc2CeguiString(colour);
  const CEGUI::String target = CUtility::mbc2CeguiString(link);
  _row(rowNumber);
  const MeasuredRun run(font, wide(showText));
  for (const MeasuredRun::Char& c : run.chars)
    _appendItem(new ItemLink(font, argb, c.text, target, c.width, run.height, c.number));
  return 0;
}

int CCiCoreUiExShow::insertEndRow() {
  const float d0 = scrollbar ? scrollbar->getDocumentSize() : 0.0f;
  const float p0 = scrollbar ? scrollbar->getScrollPosition() : 0.0f;
  _tRow& row = _row(rowNumber);
  const float before = row.height;
  _updateRowShow(row);
  _makePieces(row);
  allRowsHeight += row.height - before;
  const float total = _getAllRowsHeight();
  const float view = getPixelSize().d_height;
  if (scrollbar) {
    scrollbar->setDocumentSize(total);
    scrollbar->setPageSize(view);
  }
  if (view < total) {
    bool toBottom = false;
    if (!overflowed) {
      overflowed = true;
      toBottom = true;
    } else {
      toBottom = d0 <= view + p0;
    }
    if (toBottom && scrollbar) scrollbar->setScrollPosition(total - view);
  } else {
    overflowed = false;
  }
  ++rowNumber;
  invalidate();
  return 0;
}

void CCiCoreUiExShow::clean() {
  for (auto& row : rows)
    for (ItemObject* item : row.second.items) delete item;
  rows.clear();
  order.clear();
  unparked.clear();
  allRowsHeight = 0;
  if (CEGUI::Scrollbar* bar = _findScrollbar()) {
    bar->setScrollPosition(0);
    bar->setDocumentSize(0);
  }
  invalidate();
}

void CCiCoreUiExShow::cleanFirst() {
  if (rows.empty()) return;
  auto first = rows.begin();
  const float height = first->second.height;
  for (ItemObject* item : first->second.items) delete item;
  unparked.erase(first->first);
  order.pop_front();
  rows.erase(first);
  allRowsHeight = rows.empty() ? 0 : allRowsHeight - height;
  if (scrollbar) {
    const float document = scrollbar->getDocumentSize() - height;
    const float position = scrollbar->getScrollPosition() - height;
    if (document >= 0) scrollbar->setDocumentSize(document);
    if (position >= 0) scrollbar->setScrollPosition(position);
  }
  invalidate();
}

void CCiCoreUiExShow::setMaxRow(const int& count) {
  if (count > 0) maxRow = count;
}

float CCiCoreUiExShow::_getAllRowsHeight() const { return allRowsHeight; }

// ---------------------------------------------------------------- layout

void CCiCoreUiExShow::_updateRowShow(_tRow& row) {
  const float lineWidth = getPixelSize().d_width - scrollbarWidth - 7;
  float lineTop = 0;
  size_t lineStart = 0;
  float x = 0;
  float lineHeight = 0;
  auto closeLine = [&](size_t end) {
    const float baseline = lineTop + lineHeight;
    float left = 0;
    for (size_t i = lineStart; i < end; ++i) {
      ItemObject* item = row.items[i];
      item->top = baseline - (item->height + 2);
      item->bottom = item->top + item->height + 2;
      item->left = left;
      item->right = left + item->width;
      left = item->right;
    }
    lineTop += lineHeight;
    lineStart = end;
    x = 0;
    lineHeight = 0;
  };
  for (size_t i = 0; i < row.items.size(); ++i) {
    ItemObject* item = row.items[i];
    if (x + item->width > lineWidth && i > lineStart) closeLine(i);
    x += item->width;
    lineHeight = std::max(lineHeight, item->height + 2);
  }
  if (lineStart < row.items.size()) closeLine(row.items.size());
  row.height = lineTop;
}

void CCiCoreUiExShow::_makePieces(_tRow& row) {
  row.pieces.clear();
  CEGUI::FontManager& fonts = CEGUI::FontManager::getSingleton();
  // A character joins the run before it when it stands right after it on the same line in
  // the same font and colour, and the font advances by the character's extent, so that
  // the run's text puts each glyph where the character's own box begins.
  const CEGUI::String* fontName = nullptr;
  CEGUI::Font* font = nullptr;
  auto fontOf = [&](const CEGUI::String& name) {
    if (!fontName || *fontName != name) {
      font = fonts.isDefined(name) ? &fonts.get(name) : nullptr;
      fontName = &name;
    }
    return font;
  };
  auto textOf = [](const ItemObject* item) -> const CEGUI::String* {
    if (item->type == ItemObject::Text) return &static_cast<const ItemText*>(item)->text;
    if (item->type == ItemObject::Link) return &static_cast<const ItemLink*>(item)->showText;
    return nullptr;
  };
  auto styleOf = [](const ItemObject* item, const CEGUI::String*& name, const CEGUI::String*& colour) {
    if (item->type == ItemObject::Text) {
      name = &static_cast<const ItemText*>(item)->fontName;
      colour = &static_cast<const ItemText*>(item)->colour;
    } else {
      name = &static_cast<const ItemLink*>(item)->fontName;
      colour = &static_cast<const ItemLink*>(item)->colour;
    }
  };
  auto advancesByExtent = [&](const ItemObject* item, const CEGUI::String& text) {
    const CEGUI::String* name = nullptr;
    const CEGUI::String* colour = nullptr;
    styleOf(item, name, colour);
    CEGUI::Font* f = fontOf(*name);
    if (!f || text.length() != 1) return false;
    const CEGUI::FontGlyph* glyph = f->getGlyphData(text[0]);
    return glyph && glyph->getAdvance(1.0f) == item->width;
  };
  bool open = false;  // the last piece is a run that may grow
  for (size_t i = 0; i < row.items.size(); ++i) {
    const ItemObject* item = row.items[i];
    const CEGUI::String* text = textOf(item);
    const bool joinable = text && advancesByExtent(item, *text);
    if (joinable && open) {
      _tPiece& last = row.pieces.back();
      const ItemObject* before = row.items[last.item + last.count - 1];
      const CEGUI::String *name = nullptr, *colour = nullptr, *beforeName = nullptr, *beforeColour = nullptr;
      styleOf(item, name, colour);
      styleOf(before, beforeName, beforeColour);
      if (before->type == item->type && before->top == item->top && before->right == item->left &&
          *beforeName == *name && *beforeColour == *colour) {
        ++last.count;
        last.text += *text;
        continue;
      }
    }
    _tPiece piece;
    piece.item = i;
    if (text) piece.text = *text;
    row.pieces.push_back(std::move(piece));
    open = joinable;
  }
}

size_t CCiCoreUiExShow::_firstRowReaching(double y) const {
  const auto found = std::partition_point(
      order.begin(), order.end(), [&](const auto& row) { return _topOf(row->second) + row->second.height < y; });
  return static_cast<size_t>(found - order.begin());
}

// ---------------------------------------------------------------- scrolling and mouse

bool CCiCoreUiExShow::_eventScrollPositionChanged(const CEGUI::EventArgs&) {
  if (!scrollbar) return true;
  const float document = scrollbar->getDocumentSize();
  const float position = scrollbar->getScrollPosition();
  const float view = getPixelSize().d_height;
  if (document < position + view)
    scrollbar->setScrollPosition(document - view);
  else
    invalidate();
  return true;
}

void CCiCoreUiExShow::onMouseWheel(CEGUI::MouseEventArgs& e) {
  CEGUI::Window::onMouseWheel(e);
  if (scrollbar && scrollbar->isVisible() && scrollbar->getPageSize() < scrollbar->getDocumentSize())
    scrollbar->setScrollPosition(scrollbar->getScrollPosition() - scrollbar->getStepSize() * e.wheelChange);
  ++e.handled;
}

void CCiCoreUiExShow::onMouseButtonDown(CEGUI::MouseEventArgs& e) {
  CEGUI::Window::onMouseButtonDown(e);
  const CEGUI::Rectf outer = getUnclippedOuterRect().get();
  const float x = e.position.d_x - outer.left();
  const float y = e.position.d_y - outer.top() + (scrollbar ? scrollbar->getScrollPosition() : 0.0f);
  // Only the first row reaching y can hold it: rows before end above it.
  const size_t at = _firstRowReaching(y);
  if (at == order.size()) return;
  const _tRow& row = order[at]->second;
  const float rowTop = static_cast<float>(_topOf(row));
  if (!(rowTop < y && y <= rowTop + row.height)) return;
  const float inRow = y - rowTop;
  for (ItemObject* item : row.items) {
    if (x < item->left || x > item->right || inRow < item->top || inRow > item->bottom) continue;
    if (item->type == ItemObject::Link && linkCallBack)
      linkCallBack(CUtility::CeguiString2mbc(static_cast<ItemLink*>(item)->link));
    return;
  }
}

// ---------------------------------------------------------------- drawing

void CCiCoreUiExShow::populateGeometryBuffer() {
  const float position = scrollbar ? scrollbar->getScrollPosition() : 0.0f;
  const float view = getPixelSize().d_height;
  // The rows in view follow one another from the first that reaches the view's top.
  const size_t firstShown = _firstRowReaching(position);
  const auto first = firstShown == order.size() ? rows.end() : order[firstShown];
  std::set<int> shown;
  for (auto it = first; it != rows.end(); ++it) {
    _tRow& row = it->second;
    const float rowTop = static_cast<float>(_topOf(row));
    if (position + view < rowTop) break;
    _renderRow(row, rowTop - position);
    if (row.anis > 0) shown.insert(it->first);
  }
  // Animations of rows out of view are parked once, when they leave it.
  for (int number : unparked)
    if (!shown.count(number)) _stopAniInRow(rows.at(number));
  unparked.swap(shown);
}

void CCiCoreUiExShow::_renderRow(_tRow& row, float offset) {
  CEGUI::GeometryBuffer& buffer = getGeometryBuffer();
  CEGUI::FontManager& fonts = CEGUI::FontManager::getSingleton();
  const CEGUI::ColourRect white(CEGUI::Colour(1, 1, 1, 1));
  // Neighbouring runs mostly share font and colour: each is looked up once per run.
  const CEGUI::String* lastFontName = nullptr;
  CEGUI::Font* font = nullptr;
  const CEGUI::String* lastColour = nullptr;
  CEGUI::ColourRect colours;
  auto fontOf = [&](const CEGUI::String& name) {
    if (!lastFontName || *lastFontName != name) {
      font = fonts.isDefined(name) ? &fonts.get(name) : nullptr;
      lastFontName = &name;
    }
    return font;
  };
  auto coloursOf = [&](const CEGUI::String& argb) -> const CEGUI::ColourRect& {
    if (!lastColour || *lastColour != argb) {
      colours = CEGUI::ColourRect(colourOf(argb));
      lastColour = &argb;
    }
    return colours;
  };
  // Items first to first + count - 1 of one line, a run's text drawn in one go.
  auto draw = [&](size_t first, size_t count, const CEGUI::String* runText) {
    ItemObject* item = row.items[first];
    const ItemObject* last = row.items[first + count - 1];
    const CEGUI::Rectf clip(item->left, offset + item->top, last->right, offset + item->bottom);
    const CEGUI::Vector2f at(item->left, offset + item->top);
    switch (item->type) {
      case ItemObject::Text: {
        auto* text = static_cast<ItemText*>(item);
        if (CEGUI::Font* f = fontOf(text->fontName))
          f->drawText(buffer, runText ? *runText : text->text, at, &clip, coloursOf(text->colour));
        break;
      }
      case ItemObject::Link: {
        auto* link = static_cast<ItemLink*>(item);
        if (CEGUI::Font* f = fontOf(link->fontName))
          f->drawText(buffer, runText ? *runText : link->showText, at, &clip, coloursOf(link->colour));
        break;
      }
      case ItemObject::Image: {
        auto* image = static_cast<ItemImage*>(item);
        if (const CEGUI::Image* img = CeguiCompat::findImage(CeguiCompat::imageName(image->imageset, image->image)))
          img->render(buffer, CEGUI::Rectf(at, CeguiCompat::imageAreaSize(*img)), &clip, white);
        break;
      }
      case ItemObject::ImageAni: {
        char value[64];
        std::snprintf(value, sizeof value, "x:%d y:%d", static_cast<int>(item->left),
                      static_cast<int>(offset + item->top));
        _placeAni(static_cast<ItemImageAni*>(item), value);
        break;
      }
      default: break;
    }
  };
  if (row.pieces.empty()) {
    // A row still open has no layout yet: its items one by one.
    for (size_t i = 0; i < row.items.size(); ++i) draw(i, 1, nullptr);
    return;
  }
  for (const _tPiece& piece : row.pieces) draw(piece.item, piece.count, piece.count > 1 ? &piece.text : nullptr);
}

void CCiCoreUiExShow::_stopAniInRow(_tRow& row) {
  for (ItemObject* item : row.items)
    if (item->type == ItemObject::ImageAni) _placeAni(static_cast<ItemImageAni*>(item), kParkedPosition);
}

void CCiCoreUiExShow::_placeAni(ItemImageAni* item, const CEGUI::String& value) {
  if (!item->ani) return;
  typedef CUiAniProp<std::string> PointProp;
  const PointProp::KeyFrame frame{0, value.c_str()};
  auto* prop = dynamic_cast<PointProp*>(item->ani->getProp("Position"));
  if (prop && !prop->getKeyFrames().empty()) {
    prop->modifyKeyFrame(0, frame);
    return;
  }
  if (!prop) {
    CUiAniMgr* mgr = getUiAniMgr();
    if (!mgr) return;
    prop = dynamic_cast<PointProp*>(mgr->createAniProp(item->ani, "Position"));
    if (!prop) return;
  }
  prop->addKeyFrame(frame, -1);
}

// ---------------------------------------------------------------- factory

CEGUI::Window* CCiCoreUiExShowFactory::createWindow(const CEGUI::String& name) {
  return new CCiCoreUiExShow(d_type, name);
}

void CCiCoreUiExShowFactory::destroyWindow(CEGUI::Window* window) { delete window; }

}  // namespace Ci
