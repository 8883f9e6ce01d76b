#pragma once
// The rich-text display window and its items. The items write themselves as CEGUI
// markup and as unescaped chat text; the window fills itself through its insertions.
#include <functional>
#include <map>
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
  static const CEGUI::String MarkColourOpen, MarkColourClose, MarkFontOpen, MarkFontClose, MarkImageOpen,
      MarkImageClose;

  class STAGECORE_API ItemObject {
   public:
    enum { Text = 0, Image = 1, Link = 2, ImageAni = 3 };
    ItemObject() = default;
    ItemObject(const ItemObject&) = delete;
    ItemObject& operator=(const ItemObject&) = delete;
    virtual ~ItemObject();
    virtual CEGUI::String getShowText();
    virtual CEGUI::String getProtocolText();
    virtual CEGUI::String getFilterText();
    virtual void setFilterText(std::wstring& filtered);
    virtual void updateSize();

    float top = -1.0f;
    float left = -1.0f;
    float bottom = -1.0f;
    float right = -1.0f;
    float width = 0.0f;
    float height = 0.0f;
    int number = 0;
    int type = 0;
  };

  class STAGECORE_API ItemText : public ItemObject {
   public:
    ItemText(const CEGUI::String& fontId, const CEGUI::String& fontName, const CEGUI::String& colour,
             const CEGUI::String& text);
    CEGUI::String getShowText() override;
    CEGUI::String getProtocolText() override;
    CEGUI::String getFilterText() override;
    void setFilterText(std::wstring& filtered) override;
    void updateSize() override;

    CEGUI::String fontId;
    CEGUI::String fontName;
    CEGUI::String colour;
    CEGUI::String text;
  };

  class STAGECORE_API ItemImage : public ItemObject {
   public:
    ItemImage(const CEGUI::String& imageset, const CEGUI::String& image, const CEGUI::String& src);
    CEGUI::String getShowText() override;
    CEGUI::String getProtocolText() override;
    CEGUI::String getFilterText() override;
    void setFilterText(std::wstring& filtered) override;
    void updateSize() override;

    CEGUI::String imageset;
    CEGUI::String image;
    CEGUI::String src;
  };

  class STAGECORE_API ItemLink : public ItemObject {
   public:
    ItemLink(const CEGUI::String& fontName, const CEGUI::String& colour, const CEGUI::String& showText,
             const CEGUI::String& link);
    CEGUI::String getShowText() override;
    CEGUI::String getProtocolText() override;
    CEGUI::String getFilterText() override;
    void setFilterText(std::wstring& filtered) override;
    void updateSize() override;

    CEGUI::String fontName;
    CEGUI::String colour;
    CEGUI::String showText;
    CEGUI::String link;
  };

  class STAGECORE_API ItemImageAni : public ItemObject {
   public:
    ItemImageAni(const CEGUI::String& imageset, const CEGUI::String& image, CCiCoreUiExShow* owner,
                 const CEGUI::String& aniXml);
    ~ItemImageAni() override;
    CEGUI::String getShowText() override;
    CEGUI::String getProtocolText() override;
    CEGUI::String getFilterText() override;
    void setFilterText(std::wstring& filtered) override;
    void updateSize() override;

    static int aniCounter;

    CEGUI::String imageset;
    CEGUI::String image;
    CEGUI::String aniName;
    CEGUI::String aniTemplate;
    CEGUI::String aniXml;
    CUiAni* ani = nullptr;
    CCiCoreUiExShow* owner = nullptr;
  };

  CCiCoreUiExShow(const CEGUI::String& type, const CEGUI::String& name);

  void init(CUiMgr* mgr) { uiMgr = mgr; }
  // For hosts without a UI manager: the animation manager itself.
  void init(CUiAniMgr* mgr) { aniMgr = mgr; }
  CUiAniMgr* getUiAniMgr() const;

  // One message: its height after layout and its items (owned), relative to its top.
  struct _tRow {
    float height = 0.0f;
    std::vector<ItemObject*> items;
  };
  typedef std::function<void(std::string)> LinkCallBack;

  ~CCiCoreUiExShow() override;

  // Creates the vertical scrollbar child of that type and name at the right edge.
  void init(CUiMgr* mgr, const CEGUI::String& scrollbarType, const CEGUI::String& scrollbarName, float scrollbarWidth,
            LinkCallBack linkCallBack);
  void init(CUiAniMgr* mgr, const CEGUI::String& scrollbarType, const CEGUI::String& scrollbarName,
            float scrollbarWidth, LinkCallBack linkCallBack);

  // Texts are GBK. Each insertion appends to the open row; CEGUI's exception for an
  // unknown font or image. All answer 0.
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
  _tRow& _row(int number) { return rows[number]; }
  void _appendItem(ItemObject* item);
  void _updateRowShow(_tRow& row);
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
  CEGUI::Scrollbar* scrollbar = nullptr;
  CEGUI::String scrollbarName;
  float scrollbarWidth = 20.0f;
  int rowNumber = 0;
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
