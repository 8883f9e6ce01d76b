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
// Reads the text as hexadecimal alpha, red, green, blue: "FFFF0000" gives opaque red. Text without
// leading hex digits parses as 0, which is fully transparent.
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
// Where a parked animation waits: outside the window on both axes.
const char* const kParkedPosition = "x:-100 y:-100";
}  // namespace

CCiCoreUiExShow::CCiCoreUiExShow(const CEGUI::String& type, const CEGUI::String& name) : CEGUI::Window(type, name) {
  setPosition(CEGUI::UVector2(CEGUI::UDim(0, 5), CEGUI::UDim(0, 5)));
  setSize(CEGUI::USize(CEGUI::UDim(1, -10), CEGUI::UDim(1, -10)));
  clean();
}

CCiCoreUiExShow::~CCiCoreUiExShow() {
  // Rows hold their items by raw pointer, so clean has to delete them before the containers go.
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

// Shared by both init overloads and repeatable: the rows stay and only the bar and the callback
// are replaced. If the type is no scrollbar, the throw leaves the window without a bar and with
// its earlier callback.
void CCiCoreUiExShow::_init(const CEGUI::String& scrollbarType, const CEGUI::String& name, float width,
                            LinkCallBack callBack) {
  CEGUI::WindowManager& wm = CEGUI::WindowManager::getSingleton();
  // The old bar goes first because the new one may carry the same name, and CEGUI does not accept
  // two children of one name.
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
                        // Compared with the captured bar so that the end of a replaced bar cannot
                        // clear the pointer to its successor.
                        if (scrollbar == bar) scrollbar = nullptr;
                        return true;
                      }));
  scrollbar = bar;
  linkCallBack = std::move(callBack);
}

CEGUI::Scrollbar* CCiCoreUiExShow::_findScrollbar() const {
  // isChild is asked first because getChild throws for an unknown name. The name is empty until an
  // init has run, which is the state in which the constructor calls clean.
  if (scrollbarName.empty() || !isChild(scrollbarName)) return nullptr;
  return dynamic_cast<CEGUI::Scrollbar*>(getChild(scrollbarName));
}

// ---------------------------------------------------------------- insertions

int CCiCoreUiExShow::insertBeginRow() {
  // Makes room before the new row exists: with a limit of 50 and 50 rows, the oldest goes and the
  // count returns to 50. One call removes at most one row, so a lowered limit does not shrink a
  // longer history at once.
  if (maxRow > 0 && static_cast<int>(rows.size()) >= maxRow) cleanFirst();
  return 0;
}

// Finds a row or makes it. The order queue holds iterators into rows, so a row must be added to
// and removed from both together; the queue gives the indexed access that the binary search in
// _firstRowReaching needs.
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
  // Holds the item until the row has it, so a throw while the row is made or the vector grows does
  // not leak it.
  std::unique_ptr<ItemObject> owned(item);
  _row(rowNumber).items.push_back(owned.get());
  owned.release();
}

