#pragma once
// The rich-text display window and its items. The items write themselves as CEGUI
// markup and as unescaped chat text; the window fills itself through its insertions.
#include <string>

#include <CEGUI/CEGUI.h>

#include "stagecore/StagecoreApi.h"

namespace Ci {

class CUiAni;
class CUiAniMgr;
class CUiMgr;

class STAGECORE_API CCiCoreUiExShow : public CEGUI::Window {
 public:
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

  // The display window's own operations and fields follow here.

 protected:
  CUiMgr* uiMgr = nullptr;
  CUiAniMgr* aniMgr = nullptr;
};

}  // namespace Ci
