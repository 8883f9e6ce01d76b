#pragma once
// The rich-text display window and its items. The items write themselves as CEGUI
// markup and as unescaped chat text; the window fills itself through its insertions.
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>

#include "stagecore/StagecoreApi.h"

namespace Ci {

class CUiAni;
class CUiAniMgr;
class CUiMgr;

class STAGECORE_API CCiCoreUiExShow : public CEGUI::Window {
 public:
  static const CEGUI::String WidgetTypeName;  // "CiCoreUiExShow"
  using RichOwner = CCiCoreUiExShow;
#include "stagecore/RichItems.inc"

  CCiCoreUiExShow(const CEGUI::String& type, const CEGUI::String& name);

  void init(CUiMgr* mgr) { uiMgr = mgr; }
  // For hosts without a UI manager: the animation manager itself.
  void init(CUiAniMgr* mgr) { aniMgr = mgr; }
  CUiAniMgr* getUiAniMgr() const;

  // One message: its height after layout and its items (owned), relative to its top.
  // A text or a link is one item per run of characters on one line: a run that does not
  // fit is split where the line breaks. Each character stands at the sum of the extents
  // before it; a run is drawn in pieces where its font advances by other than that.
  struct _tRow {
    float height = 0.0f;
    std::vector<ItemObject*> items;
    int anis = 0;      // animated images among the items
    double top = 0.0;  // running top: the oldest row's top is the view's 0
    // Until the row is laid out: the extent of every character of its runs, in order.
    std::vector<float> extents;
  };
  typedef std::function<void(std::string)> LinkCallBack;

  ~CCiCoreUiExShow() override;

  // Creates the vertical scrollbar child of that type and name at the right edge.
  void init(CUiMgr* mgr, const CEGUI::String& scrollbarType, const CEGUI::String& scrollbarName, float scrollbarWidth,
            LinkCallBack linkCallBack);
  void init(CUiAniMgr* mgr, const CEGUI::String& scrollbarType, const CEGUI::String& scrollbarName,
            float scrollbarWidth, LinkCallBack linkCallBack);

  // Texts are GBK. Each insertion appends to the open row. A text in a font this client
  // lacks is shown in the window's font (left out when there is none); an unknown image
  // is left out. All answer 0.
  int insertBeginRow();
  int insertText(const std::string& fontName, const std::string& colour, const std::string& text);
  int insertImage(const std::string& imageset, const std::string& image);
  int insertImageAni(const std::string& imageset, const std::string& image, const std::string& aniXml);
  int insertLink(const std::string& fontName, const std::string& colour, const std::string& unused1,
                 const std::string& unused2, const std::string& showText, const std::string& link);
  int insertEndRow();
  void clean();
  void cleanFirst();
  // Values of 0 or less are ignored.
  void setMaxRow(const int& count);

  // Read access for owners and tests.
  const std::map<int, _tRow>& getRows() const { return rows; }
  CEGUI::Scrollbar* getScrollbar() const { return scrollbar; }
  float getScrollbarWidth() const { return scrollbarWidth; }
  int getRowNumber() const { return rowNumber; }
  int getMaxRow() const { return maxRow; }
  bool isOverflowed() const { return overflowed; }

 protected:
  void onMouseWheel(CEGUI::MouseEventArgs& e) override;
  void onMouseButtonDown(CEGUI::MouseEventArgs& e) override;
  void populateGeometryBuffer() override;

  void _init(const CEGUI::String& scrollbarType, const CEGUI::String& scrollbarName, float scrollbarWidth,
             LinkCallBack linkCallBack);
  // The open row of that number, created empty on first use.
  _tRow& _row(int number);
  void _appendItem(ItemObject* item);
  void _updateRowShow(_tRow& row);
  // Appends the runs of a text or link: `make` gives the item of a part of the text.
  // `make` is given the name of the font the part is measured in.
  template <class Make>
  void _appendRuns(const CEGUI::String& fontName, const std::string& text, Make make);
  // The named font, else the window's own or the GUI's default; null when there is none.
  const CEGUI::Font* _fontOrDefault(const CEGUI::String& fontName) const;
  // Cuts a run after `keep` characters, whose extents start at `extents`; the rest is
  // returned as a new item of the same kind.
  ItemObject* _splitRun(ItemObject* run, size_t keep, const float* extents);
  // The first row, in order, whose bottom is at or below y (view coordinates, the
  // oldest row's top at 0); order.size() when there is none.
  size_t _firstRowReaching(double y) const;
  double _topOf(const _tRow& row) const { return row.top - order.front()->second.top; }
  void _renderRow(_tRow& row, float offset);
  void _stopAniInRow(_tRow& row);
  // Sets the animation's "Position" key frame 0 (created when missing).
  void _placeAni(ItemImageAni* item, const CEGUI::String& value);
  float _getAllRowsHeight() const;
  bool _eventScrollPositionChanged(const CEGUI::EventArgs& e);
  // The scrollbar child by its name, or null once it is gone.
  CEGUI::Scrollbar* _findScrollbar() const;

  CUiMgr* uiMgr = nullptr;
  CUiAniMgr* aniMgr = nullptr;
  LinkCallBack linkCallBack;
  std::map<int, _tRow> rows;
  // The rows of `rows`, oldest first.
  std::deque<std::map<int, _tRow>::iterator> order;
  // Rows with animations not parked since they were made or last drawn.
  std::set<int> unparked;
  CEGUI::Scrollbar* scrollbar = nullptr;
  CEGUI::String scrollbarName;
  float scrollbarWidth = 20.0f;
  int rowNumber = 0;
  float allRowsHeight = 0;  // the rows' heights, kept as rows come and go
  bool overflowed = false;
  int maxRow = 500;
};

class STAGECORE_API CCiCoreUiExShowFactory : public CEGUI::WindowFactory {
 public:
  CCiCoreUiExShowFactory() : CEGUI::WindowFactory(CCiCoreUiExShow::WidgetTypeName) {}
  CEGUI::Window* createWindow(const CEGUI::String& name) override;
  void destroyWindow(CEGUI::Window* window) override;
};

}  // namespace Ci