namespace {
// GBK bytes of one character: the weight of a text against the limits.
int charNumber(CEGUI::utf32 c) { return c > 0 && c < 0x80 ? 1 : RichItemKit::gbkLength(CEGUI::String(1, c)); }
// Two ASCII letters and one Chinese character weigh 1 + 1 + 2 = 4.
int numberOf(const CEGUI::String& text) {
  int number = 0;
  for (CEGUI::String::size_type i = 0; i < text.length(); ++i) number += charNumber(text[i]);
  return number;
}
// Returns the drawn text of a text or link item and null for other kinds; the layout uses the null
// to tell blocks such as images from runs it can split.
const CEGUI::String* runText(const CCiCoreUiExShow::ItemObject* item) {
  if (item->type == CCiCoreUiExShow::ItemObject::Text)
    return &static_cast<const CCiCoreUiExShow::ItemText*>(item)->text;
  if (item->type == CCiCoreUiExShow::ItemObject::Link)
    return &static_cast<const CCiCoreUiExShow::ItemLink*>(item)->showText;
  return nullptr;
}
// Whether a run drawn as one text puts the glyph after this character where the layout
// does: only when the character's font advances by its extent.
bool advancesByExtent(const CEGUI::Font& font, CEGUI::utf32 c, float extent) {
  const CEGUI::FontGlyph* glyph = font.getGlyphData(c);
  // CEGUI's extent is the larger of the advance and the drawn width, so a glyph drawn wider than
  // it advances fails this test. A character without a glyph fails too and ends its piece.
  return glyph && glyph->getAdvance(1.0f) == extent;
}

// Draws a run so that each glyph stands where the layout put its character: as one text,
// broken after every character whose font advances by other than its extent.
void drawRun(CEGUI::GeometryBuffer& buffer, const CEGUI::Font& font, const CEGUI::String& text, CEGUI::Vector2f at,
             const CEGUI::Rectf& clip, const CEGUI::ColourRect& colours) {
  CEGUI::String one(1, CEGUI::utf32(' '));
  CEGUI::String::size_type start = 0;
  float x = at.d_x, startX = at.d_x;
  for (CEGUI::String::size_type k = 0; k < text.length(); ++k) {
    one[0] = text[k];
    const float extent = font.getTextExtent(one, 1.0f);
    x += extent;
    // Collects characters while the font's own advance keeps the next one in place; the last
    // character always ends a piece. If only b in "abc" differs, "ab" is drawn at the start and
    // "c" at the start plus the extents of a and b.
    if (advancesByExtent(font, text[k], extent) && k + 1 < text.length()) continue;
    const CEGUI::Vector2f from(startX, at.d_y);
    // A run without breaks is drawn from the original string, which saves the copy made by substr.
    if (start == 0 && k + 1 == text.length())
      font.drawText(buffer, text, from, &clip, colours);
    else
      font.drawText(buffer, text.substr(start, k + 1 - start), from, &clip, colours);
    start = k + 1;
    startX = x;
  }
}
}  // namespace

const CEGUI::Font* CCiCoreUiExShow::_fontOrDefault(const CEGUI::String& fontName) const {
  CEGUI::FontManager& fonts = CEGUI::FontManager::getSingleton();
  // Asked first because FontManager::get throws for an undefined name. The fallback may be null,
  // so callers have to test the result.
  if (fonts.isDefined(fontName)) return &fonts.get(fontName);
  return getFont();
}

// Common part of insertText and insertLink: measures the text and lets make build the item that
// carries it. One extent per character is appended to the row in the order of its runs, and
// _updateRowShow later reads them back by counting characters, so items and extents must stay in
// step.
template <class Make>
void CCiCoreUiExShow::_appendRuns(const CEGUI::String& fontName, const std::string& text, Make make) {
  _row(rowNumber);
  const std::wstring chars = wide(text);
  if (chars.empty()) return;
  // A font this client lacks gives way to the window's (or the GUI's default) font; with
  // none the text is left out. The whole text is one run: the layout splits it where its
  // lines break, from the extent of each character on its own.
  const CEGUI::Font* font = _fontOrDefault(fontName);
  if (!font) return;
  const float height = font->getFontHeight(1.0f);
  std::vector<float> extents;
  extents.reserve(chars.size());
  CEGUI::String one(1, CEGUI::utf32(' '));
  CEGUI::String part;
  part.reserve(chars.size());
  float width = 0.0f;
  int number = 0;
  for (wchar_t c : chars) {
    const CEGUI::utf32 cp = static_cast<CEGUI::utf32>(c);
    one[0] = cp;
    const float extent = font->getTextExtent(one, 1.0f);
    part += cp;
    width += extent;
    number += charNumber(cp);
    extents.push_back(extent);
  }
  // Takes the name of the font that was measured, not the one asked for: _renderRow looks fonts up
  // by this name and draws nothing when it is undefined.
  std::unique_ptr<ItemObject> item(make(font->getName(), part, width, height, number));
  _tRow& row = _row(rowNumber);
  // Memory is reserved before the item is added, so the insert at the end cannot fail for lack of
  // it. An item without its extents would make later runs of the row read the wrong widths.
  row.extents.reserve(row.extents.size() + extents.size());
  row.items.push_back(item.get());
  item.release();
  row.extents.insert(row.extents.end(), extents.begin(), extents.end());
}

int CCiCoreUiExShow::insertText(const std::string& fontName, const std::string& colour, const std::string& text) {
  const CEGUI::String argb = CUtility::mbc2CeguiString(colour);
  _appendRuns(CUtility::mbc2CeguiString(fontName), text,
              [&](const CEGUI::String& font, const CEGUI::String& part, float width, float height, int number) {
                return new ItemText("1", font, argb, part, width, height, number);
              });
  return 0;
}

int CCiCoreUiExShow::insertImage(const std::string& imageset, const std::string& image) {
  const CEGUI::String set = CUtility::mbc2CeguiString(imageset), name = CUtility::mbc2CeguiString(image);
  // An image this client lacks is left out; the rest of the row stays.
  if (!CeguiCompat::findImage(CeguiCompat::imageName(set, name))) {
    // The row is made even though nothing is added to it.
    _row(rowNumber);
    return 0;
  }
  _appendItem(new ItemImage(set, name, "empty"));
  return 0;
}

int CCiCoreUiExShow::insertImageAni(const std::string& imageset, const std::string& image, const std::string& aniXml) {
  const CEGUI::String set = CUtility::mbc2CeguiString(imageset), name = CUtility::mbc2CeguiString(image);
  if (!CeguiCompat::findImage(CeguiCompat::imageName(set, name))) {
    _row(rowNumber);
    return 0;
  }
  _appendItem(new ItemImageAni(set, name, this, CUtility::mbc2CeguiString(aniXml)));
  // The count lets painting tell rows with animations without walking their items.
  ++_row(rowNumber).anis;
  // A new animation has not been parked yet. Listing its row here makes the next paint park it if
  // the row turns out to be out of view.
  unparked.insert(rowNumber);
  return 0;
}

// Works like insertText, but the item also carries the link target, which a click hands to the
// callback. The two unnamed parameters are ignored.
int CCiCoreUiExShow::insertLink(const std::string& fontName, const std::string& colour, const std::string&,
                                const std::string&, const std::string& showText, const std::string& link) {
  const CEGUI::String argb = CUtility::mbc2CeguiString(colour);
  const CEGUI::String target = CUtility::mbc2CeguiString(link);
  _appendRuns(CUtility::mbc2CeguiString(fontName), showText,
              [&](const CEGUI::String& font, const CEGUI::String& part, float width, float height, int number) {
                return new ItemLink(font, argb, part, target, width, height, number);
              });
  return 0;
}

int CCiCoreUiExShow::insertEndRow() {
  // Size and position are read before the layout changes them, because whether to follow the new
  // row depends on where the view stood before it arrived.
  const float d0 = scrollbar ? scrollbar->getDocumentSize() : 0.0f;
  const float p0 = scrollbar ? scrollbar->getScrollPosition() : 0.0f;
  _tRow& row = _row(rowNumber);
  const float before = row.height;
  _updateRowShow(row);
  // Only the change in height is added, so the sum stays right for a row that already had a
  // height.
  allRowsHeight += row.height - before;
  const float total = _getAllRowsHeight();
  const float view = getPixelSize().d_height;
  if (scrollbar) {
    // Both sizes have to be set before the position below, which the scrollbar limits to document
    // minus page.
    scrollbar->setDocumentSize(total);
    scrollbar->setPageSize(view);
  }
  if (view < total) {
    bool toBottom = false;
    if (!overflowed) {
      overflowed = true;
      toBottom = true;
    } else {
      // Follows only when the view already stood at the end. With a view of 100 and an old
      // document of 300, position 200 follows, since 300 <= 300, while position 150 stays so that
      // a reader of older rows is not pulled away.
      toBottom = d0 <= view + p0;
    }
    if (toBottom && scrollbar) scrollbar->setScrollPosition(total - view);
  } else {
    overflowed = false;
  }
  // Closes the row: the next insertion finds no row under the new number and makes one.
  ++rowNumber;
  invalidate();
  return 0;
}

// rowNumber keeps counting, so numbers are not reused after a clean. The overflowed flag also
// stays; the document is 0 with a bar present, so 0 <= view + 0 still lets the next overflowing
// row scroll to the end.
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
  // Saved first, because the erase below destroys the row while the sums and the scrollbar still
  // need its height.
  const float height = first->second.height;
  for (ItemObject* item : first->second.items) delete item;
  // The number must leave unparked together with the row: painting looks up each listed row with
  // rows.at, which throws for a missing one.
  unparked.erase(first->first);
  order.pop_front();
  rows.erase(first);
  // Set to exactly 0 with the last row, so that rounding left over from repeated float sums does
  // not remain.
  allRowsHeight = rows.empty() ? 0 : allRowsHeight - height;
  if (scrollbar) {
    // Both values are worked out before either is set, so one setter cannot influence the other.
    // Moving the position by the removed height keeps the visible rows in place: 50 becomes 30
    // when a row of 20 goes.
    const float document = scrollbar->getDocumentSize() - height;
    const float position = scrollbar->getScrollPosition() - height;
    if (document >= 0) scrollbar->setDocumentSize(document);
    if (position >= 0) scrollbar->setScrollPosition(position);
  }
  invalidate();
}

void CCiCoreUiExShow::setMaxRow(const int& count) {
  // Zero and negative counts are ignored and the former limit stays. Rows already over the limit
  // are not removed here.
  if (count > 0) maxRow = count;
}

float CCiCoreUiExShow::_getAllRowsHeight() const { return allRowsHeight; }

// ---------------------------------------------------------------- layout

void CCiCoreUiExShow::_updateRowShow(_tRow& row) {
  // A window 300 wide with a bar of 16 leaves 277 for a line.
  const float lineWidth = getPixelSize().d_width - scrollbarWidth - 7;
  // Lines are filled item by item and, within a run, character by character; a run is
  // split where its line breaks.
  std::vector<ItemObject*> laid;
  constexpr size_t kNoExtents = size_t(-1);
  std::vector<size_t> firstExtent;  // of each laid run, into row.extents; kNoExtents for others
  laid.reserve(row.items.size());
  firstExtent.reserve(row.items.size());
  float lineTop = 0;
  size_t lineStart = 0;
  float x = 0;
  float lineHeight = 0;
  // Places the items from lineStart on and resets the line state for the next one. Items stand on
  // a common bottom edge with 2 pixels added to each height: heights 16 and 24 give a line of 26,
  // in which the smaller item spans 8 to 26 and the larger 0 to 26.
  auto closeLine = [&] {
    const float baseline = lineTop + lineHeight;
    float left = 0;
    for (size_t i = lineStart; i < laid.size(); ++i) {
      ItemObject* item = laid[i];
      item->top = baseline - (item->height + 2);
      item->bottom = item->top + item->height + 2;
      item->left = left;
      const CEGUI::String* text = firstExtent[i] == kNoExtents ? nullptr : runText(item);
      if (text) {
        // The right edge advances character by character, as each character's own would.
        float right = left;
        for (size_t k = 0; k < text->length(); ++k) right += row.extents[firstExtent[i] + k];
        item->right = right;
      } else {
        item->right = left + item->width;
      }
      left = item->right;
    }
    lineTop += lineHeight;
    lineStart = laid.size();
    x = 0;
    lineHeight = 0;
  };
  size_t at = 0;  // the next character's extent
  for (ItemObject* item : row.items) {
    const CEGUI::String* text = runText(item);
    const size_t count = text ? text->length() : 0;
    // Images, empty texts and runs whose extents are not at hand are laid as one block by their
    // stored width. They use up no extents, so at stays where it is.
    if (!text || count == 0 || at + count > row.extents.size()) {
      if (x + item->width > lineWidth && laid.size() > lineStart) closeLine();
      laid.push_back(item);
      firstExtent.push_back(kNoExtents);
      x += item->width;
      lineHeight = std::max(lineHeight, item->height + 2);
      continue;
    }
    // The piece of the run on the current line, and the index within the run at which it begins.
    ItemObject* part = item;
    size_t partStart = 0;
    for (size_t k = 0; k < count; ++k) {
      const float w = row.extents[at + k];
      if (k == 0) {
        if (x + w > lineWidth && laid.size() > lineStart) closeLine();
        laid.push_back(part);
        firstExtent.push_back(at);
      } else if (x + w > lineWidth) {
        // The character before stands on this line: the rest of the run starts the next.
        ItemObject* rest = _splitRun(part, k - partStart, &row.extents[at + partStart]);
        // Must follow the split: closeLine sums the extents over the length of the piece's text,
        // which has to be cut to this line by then.
        closeLine();
        laid.push_back(rest);
        firstExtent.push_back(at + k);
        part = rest;
        partStart = k;
      }
      x += w;
      lineHeight = std::max(lineHeight, item->height + 2);
    }
    at += count;
  }
  if (lineStart < laid.size()) closeLine();
  // Nothing is deleted here: a split run lives on as its own first piece, so each former pointer
  // is also in the new list.
  row.items.swap(laid);
  row.height = lineTop;
  // Swapping with an empty vector gives the memory back, which clear would not do; the extents are
  // not needed once the pieces are placed.
  std::vector<float>().swap(row.extents);
}

// Cuts a run in two: the given item keeps the first characters and the returned new item, which
// the caller must store in the row, takes the rest. Only text and link items may be passed, as
// everything that is not text is treated as a link. The extents must start at the run's first
// character and cover all of it.
CCiCoreUiExShow::ItemObject* CCiCoreUiExShow::_splitRun(ItemObject* run, size_t keep, const float* extents) {
  CEGUI::String* text =
      run->type == ItemObject::Text ? &static_cast<ItemText*>(run)->text : &static_cast<ItemLink*>(run)->showText;
  // Copied before the text is cut below.
  const CEGUI::String tail(*text, keep);
  float headWidth = 0, tailWidth = 0;
  for (size_t k = 0; k < keep; ++k) headWidth += extents[k];
  for (size_t k = 0; k < tail.length(); ++k) tailWidth += extents[keep + k];
  // The head keeps no more buffer than its text: a string cut short keeps its buffer, so
  // every line of a long run would hold the rest of the run.
  text->erase(keep, CEGUI::String::npos);
  text->reserve(0);
  const int headNumber = numberOf(*text);
  // Taken as the remainder, so the two weights add up to that of the whole run.
  const int tailNumber = run->number - headNumber;
  ItemObject* rest;
  if (run->type == ItemObject::Text) {
    auto* t = static_cast<ItemText*>(run);
    rest = new ItemText(t->fontId, t->fontName, t->colour, tail, tailWidth, run->height, tailNumber);
  } else {
    auto* l = static_cast<ItemLink*>(run);
    rest = new ItemLink(l->fontName, l->colour, tail, l->link, tailWidth, run->height, tailNumber);
  }
  run->width = headWidth;
  run->number = headNumber;
  return rest;
}

// Binary search for the first row whose bottom is at or below y; it relies on rows lying in order
// from top to bottom. With bottoms at 20, 40 and 60, y = 40 gives index 1. The result is
// order.size() when all rows end above y, so callers test for that before indexing.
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
  // A position past the end is pulled back, and that change raises this event again, which then
  // redraws. For a document of 250 and a view of 100, 180 becomes 150, and the second pass finds
  // 250 < 250 false.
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
  // Counted as handled even when there was nothing to scroll.
  ++e.handled;
}

void CCiCoreUiExShow::onMouseButtonDown(CEGUI::MouseEventArgs& e) {
  CEGUI::Window::onMouseButtonDown(e);
  // The unclipped rectangle keeps the origin right when a parent cuts off part of the window.
  // Adding the scroll position turns y into a document coordinate: window top 200, click at 260
  // and position 90 give 150.
  const CEGUI::Rectf outer = getUnclippedOuterRect().get();
  const float x = e.position.d_x - outer.left();
  const float y = e.position.d_y - outer.top() + (scrollbar ? scrollbar->getScrollPosition() : 0.0f);
  // Only the first row reaching y can hold it: rows before end above it.
  const size_t at = _firstRowReaching(y);
  if (at == order.size()) return;
  const _tRow& row = order[at]->second;
  const float rowTop = static_cast<float>(_topOf(row));
  // A y exactly on the border of two rows belongs to the upper one, in line with
  // _firstRowReaching.
  if (!(rowTop < y && y <= rowTop + row.height)) return;
  const float inRow = y - rowTop;
  for (ItemObject* item : row.items) {
    if (x < item->left || x > item->right || inRow < item->top || inRow > item->bottom) continue;
    if (item->type == ItemObject::Link && linkCallBack)
      linkCallBack(CUtility::CeguiString2mbc(static_cast<ItemLink*>(item)->link));
    // The first item hit ends the search, link or not. Leaving right after the callback also means
    // the row is not read again, whatever the callback did to the rows.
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
    // Rows lie in order, so no later row can be in view either.
    if (position + view < rowTop) break;
    _renderRow(row, rowTop - position);
    if (row.anis > 0) shown.insert(it->first);
  }
  // Animations of rows out of view are parked once, when they leave it.
  for (int number : unparked)
    if (!shown.count(number)) _stopAniInRow(rows.at(number));
  // The rows with animations drawn now are the ones to check at the next paint. Parked rows drop
  // out of the set and are not moved again until they have been in view.
  unparked.swap(shown);
}

void CCiCoreUiExShow::_renderRow(_tRow& row, float offset) {
  CEGUI::GeometryBuffer& buffer = getGeometryBuffer();
  CEGUI::FontManager& fonts = CEGUI::FontManager::getSingleton();
  const CEGUI::ColourRect white(CEGUI::Colour(1, 1, 1, 1));
  const float view = getPixelSize().d_height;
  // Neighbouring runs mostly share font and colour: each is looked up once per change.
  const CEGUI::String* lastFontName = nullptr;
  CEGUI::Font* font = nullptr;
  const CEGUI::String* lastColour = nullptr;
  CEGUI::ColourRect colours;
  auto fontOf = [&](const CEGUI::String& name) {
    if (!lastFontName || *lastFontName != name) {
      // An undefined name gives null and its runs are skipped, where get would throw.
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
  for (ItemObject* item : row.items) {
    const CEGUI::Rectf clip(item->left, offset + item->top, item->right, offset + item->bottom);
    const CEGUI::Vector2f at(item->left, offset + item->top);
    // Lines of a tall row above or below the view give no geometry; animations are
    // placed all the same.
    if (item->type != ItemObject::ImageAni && (clip.bottom() < 0 || clip.top() > view)) continue;
    switch (item->type) {
      case ItemObject::Text: {
        auto* text = static_cast<ItemText*>(item);
        if (CEGUI::Font* f = fontOf(text->fontName)) drawRun(buffer, *f, text->text, at, clip, coloursOf(text->colour));
        break;
      }
      case ItemObject::Link: {
        auto* link = static_cast<ItemLink*>(item);
        if (CEGUI::Font* f = fontOf(link->fontName))
          drawRun(buffer, *f, link->showText, at, clip, coloursOf(link->colour));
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
        // The fractions are cut off, so 12.7 becomes 12. Two ints of at most 11 characters each
        // plus the labels fit well into the buffer.
        std::snprintf(value, sizeof value, "x:%d y:%d", static_cast<int>(item->left),
                      static_cast<int>(offset + item->top));
        _placeAni(static_cast<ItemImageAni*>(item), value);
        break;
      }
      default: break;
    }
  }
}

// Moves the animations out of the window and changes nothing else about them, so _renderRow can
// bring them back by placing them again.
void CCiCoreUiExShow::_stopAniInRow(_tRow& row) {
  for (ItemObject* item : row.items)
    if (item->type == ItemObject::ImageAni) _placeAni(static_cast<ItemImageAni*>(item), kParkedPosition);
}

// Moves an animation by writing the first key frame of its "Position" property. An existing frame
// is overwritten, so repeated paints do not pile up frames; a missing property is created through
// the manager, and a property without frames gets its first one. Without an animation, or without
// a manager when one is needed, nothing happens.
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
